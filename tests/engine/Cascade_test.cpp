/*
 * Tests the CSS engine from selector matching through the cascade. Selector cases check matching
 * and specificity. Style cases compare the as-written values of currentStyle with the used values
 * of computedStyle, including unit conversion, inheritance and range clamping. Further tests
 * change classes, attributes, inline styles, rules, the tree and the document address after styles
 * have been computed, and check that the cached results follow. The shared-style tests parse each
 * page twice, once with style sharing turned off, and require every element to end up with the
 * same styles in both.
 */
#include "EngineTestSupport.h"

#include "engine/css/ComputedStyle.h"
#include "engine/css/CurrentStyle.h"
#include "engine/css/CssStyleDeclaration.h"
#include "engine/css/Selector.h"
#include "engine/css/StyleResolver.h"
#include "engine/css/StyleRule.h"
#include "engine/css/StyleSheet.h"
#include "engine/dom/Document.h"

#include <gtest/gtest.h>

#include <functional>

using namespace mirevo::engine;

// Specificity counts 10000 for each id, 100 for each class, attribute or pseudo-class, and 1 for
// each tag or pseudo-element; for example "div.listcover.big p" gives 1 + 100 + 100 + 1 = 202.
TEST(Selectors, MatchAndSpecificity)
{
    auto doc = Document::fromHtml(QStringLiteral(
        "<div id=Cover dir=LTR class='listcover Big'><p id=p listitem class=QW_ab lang=en-GB>x"
        "<span id=s name=xilsob>y</span></p></div><p id=q>z</p>"));
    // In this document p is the only child of the div, and q is the second child of the body,
    // after the div.
    Element *p = doc->getElementById(u"p");
    Element *s = doc->getElementById(u"s");
    Element *q = doc->getElementById(u"q");
    struct Case {
        const char *selector;
        Element *element;
        bool matches;
        int specificity;
    };
    // Tag, id, class and attribute values match without regard to case: "P", ".qw_AB", "#cover"
    // and dir=ltr all match as written. A selector that cannot be parsed matches nothing and has
    // specificity 0.
    const Case cases[] = {
        {"p", p, true, 1},
        {"P", p, true, 1},
        {"*", q, true, 0},
        {".qw_AB", p, true, 100}, // class names without regard to case
        {"#cover p", p, true, 10001},
        {"#cover > p", p, true, 10001},
        {"#cover > span", s, false, 10001},
        {"div span", s, true, 2},
        {"DIV[dir=ltr]>P", p, true, 102},
        {"DIV[dir=rtl]>P", p, false, 102},
        {"p[listitem]", p, true, 101},
        {"p[listitem]", q, false, 101},
        {"span[name=\"xilsob\"]", s, true, 101},
        {"p[lang|=en]", p, true, 101},
        {"div.listcover.big p", p, true, 202},
        {"div + p", q, true, 2},
        {"p + p", q, false, 2},
        {"div ~ p", q, true, 2},
        {".QW_ab:before", p, true, 101},
        {".QW_ab::before", p, true, 101},
        {"p:first-child", p, true, 101},
        {"p:hover", p, false, 101},
        {"p:nth-child(2)", p, false, 101},
        {"p:nth-child(1)", p, true, 101},
        {"p:nth-child(even)", q, true, 101},
        {"p:nth-child(2n+3)", q, false, 101},
        {"p:nth-child(-n+2)", q, true, 101},
        {"p:nth-child( 2n + 1 )", p, true, 101},
        {"p:nth-last-child(1)", q, true, 101},
        {"p:nth-last-child(odd)", p, true, 101},
        {"p:nth-child(n+x)", p, false, 0},
        {"p:nth-child(n-2147483648)", p, true, 101}, // ends of the int range
        {"p:nth-child(-n-2147483648)", p, false, 101},
        {"p:nth-child(-2147483648n+1)", p, true, 101},
        {"p:not(.x)", p, false, 0}, // unsupported: never matches
        {"p..x", p, false, 0},
    };
    // In the nth cases p has index 1 and q index 2. "-n+2" gives 2 at n = 0, so q matches, while
    // "2n+3" never gives 2. "n-2147483648" reaches 1 at n = 2147483649, and "-n-2147483648" is
    // never above INT_MIN, so the arithmetic has to work without overflowing int.
    for (const Case &c : cases) {
        const Selector sel = Selector::parse(QString::fromUtf8(c.selector));
        EXPECT_EQ(sel.matches(c.element), c.matches) << c.selector;
        EXPECT_EQ(sel.specificity(), c.specificity) << c.selector;
    }
}

