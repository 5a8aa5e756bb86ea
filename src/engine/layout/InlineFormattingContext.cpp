/*
 * Lays out a paragraph's inline content with a QTextLayout. shape gives each run its vertical
 * metrics, and setText loads the text and per-run fonts; spacers and atomic inline boxes take up
 * their width as letter spacing on their characters. layoutContent first sizes the atomics. It
 * then takes over a donor's lines when the same paragraph was laid out at the same width clear of
 * floats; otherwise it breaks lines around floats and sets each line's height, alignment and
 * LineBox. Finally it places the atomics and the static positions of out-of-flow boxes.
 * contentIntrinsicWidth measures by laying out at zero or huge width, then marks the paragraph
 * unshaped. Font metrics are cached in the BoxStyle itself.
 */
#include "engine/layout/InlineFormattingContext.h"

#include "engine/layout/BoxStyleResolver.h"
#include "engine/layout/DocumentLayout.h"
#include "engine/layout/LayoutEngine.h"
#include "engine/Verify.h"

#include <QBitArray>
#include <QFontMetricsF>

#include <cmath>
#include <tuple>

namespace mirevo::engine::layout {

namespace {

bool sameFont(const BoxStyle &a, const BoxStyle &b)
{
    // Only what shaping depends on: runs whose style matches the root here need no format of their
    // own.
    return a.fontSize == b.fontSize && a.fontWeight == b.fontWeight && a.italic == b.italic
        && a.smallCaps == b.smallCaps && a.letterSpacing == b.letterSpacing && a.wordSpacing == b.wordSpacing
        && a.fontFamilies == b.fontFamilies;
}

bool sameStyle(const BoxStyle &a, const BoxStyle &b)
{
    // The computed style plus the layout flags added on top of it; all of them must agree for a
    // donor's measures to carry over.
    return static_cast<const ComputedStyle &>(a) == static_cast<const ComputedStyle &>(b)
        && a.quirkyMarginTop == b.quirkyMarginTop && a.quirkyMarginBottom == b.quirkyMarginBottom
        && a.quirkyContainer == b.quirkyContainer && a.lineHeightQuirk == b.lineHeightQuirk
        && a.centersBlocks == b.centersBlocks && a.generatedBlock == b.generatedBlock;
}

// Pairs of styles found the same: the runs of a paragraph share a few
// styles, each pair is compared once.
class SameStyles
{
public:
    bool operator()(const BoxStyle &a, const BoxStyle &b)
    {
        // Pairs are remembered by address and in order, so (a, b) and (b, a) are separate entries.
        // Only equal pairs are kept, at most 32, and unequal ones are compared again each time.
        for (const auto &[x, y] : m_known)
            if (x == &a && y == &b)
                return true;
        if (!sameStyle(a, b))
            return false;
        if (m_known.size() < 32)
            m_known.emplace_back(&a, &b);
        return true;
    }

private:
    std::vector<std::pair<const BoxStyle *, const BoxStyle *>> m_known;
};

// The paragraph of the donor that lines up with ic run for run, in the
// same styles: whatever the donor measured of it holds for ic.
const LayoutBox *donorParagraph(const DocumentLayout *donor, const LayoutBox *b, const InlineContent &ic)
{
    // Only paragraphs without atomics or out-of-flow boxes qualify, since nothing below compares
    // those.
    if (!donor || !b->node || !ic.atomics.empty() || !ic.outOfFlow.empty())
        return nullptr;
    const LayoutBox *d = donor->laidOutBox(b->node);
    const InlineContent *dic = d ? d->inlines.get() : nullptr;
    // The donor must be shaped, have a text layout, and have no kept lines waiting to be laid out
    // again.
    if (!dic || !dic->shaped || !dic->sharedLayout || !dic->pendingLines.empty() || !dic->atomics.empty()
        || !dic->outOfFlow.empty())
        return nullptr;
    SameStyles same;
    if (dic->text != ic.text || dic->items.size() != ic.items.size() || dic->boxes.size() != ic.boxes.size()
        || !same(ic.rootStyle, dic->rootStyle) || !same(b->style, d->style))
        return nullptr;
    for (size_t i = 0; i < ic.items.size(); ++i) {
        const InlineItem &x = ic.items[i], &y = dic->items[i];
        if (x.kind != y.kind || x.start != y.start || x.length != y.length || x.node != y.node
            || x.domStart != y.domStart || x.domOffsets != y.domOffsets || !x.style != !y.style
            || (x.style && !same(*x.style, *y.style)) || !x.box != !y.box
            || (x.box && (x.box->node != y.box->node || x.box->start != y.box->start || x.box->end != y.box->end
                          || !same(x.box->style, y.box->style))))
            return nullptr;
    }
    return d;
}

// Its lines, when the donor laid it out at `width` clear of floats.
const UsedValues *donatedLines(const DocumentLayout *donor, const LayoutBox *d, qreal width)
{
    if (!d)
        return nullptr;
    const UsedValues &du = donor->state().used(d);
    // Lines carry over only at exactly the same width: a donor laid at 400 serves a width of 400,
    // not one of 399.5.
    if (du.laidWidth != width || du.besideFloats || du.containsFloats || du.lines.empty())
        return nullptr;
    return &du;
}

struct FontMetricsInfo
{
    qreal ascent, descent, lineSpacing;
};

// Ascent, descent and leading are rounded to whole pixels one by one, as
// browsers do: a "normal" line is their sum.
FontMetricsInfo roundedMetrics(const QFont &font, qreal scale)
{
    const QFontMetricsF fm(font);
    // Scaled, then rounded one by one: ascent 11.6, descent 3.4 and leading 0.4 give 12, 3 and a
    // line spacing of 15.
    const qreal a = std::round(fm.ascent() * scale), d = std::round(fm.descent() * scale);
    return {a, d, a + d + std::round(fm.leading() * scale)};
}

FontMetricsInfo metricsFor(const BoxStyle &s, bool thaana)
{
    // A negative ascent means not yet measured; the result is cached on the style, so each style
    // is measured once.
    if (s.metricAscent < 0) {
        const FontMetricsInfo m = roundedMetrics(s.shapingFont(), s.fontScale());
        s.metricAscent = m.ascent;
        s.metricDescent = m.descent;
        s.metricLineSpacing = m.lineSpacing;
    }
    FontMetricsInfo m{s.metricAscent, s.metricDescent, s.metricLineSpacing};
    if (thaana) {
        if (s.thaanaAscent < 0) {
            QFont tf = s.shapingFont();
            tf.setFamilies({BoxStyleResolver::thaanaFontFamily()});
            const FontMetricsInfo tm = roundedMetrics(tf, s.fontScale());
            s.thaanaAscent = tm.ascent;
            s.thaanaDescent = tm.descent;
            s.thaanaLineSpacing = tm.lineSpacing;
        }
        // Each metric is the larger of the main font's and the Thaana fallback font's.
        m.ascent = qMax(m.ascent, s.thaanaAscent);
        m.descent = qMax(m.descent, s.thaanaDescent);
        m.lineSpacing = qMax(m.lineSpacing, s.thaanaLineSpacing);
    }
    return m;
}

// Whether a line holds text (or a line break) rather than pictures and
// boxes alone.
bool lineHasText(const InlineContent &ic, int firstItem, int start, int len)
{
    for (size_t i = size_t(firstItem); i < ic.items.size(); ++i) {
        const InlineItem &it = ic.items[i];
        if (it.start >= start + len)
            break;
        if (it.start + it.length <= start || it.length == 0)
            continue;
        if (it.kind == InlineItem::Break)
            return true;
        if (it.kind == InlineItem::Text || it.kind == InlineItem::Generated) {
            // Only a character other than space, tab, newline or carriage return counts, so a line
            // of spaces and pictures holds no text.
            for (int p = qMax(it.start, start); p < qMin(it.start + it.length, start + len); ++p)
                if (const QChar ch = ic.text[p]; ch != u' ' && ch != u'\t' && ch != u'\n' && ch != u'\r')
                    return true;
        }
    }
    return false;
}

// Which characters of the text Qt shapes as Thaana, found as its
// itemizer finds scripts: common characters (spaces, digits, punctuation)
// and marks go with the script before them, those at the start with the
// first script after them. Empty when the text holds no Thaana.
QBitArray thaanaScript(QStringView text)
{
    if (!InlineFormattingContext::hasThaana(text))
        return {};
    QBitArray out(text.size());
    qsizetype start = 0;
    // Starting at Common means the leading common characters join the first real script without a
    // break.
    QChar::Script script = QChar::Script_Common;
    auto close = [&](qsizetype end) {
        if (script == QChar::Script_Thaana)
            out.fill(true, start, end);
        start = end;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        qsizetype next = i;
        // A surrogate pair is read as one code point, and next skips its low half.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(text[i], text[++next]);
        const QChar::Script s = QChar::script(c);
        const QChar::Category cat = QChar::category(c);
        if (s != script && s > QChar::Script_Common) {
            // While no specific script has been seen, the first one found takes over the run
            // opened so far instead of closing it.
            if (script <= QChar::Script_Common)
                script = s;
            else if (cat != QChar::Mark_NonSpacing && cat != QChar::Mark_SpacingCombining && cat != QChar::Mark_Enclosing) {
                close(i);
                script = s;
            }
        }
        i = next;
    }
    close(text.size());
    return out;
}

// Calls add(start, length, thaana) for the parts of [start, start+length)
// Qt shapes as Thaana and the parts it does not.
template<typename Add>
void byScript(const QBitArray &thaana, int start, int length, Add add)
{
    if (thaana.isEmpty()) {
        add(start, length, false);
        return;
    }
    int from = start;
    // Splits at each change of bit: bits 0011 for start 0 and length 4 give add(0, 2, false), then
    // add(2, 2, true).
    for (int i = start + 1; i <= start + length; ++i)
        if (i == start + length || thaana.testBit(i) != thaana.testBit(from)) {
            add(from, i - from, thaana.testBit(from));
            from = i;
        }
}

// The shaped width of the text of a fill spacer's box before it.
qreal boxTextWidth(const InlineContent &ic, const InlineItem &fill)
{
    qreal width = 0;
    // Sums, in item order, the text and generated items of the fill's box that come before it;
    // each run is shaped alone on a single unwrapped line.
    for (const InlineItem &it : ic.items) {
        if (&it == &fill)
            break;
        if (it.box != fill.box || (it.kind != InlineItem::Text && it.kind != InlineItem::Generated) || it.length == 0)
            continue;
        const BoxStyle &style = it.style ? *it.style : ic.rootStyle;
        const QString text = ic.text.mid(it.start, it.length);
        QTextLayout run(text, style.shapingFont());
        QList<QTextLayout::FormatRange> formats;
        byScript(thaanaScript(text), 0, int(text.size()), [&](int from, int length, bool thaana) {
            if (thaana)
                formats.append({from, length, {}});
        });
        for (QTextLayout::FormatRange &fr : formats)
            fr.format.setFont(style.thaanaShapingFont());
        run.setFormats(formats);
        QTextOption opt;
        opt.setUseDesignMetrics(true);
        opt.setWrapMode(QTextOption::NoWrap);
        run.setTextOption(opt);
        run.beginLayout();
        const QTextLine line = run.createLine();
        run.endLayout();
        if (line.isValid())
            width += line.horizontalAdvance();
    }
    return width;
}

// Half-leading model: ascent and descent of a run once line-height applies.
void applyLineHeight(const BoxStyle &s, const FontMetricsInfo &m, qreal &a, qreal &d)
{
    qreal lh;
    switch (s.lineHeight.type) {
    case CssLength::Px: lh = s.lineHeight.value; break;
    case CssLength::Number: lh = s.lineHeight.value * s.fontSize; break;
    // Line-height in px is taken as is and a number multiplies the font size; any other type uses
    // the font's line spacing.
    default: lh = m.lineSpacing; break;
    }
    // The leading is split evenly: ascent 12, descent 3 and line-height 20 give half 2.5, so
    // a=14.5 and d=5.5. A line-height below the font's own makes half negative.
    const qreal half = (lh - (m.ascent + m.descent)) / 2;
    a = m.ascent + half;
    d = lh - a;
}


} // namespace

qreal InlineFormattingContext::baselineShift(const InlineBoxInfo *box, const BoxStyle &root)
{
    // shifts are measured from the parent's font
    qreal shift = 0;
    // Walks from the box up to the root: each super raises the baseline by 0.33 of its parent's
    // font size and each sub lowers it by 0.2. A negative result means up, so a sup in a 16px
    // parent gives -5.28.
    for (const InlineBoxInfo *bx = box; bx; bx = bx->parent) {
        const BoxStyle &par = bx->parent ? bx->parent->style : root;
        if (bx->style.verticalAlign == VerticalAlign::Super)
            shift -= par.fontSize * 0.33;
        else if (bx->style.verticalAlign == VerticalAlign::Sub)
            shift += par.fontSize * 0.2;
    }
    return shift;
}

std::pair<qreal, qreal> InlineFormattingContext::contentArea(const BoxStyle &s)
{
    // The root font's rounded ascent and descent, with no line-height and no Thaana fallback.
    const FontMetricsInfo m = metricsFor(s, false);
    return {m.ascent, m.descent};
}

namespace {

// Sets the paragraph's text, font, options and formats on its text layout
// (a layout of its own: one shared with another layout is not written to),
// from the runs as they are: spacers' advances, and inline boxes' widths as
// `atomicWidth` gives them.
template<typename AtomicWidth>
void setText(InlineContent &ic, AtomicWidth atomicWidth)
{
    const BoxStyle &root = ic.rootStyle;
    // A layout shared with another paragraph, such as one taken from a donor, is replaced rather
    // than written over.
    if (!ic.sharedLayout || ic.sharedLayout.use_count() > 1)
        ic.sharedLayout = std::make_shared<QTextLayout>();
    QTextLayout &tl = *ic.sharedLayout;
    tl.setText(ic.text);
    tl.setFont(root.shapingFont());
    QTextOption opt;
    opt.setTextDirection(root.isRtl() ? Qt::RightToLeft : Qt::LeftToRight);
    opt.setUseDesignMetrics(true);
    if (root.whiteSpace == WhiteSpace::NoWrap || root.whiteSpace == WhiteSpace::Pre)
        opt.setWrapMode(QTextOption::NoWrap);
    else
        opt.setWrapMode(QTextOption::WordWrap);  // a word too long for its line overflows it
    if (root.effectiveTextAlign() == TextAlign::Justify)
        opt.setAlignment(Qt::AlignJustify);
    else
        opt.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    // Tab stops every 8 half-ems: a 16px root font gives 64.
    opt.setTabStopDistance(8 * root.fontSize * 0.5);
    tl.setTextOption(opt);
    tl.setCacheEnabled(true);

    QList<QTextLayout::FormatRange> formats;
    // One format per style and script, shared by its runs.
    std::vector<std::tuple<const BoxStyle *, bool, QTextCharFormat>> made;
    // Looked up by style address and Thaana flag, so the runs of one style share a single format.
    auto formatOf = [&made](const BoxStyle &s, bool thaanaRun) {
        for (const auto &[style, th, format] : made)
            if (style == &s && th == thaanaRun)
                return format;
        QTextCharFormat format;
        format.setFont(thaanaRun ? s.thaanaShapingFont() : s.shapingFont());
        made.emplace_back(&s, thaanaRun, format);
        return format;
    };
    // What Qt shapes as Thaana gets a font that carries the script.
    const QBitArray thaana = thaanaScript(ic.text);
    for (const InlineItem &item : ic.items) {
        const BoxStyle &s = item.style ? *item.style : root;
        byScript(thaana, item.start, item.length, [&](int start, int length, bool thaanaRun) {
            QTextLayout::FormatRange fr;
            fr.start = start;
            fr.length = length;
            if (item.kind == InlineItem::Spacer || item.kind == InlineItem::Atomic) {
                const qreal w = item.kind == InlineItem::Spacer ? item.advance
                                : item.atomic                   ? atomicWidth(item.atomic)
                                                                : 0;
                QFont f = thaanaRun ? root.thaanaShapingFont() : root.shapingFont();
                // The run's characters carry the width as letter spacing: an atomic whose width
                // plus margins is 120 gets a spacing of 120.
                f.setLetterSpacing(QFont::AbsoluteSpacing, w);
                fr.format.setFont(f);
                formats << fr;
            } else if (thaanaRun || !sameFont(s, root)) {
                fr.format = formatOf(s, thaanaRun);
                formats << fr;
            }
        });
    }
    tl.setFormats(formats);
    // The text is rebuilt, so no kept lines can be laid out again on it.
    ic.pendingLines.clear();
}

} // namespace

void InlineFormattingContext::shape(InlineContent &ic)
{
    const BoxStyle &root = ic.rootStyle;
    const FontMetricsInfo rootMetrics = metricsFor(root, false);
    for (auto &item : ic.items) {
        const BoxStyle &s = item.style ? *item.style : root;
        if (item.kind == InlineItem::Spacer && item.fillTo > 0) {
            // A fill spacer takes what its box's text leaves of fillTo, never below 0: fillTo 100
            // with 64 of text gives an advance of 36.
            item.filledWidth = boxTextWidth(ic, item);
            item.advance = qMax<qreal>(0, item.fillTo - item.filledWidth);
        }
        if (item.kind == InlineItem::Spacer || item.kind == InlineItem::Atomic) {
            // Spacers take the line-height metrics of their style; atomics are measured during
            // line layout from their used size instead.
            if (item.kind == InlineItem::Spacer) {
                const FontMetricsInfo m = metricsFor(s, false);
                applyLineHeight(s, m, item.ascent, item.descent);
            }
            continue;
        }
        // the fallback font's metrics count only where the line height is
        // the font's own; a set line height is the whole of it
        const bool thaana = s.lineHeight.type == CssLength::Normal
            && hasThaana(QStringView(ic.text).mid(item.start, item.length));
        // The root's metrics are reused for runs in the root's font with no Thaana, saving a
        // lookup per run.
        const FontMetricsInfo m = (!thaana && sameFont(s, root)) ? rootMetrics : metricsFor(s, thaana);
        item.fontAscent = m.ascent;
        item.fontDescent = m.descent;
        applyLineHeight(s, m, item.ascent, item.descent);
        item.baselineShift = baselineShift(item.box, root);
    }
    // Atomics take up their border box plus their horizontal margins.
    setText(ic, [this](const LayoutBox *a) {
        return used(a).width + used(a).margin[SideLeft] + used(a).margin[SideRight];
    });
    ic.shaped = true;
    // A laidWidth of -1 matches no width, so the owner's old lines are not taken as laid at any
    // width.
    used(ic.owner).laidWidth = -1;
}

bool InlineFormattingContext::hasThaana(QStringView text)
{
    // Any character in the Thaana block, U+0780 to U+07BF.
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= 0x0780 && c.unicode() <= 0x07BF; });
}

