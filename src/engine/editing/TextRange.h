#pragma once
#include "engine/editing/DomPosition.h"
#include "engine/view/HtmlView.h"

#include <QList>
#include <QPointer>
#include <QRectF>
#include <QString>

#include <memory>

namespace mirevo::engine {

class Document;
class TextFlow;

// A stretch of a document's text between two tree positions, moved and
// measured in characters, words and sentences as the reader sees them.
// Units: "character" (a letter with its marks), "word" (a word with the
// blanks after it; each punctuation mark, line break and picture is a
// word of its own), "sentence" (ends after ".", "?", "!" or U+061F and
// the blanks after it, and at every paragraph end), "textedit" (the whole
// text of the range's scope). A range belongs to a scope element (the body,
// or the element it was made over); geometry needs the view it came from.
class TextRange
{
public:
    // Find flags.
    enum FindFlag { WholeWord = 2, MatchCase = 4 };

    TextRange() = default;
    TextRange(Document *document, Element *scope, HtmlView *view = nullptr);

    bool isNull() const { return !m_scope; }
    Document *document() const { return m_document; }
    Element *scope() const { return m_scope; }
    HtmlView *view() const { return m_view; }

    DomPosition start() const;
    DomPosition end() const;
    void setStart(const DomPosition &p);
    void setEnd(const DomPosition &p);
    void setRange(const DomPosition &start, const DomPosition &end);
    bool isCollapsed() const;

    // Collapses to the start, then moves by count units; returns the number
    // of units actually moved (negative backwards).
    int move(const QString &unit, int count = 1);
    int moveStart(const QString &unit, int count = 1);
    int moveEnd(const QString &unit, int count = 1);
    // Grows to cover whole units; false when it stays as it was.
    bool expand(const QString &unit);
    void collapse(bool toStart = true);
    TextRange duplicate() const { return *this; }
    // how: "StartToStart", "StartToEnd", "EndToStart", "EndToEnd".
    int compareEndPoints(const QString &how, const TextRange &other) const;
    void setEndPoint(const QString &how, const TextRange &other);
    void moveToElementText(Element *element);
    // Collapsed at the text position nearest to a viewport point.
    bool moveToPoint(const QPoint &viewportPoint);
    Element *parentElement() const;
    bool inRange(const TextRange &other) const;
    bool isEqual(const TextRange &other) const;

    // Text with "\r\n" between paragraphs; setting it replaces the content.
    QString text() const;
    void setText(const QString &text);
    QString htmlText() const;
    // Replaces the content with an HTML fragment (made safe first); the
    // range ends collapsed after it.
    void pasteHTML(const QString &html);

    // Searches from the range (forward for count >= 0, else backward,
    // within the scope); on a match the range covers it.
    bool findText(const QString &text, int count = 1, int flags = 0);

    // A text that moveToBookmark turns back into this range while the
    // document has not changed before it.
    QString getBookmark() const;
    bool moveToBookmark(const QString &bookmark);

    // Viewport coordinates, one rectangle per line box.
    QList<QRectF> getClientRects() const;
    QRectF getBoundingClientRect() const;
    // Makes this range the view's selection.
    void select() const;
    void scrollIntoView(bool alignToTop = true) const;

private:
    static int unitOf(const QString &unit);
    int moveEnds(const QString &unit, int count, bool moveStart, bool moveEnd);
    // The text model of the scope: the view's while it is the body's,
    // else one made for the call.
    struct Flow
    {
        std::unique_ptr<TextFlow> own;
        const TextFlow *flow = nullptr;
        const TextFlow *operator->() const { return flow; }
        const TextFlow &operator*() const { return *flow; }
    };
    Flow textFlow() const;
    // Whether the view's flow of the whole body is built and current.
    bool flowAtHand() const;
    void normalize();

    Document *m_document = nullptr;
    Element *m_scope = nullptr;
    QPointer<HtmlView> m_view;
    DomPosition m_start, m_end;
};

// The objects of a "Control" selection.
class ControlRange
{
public:
    ControlRange() = default;
    explicit ControlRange(QList<Element *> items) : m_items(std::move(items)) {}
    int length() const { return int(m_items.size()); }
    Element *item(int index) const { return index >= 0 && index < m_items.size() ? m_items[index] : nullptr; }
    const QList<Element *> &items() const { return m_items; }
    void add(Element *e)
    {
        if (e && !m_items.contains(e))
            m_items.append(e);
    }

private:
    QList<Element *> m_items;
};

} // namespace mirevo::engine