// currentStyle gives values as the sheet wrote them, with shorthands split into their parts and
// some keywords normalised: bold reads as "700" and an unset margin as "auto".
TEST(Cascade, CurrentStyleReadsValuesAsWritten)
{
    auto doc = Document::fromHtml(QStringLiteral(
        "<style>"
        ".a {font-size: 12pt; margin-top: 1cm; border-width: 1px 2px 1px 2px; border-style: solid;"
        "    font-weight: bold; line-height: 1.5; text-indent: -20pt; float: left; bgfx: 1}"
        ".b {border: 3px solid red; padding: 4px}"
        ".c {font-weight: normal}"
        "</style>"
        "<div id=a class=a><span id=inner>x</span></div><p id=b class=b>y</p><b id=bold>z</b>"
        "<b><span id=c class=c>w</span></b><p id=plain>q</p>"));
    struct Case {
        const char *id;
        const char *property;
        const char *value;
    };
    // The border shorthand fills every side's longhand, so borderWidth reads "3px" and
    // borderTopColor "red". The property bgfx is unknown, so it can be read on its own element but
    // its child does not inherit it.
    const Case cases[] = {
        {"a", "fontSize", "12pt"},
        {"inner", "fontSize", "12pt"}, // inherited as written
        {"a", "marginTop", "1cm"},
        {"a", "marginBottom", "auto"}, // unset margins
        {"a", "borderWidth", "1px 2px 1px 2px"},
        {"a", "borderLeftWidth", "2px"},
        {"a", "fontWeight", "700"},
        {"inner", "fontWeight", "700"},
        {"a", "lineHeight", "1.5"},
        {"a", "textIndent", "-20pt"},
        {"a", "styleFloat", "left"},
        {"a", "bgfx", "1"},
        {"inner", "bgfx", ""}, // unknown properties are not inherited
        {"b", "borderWidth", "3px"},
        {"b", "borderTopColor", "red"},
        {"b", "padding", "4px"},
        {"b", "paddingLeft", "4px"},
        {"bold", "fontWeight", "700"},
        {"c", "fontWeight", "400"},
        {"plain", "lineHeight", "normal"},
        {"plain", "borderWidth", "medium"},
        {"plain", "borderStyle", "none"},
        {"plain", "fontWeight", "400"},
        {"plain", "width", "auto"},
        {"plain", "position", "static"},
        {"plain", "zIndex", "auto"},
        {"plain", "verticalAlign", "auto"},
        {"plain", "display", "block"},
        {"plain", "backgroundColor", "transparent"},
        {"plain", "backgroundImage", "none"},
        {"plain", "color", "#000000"},
        {"plain", "textAlign", "left"},
        {"inner", "display", "inline"},
    };
    for (const Case &c : cases) {
        Element *e = doc->getElementById(QString::fromUtf8(c.id));
        ASSERT_TRUE(e) << c.id;
        // A missing property reads as an empty string, which is what the bgfx case on inner
        // expects.
        EXPECT_EQ(e->currentStyle()[QString::fromUtf8(c.property)], QString::fromUtf8(c.value))
            << c.id << " " << c.property;
    }
}

// computedStyle turns lengths into pixels at 96 per inch, resolves addresses against the
// document's address and clamps font sizes; the expected values are worked out below.
TEST(Cascade, UsedValuesInPixels)
{
    // The document address is passed so that url('pic.png') resolves against it.
    auto doc = Document::fromHtml(QStringLiteral(
        "<style>"
        "#a {font-size: 12pt; margin-left: 2.54cm; width: 1in; padding-top: 10; text-indent: 2em;"
        "    border-top: 2px solid #FF0000; background: #00ff00 url('pic.png') no-repeat; color: 0000FF}"
        "#b {font-size: 150%; line-height: 2; margin: 0 auto; width: 50%}"
        "</style>"
        "<div id=a dir=rtl><p id=b>x</p></div><font id=f size=5 color=red face='MV Boli'>f</font>"),
        QUrl(QStringLiteral("http://mirevo.invalid/docstreams/2")));
    const ComputedStyle &a = doc->getElementById(u"a")->computedStyle();
    // 12pt is 12 × 96 / 72 = 16px, and 2.54cm is one inch, or 96px.
    EXPECT_FLOAT_EQ(a.fontSize, 16);
    EXPECT_NEAR(a.margin[EdgeLeft].value, 96, 0.01);
    EXPECT_EQ(a.width, CssLength::px(96));
    // A number with no unit is read as pixels, and 2em on a 16px font becomes 32px.
    EXPECT_EQ(a.padding[EdgeTop], CssLength::px(10)); // unitless is pixels
    EXPECT_EQ(a.textIndent, CssLength::px(32));
    EXPECT_EQ(a.border[EdgeTop].width, 2);
    EXPECT_EQ(a.border[EdgeTop].color, QColor(255, 0, 0));
    EXPECT_EQ(a.border[EdgeBottom].width, 0);
    EXPECT_EQ(a.backgroundColor, QColor(0, 255, 0));
    // The picture address is resolved against .../docstreams/2, giving .../docstreams/pic.png.
    EXPECT_EQ(a.backgroundImage, u"http://mirevo.invalid/docstreams/pic.png");
    EXPECT_EQ(a.backgroundRepeat, BackgroundRepeat::NoRepeat);
    // The colour 0000FF has no leading '#' and is still read as blue.
    EXPECT_EQ(a.color, QColor(0, 0, 255));
    EXPECT_EQ(a.direction, Direction::Rtl);
    // dir=rtl sets the direction, and with no text-align of its own the effective alignment
    // becomes right.
    EXPECT_EQ(a.effectiveTextAlign(), TextAlign::Right);
    EXPECT_EQ(a.display, Display::Block);

    const ComputedStyle &b = doc->getElementById(u"b")->computedStyle();
    // 150% of the parent's 16px gives 24px, and line-height 2 gives 48px.
    EXPECT_FLOAT_EQ(b.fontSize, 24);
    EXPECT_FLOAT_EQ(b.lineHeightPx(), 48);
    EXPECT_TRUE(b.margin[EdgeLeft].isAuto());
    EXPECT_EQ(b.margin[EdgeTop], CssLength::px(0));
    EXPECT_EQ(b.width, CssLength::percent(50));
    EXPECT_EQ(b.direction, Direction::Rtl);

    const ComputedStyle &f = doc->getElementById(u"f")->computedStyle();
    // 18pt at 96 / 72 is 24px; the face attribute becomes the first font family and also shows in
    // currentStyle.
    EXPECT_FLOAT_EQ(f.fontSize, 24); // size 5 = 18pt
    EXPECT_EQ(f.color, QColor(255, 0, 0));
    EXPECT_EQ(f.fontFamilies.value(0), u"MV Boli");
    EXPECT_EQ(doc->getElementById(u"f")->currentStyle()[u"fontFamily"], u"MV Boli");

    // Relative sizes at the ends of the int range stop at the largest and smallest.
    auto fonts = Document::fromHtml(QStringLiteral(
        "<font id=up size=+2147483647>a</font><font id=down size=-2147483648>b</font><font id=big size=2147483647>c</font>"));
    // The relative sizes +2147483647 and -2147483648 must not overflow; they stop at the largest
    // size (36pt = 48px) and the smallest (7.5pt = 10px), and an absolute size that large also
    // stops at 48px.
    EXPECT_FLOAT_EQ(fonts->getElementById(u"up")->computedStyle().fontSize, 48); // 36pt
    EXPECT_FLOAT_EQ(fonts->getElementById(u"down")->computedStyle().fontSize, 10); // 7.5pt
    EXPECT_FLOAT_EQ(fonts->getElementById(u"big")->computedStyle().fontSize, 48);

    // Script addresses are kept as written but never become pictures.
    auto hostile = Document::fromHtml(QStringLiteral(
        "<p id=p style=\"background-image: url('javascript:alert(1)')\">x</p>"));
    Element *p = hostile->getElementById(u"p");
    // currentStyle keeps the text as written, while the computed picture address stays empty.
    EXPECT_EQ(p->currentStyle()[u"backgroundImage"], u"url('javascript:alert(1)')");
    EXPECT_TRUE(p->computedStyle().backgroundImage.isEmpty());
}

