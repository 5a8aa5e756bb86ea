/*
 * Finds installed dictionary packages and lends loaded dictionaries to their users.
 * DetectDictionaries runs DetectDictionariesIn on a worker thread through QtConcurrent. A
 * QFutureWatcher then fills AvailableDictionaries, sets the detected flag and calls done, all on
 * the GUI thread. Lending keeps a vector of slots: AcquireDictionary either counts another use of
 * a live slot for the same file, or loads a TNHunspell with spelling, hyphenation and the user
 * word list into a new slot. ReleaseDictionary lowers the count and frees the dictionary at zero.
 * Slots are never erased, so a handle is simply a vector index.
 */
#include "services/spell/DictionaryLending.h"

#include "services/AppFolders.h"
#include "services/SqliteDb.h"
#include "services/codec/CodecPasswords.h"
#include "services/codec/EncipheredDatabase.h"
#include "services/spell/TNHunspell.h"
#include "services/spell/UserWordList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <vector>

namespace mirevo {

QStringList AvailableDictionaries;

namespace {

// Set only in the watcher's finished handler.
bool g_detected = false;
std::function<void(const QString &)> g_messageSink;

// One lent dictionary. fileName is the path it was acquired by, count is the number of outstanding
// acquisitions, and dictionary is null once the slot is released.
struct LoanSlot {
    QString fileName;
    std::shared_ptr<TNHunspell> dictionary;
    int count = 0;
};
// Slots stay where they are for the program's life: a handle is an index
// that nobody else ever reuses.
std::vector<LoanSlot> g_slots;

} // namespace

QString DictionaryLookupCode(const QString &locales)
{
    // "de_DE de_AT" becomes "de-DE de-AT", is cut at the blank to "de-DE", then at the dash to
    // "de". Without a blank the country part stays, so "en_US" gives "en-US".
    QString code = locales.trimmed();
    code.replace(u'_', u'-');
    const int blank = code.indexOf(u' ');
    if (blank >= 0) {
        code.truncate(blank);
        const int dash = code.indexOf(u'-');
        if (dash >= 0)
            code.truncate(dash);
    }
    return code;
}

DictionaryDetection DetectDictionariesIn(const QString &folder, const QString &localesPath)
{
    // The locale table is opened before the folder is listed. If it cannot be opened, the
    // SqliteError leaves this function, and DetectDictionaries turns it into a single problem
    // line.
    SqliteDatabase db = openEnciphered(localesPath, DataFilePassword, SqliteDatabase::ReadOnly);
    DictionaryDetection found;
    const QFileInfoList entries =
        QDir(folder).entryInfoList({QStringLiteral("*.oxt")}, QDir::Files | QDir::Hidden | QDir::System,
                                   QDir::Name | QDir::IgnoreCase);
    // One object is reused for every package; ReadPackageInfo closes it first each time and reads
    // the package's entries without loading them.
    TNHunspell scratch;
    for (const QFileInfo &entry : entries) {
        const QString path = QDir(folder).filePath(entry.fileName());
        // A package that offers no spelling dictionary becomes a problem line and gets no entry in
        // lines.
        if (!scratch.ReadPackageInfo(path)) {
            found.problems << entry.fileName() + QStringLiteral(": ") + scratch.LastError();
            continue;
        }
        const QString code = DictionaryLookupCode(scratch.Locales());
        // The code itself is the language name when the table has no row or the query fails.
        QString language = code;
        try {
            SqliteStatement q(db, QStringLiteral("select locale from Natlangs where cn=?;"));
            q.bind(1, code);
            if (q.step())
                language = q.text(0).remove(QChar(0x200E));
        } catch (const SqliteError &e) {
            found.problems << entry.fileName() + QStringLiteral(": ") + e.message();
        }
        found.lines << language + u'=' + path;
    }
    return found;
}

void DetectDictionaries(std::function<void(const QStringList &problems)> done)
{
    const QString folder = CommonDictFolder;
    const QString locales = CommonDataFolder + QStringLiteral("tmlocales.str");
    // The watcher is parented to the application object and deletes itself once its result is
    // taken.
    auto *watcher = new QFutureWatcher<DictionaryDetection>(qApp);
    // The watcher is the connection's context object and lives on the GUI thread, so the lambda
    // runs there.
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, done] {
        const DictionaryDetection result = watcher->result();
        watcher->deleteLater();
        // The globals are set before done runs, so the callback already sees the filled list.
        AvailableDictionaries = result.lines;
        g_detected = true;
        if (done)
            done(result.problems);
    });
    // folder and locales are computed on the GUI thread and captured by value for the worker.
    watcher->setFuture(QtConcurrent::run([folder, locales] {
        try {
            return DetectDictionariesIn(folder, locales);
        } catch (const SqliteError &e) {
            // Only a SqliteError is converted; such a result has no lines and one problem.
            DictionaryDetection failed;
            failed.problems << e.message();
            return failed;
        }
    }));
}

