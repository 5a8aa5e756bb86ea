#pragma once
#include "docframe/DocPageView.h"
#include "engine/dom/NodeHandle.h"

#include <QDateTime>
#include <QPointer>
#include <QString>

class QLineEdit;
class QListWidget;
class QSplitter;
class QTimer;
class QToolButton;

namespace mirevo {

namespace engine {
class Element;
class HtmlView;
} // namespace engine

class DocOutlineTree;
class MindMapView;
class PartNotesPanel;
class ToolFlowLayout;
class ViewMessageList;

// The Plan page of a document frame: the mind map (saved in the document
// as its plan data) over the outline of the document, the part notes of
// the part at the caret and the compose view, with a Headings pane.
class Tqw_planfrm : public DocPageView {
    Q_OBJECT
public:
    explicit Tqw_planfrm(QWidget *parent = nullptr);
    ~Tqw_planfrm() override;

    // ---- DocPageView ----
    void InitView() override { InitPlanView(); }
    QWidget *ContentPanel() override { return ContentP; }
    QWidget *HeadingPanel() override { return headingfrm; }
    void RefreshView() override;
    void PageLeft() override;

    // ---- what the frame calls ----
    void InitPlanView();
    // Builds the outline when the document's structure changed since the
    // last build; true when anything changed.
    bool BuildDocumentOutline();
    void SelectOutlineNode(engine::Element *element);
    void LoadPartNotes(engine::Element *element);
    void StorePartNotes();
    // The map as the page last handed it over; the plan data as loaded
    // while the page has not answered.
    QString ReadMindMapXml() const;
    void ClickMindMapElement(const QString &id, int x);
    void ClosePlanView() {}

    // The page file the view writes and shows.
    QString PageFile() const { return m_pageFile; }
    // Writes the page for the map and loads it (the resize step's rebuild).
    void RebuildMindMapPage();
    // Where the writer is: the outline entry at or above the caret.
    engine::Element *CaretPart() const;
    // The one-row and two-row heights of plantools.
    static constexpr int OneRowHeight = 41;
    static constexpr int TwoRowHeight = 82;
    static constexpr int OneRowMinWidth = 1338;

    // What the first-visit tip opens when clicked.
    static QString PlanTipTarget();

    // ---- form ----
    QSplitter *sSplitter4 = nullptr; // the map over the rest
    QSplitter *sSplitter1 = nullptr; // the side panel beside the part notes
    QWidget *sPanel2 = nullptr;      // the map's panel: plantools and sPanel1
    QWidget *sPanel1 = nullptr;      // the browser's panel
    QWidget *sPanel4 = nullptr;      // the side panel
    QWidget *plantools = nullptr;
    QToolButton *ctzoomout = nullptr, *ctzoomin = nullptr, *ctundo = nullptr, *ctredo = nullptr, *ctadd = nullptr,
                *ctdelete = nullptr, *ctborder = nullptr, *ctcolor = nullptr, *cticon = nullptr, *ctnote = nullptr,
                *ctlink = nullptr, *ctrelate = nullptr, *ctfont = nullptr, *ctsize = nullptr, *ctbold = nullptr,
                *ctitalic = nullptr, *cttextcolor = nullptr, *ctshape = nullptr, *ctsave = nullptr;
    QWidget *headingfrm = nullptr;
    DocOutlineTree *docoutlinetree = nullptr;
    ViewMessageList *QWDocMsgs = nullptr;
    QLineEdit *helpbox = nullptr;
    PartNotesPanel *PartNotes = nullptr;
    QWidget *ContentP = nullptr;
    QLineEdit *abouttext = nullptr;
    engine::HtmlView *sourceswb = nullptr, *noteswb = nullptr;
    MindMapView *Browser = nullptr;

    // Set once the view is shown (resizes rebuild the page from then on).
    bool Ready = false;
    QDateTime LastResize;

signals:
    // The map the page handed over changed (the plan data now).
    void mindMapChanged(const QString &xml);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildForm();
    QToolButton *toolButton(const QString &name, const QString &caption, const QString &elementId, int xOffset);
    void resized();
    void placeToolbar();
    bool writeAndLoadPage(const QString &mapXml);
    QString pageMapXml() const;
    void mapShown(const QString &xml);
    void mapChanged(const QString &xml);
    void planDataChanged();
    void ctsaveClick();
    void pressSave();
    void outlineEntryChosen(engine::Element *element);
    void commandStatesUpdated();
    void helpboxEntered();

    ToolFlowLayout *m_toolFlow = nullptr;
    QString m_pageFile;
    // The map the page last handed over (empty: none since the view began).
    QString m_latestXml;
    // The plan data this view last saw or set.
    QString m_knownPlanData;
    engine::ElementHandle m_lastCaretPart;
    bool m_saving = false;
    QTimer *m_saveFallback = nullptr;
};

// The Plan view's maker (the web views module gives it to the frame).
DocPageView *MakePlanView(TQWDocFrm &frame, QWidget *parent);

} // namespace mirevo