// Whether a property inherits comes from the property table: a child with
// no rule of its own takes each inherited value from its parent, and a
// property that does not inherit stays at its initial value.
TEST(Cascade, InheritedPropertiesFollowThePropertyTable)
{
    // Each case puts its declaration in a div's style attribute and tests the child span's
    // computed style; taken is the check that must hold.
    struct Case {
        const char *declaration;
        std::function<bool(const ComputedStyle &)> taken;
    };
    const Case cases[] = {
        {"color: #102030", [](const ComputedStyle &c) { return c.color == QColor(0x10, 0x20, 0x30); }},
        {"font-family: Arial", [](const ComputedStyle &c) { return c.fontFamilies.value(0) == u"Arial"; }},
        {"font-size: 30px", [](const ComputedStyle &c) { return c.fontSize == 30; }},
        {"font-style: italic", [](const ComputedStyle &c) { return c.italic; }},
        {"font-variant: small-caps", [](const ComputedStyle &c) { return c.smallCaps; }},
        {"font-weight: bold", [](const ComputedStyle &c) { return c.fontWeight == 700; }},
        {"line-height: 40px", [](const ComputedStyle &c) { return c.lineHeight == CssLength::px(40); }},
        {"letter-spacing: 3px", [](const ComputedStyle &c) { return c.letterSpacing == 3; }},
        {"word-spacing: 4px", [](const ComputedStyle &c) { return c.wordSpacing == 4; }},
        {"text-align: center", [](const ComputedStyle &c) { return c.effectiveTextAlign() == TextAlign::Center; }},
        {"text-indent: 7px", [](const ComputedStyle &c) { return c.textIndent == CssLength::px(7); }},
        {"text-decoration: underline", [](const ComputedStyle &c) { return c.textDecoration & DecorationUnderline; }},
        {"white-space: pre", [](const ComputedStyle &c) { return c.whiteSpace == WhiteSpace::Pre; }},
        {"direction: rtl", [](const ComputedStyle &c) { return c.direction == Direction::Rtl; }},
        {"writing-mode: tb-rl", [](const ComputedStyle &c) { return c.writingMode == WritingMode::TbRl; }},
        {"visibility: hidden", [](const ComputedStyle &c) { return !c.isVisible(); }},
        {"list-style-type: square", [](const ComputedStyle &c) { return c.listStyleType == ListStyleType::Square; }},
        {"list-style-position: inside", [](const ComputedStyle &c) { return c.listStyleInside; }},
        {"list-style-image: url(dot.png)", [](const ComputedStyle &c) { return c.listStyleImage.endsWith(u"dot.png"); }},
        {"border-collapse: collapse", [](const ComputedStyle &c) { return c.borderCollapse; }},
        {"border-spacing: 5px 6px",
         [](const ComputedStyle &c) { return c.borderSpacingH == 5 && c.borderSpacingV == 6; }},
        // not inherited
        {"margin-left: 9px", [](const ComputedStyle &c) { return c.margin[EdgeLeft] != CssLength::px(9); }},
        {"background-color: red", [](const ComputedStyle &c) { return !c.hasBackgroundColor(); }},
        {"vertical-align: super", [](const ComputedStyle &c) { return c.verticalAlign != VerticalAlign::Super; }},
    };
    // A fresh document for each case, so no style left over from an earlier case can satisfy the
    // check.
    for (const Case &c : cases) {
        auto doc = Document::fromHtml(QStringLiteral("<div style='%1'><span id=child>x</span></div>")
                                          .arg(QString::fromLatin1(c.declaration)));
        EXPECT_TRUE(c.taken(doc->getElementById(u"child")->computedStyle())) << c.declaration;
    }
}