bool DictionariesDetected()
{
    return g_detected;
}

int AcquireDictionary(const QString &fileName)
{
    // Released slots hold a null dictionary, so they never match here; a new load appends a slot
    // instead of reusing one.
    for (size_t i = 0; i < g_slots.size(); ++i) {
        if (g_slots[i].dictionary && g_slots[i].fileName == fileName) {
            ++g_slots[i].count;
            return int(i);
        }
    }
    auto dict = std::make_shared<TNHunspell>();
    // On failure the sink gets a fixed text, and -1 ("none") is returned without adding a slot.
    if (!dict->LoadDictionary(fileName, TNHunspell::DictKinds(TNHunspell::Spelling | TNHunspell::Hyphenation))) {
        if (g_messageSink)
            g_messageSink(QStringLiteral("Cannot load dictionary"));
        return -1;
    }
    // The user word list is loaded only into a newly loaded dictionary. A reused slot already
    // holds it.
    const QString userWords = UserDictFolder + QString::fromLatin1(UserWordList::FileName);
    if (QFileInfo::exists(userWords))
        UserWordList::LoadInto(*dict, userWords);
    // The count starts at 1 for this acquisition.
    g_slots.push_back({fileName, std::move(dict), 1});
    return int(g_slots.size() - 1);
}

void ReleaseDictionary(int handle)
{
    // -1, out-of-range handles and extra releases of an emptied slot are ignored.
    if (handle < 0 || size_t(handle) >= g_slots.size())
        return;
    LoanSlot &slot = g_slots[size_t(handle)];
    if (!slot.dictionary || slot.count <= 0)
        return;
    // At zero the dictionary is closed and the slot's pointer dropped. A worker still holding a
    // pointer from LoadedDictionary keeps the object alive, though it is already closed.
    if (--slot.count == 0) {
        slot.dictionary->Close();
        slot.dictionary.reset();
        slot.fileName.clear();
    }
}

void FreeAllDictionaries()
{
    // Every slot is emptied and its count zeroed whatever handles are still out. The vector keeps
    // its size, so old handles stay valid indexes, and releasing them later does nothing.
    for (LoanSlot &slot : g_slots) {
        if (slot.dictionary)
            slot.dictionary->Close();
        slot.dictionary.reset();
        slot.fileName.clear();
        slot.count = 0;
    }
}

std::shared_ptr<TNHunspell> LoadedDictionary(int handle)
{
    if (handle < 0 || size_t(handle) >= g_slots.size())
        return nullptr;
    return g_slots[size_t(handle)].dictionary;
}

int DictionaryReferenceCount(int handle)
{
    if (handle < 0 || size_t(handle) >= g_slots.size())
        return 0;
    return g_slots[size_t(handle)].count;
}

void SetDictionaryMessageSink(std::function<void(const QString &)> sink)
{
    g_messageSink = std::move(sink);
}

} // namespace mirevo