qreal InlineFormattingContext::filledTextWidth(const InlineContent &ic, const InlineItem &fill)
{
    return boxTextWidth(ic, fill);
}

void InlineFormattingContext::layOutKeptLines(InlineContent &ic)
{
    // The kept lines are moved out before setText, which clears them; clear leaves the moved-from
    // vector empty.
    const std::vector<InlineContent::KeptLine> kept = std::move(ic.pendingLines);
    ic.pendingLines.clear();
    // kept only for paragraphs without inline boxes
    setText(ic, [](const LayoutBox *) { return qreal(0); });
    QTextLayout &tl = *ic.sharedLayout;
    tl.beginLayout();
    for (const InlineContent::KeptLine &k : kept) {
        QTextLine line = tl.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(k.width);
        // Placed so that Qt's baseline lands on the kept baseline; each line is checked to take
        // the same text and natural width as before.
        line.setPosition(QPointF(k.x, k.baseline - line.ascent()));
        MIREVO_VERIFY(line.textStart() == k.start && line.textLength() == k.length && line.naturalTextWidth() == k.natural,
                      "text laid out again in its kept lines fills them as before",
                      QStringLiteral("line %1: %2+%3 width %4, kept %5+%6 width %7")
                          .arg(line.lineNumber()).arg(line.textStart()).arg(line.textLength())
                          .arg(line.naturalTextWidth()).arg(k.start).arg(k.length).arg(k.natural));
    }
    // An invalid createLine after the last kept line confirms that the text ran out exactly there.
    MIREVO_VERIFY(tl.lineCount() == int(kept.size()) && !tl.createLine().isValid(),
                  "text laid out again in its kept lines takes no other line",
                  QStringLiteral("%1 lines kept").arg(kept.size()));
    tl.endLayout();
}