// Values the layout takes from the computed style as they are: both
// border-spacing directions, the writing mode, parsed filters (opacity as
// an Alpha filter), and "none" read as auto except for maximums.
TEST(Cascade, LayoutValuesComputedOnce)
{
    // With no font size set, 1.5em is taken from the 16px default, and border-spacing's vertical
    // part becomes 24px.
    auto doc = Document::fromHtml(QStringLiteral(
        "<table id=t1 cellspacing=7><tr><td>x</table>"
        "<table id=t2 style='border-spacing: 3px 1.5em'><tr><td id=td>x</table>"
        "<div id=v style='writing-mode: TB-RL'><p id=vp>v</p></div>"
        "<div id=a style='filter: progid:DXImageTransform.Microsoft.Alpha(style=1, opacity=40, finishOpacity=90)'>a</div>"
        "<div id=bi style='filter: progid:DXImageTransform.Microsoft.BasicImage(rotation=3, mirror=1, grayscale=1)'>b</div>"
        "<div id=o style='opacity: 0.25'>o</div>"
        "<div id=n style='width: none; margin-left: none; min-height: none; max-width: none'>n</div>"));
    auto style = [&](const char *id) -> const ComputedStyle & {
        return doc->getElementById(QString::fromLatin1(id))->computedStyle();
    };
    // cellspacing sets both directions to the same value.
    EXPECT_EQ(style("t1").borderSpacingH, 7);
    EXPECT_EQ(style("t1").borderSpacingV, 7);
    EXPECT_EQ(style("t2").borderSpacingH, 3);
    EXPECT_EQ(style("t2").borderSpacingV, 24);
    EXPECT_EQ(style("td").borderSpacingV, 24); // inherited

    // The writing-mode keyword is matched without regard to case and is inherited by the child p,
    // but not by the unrelated table.
    EXPECT_EQ(style("v").writingMode, WritingMode::TbRl);
    EXPECT_EQ(style("vp").writingMode, WritingMode::TbRl);
    EXPECT_EQ(style("t1").writingMode, WritingMode::LrTb);

    const FilterParams &a = style("a").filter;
    EXPECT_TRUE(a.alpha);
    EXPECT_EQ(a.alphaStyle, 1);
    EXPECT_EQ(a.opacity, 40);
    EXPECT_EQ(a.finishOpacity, 90);
    EXPECT_FALSE(a.basicImage);
    const FilterParams &bi = style("bi").filter;
    EXPECT_TRUE(bi.basicImage && bi.mirror && bi.grayscale);
    EXPECT_EQ(bi.rotation, 3);
    EXPECT_FALSE(bi.alpha);
    // opacity: 0.25 becomes an Alpha filter with style 0 and opacity 25, on the same 0-100 scale
    // as the filter syntax.
    const FilterParams &o = style("o").filter;
    EXPECT_TRUE(o.alpha);
    EXPECT_EQ(o.alphaStyle, 0);
    EXPECT_EQ(o.opacity, 25);
    EXPECT_FALSE(style("t1").filter.any());

    const ComputedStyle &n = style("n");
    EXPECT_TRUE(n.width.isAuto());
    EXPECT_TRUE(n.margin[EdgeLeft].isAuto());
    EXPECT_TRUE(n.minHeight.isAuto());
    // "none" turns width, margin and min-height into auto, but max-width keeps the None type.
    EXPECT_EQ(n.maxWidth.type, CssLength::None);
}

// Changing a class, a rule's declaration through the style object, or removing the class all reach
// cached computed styles, including those of descendants.
TEST(Cascade, StylesFollowChanges)
{
    auto doc = Document::fromHtml(QStringLiteral(
        "<style id=s>.x {color: red} .x span {color: blue}</style><p id=p><span id=sp>t</span></p>"));
    Element *p = doc->getElementById(u"p");
    Element *sp = doc->getElementById(u"sp");
    // This is read before the class is set, so the cached black style must be replaced by the
    // changes that follow.
    EXPECT_EQ(sp->computedStyle().color, QColor(Qt::black));
    p->setClassName(QStringLiteral("x"));
    EXPECT_EQ(p->computedStyle().color, QColor(Qt::red));
    EXPECT_EQ(sp->computedStyle().color, QColor(Qt::blue));
    // The rule at index 1 is ".x span"; the named colour green is (0, 128, 0), not (0, 255, 0).
    doc->getElementById(u"s")->sheet()->rule(1)->style()->setProperty(u"color", QStringLiteral("green"));
    EXPECT_EQ(sp->computedStyle().color, QColor(0, 128, 0));
    p->removeAttribute(u"class");
    EXPECT_EQ(sp->computedStyle().color, QColor(Qt::black));
}

TEST(Cascade, BeforeBoxCarriesListMarker)
{
    auto doc = Document::fromHtml(QStringLiteral(
        "<style>.QW_A:before {content: '\\2022 '; margin-right: 12pt; color: #FF0000; font-size: 8pt}</style>"
        "<p id=p class=QW_A listitem>item</p><p id=q>no marker</p>"));
    // beforeStyle is null when no :before rule matches, which is what q checks.
    const ComputedStyle *m = doc->getElementById(u"p")->beforeStyle();
    ASSERT_TRUE(m);
    // The space after the escape \2022 ends the escape in CSS, so the content is the bullet alone;
    // 12pt becomes 16px.
    EXPECT_EQ(m->content, QString(QChar(0x2022)));
    EXPECT_EQ(m->margin[EdgeRight], CssLength::px(16));
    EXPECT_EQ(m->color, QColor(255, 0, 0));
    EXPECT_EQ(doc->getElementById(u"q")->beforeStyle(), nullptr);
}

