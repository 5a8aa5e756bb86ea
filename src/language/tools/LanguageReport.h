#pragma once
#include "docframe/state/DocumentFile.h"

#include <QString>
#include <QStringList>

namespace mirevo {

// The locale table's row of a keyboard layout's language.
enum class LocaleLookup { Found, NoRow, TableUnreadable };

// The language of the layout identifier id (8 hexadecimal digits; its last
// four are the language identifier) from the locale table at tablePath:
// "select cn,language,iso6392 from natlangs where lcid=?;" with the
// identifier bound as a number. Found: code, name and iso of language are
// set (lower case; the name up to its first blank; two and three letters);
// otherwise language is left as it is, and for an unreadable table why says
// what failed.
LocaleLookup LookUpLayoutLanguage(const QString &tablePath, const QString &layoutId, DocumentLanguage &language,
                                  QString *why = nullptr);

// The lines that follow "Installed Capabilities for ...": OCR, spelling
// and type assist for the language. dictionaries: AvailableDictionaries
// ("language=path" lines).
QStringList CapabilityLines(const DocumentLanguage &language, const QStringList &dictionaries,
                            const QString &tessdataFolder, const QString &typeAssistFolder);

// The lines of summdata/<iso>.sum in the shared data folder (blank lines
// left out); found says whether the file was there.
QStringList LoadSummaryWords(const QString &commonDataFolder, const QString &iso, bool *found = nullptr);

} // namespace mirevo
