/*
 * Runs type-assist lookups on a one-thread pool and hands their lists back to the GUI thread. Each
 * request gets the next number. It either starts a job at once or, while one runs, becomes the
 * single pending request. Jobs work on copies of the files, the text, the cancel flag and the
 * generation. finished(), queued back to the object's thread, gives out the list, starts the
 * pending request or drops the answer.
 */
#include "language/typeassist/TypeAssistSuggester.h"

#include "language/typeassist/SuggestionQuery.h"
#include "language/typeassist/TypeAssistFiles.h"

#include <QFileInfo>

#include <sqlite3.h>

#include <optional>

namespace mirevo {

namespace {

int interrupted(void *flag)
{
    // A nonzero return makes SQLite stop the running statement, which then fails with an interrupt
    // error.
    return static_cast<const std::atomic_bool *>(flag)->load() ? 1 : 0;
}

void watch(SqliteDatabase &db, const std::atomic_bool *cancel)
{
    // With no flag no handler is installed and the job runs to its end; the handler is called
    // about every 1000 virtual machine steps and only reads the flag.
    if (cancel)
        sqlite3_progress_handler(db.handle(), 1000, interrupted, const_cast<std::atomic_bool *>(cancel));
}

} // namespace

QStringList patengsuggramthrdExecute(const TypeAssistSuggester::Files &files, const QString &phraseContext,
                                     const std::atomic_bool *cancel)
{
    SqliteDatabase ngrams = TypeAssistFiles::OpenNgrams(files.ngrams, SqliteDatabase::ReadOnly);
    watch(ngrams, cancel);
    return SuggestionQuery::PhraseSuggestions(ngrams, phraseContext, files.rtl);
}

QStringList patengsugwordthrdExecute(const TypeAssistSuggester::Files &files, const QString &wordPrefix,
                                     const std::atomic_bool *cancel)
{
    SqliteDatabase ngrams = TypeAssistFiles::OpenNgrams(files.ngrams, SqliteDatabase::ReadOnly);
    watch(ngrams, cancel);
    // A missing or unnamed word list is not an error: completions then come from the n-grams alone
    // through a null words pointer.
    std::optional<SqliteDatabase> words;
    if (!files.words.isEmpty() && QFileInfo(files.words).isFile()) {
        words.emplace(TypeAssistFiles::OpenWords(files.words, files.wordsEnciphered, SqliteDatabase::ReadOnly));
        watch(*words, cancel);
    }
    return SuggestionQuery::WordCompletions(ngrams, words ? &*words : nullptr, wordPrefix, files.rtl);
}

QStringList RunSuggestionJob(const TypeAssistSuggester::Files &files, int mode, const QString &text,
                             const std::atomic_bool *cancel)
{
    // Any mode other than Phrases runs the word completion job.
    return mode == SuggestionQuery::Phrases ? patengsuggramthrdExecute(files, text, cancel)
                                            : patengsugwordthrdExecute(files, text, cancel);
}

TypeAssistSuggester::TypeAssistSuggester(QObject *parent)
    : QObject(parent), m_cancel(std::make_shared<std::atomic_bool>(false))
{
    // One thread, so at most one job reads the files at a time.
    m_pool.setMaxThreadCount(1);
}

TypeAssistSuggester::~TypeAssistSuggester()
{
    // Cancelling first stops the running query early instead of waiting for it to end.
    Cancel();
    m_pool.waitForDone();
}

void TypeAssistSuggester::SetFiles(const Files &files)
{
    m_files = files;
}

quint64 TypeAssistSuggester::RequestPhrases(const QString &phraseContext)
{
    return request(SuggestionQuery::Phrases, phraseContext);
}

quint64 TypeAssistSuggester::RequestCompletions(const QString &wordPrefix)
{
    return request(SuggestionQuery::Words, wordPrefix);
}

quint64 TypeAssistSuggester::request(int mode, const QString &text)
{
    // Numbers start at 1. While a job runs, requests 2 and 3 only overwrite m_latest, so 2 never
    // runs and only 3 waits.
    m_latest = {++m_lastRequest, mode, text};
    if (m_running)
        m_pending = true;
    else
        start(m_latest);
    return m_latest.request;
}

void TypeAssistSuggester::start(const Request &r)
{
    m_running = true;
    m_pending = false;
    const quint64 generation = m_generation;
    // The job holds its own shared pointer, so the flag outlives a Cancel() that replaces
    // m_cancel, and the generation at start is what finished() compares.
    m_pool.start([this, r, files = m_files, cancel = m_cancel, generation] {
        QStringList list;
        QString error;
        try {
            list = RunSuggestionJob(files, r.mode, r.text, cancel.get());
        } catch (const SqliteError &e) {
            // A store busy with the learner's commit past the retries only
            // costs this key its suggestions.
            const int code = e.code() & 0xff;
            if (code != SQLITE_BUSY && code != SQLITE_LOCKED)
                error = e.message();
        }
        // Dropped with the object if it is gone; the destructor waits for
        // this job, so this is still alive here.
        QMetaObject::invokeMethod(
            this, [this, r, list, error, generation] { finished(r, list, error, generation); }, Qt::QueuedConnection);
    });
}

void TypeAssistSuggester::finished(const Request &r, const QStringList &list, const QString &error, quint64 generation)
{
    m_running = false;
    if (generation != m_generation) {
        // Cancelled: a request made after the cancel may be waiting.
        if (m_pending)
            start(m_latest);
        return;
    }
    quint64 answers = r.request;
    if (m_pending) {
        if (m_latest.mode != r.mode || m_latest.text != r.text) {
            start(m_latest);
            return;
        }
        // Newer keys left the same words before the caret: this answers them.
        m_pending = false;
        answers = m_latest.request;
    }
    // Only the newest request number gets a signal.
    if (answers != m_latest.request)
        return;
    if (!error.isEmpty())
        emit SuggestionsFailed(answers, error);
    else
        emit SuggestionsReady(answers, r.mode, list);
}

void TypeAssistSuggester::Cancel()
{
    // A job running now comes back with an older generation, so finished() drops its list and any
    // error, including the interrupt the flag causes.
    ++m_generation;
    m_pending = false;
    m_cancel->store(true);
    // Later jobs watch a fresh flag.
    m_cancel = std::make_shared<std::atomic_bool>(false);
}

void TypeAssistSuggester::WaitForDone()
{
    m_pool.waitForDone();
}

} // namespace mirevo