// Inserting a new p before a makes a the second p, so "p + p" starts to match it. Inserting an li
// at the front means l1 is no longer the first child.
TEST(Cascade, SiblingRulesFollowInsertions)
{
    auto doc = Document::fromHtml(QStringLiteral(
        "<style>p + p {color: red} li:first-child {color: blue}</style><div id=d><p id=a>a</p></div>"
        "<ul id=u><li id=l1>1</li></ul>"));
    Element *a = doc->getElementById(u"a");
    EXPECT_EQ(a->computedStyle().color, QColor(Qt::black));
    Element *before = doc->createElement(QStringLiteral("p"));
    doc->getElementById(u"d")->insertBefore(before, a);
    EXPECT_EQ(a->computedStyle().color, QColor(Qt::red));
    EXPECT_EQ(before->computedStyle().color, QColor(Qt::black));
    Element *l1 = doc->getElementById(u"l1");
    EXPECT_EQ(l1->computedStyle().color, QColor(Qt::blue));
    doc->getElementById(u"u")->insertAdjacentHTML(u"afterBegin", QStringLiteral("<li>0</li>"));
    EXPECT_EQ(l1->computedStyle().color, QColor(Qt::black));
}

TEST(Cascade, NumberedListMarkerFromAttribute)
{
    // Both selectors of the group match a, and the tag DIV and attribute olist match without
    // regard to case. "\9" in the content string is a tab escape, and 9pt becomes 12px.
    auto doc = Document::fromHtml(QStringLiteral(
        "<style>DIV[dir=ltr][olist]>P:before, div[dir=ltr]>p:before {content: attr(bval) \"\\9\"; margin-right:9pt}"
        "div[dir=rtl]>p:before {content: attr(bval); margin-left:9pt}</style>"
        "<div dir=ltr olist><p id=a bval=\"1.\">one</p></div><div dir=rtl><p id=b bval=\"•\"> އެއް</p></div>"));
    const ComputedStyle *a = doc->getElementById(u"a")->beforeStyle();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->content, u"1.\t");
    EXPECT_EQ(a->margin[EdgeRight], CssLength::px(12));
    const ComputedStyle *b = doc->getElementById(u"b")->beforeStyle();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->content, u"•");
    // b takes its direction from the rtl parent, which the marker inherits too.
    EXPECT_EQ(b->direction, Direction::Rtl);
}

// An attribute read by attr() alone changes the generated text and leaves
// the computed styles; one that a selector or the engine also reads
// restyles the element and the siblings after it.
TEST(Cascade, AttributeChangesRestyleWhatReadsThem)
{
    // Each case changes an attribute of a after both paragraphs' styles have been computed, then
    // checks a's marker text and both font sizes.
    struct Case {
        const char *name;
        const char *sheet;
        const char *attribute;
        const char *value;
        const char *content;  // of a's ::before afterwards
        float fontSizeA, fontSizeB;
    };
    // attr(BVAL) reads the attribute bval, because attribute names match without regard to case.
    // When the attribute is emptied, attr() contributes nothing and only 'x' is left.
    const Case cases[] = {
        {"attr() alone", "p:before{content:attr(bval)}", "bval", "2.", "2.", 16, 16},
        {"attr() and a selector", "p:before{content:attr(bval)} p[bval='2.']{font-size:30px}", "bval", "2.", "2.", 30, 16},
        {"attr() and a sibling rule", "p:before{content:attr(BVAL)} p[bval='2.']+p{font-size:30px}", "bval", "2.", "2.",
         16, 30},
        {"an attribute no rule reads", "p:before{content:attr(bval)}", "other", "x", "1.", 16, 16},
        {"emptied", "p:before{content:attr(bval) 'x'}", "bval", "", "x", 16, 16},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = Document::fromHtml(QStringLiteral("<style>%1</style><p id=a bval=1.>one</p><p id=b>two</p>")
                                          .arg(QString::fromUtf8(c.sheet)));
        Element *a = doc->getElementById(u"a");
        Element *b = doc->getElementById(u"b");
        ASSERT_TRUE(a->beforeStyle());
        (void)b->computedStyle();
        a->setAttribute(QString::fromUtf8(c.attribute), QString::fromUtf8(c.value));
        ASSERT_TRUE(a->beforeStyle());
        EXPECT_EQ(a->beforeStyle()->content, QString::fromUtf8(c.content));
        EXPECT_EQ(a->computedStyle().fontSize, c.fontSizeA);
        EXPECT_EQ(b->computedStyle().fontSize, c.fontSizeB);
    }
    // changed again and again, before and after its text is read, on
    // ::before and ::after at once
    {
        auto doc = Document::fromHtml(QStringLiteral(
            "<style>p:before{content:'<' attr(bval) '>'} p:after{content:attr(bval);color:red}</style><p id=a>x</p>"));
        Element *a = doc->getElementById(u"a");
        ASSERT_TRUE(a->beforeStyle());
        EXPECT_EQ(a->beforeStyle()->content, u"<>");
        // Each value is set, changed and set back, so stale generated text from the middle value
        // would show. The empty value gives "<>" around nothing.
        for (const char *v : {"1.", "22.", "", "3."}) {
            a->setAttribute(QStringLiteral("bval"), QString::fromUtf8(v));
            a->setAttribute(QStringLiteral("bval"), QString::fromUtf8(v) + u'x');
            a->setAttribute(QStringLiteral("bval"), QString::fromUtf8(v));
            ASSERT_TRUE(a->afterStyle());
            EXPECT_EQ(a->afterStyle()->content, QString::fromUtf8(v));
            EXPECT_EQ(a->afterStyle()->color, QColor(Qt::red));
            EXPECT_EQ(a->beforeStyle()->content, u'<' + QString::fromUtf8(v) + u'>');
        }
    }
    // centred by its align attribute although attr() reads it too
    auto doc = Document::fromHtml(QStringLiteral("<style>p:before{content:attr(align)}</style><p id=a>one</p>"));
    Element *a = doc->getElementById(u"a");
    ASSERT_NE(a->computedStyle().textAlign, TextAlign::Center);
    // align is read by attr() and also by the engine for alignment, so changing it has to restyle
    // a as well as change its marker text.
    a->setAttribute(QStringLiteral("align"), QStringLiteral("center"));
    EXPECT_EQ(a->computedStyle().textAlign, TextAlign::Center);
}