qreal InlineFormattingContext::lastBaseline(const LayoutBox *b)
{
    const UsedValues &u = used(b);
    // With lines, the last line's baseline from the border-box top; without any, -1.
    if (b->inlines)
        return u.lines.empty() ? -1 : u.contentTop() + u.lines.back().baseline;
    // Otherwise the last in-flow block child with a baseline gives it, offset by that child's y.
    for (auto it = b->children.rbegin(); it != b->children.rend(); ++it) {
        const LayoutBox *c = it->get();
        if (c->type != LayoutBox::Type::Block || c->isOutOfFlow() || c->isFloat())
            continue;
        if (const qreal bl = lastBaseline(c); bl >= 0)
            return used(c).y + bl;
    }
    return -1;
}

qreal InlineFormattingContext::atomicBaseline(const LayoutBox *a)
{
    const UsedValues &u = used(a);
    const qreal h = u.height + u.margin[SideTop] + u.margin[SideBottom];
    // Measured from the margin-box top. Boxes other than unclipped inline-block blocks sit on
    // their bottom margin edge, and an inline-block with a top margin of 5 and a last baseline of
    // 20 gives 25.
    if (a->type != LayoutBox::Type::Block || a->style.display != Display::InlineBlock || a->clipsContent())
        return h;
    const qreal bl = lastBaseline(a);
    return bl < 0 ? h : u.margin[SideTop] + bl;
}

