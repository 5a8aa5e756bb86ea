// What the format commands rely on in the engine's style objects, pinned.

#include "FormatTestSupport.h"

#include "engine/css/ComputedStyle.h"
#include "engine/css/CurrentStyle.h"
#include "engine/layout/RenderedDocument.h"
#include "engine/paint/DocumentPainter.h"

#include <QImage>
#include <QPainter>

using namespace mirevo;
using namespace mirevo::test;

TEST(StyleRulesEngine, DeclarationTextsReadBackInCapitals)
{
    engine::StyleSheet sheet;
    // The first two rules open with an empty declaration, and the third has a property with no
    // value.
    sheet.setCssText(QStringLiteral(".a {;font-weight:bold}\n.b {;font-style: italic;}\n.c {color:}"));
    EXPECT_EQ(sheet.rule(0)->cssText(), u"FONT-WEIGHT: bold");
    EXPECT_EQ(sheet.rule(1)->cssText(), u"FONT-STYLE: italic");
    EXPECT_EQ(sheet.rule(2)->cssText(), u""); // the placeholder of a new rule
    // Names the appliers search for in the text are in capitals.
    sheet.rule(2)->style()->setProperty(u"marginTop", QStringLiteral("3pt"));
    EXPECT_TRUE(sheet.rule(2)->cssText().contains(u"MARGIN-TOP"));
}

TEST(StyleRulesEngine, PropertiesAreRemovedByAnyNameForm)
{
    // Each of the four spellings of one property removes TEXT-INDENT and leaves COLOR as it was.
    for (const char *name : {"textIndent", "TEXTINDENT", "text-indent", "TEXT-INDENT"}) {
        engine::CssStyleDeclaration s;
        s.setCssText(QStringLiteral("TEXT-INDENT: 3pt; COLOR: red"));
        EXPECT_TRUE(s.removeAttribute(QString::fromLatin1(name))) << name;
        EXPECT_EQ(s.cssText(), u"COLOR: red") << name;
    }
    engine::CssStyleDeclaration s;
    s.setCssText(QStringLiteral("COLOR: red; MARGIN-RIGHT: 2pt"));
    EXPECT_TRUE(s.removeAttribute(u"Color"));
    EXPECT_TRUE(s.removeAttribute(u"marginRight"));
    // Removing a property the declaration lacks returns false. After the two real removals the
    // declaration is empty.
    EXPECT_FALSE(s.removeAttribute(u"fontSize"));
    EXPECT_TRUE(s.isEmpty());
}

TEST(StyleRulesEngine, BgfxMarksARuleAndReadsThroughTheElement)
{
    LayoutFixture x(QStringLiteral("<div id=e class=QW_AAAAAAAAAAA>t</div><div id=f>u</div>"),
                    QStringLiteral(".QW_AAAAAAAAAAA {position: relative}"));
    engine::StyleRule *rule = x.sheet()->rule(0);
    // bgfx is set on the rule, and is read through currentStyle only by elements that take the
    // rule's class; f has no class.
    rule->style()->setAttribute(u"bgfx", QStringLiteral("1"));
    EXPECT_TRUE(rule->style()->hasProperty(u"bgfx"));
    EXPECT_TRUE(x.byId("e")->currentStyle().hasAttribute(u"bgfx"));
    EXPECT_EQ(x.byId("e")->currentStyle().getAttribute(u"bgfx"), u"1");
    EXPECT_FALSE(x.byId("f")->currentStyle().hasAttribute(u"bgfx"));
    EXPECT_TRUE(rule->style()->removeAttribute(u"bgfx"));
    EXPECT_FALSE(x.byId("e")->currentStyle().hasAttribute(u"bgfx"));
    // Saved with the sheet and read again.
    rule->style()->setAttribute(u"bgfx", QStringLiteral("1"));
    // Round-trips through the document's HTML, so the property is kept in the sheet's saved text.
    auto again = engine::Document::fromHtml(x.doc->toHtml());
    EXPECT_TRUE(again->getElementById(u"e")->currentStyle().hasAttribute(u"bgfx"));
}

TEST(StyleRulesEngine, AddRuleSplitsCommaGroups)
{
    engine::StyleSheet sheet;
    // Splits the comma group into three rules and returns the index of the first one, 0.
    EXPECT_EQ(sheet.addRule(QStringLiteral("P.a, H1, .QW_X:before"), QStringLiteral("color: red")), 0);
    ASSERT_EQ(sheet.ruleCount(), 3);
    EXPECT_EQ(sheet.rule(2)->selectorText(), u".QW_X:before");
    EXPECT_EQ(sheet.lastRuleWithSelector(u"H1"), sheet.rule(1));
    // A selector with an unbalanced brace is rejected with -1.
    EXPECT_EQ(sheet.addRule(QStringLiteral(".x {"), QStringLiteral("color: red")), -1);
}