// A style attribute change keeps the styles of the element's content when
// they take nothing from what changed; else they follow it. Every style
// (the element's, its content's, a marker's) matches a document read anew.
TEST(Cascade, InlineStyleChangesReachTheContentThatTakesThem)
{
    // Each case changes the div's inline style, either through its style object or by writing or
    // removing the attribute, then compares it with a page parsed with the expected attribute.
    struct Case {
        const char *name;
        const char *sheet;
        const char *before;   // the DIV's style attribute, as read
        const char *property; // set through the style object; nullptr: the attribute is written
        const char *value;
        const char *after;    // the attribute afterwards (nullptr: none)
    };
    // In "a selector reading the attribute", the div starts with no style attribute, so setting a
    // margin creates the attribute and div[style] p starts to match. In the em case, the margins
    // of c and of its marker depend on the div's font size.
    const Case cases[] = {
        {"margin alone", "", "color: navy", "margin-bottom", "40px", "color: navy; margin-bottom: 40px"},
        {"margin shorthand", "", "", nullptr, "margin: 0 0 5px; height: 30px", "margin: 0 0 5px; height: 30px"},
        {"colour", "", "color: navy", "color", "red", "color: red"},
        {"font size under em lengths", ".c {margin-top: 1em} .c:before {content: '1.'; margin-right: 2em}", "",
         "font-size", "30px", "font-size: 30px"},
        {"font shorthand", "", "", nullptr, "font: italic bold 20px serif", "font: italic bold 20px serif"},
        {"text indent", "", "", nullptr, "text-indent: 3em", "text-indent: 3em"},
        {"background an inheriting child takes", "span {background-color: inherit}", "", "background-color", "red",
         "background-color: red"},
        {"hidden", "", "", "visibility", "hidden", "visibility: hidden"},
        {"a selector reading the attribute", "div[style] p {color: red}", "", "margin-bottom", "4px",
         "margin-bottom: 4px"},
        {"font size removed", "", "font-size: 30px; margin-top: 2px", "font-size", "", "margin-top: 2px"},
        {"attribute removed", "", "font-size: 30px", nullptr, "", nullptr},
    };
    const QString page = QStringLiteral("<style>%1</style><div id=d%2><p id=c class=c>x<span id=g>y</span></p></div>");
    auto styleAttribute = [](const char *text) {
        return text ? QStringLiteral(" style='%1'").arg(QString::fromUtf8(text)) : QString();
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString sheet = QString::fromUtf8(c.sheet);
        // An empty before string leaves the div with no style attribute at all, which is not the
        // same as style=''.
        auto doc = Document::fromHtml(page.arg(sheet, *c.before ? styleAttribute(c.before) : QString()));
        Element *d = doc->getElementById(u"d");
        // Styles and the marker are computed before the change, so the cached values must follow
        // it, not be computed fresh.
        for (const char *id : {"d", "c", "g"})
            (void)doc->getElementById(QString::fromLatin1(id))->computedStyle();
        (void)doc->getElementById(u"c")->beforeStyle();
        if (c.property)
            d->style()->setProperty(QString::fromUtf8(c.property), QString::fromUtf8(c.value));
        else if (*c.value)
            d->setAttribute(QStringLiteral("style"), QString::fromUtf8(c.value));
        else
            d->removeAttribute(u"style");
        // The fresh page is built from the expected attribute text, or with no attribute when
        // after is null.
        auto fresh = Document::fromHtml(page.arg(sheet, styleAttribute(c.after)));
        for (const char *id : {"d", "c", "g"}) {
            SCOPED_TRACE(id);
            const QString key = QString::fromLatin1(id);
            EXPECT_TRUE(doc->getElementById(key)->computedStyle() == fresh->getElementById(key)->computedStyle());
        }
        const ComputedStyle *marker = doc->getElementById(u"c")->beforeStyle();
        const ComputedStyle *freshMarker = fresh->getElementById(u"c")->beforeStyle();
        // A marker must exist on both documents or on neither before the two can be compared.
        ASSERT_EQ(marker != nullptr, freshMarker != nullptr);
        if (marker) {
            EXPECT_TRUE(*marker == *freshMarker);
        }
    }
}