qreal InlineFormattingContext::layoutContent(LayoutBox *b, FloatContext *fc, QPointF boxOrigin, qreal)
{
    UsedValues &u = used(b);
    InlineContent &ic = *b->inlines;
    const qreal width = u.contentBoxWidth();
    // The content box's origin in the float context's coordinates.
    const QPointF org = boxOrigin + QPointF(u.contentLeft(), u.contentTop());
    const BoxStyle &root = ic.rootStyle;
    // atomics first: their widths are part of the text
    bool atomicsChanged = false;
    for (auto &a : ic.atomics) {
        const qreal before = used(a.get()).width;
        // An atomic is laid out again only when it is dirty or its containing width changed; a
        // change in its width forces the text to be shaped again.
        if (!m_engine.isClean(a.get()) || used(a.get()).lastCbWidth != width) {
            m_engine.resolveWidth(a.get(), width, true);
            m_engine.layoutContents(a.get(), {});
            used(a.get()).lastCbWidth = width;
        }
        if (used(a.get()).width != before)
            atomicsChanged = true;
    }
    // The donor's lines hold only when no float narrows them.
    if (!ic.shaped && (!fc || fc->isEmpty())) {
        // taken over as the donor laid it out
        if (const UsedValues *du = donatedLines(m_engine.donor(), donorFor(b), width)) {
            const InlineContent &dic = *donorFor(b)->inlines;
            // Items line up index for index, as donorParagraph checked, so each takes the donor's
            // measures.
            for (size_t i = 0; i < ic.items.size(); ++i) {
                InlineItem &x = ic.items[i];
                const InlineItem &y = dic.items[i];
                x.ascent = y.ascent;
                x.descent = y.descent;
                x.fontAscent = y.fontAscent;
                x.fontDescent = y.fontDescent;
                x.baselineShift = y.baselineShift;
                x.advance = y.advance;
                x.filledWidth = y.filledWidth;
            }
            // The donor's text layout is shared; its use count above 1 later makes setText build a
            // new one before anything is written.
            ic.sharedLayout = dic.sharedLayout;
            ic.shaped = true;
            u.lines = du->lines;
            u.linesStamp = UsedValues::nextLinesStamp();
            u.linesHeight = du->linesHeight;
            u.laidWidth = width;
            return u.linesHeight;
        }
    }
    // (a paragraph laid out again drops lines kept for its text)
    if (!ic.shaped || atomicsChanged || ic.sharedLayout.use_count() > 1 || !ic.pendingLines.empty())
        shape(ic);

    // floats and positioned boxes met in the runs start at the paragraph's top
    for (auto &o : ic.outOfFlow) {
        if (o->isFloat()) {
            // Floats met in the runs are placed at the paragraph's top, against the box's own
            // origin.
            m_engine.positioned().placeFloat(b, o.get(), width, u.contentTop(), fc, org - QPointF(u.contentLeft(), u.contentTop()));
        } else {
            // A provisional static place; the pass after the lines moves it onto its line.
            used(o.get()).staticX = u.contentLeft();
            used(o.get()).staticY = u.contentTop();
        }
    }

    QTextLayout &tl = *ic.sharedLayout;
    const FontMetricsInfo strutM = metricsFor(root, false);
    qreal strutA, strutD;
    applyLineHeight(root, strutM, strutA, strutD);
    // text-indent resolves against the content width and applies to the first line only.
    const qreal indent = root.textIndent.resolve(width);
    u.lines.clear();
    u.linesStamp = UsedValues::nextLinesStamp();
    tl.beginLayout();
    qreal y = 0;
    bool first = true;
    int guard = 0;
    while (true) {
        QTextLine line = tl.createLine();
        if (!line.isValid())
            break;
        qreal l = 0, r = width;
        if (fc && !fc->isEmpty()) {
            // A band is taken once it is at least min(width, 20) wide, or when no left float
            // pushes in; otherwise the line moves down to the next float bottom, for up to 100
            // tries. The band is as tall as the strut, not as the line.
            for (int tries = 0; tries < 100; ++tries) {
                const auto [fl, fr] = fc->available(org.y() + y, strutA + strutD, org.x(), org.x() + width);
                l = fl - org.x();
                r = fr - org.x();
                if (r - l >= qMin<qreal>(width, 20) || fl == org.x())
                    break;
                const qreal ny = fc->nextBottom(org.y() + y) - org.y();
                if (ny <= y)
                    break;
                y = ny;
            }
        }
        const qreal ind = first ? indent : 0;
        // The indent goes on the start side: left for LTR, right for RTL.
        const qreal boxL = l + (root.isRtl() ? 0 : ind);
        const qreal boxR = r - (root.isRtl() ? ind : 0);
        const qreal lineW = qMax<qreal>(0, boxR - boxL);
        line.setLineWidth(lineW);
        const int start = line.textStart();
        const int len = line.textLength();
        // vertical metrics of the runs on the line
        qreal A = strutA, D = strutD;
        qreal edgeAligned = 0;  // pictures aligned to the line's top or bottom
        int idx = qMax(0, ic.itemAt(start));
        // Under the line-height quirk, a line with only pictures and boxes drops the strut.
        if (root.lineHeightQuirk && !lineHasText(ic, idx, start, len))
            A = D = 0;
        for (size_t i = size_t(idx); i < ic.items.size(); ++i) {
            const InlineItem &it = ic.items[i];
            if (it.start >= start + len)
                break;
            if (it.start + it.length <= start || it.length == 0)
                continue;
            if (it.kind == InlineItem::Atomic && it.atomic) {
                const LayoutBox *a = it.atomic;
                const qreal h = used(a).height + used(a).margin[SideTop] + used(a).margin[SideBottom];
                // Top- and bottom-aligned atomics leave the ascent and descent alone and only set
                // a height the line must reach.
                if (a->style.verticalAlign == VerticalAlign::Top || a->style.verticalAlign == VerticalAlign::Bottom) {
                    edgeAligned = qMax(edgeAligned, h);
                } else if (a->style.verticalAlign == VerticalAlign::Middle) {
                    // A middle atomic is centred a quarter font size above the baseline: h=40 in a
                    // 16px font gives an ascent of at least 24 and a descent of at least 16.
                    const qreal xh = root.fontSize * 0.25;
                    A = qMax(A, h / 2 + xh);
                    D = qMax(D, h / 2 - xh);
                } else {
                    const qreal bl = atomicBaseline(a);
                    A = qMax(A, bl);
                    D = qMax(D, h - bl);
                }
                continue;
            }
            // A break counts only on a line that holds nothing else.
            if (it.kind == InlineItem::Break && len > 1)
                continue;
            // A raised run adds its shift to the ascent: a super shift of -5.28 on an ascent of 14
            // gives 19.28.
            A = qMax(A, it.ascent - it.baselineShift);
            D = qMax(D, it.descent + it.baselineShift);
        }
        // Any extra height needed by edge-aligned atomics goes below the baseline.
        if (edgeAligned > A + D)
            D += edgeAligned - (A + D);
        const TextAlign align = root.effectiveTextAlign();
        const qreal natural = line.naturalTextWidth();
        qreal x = boxL;
        if (align == TextAlign::Right)
            x = boxR - natural;
        else if (align == TextAlign::Center)
            x = boxL + (lineW - natural) / 2;
        else if (align == TextAlign::Justify)
            x = boxL;
        // a line too narrow for its first word overflows at its start side
        if (natural > lineW && align != TextAlign::Justify)
            x = root.isRtl() ? boxR - natural : boxL;
        const qreal top = y;
        const qreal baseline = top + A;
        // Qt's line is moved so that its baseline meets this line's.
        line.setPosition(QPointF(x, baseline - line.ascent()));
        LineBox lb;
        lb.start = start;
        lb.length = len;
        lb.top = top;
        lb.height = A + D;
        lb.baseline = baseline;
        lb.textLine = line.lineNumber();
        if (align == TextAlign::Justify) {
            lb.left = boxL;
            lb.right = boxL + qMax(natural, lineW);
            // A justified line spans its whole width, except the paragraph's last line or one
            // ending in a line separator, which keeps its natural width at the start side.
            const bool last = start + len >= ic.text.size()
                || (len > 0 && ic.text[start + len - 1] == QChar(QChar::LineSeparator));
            if (last) {
                lb.left = root.isRtl() ? boxR - natural : boxL;
                lb.right = lb.left + natural;
            }
        } else {
            lb.left = x;
            lb.right = x + natural;
        }
        u.lines.push_back(lb);
        y += A + D;
        first = false;
        if (++guard > 1000000)
            break;
    }
    tl.endLayout();
    // a paragraph ending in a line break has no empty line after it
    if (u.lines.size() > 1) {
        const LineBox &last = u.lines.back();
        // Only an empty last line that follows a line separator is dropped, and its height comes
        // off the total.
        if (last.length == 0 && last.start > 0 && ic.text[last.start - 1] == QChar(QChar::LineSeparator)) {
            y -= last.height;
            u.lines.pop_back();
        }
    }
    // place the atomics on their lines
    for (auto &item : ic.items) {
        if (item.kind != InlineItem::Atomic || !item.atomic)
            continue;
        // The line holding the atomic's character; atomics on dropped or missing lines are left
        // where they were.
        const int li = u.lineAt(item.start);
        if (li < 0 || li >= int(u.lines.size()))
            continue;
        const LineBox &lb = u.lines[size_t(li)];
        QTextLine line = tl.lineAt(lb.textLine);
        // The x positions of the character's two edges; qMin takes the left one whether the text
        // runs left to right or right to left.
        const qreal x1 = line.cursorToX(item.start);
        const qreal x2 = line.cursorToX(item.start + 1);
        LayoutBox *a = item.atomic;
        const qreal h = used(a).height + used(a).margin[SideTop] + used(a).margin[SideBottom];
        qreal top = lb.baseline - atomicBaseline(a);
        if (a->style.verticalAlign == VerticalAlign::Middle)
            top = lb.baseline - root.fontSize * 0.25 - h / 2;
        else if (a->style.verticalAlign == VerticalAlign::Top)
            top = lb.top;
        else if (a->style.verticalAlign == VerticalAlign::Bottom)
            top = lb.top + lb.height - h;
        // position: relative on the inline elements around it moves it too
        const QPointF rel = PositionedFormattingContext::relativeOffset(item.box, width, 0);
        // The margins move the border box inside the margin box that the line reserved.
        used(a).x = u.contentLeft() + qMin(x1, x2) + used(a).margin[SideLeft] + rel.x();
        used(a).y = u.contentTop() + top + used(a).margin[SideTop] + rel.y();
    }
    // positioned boxes met among the runs: their static place is where
    // they stand on their line, or under it for those that were blocks
    for (auto &o : ic.outOfFlow) {
        const int pos = o->inlinePosition;
        // Floats and boxes with no text position keep the place given at the paragraph's top.
        const int li = o->isFloat() || pos < 0 ? -1 : u.lineAt(pos);
        if (li < 0 || li >= int(u.lines.size()))
            continue;
        const LineBox &lb = u.lines[size_t(li)];
        if (o->style.inlineLevelBefore) {
            used(o.get()).staticX = u.contentLeft() + tl.lineAt(lb.textLine).cursorToX(pos);
            used(o.get()).staticY = u.contentTop() + lb.top;
        } else {
            used(o.get()).staticX = u.contentLeft();
            // A box that was a block goes to the content's left edge, under its line when it
            // stands after the line's start.
            used(o.get()).staticY = u.contentTop() + lb.top + (pos > lb.start ? lb.height : 0);
        }
    }
    // The sum of the line heights, less any dropped last line.
    u.linesHeight = y;
    u.laidWidth = width;
    return y;
}


