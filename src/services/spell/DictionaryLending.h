#pragma once
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace mirevo {

class TNHunspell;

// Installed dictionaries, one line per package: language name, "=", the
// package's full path, in folder-listing order. Filled once per start by
// DetectDictionaries; read-only afterwards.
extern QStringList AvailableDictionaries;

// What detection of one folder found, and the packages it had to skip.
struct DictionaryDetection {
    QStringList lines;     // "language=path" in listing order
    QStringList problems;  // one line per skipped package
};

// Reads every "*.oxt" of folder (sub-folders named so are skipped) and
// names each package's language through the locale table at localesPath
// (enciphered under the data-file password). Runs on any thread; shows
// nothing. Throws SqliteError when the locale table cannot be opened.
DictionaryDetection DetectDictionariesIn(const QString &folder, const QString &localesPath);

// The language part of the first locale a package declares, as the locale
// table is searched: "en_US" -> "en-US"; "de de-AT" -> "de"; "en fr" -> "en".
QString DictionaryLookupCode(const QString &locales);

// Start-up detection over CommonDictFolder with CommonDataFolder's
// "tmlocales.str": the packages are read off the GUI thread; done runs on the
// GUI thread after AvailableDictionaries is filled (with the problems found,
// or with the locale table's error as the only problem). Never pumps events.
void DetectDictionaries(std::function<void(const QStringList &problems)> done);
// True once start-up detection has filled AvailableDictionaries.
bool DictionariesDetected();

// Lending. A handle names one acquisition slot for the life of the program:
// slots are never moved or reused, so releasing one document's dictionary
// never changes what another document's handle names. -1 is "none".
// GUI thread only.
int AcquireDictionary(const QString &fileName);
void ReleaseDictionary(int handle);
void FreeAllDictionaries();
// The loaded dictionary of a handle (null for none or released). The
// shared pointer keeps it alive for a worker that is still using it.
std::shared_ptr<TNHunspell> LoadedDictionary(int handle);
// How many acquisitions a handle's dictionary holds (0 when released).
int DictionaryReferenceCount(int handle);

// Where lending reports "Cannot load dictionary" (the host's message list).
void SetDictionaryMessageSink(std::function<void(const QString &)> sink);

} // namespace mirevo
