#pragma once
#include "docframe/DocPageView.h"
#include "docframe/state/DocumentFile.h"
#include "engine/dom/NodeHandle.h"
#include "research/search/SearchServices.h"

#include <QPointer>
#include <QString>

#include <array>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSplitter;
class QTabWidget;
class QToolButton;

namespace mirevo {

namespace engine {
class Element;
class HtmlView;
} // namespace engine

class CollectionTree;
class DocOutlineTree;
class MendeleyBar;
struct PlayerModule;
class PartNotesPanel;
class ResearchBrowser;
class ViewMessageList;

// The Research page of a document frame: eleven search services side by
// side (a browser each, made when its tab is first shown), a collection
// of pieces of text dragged from their pages, the text of a page, a
// summary of either, the reference-manager bar under the Mendeley tab and
// the transcription player's tab; below, the outline of the document, the
// part notes of the part at the caret and the compose view.
class Tqw_researchfrm : public DocPageView {
    Q_OBJECT
public:
    explicit Tqw_researchfrm(QWidget *parent = nullptr);
    ~Tqw_researchfrm() override;

    // ---- DocPageView ----
    void InitView() override { InitResearchView(); }
    QWidget *ContentPanel() override { return ContentP; }
    QWidget *HeadingPanel() override { return headingfrm; }
    void RefreshView() override;
    void PageLeft() override;

    // ---- what the frame calls ----
    void InitResearchView();
    bool BuildDocumentOutline();
    void SelectOutlineNode(engine::Element *element);
    void LoadPartNotes(engine::Element *element);
    void StorePartNotes();
    void FreeAudioPlayer();

    // ---- handlers ----
    void srchbtnClick();
    void infowbChange();
    void backbtnClick();
    void ForwardbtnClick();
    void openoutbtnClick();
    void sSpeedButton1Click();
    void cleanloadbtnClick();
    void summarizebtnClick();
    void SaveToFileClick();     // Tree1's menu: .QWInfo
    void LoadFromFileClick();   // Tree1's menu: .QWInfo
    void savefilebtnClick();    // .tmcol
    void opensumcolbtnClick();  // .tmcol

    // A file dialog's question; the answer is a path, empty when none was
    // chosen. Tests answer it themselves.
    struct FileQuestion {
        bool save = false;
        QString title, suffix, filter;
    };
    std::function<QString(const FileQuestion &)> AskForFile;
    // The desktop's browser; tests look at what it would open.
    std::function<void(const QUrl &)> OpenOutside;

    // The player's tab (from the player module); null until the player tab
    // was first shown, or when the module can't be loaded.
    QWidget *PlayerTab() const { return m_player; }

    // The browser of a search tab; null until the tab was first shown.
    ResearchBrowser *Browser(int tab) const;
    // The stored address and history flags of every search tab.
    const std::array<BrowserRec, SearchTabCount> &Browsers() const { return m_recs; }
    const SearchServices &Services() const { return m_services; }
    // The plain text of the summary and of the page-text editor.
    QString SummaryText() const;
    QString PageTextShown() const;

    // What the search box shows while it holds nothing.
    static QString SearchPrompt();
    // What the first-visit tip opens when clicked.
    static QString ResearchTipTarget();

    // ---- form ----
    QSplitter *mainsplit = nullptr;    // the gathering over the document
    QSplitter *gathersplit = nullptr;  // the services beside the collection
    QLineEdit *srchedit = nullptr;
    QPushButton *srchbtn = nullptr, *backbtn = nullptr, *Forwardbtn = nullptr, *openoutbtn = nullptr,
                *savefilebtn = nullptr, *opensumcolbtn = nullptr;
    QToolButton *sSpeedButton1 = nullptr;
    QTabWidget *infowb = nullptr;
    MendeleyBar *mendeleybar = nullptr;
    QWidget *playertab = nullptr;
    QTabWidget *textgathersp = nullptr;
    CollectionTree *Tree1 = nullptr;
    QToolButton *cleanloadbtn = nullptr;
    engine::HtmlView *collwb = nullptr, *sumwb = nullptr;
    QSlider *summarylevelbar = nullptr;
    QLabel *summarylabel = nullptr;
    QPushButton *summarizebtn = nullptr;
    QWidget *headingfrm = nullptr;
    DocOutlineTree *docoutlinetree = nullptr;
    ViewMessageList *QWDocMsgs = nullptr;
    QLineEdit *helpbox = nullptr;
    PartNotesPanel *PartNotes = nullptr;
    QWidget *ContentP = nullptr;
    QLineEdit *abouttext = nullptr;
    engine::HtmlView *sourceswb = nullptr, *noteswb = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildForm();
    QWidget *buildSearchRow();
    QWidget *buildGathering();
    QWidget *buildDocumentSide();
    ResearchBrowser *ensureBrowser(int tab);
    int tabOnView() const;
    void showAddress(const QString &address);
    void storeBrowsers();
    void documentChanged();
    void addressChanged(int tab, const QString &address);
    void historyChanged(int tab, bool back, bool forward);
    void navigationFailed(int tab);
    void saveCollection(const QString &path, bool told);
    bool loadCollection(const QString &path);
    QString askForFile(bool save, const QString &title, bool tmcol);
    void commandStatesUpdated();
    void outlineEntryChosen(engine::Element *element);
    void helpboxEntered();
    engine::Element *caretPart() const;
    void showPlayer();

    SearchServices m_services;
    std::array<ResearchBrowser *, SearchTabCount> m_browsers{};
    std::array<QWidget *, SearchTabCount> m_tabPages{};
    std::array<BrowserRec, SearchTabCount> m_recs;
    // A failed search is told once, not once per service.
    bool m_failureTold = false;
    engine::ElementHandle m_lastCaretPart;
    const PlayerModule *m_playerModule = nullptr;
    QPointer<QWidget> m_player;
    QLabel *m_playerNote = nullptr;
};

// The Research view's maker (the web views module gives it to the frame).
DocPageView *MakeResearchView(TQWDocFrm &frame, QWidget *parent);

} // namespace mirevo