TEST(StyleRulesEngine, ImportantMarkerRulesRestyleAtOnce)
{
    LayoutFixture x(QStringLiteral("<div dir=ltr><p id=i class=QW_AAAAAAAAAAA bval=\"1.\">one</p></div>"), {},
                    QStringLiteral("div[dir=ltr]>p:before {content: attr(bval); color: red; margin-right: 9pt}"));
    engine::Element *item = x.byId("i");
    ASSERT_NE(item->beforeStyle(), nullptr);
    EXPECT_EQ(item->beforeStyle()->color, QColor(Qt::red));
    // The defaults sheet comes first; a later sheet's rule of equal weight
    // wins only with !important over the attribute selector's specificity.
    x.sheet()->addRule(QStringLiteral(".QW_AAAAAAAAAAA:before"), QStringLiteral("COLOR: #00FF00 !important"));
    ASSERT_NE(item->beforeStyle(), nullptr);
    EXPECT_EQ(item->beforeStyle()->color, QColor(0, 255, 0));
    // Replacing the rule's declarations through setCssText restyles the marker at once.
    x.sheet()->rule(0)->setCssText(QStringLiteral("MARGIN-RIGHT:2pt !important;COLOR: #0000FF !important"));
    EXPECT_EQ(item->beforeStyle()->color, QColor(0, 0, 255));
}

TEST(StyleRulesEngine, UnitlessNumbersArePixelsAndOddTailsAreHarmless)
{
    LayoutFixture x(QStringLiteral("<div id=e class=QW_AAAAAAAAAAA style='position:relative'>"
                                   "<span id=alpha class=QW_BBBBBBBBBBB></span>t</div><img id=i class=QW_CCCCCCCCCCC>"),
                    QStringLiteral(".QW_AAAAAAAAAAA {width: 200; height: 50; border-width: 2; border-style: solid; "
                                   "padding: 4}\n"
                                   ".QW_BBBBBBBBBBB {position: absolute;width: 100%;height: 100%;display:block;"
                                   "top: 0%;left: 0%;z-index: -1;)}\n"
                                   ".QW_CCCCCCCCCCC {width: 30; height: 20; filter: progid:DXImageTransform.Microsoft."
                                   "BasicImage(grayscale=1, xray=0, mirror=1, invert=0, opacity=0.75, rotation=3)>}"));
    engine::RenderedDocument view(x.doc.get(), QSizeF(800, 600));
    // Unitless numbers are read as pixels: width 200 plus two 2 px borders plus two 4 px paddings
    // gives 212.
    EXPECT_EQ(view.offsetWidth(x.byId("e")), 200 + 2 * 2 + 2 * 4);
    EXPECT_EQ(view.offsetHeight(x.byId("e")), 50 + 2 * 2 + 2 * 4);
    // The layer's declarations all hold despite the stray parenthesis.
    const engine::ComputedStyle &layer = x.byId("alpha")->computedStyle();
    EXPECT_EQ(layer.zIndex, -1);
    // The absolutely placed span fills e's padding box, 200 plus two 4 px paddings, 208 px, in
    // spite of the stray parenthesis in its rule.
    EXPECT_EQ(view.offsetWidth(x.byId("alpha")), 200 + 2 * 4);
    // The picture filter's trailing ">" costs nothing.
    const engine::FilterParams &f = x.byId("i")->computedStyle().filter;
    EXPECT_TRUE(f.basicImage);
    EXPECT_TRUE(f.grayscale);
    EXPECT_TRUE(f.mirror);
    EXPECT_EQ(f.rotation, 3);
    EXPECT_DOUBLE_EQ(f.basicOpacity, 0.75);
    EXPECT_EQ(view.offsetWidth(x.byId("i")), 30);
}

