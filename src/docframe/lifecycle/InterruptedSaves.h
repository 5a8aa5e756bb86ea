#pragma once
#include <QString>
#include <QStringList>

namespace mirevo {

// What saves cut short by a crash left: the hidden new files (see
// FileReplacement) in the recovered-documents folder and beside the
// documents its recovery list names. One that holds a whole document and
// whose target is missing or older than it may be the only copy of the
// user's work: it becomes a recovery file of its document, listed, so that
// Unsaved Files offers it. The others are removed. Returns the recovery
// files made.
QStringList RecoverInterruptedSaves(const QString &recoveredDocsFolder);

// Whether path holds a whole document: a database that passes its check
// with every table, stream and the properties row a save writes.
bool HoldsWholeDocument(const QString &path);

} // namespace mirevo
