#pragma once

#include <QColor>

namespace mirevo::engine {

class Node;

// How a highlight segment draws its text. An invalid colour leaves that
// part as the document draws it.
struct RenderStyle {
    enum class Underline { None, Single, Double, Dotted, Wavy };
    QColor textColor;
    QColor backgroundColor;
    Underline underline = Underline::None;
    QColor underlineColor;
    // Higher priorities draw over lower ones.
    int priority = 0;
    // True: the selection is still drawn over the segment.
    bool defaultTextSelection = true;

    // The red wavy underline of a misspelt word.
    static RenderStyle misspelling()
    {
        RenderStyle s;
        s.underline = Underline::Wavy;
        s.underlineColor = Qt::red;
        s.defaultTextSelection = false;
        return s;
    }
};

// One highlight as the painter takes it: a range of the tree (text node and
// offset, or element and child index at each end) and its style.
struct TextHighlight {
    const Node *startNode = nullptr;
    int startOffset = 0;
    const Node *endNode = nullptr;
    int endOffset = 0;
    RenderStyle style;
};

} // namespace mirevo::engine
