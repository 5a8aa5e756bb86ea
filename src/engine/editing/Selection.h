#pragma once
#include "engine/dom/NodeHandle.h"
#include "engine/editing/DomPosition.h"
#include "engine/editing/TextRange.h"

#include <QObject>

namespace mirevo::engine {

class HtmlView;

// The selection of an editing view: nothing but a caret ("None"), a
// stretch of text ("Text") or whole objects such as a picture or a table
// ("Control"). The caret sits at the focus end.
class Selection : public QObject
{
    Q_OBJECT
public:
    enum Kind { None, Text, Control };

    explicit Selection(HtmlView *view);

    Kind kind() const;
    // "None", "Text" or "Control".
    QString type() const;

    // The text range of the selection (for a Control selection: the range
    // around its first object).
    TextRange createRange() const;
    ControlRange createControlRange() const;

    // Deletes what is selected.
    void clear();
    // Unselects, leaving the caret at the start.
    void empty();

    DomPosition anchor() const;
    DomPosition focus() const;
    DomPosition start() const;
    DomPosition end() const;
    bool isCollapsed() const;

    // Caret at p (collapses the selection).
    void setCaret(const DomPosition &p);
    // A text selection from anchor to focus (the caret at focus).
    void setPositions(const DomPosition &anchor, const DomPosition &focus);
    void setRange(const DomPosition &start, const DomPosition &end) { setPositions(start, end); }
    void selectControl(Element *element);
    void selectControls(const QList<Element *> &elements);
    // The selected objects still in the document.
    QList<Element *> controls() const;

signals:
    void changed();

private:
    friend class Editor;
    void revalidate();
    // Without a signal (the view's document was replaced).
    void place(const DomPosition &anchor, const DomPosition &focus);

    // The ends live in the document's markup pointers, so they follow
    // changes made by anyone.
    HtmlView *m_view;
    // Handles: a selected object may be removed and freed before the
    // selection hears of it.
    QList<ElementHandle> m_controls;
};

} // namespace mirevo::engine
