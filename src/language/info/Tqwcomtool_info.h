#pragma once
#include "docframe/ComposePane.h"
#include "language/info/TextAnalysisReport.h"

#include <QPointer>
#include <QTableWidget>
#include <QString>

#include <functional>

class QLabel;
class QListWidget;

class QToolButton;

namespace mirevo {

class ConnectivityProbe;
class LanguageService;
class PhpBridge;

// What the Information pane uses of other features, given by the shell.
struct InformationHooks {
    // Marks (highlight) or unmarks every occurrence of word in the text.
    std::function<void(const QString &word, bool wholeWords, bool highlight)> highlight;
    // The last finished word count (count < 0: none yet) and its words.
    std::function<int()> lastCount;
    std::function<QString()> lastFrequentWords;
    // The view of the online dictionary in the top panel (Lookup); none: no Lookup.
    std::function<QWidget *(QWidget *parent, const QString &address)> makeLookupView;
};

// The compose pane "Information": the word count and the most frequent
// words (a click highlights a word in the text), a text analysis of the
// selection by an outside service shown as a report above the editor, and
// an online dictionary in the same place.
//
// Analyze runs its steps one after another from the event loop: probe,
// checks, translation of the input, the analysis script on the PHP bridge,
// the report, then the translation of the report's cells one at a time.
// Releasing Analyze, closing the pane or the tab drops whatever is on its
// way; each step checks that its run is still the current one.
class Tqwcomtool_info : public ComposePane {
    Q_OBJECT
public:
    Tqwcomtool_info(TQWDocFrm *docFrame, QWidget *parent, InformationHooks hooks);
    ~Tqwcomtool_info() override;

    void PaneClosing() override;

    void WordListReady(int count, const QString &frequentWords);
    void wordlistClick(const QString &word);
    void clearhibtnClick();
    void ResetHighlightedWord();
    void analyzebtnClick();
    void lookupbtnClick();

    const QString &HighlightedWord() const { return m_highlightedWord; }
    QTableWidget *AnalysisGrid() const { return m_grid; }
    QWidget *LookupBrowser() const { return m_browser; }
    const AnalysisReport &Report() const { return m_report; }
    bool Analyzing() const { return m_stage != Stage::Idle; }
    PhpBridge &Bridge() const { return *m_bridge; }

    QLabel *wccountlbl = nullptr;
    QToolButton *analyzebtn = nullptr, *clearhibtn = nullptr, *lookupbtn = nullptr;
    QListWidget *wordlist = nullptr;

    // The analysis script (a PHP program of our own).
    static QString ampcode();
    // Document languages the analysis takes: the translation languages and Dhivehi.
    static bool AnalysisLanguage(const QString &code);

signals:
    // The analysis stopped (shown: the report is on view).
    void analysisEnded(bool shown);

private:
    enum class Stage { Idle, Probing, TranslatingInput, Analyzing, TranslatingCells };

    void build();
    void probed(quint64 run, bool online);
    void runScript(const QString &text);
    void scriptFinished(int request, const QString &error, bool ok);
    void translateNextCell();
    void showReport();
    void stopAnalysis(const QString &message);
    void releaseAnalysis();
    void dropAnalysis();
    void releaseLookup();
    void showTopPanel(QWidget *content);
    void hideTopPanel();
    void say(const QString &text);

    InformationHooks m_hooks;
    QString m_highlightedWord;
    PhpBridge *m_bridge = nullptr;
    LanguageService *m_service = nullptr;
    QPointer<ConnectivityProbe> m_probe;
    quint64 m_run = 0;
    quint64 m_serviceRequest = 0;
    Stage m_stage = Stage::Idle;
    int m_phpRequest = 0;
    QString m_langCode;
    QString m_analysisText;
    AnalysisReport m_report;
    QList<QPair<int, int>> m_pendingCells;
    QPointer<QTableWidget> m_grid;
    QPointer<QWidget> m_browser;
    bool m_topShown = false;
};

ComposePane *MakeInformationPane(TQWDocFrm &frame, QWidget *parent, const InformationHooks &hooks);

} // namespace mirevo