TEST(StyleRulesEngine, RuleEditsAreUndoneExactly)
{
    LayoutFixture x(QStringLiteral("<p id=p class=QW_AAAAAAAAAAA>a|bc|d</p>"),
                    QStringLiteral(".QW_AAAAAAAAAAA {color: red; bgfx: 1}\n@media print { p {color: black} }"));
    engine::MarkupServices &ms = x.doc->markupServices();
    RecordingSink sink;
    // While log lives, each undo unit of changes reaches sink as one batch.
    auto log = ms.createChangeLog(&sink);
    const QString before = x.doc->toHtml();

    ms.beginUndoUnit();
    x.apply(QStringLiteral("xilsob"));
    ttrvstylerec &r = x.f.CurrentFormat;
    r.SelectedElement = x.byId("p");
    r.CommandKind = KindBlock;
    r.CommandCode = QStringLiteral("xoabeforepara");
    r.SpaceBefore = 7;
    x.f.ApplyFormatCommand();
    x.sheet()->rule(0)->style()->removeAttribute(u"bgfx");
    ms.endUndoUnit();
    const QString after = x.doc->toHtml();
    ASSERT_NE(after, before);
    ASSERT_EQ(sink.batches.size(), 1u);

    const auto batch = sink.batches.back();
    EXPECT_TRUE(sink.undoLast(ms));
    EXPECT_EQ(x.doc->toHtml(), before);
    // Undo restores the rule's exact text, bgfx included, and the element reads bgfx again.
    EXPECT_EQ(x.sheet()->rule(0)->cssText(), u"COLOR: red; bgfx: 1");
    EXPECT_EQ(x.byId("p")->currentStyle().getAttribute(u"bgfx"), u"1");
    // Played forward again, it is the formatted document once more.
    ms.beginUndoUnit(engine::ChangeOrigin::Replay);
    for (const QByteArray &record : batch)
        EXPECT_EQ(ms.execChange(record, true), engine::MarkupServices::ExecResult::Applied);
    ms.endUndoUnit();
    EXPECT_EQ(x.doc->toHtml(), after);
}

