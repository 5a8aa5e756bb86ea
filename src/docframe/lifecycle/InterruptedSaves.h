#pragma once
#include <QString>
#include <QStringList>

namespace mirevo {

// What writes cut short by a crash left: the hidden new files (see
// FileReplacement) in the recovered-documents folder, beside the documents
// its recovery list names, and wherever the list of unfinished writes
// says one was being made (a Save Out, an export). One that holds a whole document and
// whose target is missing or older than it may be the only copy of the
// user's work: it becomes a recovery file of its document, listed, so that
// Unsaved Files offers it. The others are removed. Returns the recovery
// files made.
QStringList RecoverInterruptedSaves(const QString &recoveredDocsFolder);

// Whether path holds a whole document: a database that passes its check
// with every table, stream and the properties row a save writes.
bool HoldsWholeDocument(const QString &path);

} // namespace mirevo
