/*
 * Renders a laid-out box tree as indented text. dumpLayout starts at each child of the viewport,
 * and dumpBox writes one line per box with its name, its rounded document rectangle and its flags.
 * When withLines is set, it then writes one line per line box of the box's paragraph, and recurses
 * into the children with two more spaces of indent. Positions are read from the LayoutState
 * through DocumentLayout, so the tree must have been laid out before it is dumped.
 */
#include "engine/layout/LayoutDump.h"

#include "engine/layout/PixelRounding.h"

namespace mirevo::engine::layout {

namespace {

// Formats as "x,y wxh", rounding each of the four values on its own, so width and height are not
// derived from rounded edges.
QString rectText(const QRectF &r)
{
    return QStringLiteral("%1,%2 %3x%4")
        .arg(roundedPixels(r.x()))
        .arg(roundedPixels(r.y()))
        .arg(roundedPixels(r.width()))
        .arg(roundedPixels(r.height()));
}

void dumpBox(DocumentLayout &dl, const LayoutBox *b, int depth, bool withLines, QString &out)
{
    // Two spaces per level: depth 2 gives four spaces.
    const QString pad(depth * 2, u' ');
    QString name;
    // The viewport has no node, and a box with no node is anonymous.
    if (b->type == LayoutBox::Type::Viewport)
        name = QStringLiteral("viewport");
    else if (b->node)
        name = dl.source().tagName(b->node);
    else
        name = QStringLiteral("anon");
    // The rectangle is in document coordinates, with ancestor offsets, relative offsets and
    // scrolling included, not relative to the parent.
    out += pad + name + u' ' + rectText(dl.state().absoluteBorderBox(b));
    if (b->isFloat())
        out += QStringLiteral(" float");
    if (b->isOutOfFlow())
        out += QStringLiteral(" abs");
    // A z-index is shown only for positioned boxes whose value is not auto.
    if (!b->style.zIndexAuto && b->style.isPositioned())
        out += QStringLiteral(" z=") + QString::number(b->style.zIndex);
    out += u'\n';
    if (b->inlines && withLines) {
        const InlineContent *ic = b->inlines.get();
        for (const LineBox &lb : dl.state().lines(*ic)) {
            // A line box covers the paragraph text from start for length characters.
            QString text = ic->text.mid(lb.start, lb.length);
            text.replace(QChar(0x2060), QString()).replace(QChar(0x200B), QStringLiteral("[obj]"));
            text.replace(QChar(QChar::LineSeparator), QStringLiteral("[br]"));
            out += pad + QStringLiteral("  line ") + rectText(dl.lineRect(ic, lb)) + QStringLiteral(" \"")
                + text.trimmed() + QStringLiteral("\"\n");
        }
    }
    b->forEachChild([&](LayoutBox *c) { dumpBox(dl, c, depth + 1, withLines, out); });
}

} // namespace

QString dumpLayout(DocumentLayout &layout, bool withLines)
{
    QString out;
    LayoutBox *vp = layout.viewportBox();
    // The viewport itself is not printed, so its children start at depth 0.
    for (auto &c : vp->children)
        dumpBox(layout, c.get(), 0, withLines, out);
    return out;
}

} // namespace mirevo::engine::layout
