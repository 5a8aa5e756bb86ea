#pragma once
// The selection format of the Layout page: what the writer clicks or
// selects in the layout editor is read into the current-format record and
// shown by the palettes; the highlight panel `Hilitep` lies around the
// selected block and moves and resizes it.
//
// Installed from src/shell after LayoutEditDesigner, FormatCommands and
// FormatPalettes. It plugs its after-event hook into lay_le's designer
// (clicks and double clicks read the selection), wires the Layout tool
// bar's selection modes and Clear Format, and listens to the style page's
// clicks. The layout view's desk click, resize and page change reach it
// through the shell (HideHighlightPanel, PlaceHighlightPanel).
//
// A drag or a resize of the panel is one engine undo unit and one layout
// undo step ("Layout Change"), closed when the mouse button comes up.
#include "docframe/FramePart.h"
#include "engine/dom/NodeHandle.h"
#include "engine/editing/EditorEvent.h"
#include "panels/hilite/TQWHilitePanel.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace mirevo {

namespace engine {
class Element;
class StyleRule;
} // namespace engine

class FormatCommands;

class SelectionFormat : public QObject, public FramePart {
    Q_OBJECT
public:
    explicit SelectionFormat(TQWDocFrm &frame);
    ~SelectionFormat() override;

    // The panel's drag bar and border, as the frame's instance sets them.
    static constexpr int DragBar = 5;
    static constexpr int DragBorder = 1;

    // Reads the layout selection (or the clicked style-page sample) into
    // the current format and refills the palettes.
    void ReadSelectionFormat();
    // Reads the text format where the program placed the layout caret
    // (entering the page, a margin editor opening or closing) into the
    // palettes; the selection and the panel stay as they are.
    void ReadCaretFormat();
    // Chooses the selected block and lays the panel around it.
    void PlaceHighlightPanel();
    // A click on the desk outside the page.
    void HideHighlightPanel();

    // lay_le's after-event hook (clicks and double clicks); 1: go on.
    int lay_le_emPostEditorNotify(const engine::EditorEvent &event);
    // The style page: a click marks and reads the clicked sample; neither a
    // click nor a right click does anything else there.
    void styleeventsHandlersOnClickHandle(engine::Element *clicked);
    void styleeventsHandlersOncontextmenuHandle() {}
    void clearformClick();

    // The panel's handlers.
    void HilitepMouseDown();
    void HilitepMouseMove();
    void HilitepMouseUp();
    void HilitepUserresizing(TQWHilitePanel *sender, int zone);

    TQWHilitePanel *Hilitep() const { return m_hilitep; }
    engine::Element *LastClickedElement() const { return m_lastClicked.get(); }
    bool PanelDragging() const { return m_dragging; }

    // FramePart
    void BeforeDestruction() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class StylePageEvents;
    FormatCommands *commands() const;
    TQWHilitePanel *panel();
    // The block's border box in the desk's coordinates, extended by its
    // top and bottom margins (what the panel's inside covers).
    QRect blockBoxOnDesk(engine::Element *block) const;
    // The element's own StyleRule, made when it has none.
    engine::StyleRule *ownRule(engine::Element *element);
    // A static (or unclassed) block becomes relative first.
    void makeRelative();
    void openGesture();
    void closeGesture();
    // Moves the selected block so that its box lies where the panel's
    // inside is now: `moveTop` and `moveLeft` say which edges follow.
    void followPanel(bool moveTop, bool moveLeft);

    QPointer<TQWHilitePanel> m_hilitep;
    engine::ElementHandle m_lastClicked;
    bool m_dragging = false;
    bool m_gestureOpen = false;
    std::unique_ptr<StylePageEvents> m_styleEvents;
};

} // namespace mirevo
