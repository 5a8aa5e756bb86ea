#pragma once
#include "engine/editing/DomPosition.h"

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

namespace mirevo::engine {

struct MutationRecord;

// The text of an element as the reader sees it, one flat string with a
// map back to the tree: white space collapsed as rendered, "\n" between
// blocks and for BR, U+FFFC for pictures and other objects. Text ranges
// count characters, words and sentences over it. Positions are the gaps
// between characters, 0..length().
class TextFlow
{
public:
    static constexpr QChar kObject = QChar(0xFFFC);

    explicit TextFlow(Element *root);

    // Whether a change may alter the flow of the document it happened in:
    // false only for a style attribute write, or a class rule changed,
    // appended or removed alone, that keeps what decides which elements
    // show, which are blocks and how white space collapses.
    static bool mayChange(const MutationRecord &record);

    // The shown position nearest p, as position(indexOf(p)) over root would
    // give it, found from the flow of p's innermost block alone; null when
    // only the whole flow can tell (p not placed directly, not in a shown
    // block). Spares building root's whole flow after every edit.
    static DomPosition nearestShownInBlock(Element *root, const DomPosition &p);
    // The innermost block holding p whose own flow is a slice of root's,
    // lined by breaks: null when p is in no shown block below root.
    static Element *shownBlockOf(Element *root, const DomPosition &p);
    // The text from a to b (a first) as root's flow gives it, read from the
    // flow of the one shown block both lie in; false when only the whole
    // flow can tell (not one block, or a place not shown directly).
    static bool textInBlock(Element *root, const DomPosition &a, const DomPosition &b, QString &out);
    // The flow of the one shown block a and b lie in, when it places both
    // as root's flow does (its indices then run from the block's first
    // character in root's flow); null otherwise.
    static std::unique_ptr<TextFlow> blockFlowOf(Element *root, const DomPosition &a, const DomPosition &b);

    Element *root() const { return m_root; }
    const QString &text() const { return m_text; }
    int length() const { return int(m_text.size()); }

    // Flat position of a tree position (the nearest one shown).
    int indexOf(const DomPosition &p) const;
    // Tree position of a flat position: after the character before it when
    // that is text of the same line (so typing takes its style), else
    // before the character after it.
    DomPosition position(int index) const;
    // The node a character comes from (the BR, picture or text node; null
    // for a break between blocks).
    Node *nodeAt(int index) const;
    // Whether indexOf places p by its own node (a shown text node, or an
    // empty block), not by the first thing shown after it.
    bool placesDirectly(const DomPosition &p) const;

    enum Unit { Character, Word, Sentence, Whole };
    // The position count units away from index (backwards when negative);
    // *moved gets the number of units actually crossed.
    int step(int index, Unit unit, int count, int *moved) const;

    // Unit boundaries.
    int nextGrapheme(int index) const;
    int previousGrapheme(int index) const;
    bool isWordStop(int index) const;
    bool isSentenceStop(int index) const;
    static bool isWordChar(QChar c);

private:
    enum Kind : quint8 { TextRun, Break, Object, Anchor };
    struct Segment
    {
        int start = 0;
        int length = 0;
        Kind kind = TextRun;
        Node *node = nullptr;      // null for the break between two blocks
        int domStart = 0;
        std::vector<int> offsets;  // collapsed runs: offset of each character, and the end
        int domOffset(int k) const { return offsets.empty() ? domStart + k : offsets[size_t(k)]; }
    };

    void walk(Node *n);
    void emitChar(QChar c, Node *node, int domOffset);
    void emitSegment(Kind kind, Node *node);
    void flushBreak();
    void trimTrailingSpace();
    int segmentAt(int index) const;  // segment holding character index
    int indexOfText(Node *text, int offset) const;
    int indexAfterNode(Node *n, bool atEnd) const;
    DomPosition endOf(const Segment &s) const;

    Element *m_root;
    QString m_text;
    std::vector<Segment> m_segments;
    QHash<Node *, int> m_segmentOf;  // text, atomic and anchor nodes
    bool m_pendingBreak = false;
    bool m_lineStart = true;
};

} // namespace mirevo::engine