namespace {

// Every element of `shared` (styled with like elements sharing styles) has
// the styles of its counterpart in `alone` (each element styled on its own).
void expectStylesOfEachAlone(Document *shared, Document *alone)
{
    // Walks both trees in pre-order in step; the loop runs while either side has nodes, so trees
    // of different shape fail the assertion instead of being partly compared.
    Node *a = alone->documentElement();
    for (Node *s = shared->documentElement(); s || a; s = s->nextInPreOrder(), a = a->nextInPreOrder()) {
        ASSERT_TRUE(s && a) << "the documents differ";
        if (!s->isElement())
            continue;
        auto *se = static_cast<Element *>(s);
        auto *ae = static_cast<Element *>(a);
        SCOPED_TRACE(se->outerHTML().left(80).toStdString());
        EXPECT_TRUE(se->computedStyle() == ae->computedStyle());
        // The cascaded values are compared as well as the computed styles, so an element that
        // shared a style must also report its own cascade.
        EXPECT_EQ(shared->styleResolver().cascaded(se).values, alone->styleResolver().cascaded(ae).values);
        // The loop goes through ::before and ::after by member pointer; a pseudo-element has to
        // exist on both elements or on neither.
        for (auto pseudo : {&Element::beforeStyle, &Element::afterStyle}) {
            const ComputedStyle *sp = (se->*pseudo)();
            const ComputedStyle *ap = (ae->*pseudo)();
            ASSERT_EQ(sp != nullptr, ap != nullptr);
            if (sp) {
                EXPECT_TRUE(*sp == *ap);
            }
        }
    }
}

// Computes the style of every element in document order, so styles are cached, and possibly
// shared, before a test changes anything.
void styleAll(Document *doc)
{
    for (Node *n = doc->documentElement(); n; n = n->nextInPreOrder())
        if (n->isElement())
            (void)static_cast<Element *>(n)->computedStyle();
}

} // namespace