TEST(StyleRulesEngine, RectangularAlphaLayerFadesAlongRectangles)
{
    // Filter style 3, fully opaque at the centre and clear at the edges,
    // over a box twice as wide as high.
    auto paint = [](int style) {
        auto doc = engine::Document::fromHtml(QStringLiteral(
            "<body style='margin:0'><div style='width:200px;height:100px;background:#000000;"
            "filter:progid:DXImageTransform.Microsoft.Alpha(style=%1,opacity=100,finishopacity=0)'></div></body>")
                                                  .arg(style));
        engine::RenderedDocument view(doc.get(), QSizeF(300, 200));
        QImage img(300, 200, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        QPainter p(&img);
        engine::DocumentPainter(view.layout()).paint(&p, QRectF(0, 0, 300, 200), {});
        p.end();
        return img;
    };
    const QImage rect = paint(3);
    // Darkness is 255 minus the red channel, so black is 255 and white is 0.
    auto dark = [&](int x, int y) { return 255 - rect.pixelColor(x, y).red(); };
    EXPECT_GT(dark(100, 50), 240);                          // centre: black
    EXPECT_LT(dark(1, 50), 20);                             // edges: white
    EXPECT_LT(dark(100, 1), 20);
    // (150, 50) is 50 of the 100 px half-width out, and (100, 75) is 25 of the 50 px half-height
    // out. Both are halfway, so equal darkness means the fade is scaled to the rectangle on each
    // axis.
    EXPECT_NEAR(dark(150, 50), dark(100, 75), 8);           // halfway out on both axes
    EXPECT_NEAR(dark(150, 50), dark(150, 60), 8);           // lines of equal darkness are rectangles ...
    EXPECT_NEAR(dark(150, 25), dark(150, 50), 8);
    // (175, 80) is three quarters out horizontally and more than halfway vertically, so it must be
    // at least 40 lighter than (150, 50).
    EXPECT_GT(dark(150, 50) - dark(175, 80), 40);
    // The radial style stays a circle of half the width: 40 pixels below the
    // centre it is still dark where the rectangle is near its edge.
    const QImage radial = paint(2);
    // In the rectangle style, 40 of 50 px below the centre is 0.8 of the way out and therefore
    // light. The radial circle, of radius 100, is only 0.4 out there.
    EXPECT_LT(dark(100, 90), 80);
    EXPECT_GT(255 - radial.pixelColor(100, 90).red(), 120);
}

TEST(StyleRulesEngine, AClassRuleChangeRestylesItsElementsAndTheirLayout)
{
    LayoutFixture x(QStringLiteral("<p id=a class=QW_AAAAAAAAAAA>one</p><p id=b class=QW_BBBBBBBBBBB>two</p>"),
                    QStringLiteral(".QW_AAAAAAAAAAA {font-size: 10pt}\n.QW_BBBBBBBBBBB {font-size: 10pt}"));
    engine::RenderedDocument view(x.doc.get(), QSizeF(600, 400));
    engine::Element *a = x.byId("a"), *b = x.byId("b");
    // small is the height of a paragraph at 10pt, the base for the changes that follow.
    const int small = view.offsetHeight(a);
    ASSERT_EQ(view.offsetHeight(b), small);
    RecordingSink sink;
    auto log = x.doc->markupServices().createChangeLog(&sink);

    x.sheet()->rule(0)->style()->setProperty(u"fontSize", QStringLiteral("30pt"));
    // Changing a's rule restyles only a; b, with another class, keeps its height.
    EXPECT_GT(view.offsetHeight(a), 2 * small);
    EXPECT_EQ(view.offsetHeight(b), small);
    // An appended rule reaches the elements that take its class.
    x.sheet()->addRule(QStringLiteral(".QW_CCCCCCCCCCC"), QStringLiteral("font-size: 40pt"));
    b->setClassName(QStringLiteral("QW_CCCCCCCCCCC"));
    EXPECT_GT(view.offsetHeight(b), 3 * small);
    // A rule added to an earlier sheet stays below the later sheet's rules.
    x.byId("qwdefaults")->sheet()->addRule(QStringLiteral(".QW_AAAAAAAAAAA"), QStringLiteral("font-size: 5pt"));
    EXPECT_GT(view.offsetHeight(a), 2 * small);
    // A marker rule added and changed shows at once.
    x.sheet()->addRule(QStringLiteral(".QW_AAAAAAAAAAA:before"), QStringLiteral("content: 'x'; color: #00FF00"));
    ASSERT_NE(a->beforeStyle(), nullptr);
    EXPECT_EQ(a->beforeStyle()->color, QColor(0, 255, 0));
    x.sheet()->rule(x.sheet()->ruleCount() - 1)->style()->setProperty(u"color", QStringLiteral("#0000FF"));
    EXPECT_EQ(a->beforeStyle()->color, QColor(0, 0, 255));
    // Taking the last rule out: the element has no content before it again.
    x.sheet()->removeRule(x.sheet()->ruleCount() - 1);
    EXPECT_EQ(a->beforeStyle(), nullptr);

    // Undone, one change after the other, the layout follows each step.
    engine::MarkupServices &ms = x.doc->markupServices();
    // Each change is recorded as its own batch, so undoing them one by one steps back through
    // every layout state.
    const size_t steps = sink.batches.size();
    for (size_t i = 0; i < steps; ++i)
        ASSERT_TRUE(sink.undoLast(ms)) << i;
    EXPECT_EQ(view.offsetHeight(a), small);
    EXPECT_EQ(view.offsetHeight(b), small);
    // Undo also restores b's class, not only the rule texts.
    EXPECT_EQ(b->className(), u"QW_BBBBBBBBBBB");
}

TEST(StyleRulesEngine, OneRuleChangesAreRecordedByTheRuleAndUndoneToTheTextAsWritten)
{
    QString rules = QStringLiteral("/* written by hand */ .QW_AAAAAAAAAAA{color:red}\n");
    for (int i = 0; i < 3000; ++i)
        rules += QStringLiteral(".QW_R%1 {color: #%2}\n").arg(i).arg(i, 6, 10, QLatin1Char('0'));
    LayoutFixture x(QStringLiteral("<p class=QW_AAAAAAAAAAA>x</p>"), rules);
    const QString original = x.doc->toHtml();
    engine::MarkupServices &ms = x.doc->markupServices();
    RecordingSink sink;
    auto log = ms.createChangeLog(&sink);
    engine::StyleRule *rule = x.sheet()->rule(0);
    rule->style()->setProperty(u"color", QStringLiteral("blue")); // the first change rewrites the text
    rule->style()->setProperty(u"color", QStringLiteral("green"));
    x.sheet()->addRule(QStringLiteral(".QW_BBBBBBBBBBB"), QStringLiteral("font-weight: bold"));
    x.sheet()->removeRule(x.sheet()->ruleCount() - 1);
    // Four changes give four batches.
    ASSERT_EQ(sink.batches.size(), 4u);
    for (size_t i = 1; i < 4; ++i) {
        ASSERT_EQ(sink.batches[i].size(), 1u);
        EXPECT_LT(sink.batches[i][0].size(), 256) << i; // not the sheet's whole text
    }
    // Undoing every batch must give back the original text, hand-written comment included.
    while (!sink.batches.empty())
        ASSERT_TRUE(sink.undoLast(ms));
    // Text as written includes the hand-written comment that opens the sheet.
    EXPECT_EQ(x.doc->toHtml(), original);
}
