#pragma once
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <atomic>
#include <memory>

namespace mirevo {

// Runs the suggestion jobs of one document off the GUI thread. Each job
// opens its own read-only connections, works on copies (the words before
// the caret, the files, the direction) and hands its list back to the GUI
// thread with the number of the request it answers. One job runs at a
// time; requests made meanwhile wait, the newest replacing older ones. When
// a job ends, its list is given out if no newer request asked for other
// words; otherwise it is dropped and the newest request runs.
class TypeAssistSuggester : public QObject
{
    Q_OBJECT
public:
    struct Files
    {
        QString ngrams;
        QString words;          // may be empty
        bool wordsEnciphered = false;
        bool rtl = false;
    };

    explicit TypeAssistSuggester(QObject *parent = nullptr);
    ~TypeAssistSuggester() override;  // cancels and waits for the running job

    void SetFiles(const Files &files);

    // Next-phrase suggestions for the last two words before the caret
    // (patengsuggramthrd), and completions of the word being typed
    // (patengsugwordthrd). Each returns its request number.
    quint64 RequestPhrases(const QString &phraseContext);
    quint64 RequestCompletions(const QString &wordPrefix);

    // Cancels the running job and drops every answer still to come.
    void Cancel();
    bool Busy() const { return m_running; }
    quint64 LatestRequest() const { return m_latest.request; }
    // Blocks until no job runs (tests and shutdown).
    void WaitForDone();

signals:
    // mode: 0 phrases ("phrase=strength" lines), 1 words.
    void SuggestionsReady(quint64 request, int mode, const QStringList &list);
    // A job could not read the files. (A store kept busy by the learner
    // gives an empty list instead.)
    void SuggestionsFailed(quint64 request, const QString &error);

private:
    struct Request
    {
        quint64 request = 0;
        int mode = 0;
        QString text;
    };
    quint64 request(int mode, const QString &text);
    void start(const Request &r);
    void finished(const Request &r, const QStringList &list, const QString &error, quint64 generation);

    QThreadPool m_pool;
    Files m_files;
    Request m_latest;
    bool m_running = false;
    bool m_pending = false;
    quint64 m_lastRequest = 0;
    quint64 m_generation = 0;
    std::shared_ptr<std::atomic_bool> m_cancel;
};

// The jobs themselves, on the caller's thread: each opens the files
// read-only and runs its lookup: next phrases for the words before the
// caret, completions of the word being typed. cancel (may be null)
// interrupts a job; a job raises SqliteError on failure (an interrupted one
// too). RunSuggestionJob runs the job of mode.
QStringList patengsuggramthrdExecute(const TypeAssistSuggester::Files &files, const QString &phraseContext,
                                     const std::atomic_bool *cancel);
QStringList patengsugwordthrdExecute(const TypeAssistSuggester::Files &files, const QString &wordPrefix,
                                     const std::atomic_bool *cancel);
QStringList RunSuggestionJob(const TypeAssistSuggester::Files &files, int mode, const QString &text,
                             const std::atomic_bool *cancel);

} // namespace mirevo