// Like elements (tag, attributes, parents alike) take one style; whatever
// else a style reads keeps elements apart.
TEST(SharedStyles, LikeElementsTakeTheStylesTheyWouldAlone)
{
    struct Case {
        const char *name;
        const char *html;
    };
    // Each case contains elements that look alike but differ in something a selector or the engine
    // reads, such as position among siblings, an ancestor, an attribute, the document mode or a
    // marker's attribute, so sharing must not merge them.
    const Case cases[] = {
        {"first child", "<style>p:first-child{color:red}</style><div><p>a</p><p>b</p></div><div><p>c</p></div>"},
        {"last child", "<style>li:last-child{color:red}</style><ul><li>a<li>b</ul>"},
        {"nth child", "<style>td:nth-child(2n){color:red}</style><table><tr><td>1<td>2<td>3</table>"},
        {"adjacent", "<style>p + p{color:red}</style><p>a</p><p>b</p><p>c</p>"},
        {"general sibling", "<style>h1 ~ p{color:red}</style><p>a</p><h1>h</h1><p>b</p>"},
        {"empty", "<style>p:empty{height:30px}</style><p></p><p>x</p>"},
        {"attribute selector", "<style>p[title=a]{color:red} p[title^=b] span{color:blue}</style>"
                               "<p title=a><span>x</span></p><p title=b><span>x</span></p><p><span>x</span></p>"},
        {"descendant under other ancestors", "<style>.x span{color:red}</style>"
                                             "<div class=x><p><span>a</span></p></div><div><p><span>b</span></p></div>"},
        {"child combinator", "<style>div > span{color:red}</style><div><span>a</span><p><span>b</span></p></div>"},
        {"lists in lists", "<ul><li>a<ul><li>b<ol><li>c</ol></ul></ul><ul><li>d</ul><dl><dd>e<dl><dd>f</dl></dl>"},
        {"list indent by an ancestor's direction",
         "<div dir=rtl><ul><li>a</ul></div><div dir=ltr><ul><li>b</ul></div><ul><li>c</ul>"},
        {"lang and dir", "<style>[lang|=dv] p{font-family:Faruma}</style><div lang=dv-MV><p>a</p></div>"
                         "<div lang=en><p>b</p></div><p dir=rtl>c</p><p dir=RTL>d</p>"},
        {"style attributes", "<p style='font-size:20px'><span style='margin:1em'>a</span></p>"
                             "<p style='font-size:30px'><span style='margin:1em'>b</span></p>"
                             "<p><span style='margin:1em'>c</span></p>"},
        {"table attributes", "<table border=1 cellpadding=4><tr><td>a</table><table><tr><td>b</table>"
                             "<table border=0><tr><td>c</table>"},
        {"quirks mode tables", "<div style='font-size:30px'><table><tr><td>a</table></div>"},
        {"standards mode tables", "<!DOCTYPE html><div style='font-size:30px'><table><tr><td>a</table></div>"},
        {"generated content from attributes", "<style>p:before{content:attr(n) '.'} p:after{content:'!'}</style>"
                                              "<p n=1>a</p><p n=2>b</p><p n=1>c</p><p>d</p>"},
        {"links", "<style>a:link{color:green}</style><a href=x>a</a><a>b</a><a name=x>c</a>"},
        {"root", "<style>:root{color:red} p{background-color:inherit}</style><p>a</p>"},
        {"class names apart by case", "<style>.QW_a{color:red}</style><p class=qw_A>a</p><p class=qw_b>b</p>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString html = QString::fromUtf8(c.html);
        auto shared = Document::fromHtml(html);
        auto alone = Document::fromHtml(html);
        // Only the second parse has sharing turned off, and it serves as the reference for the
        // first.
        alone->styleResolver().setSharingStyles(false);
        expectStylesOfEachAlone(shared.get(), alone.get());
    }
    // and they are shared where nothing keeps them apart
    auto doc = Document::fromHtml(QStringLiteral(
        "<style>.x{color:red}</style><p class=x><span>a</span></p><p class=x><span>b</span></p><p><span>c</span></p>"));
    const ElementList spans = doc->getElementsByTagName(u"span");
    // Equal addresses show that the first two spans share one style object. The third span's
    // parent lacks class x, so its style is a separate one.
    EXPECT_EQ(&spans[0]->computedStyle(), &spans[1]->computedStyle());
    EXPECT_NE(&spans[0]->computedStyle(), &spans[2]->computedStyle());
}

// Changes after like elements took their styles: each element still gets
// what it would alone.
TEST(SharedStyles, ChangesReachLikeElements)
{
    // The first two paragraphs are alike in class, n and content, so they may share styles until a
    // change sets them apart.
    const QString page = QStringLiteral(
        "<style id=s>.a{color:red} .a span{font-size:20px} p:before{content:attr(n)}</style>"
        "<div id=d><p class=a n=1><span>x</span></p><p class=a n=1><span>y</span></p><p><span>z</span></p></div>");
    struct Case {
        const char *name;
        std::function<void(Document *)> change;
    };
    // These helpers look elements up again in whichever document is passed, so each change is
    // applied the same way to the shared and the alone copy.
    auto para = [](Document *d, int i) { return d->getElementsByTagName(u"p").at(i); };
    auto sheet = [](Document *d) { return d->getElementById(u"s")->sheet(); };
    auto addSpan = [&](Document *d, int i) { para(d, i)->appendChild(d->createElement(QStringLiteral("span"))); };
    auto addPara = [](Document *d, const QString &style) {
        Element *p = d->createElement(QStringLiteral("p"));
        p->setAttribute(QStringLiteral("class"), QStringLiteral("a"));
        p->setAttribute(QStringLiteral("n"), QStringLiteral("1"));
        p->setAttribute(QStringLiteral("style"), style);
        d->getElementById(u"d")->appendChild(p);
        return p;
    };
    // Many cases add spans after the change, so that a new element cannot take a style left over
    // from a like element styled before the change.
    const Case cases[] = {
        {"class changed", [&](Document *d) { para(d, 0)->setClassName(QStringLiteral("b")); }},
        {"attribute only generated content reads",
         [&](Document *d) {
             para(d, 0)->setAttribute(QStringLiteral("n"), QStringLiteral("2"));
             addSpan(d, 0);
         }},
        {"style attribute set",
         [&](Document *d) {
             para(d, 0)->setAttribute(QStringLiteral("style"), QStringLiteral("font-size:30px"));
             addSpan(d, 0);
             addSpan(d, 1);
         }},
        {"style attribute alone (a margin)",
         [&](Document *d) {
             para(d, 1)->setAttribute(QStringLiteral("style"), QStringLiteral("margin-top:3px"));
             addSpan(d, 1);
             addSpan(d, 0);
         }},
        {"inline style through its object, then its text elsewhere",
         [&](Document *d) {
             Element *p = para(d, 0);
             // Whatever attribute text the style object writes back is copied to the second
             // paragraph and to a new one, which must then style as if they had never shared.
             p->style()->setProperty(u"color", QStringLiteral("blue; font-size: 40px"));
             addSpan(d, 0);
             (void)p->computedStyle();
             para(d, 1)->setAttribute(QStringLiteral("style"), p->getAttribute(u"style"));
             addPara(d, p->getAttribute(u"style"));
         }},
        {"rule declarations changed",
         [&](Document *d) {
             sheet(d)->rule(0)->style()->setProperty(u"color", QStringLiteral("green"));
             addSpan(d, 1);
         }},
        {"rule appended",
         [&](Document *d) {
             sheet(d)->addRule(QStringLiteral(".a"), QStringLiteral("margin-left:7px"));
             addSpan(d, 0);
         }},
        {"last rule removed",
         [&](Document *d) {
             // The sheet starts with three rules, so the added rule sits at index 3; styles are
             // computed before it is removed.
             sheet(d)->addRule(QStringLiteral(".a"), QStringLiteral("margin-left:7px"));
             styleAll(d);
             sheet(d)->removeRule(3);
         }},
        {"sheet text changed",
         [&](Document *d) { d->getElementById(u"s")->setInnerText(QStringLiteral(".a{color:blue} p{margin:0}")); }},
        {"sibling rule added",
         [&](Document *d) { sheet(d)->addRule(QStringLiteral("p + p"), QStringLiteral("color:olive")); }},
        {"moved under another parent",
         [&](Document *d) {
             Element *div = d->createElement(QStringLiteral("div"));
             div->setClassName(QStringLiteral("a"));
             d->body()->appendChild(div);
             // The third paragraph moves under a new div with class a, so ".a span" now reaches
             // its span.
             div->appendChild(para(d, 2));
         }},
        {"document address changed",
         [&](Document *d) {
             // The first new paragraph resolves x.png against /b/ and the second against /c/.
             // Their attributes are the same, so only the document address keeps their pictures
             // apart.
             d->setUrl(QUrl(QStringLiteral("http://mirevo.invalid/b/")));
             (void)addPara(d, QStringLiteral("background-image:url(x.png)"))->computedStyle();
             d->setUrl(QUrl(QStringLiteral("http://mirevo.invalid/c/")));
             addPara(d, QStringLiteral("background-image:url(x.png)"));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QUrl url(QStringLiteral("http://mirevo.invalid/a/"));
        auto shared = Document::fromHtml(page, url);
        auto alone = Document::fromHtml(page, url);
        alone->styleResolver().setSharingStyles(false);
        // Both copies are styled, with the first paragraph's marker too, before the change, so
        // each change meets cached styles in both.
        for (Document *d : {shared.get(), alone.get()}) {
            styleAll(d);
            (void)para(d, 0)->beforeStyle();
            c.change(d);
        }
        expectStylesOfEachAlone(shared.get(), alone.get());
    }
}
