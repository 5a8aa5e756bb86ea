#pragma once
#include "engine/editing/DomPosition.h"

#include <QRect>
#include <QRectF>
#include <QString>

namespace mirevo::engine {

class Editor;
class MarkupPointer;

// A position as shown on screen: a tree position, and at a line wrap which
// of the two lines it belongs to.
struct DisplayPointer
{
    DomPosition position;
    bool atLineEnd = false;  // the end of the upper line rather than the start of the next
    bool isNull() const { return position.isNull(); }
};

// The line a display pointer is on, viewport coordinates.
struct LineInfo
{
    bool valid = false;
    qreal x = 0;           // the pointer's x
    qreal baseline = 0;    // y of the baseline
    qreal lineTop = 0;
    qreal lineHeight = 0;
    qreal textHeight = 0;  // ascent + descent of the font at the pointer
    bool rtl = false;      // the paragraph's direction
};

// The caret of an editing view (the focus end of its selection).
class Caret
{
public:
    explicit Caret(Editor *editor) : m_editor(editor) {}

    DomPosition position() const;
    // Collapses the selection to p; scrolls it into view when asked.
    void moveTo(const DomPosition &p, bool scroll = true);
    void moveToDisplayPointer(const DisplayPointer &dp, bool scroll = true);
    void moveToPointer(const MarkupPointer &pointer, bool scroll = true);
    DisplayPointer displayPointer() const;
    // Inserts text at the caret as one user edit (no key events).
    bool insertText(const QString &text);
    // Viewport and screen rectangles (zero width, a line high).
    QRectF rect() const;
    QRect screenRect() const;
    bool isVisible() const;
    void show();
    void hide();

private:
    Editor *m_editor;
};

} // namespace mirevo::engine