const LayoutBox *InlineFormattingContext::donorFor(const LayoutBox *b)
{
    if (!m_engine.donor())
        return nullptr;
    UsedValues &u = used(b);
    // Matched at most once per engine pass and remembered, including when no donor paragraph
    // matches.
    if (u.donorPass != m_engine.pass()) {
        u.donorMatch = donorParagraph(m_engine.donor(), b, *b->inlines);
        u.donorPass = m_engine.pass();
    }
    return u.donorMatch;
}

qreal InlineFormattingContext::contentIntrinsicWidth(LayoutBox *b, bool max)
{
    InlineContent &ic = *b->inlines;
    // Only for a paragraph neither shaped nor holding kept lines; a width of -1 means the donor
    // has no measure.
    if (!ic.shaped && ic.pendingLines.empty()) {
        // a paragraph not shaped yet takes the donor's measure of it
        const LayoutBox *d = donorFor(b);
        const UsedValues *du = d && !d->intrinsicStale ? &m_engine.donor()->state().used(d) : nullptr;
        if (const qreal w = du ? (max ? du->contentMax : du->contentMin) : -1; w >= 0) {
            UsedValues &u = used(b);
            // Taking the donor's measure lays out no lines, so any old ones are dropped.
            u.laidWidth = -1;
            u.lines.clear();
            u.linesStamp = UsedValues::nextLinesStamp();
            (max ? u.contentMax : u.contentMin) = w;
            return w;
        }
    }
    for (auto &a : ic.atomics) {
        // Atomics are sized at zero or huge width to match the pass, then marked to be laid out
        // again.
        m_engine.resolveWidth(a.get(), max ? LayoutEngine::kHuge : 0, true);
        a->needsLayout = true;
    }
    shape(ic); // (a text layout of its own)
    QTextLayout &tl = *ic.sharedLayout;
    QTextOption opt = tl.textOption();
    const QTextOption saved = opt;
    if (!max && opt.wrapMode() != QTextOption::NoWrap)
        opt.setWrapMode(QTextOption::WordWrap);
    tl.setTextOption(opt);
    qreal best = 0;
    tl.beginLayout();
    bool first = true;
    // The indent counts on the first line only; a percentage resolves against 0, and a negative
    // indent counts as 0.
    const qreal indent = qMax<qreal>(0, ic.rootStyle.textIndent.resolve(0));
    while (true) {
        QTextLine line = tl.createLine();
        if (!line.isValid())
            break;
        // Width 0 breaks at every chance and kHuge at none, so the widest line is the min or max
        // content width.
        line.setLineWidth(max ? LayoutEngine::kHuge : 0);
        best = qMax(best, line.naturalTextWidth() + (first ? indent : 0));
        first = false;
    }
    tl.endLayout();
    tl.setTextOption(saved);
    used(ic.owner).laidWidth = -1;
    used(ic.owner).lines.clear();
    used(ic.owner).linesStamp = UsedValues::nextLinesStamp();
    // The measuring layout is not a real one: lines are cleared and the paragraph is marked
    // unshaped, so layoutContent shapes it again with real atomic widths.
    ic.shaped = false;
    // Rounded up to a 64th of a pixel: 100.01 gives 6400.64, ceil 6401, so 100.015625.
    const qreal w = std::ceil(best * 64) / 64;
    (max ? used(b).contentMax : used(b).contentMin) = w;
    return w;
}

} // namespace mirevo::engine::layout
