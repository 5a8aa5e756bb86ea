/*
 * Tests how the formatter's block, list, picture and table commands rewrite the layout style sheet
 * and the body. Each test builds a LayoutFixture from a body and rules, fills the formatter's
 * CurrentFormat record with a command kind, code, targets and values, calls ApplyFormatCommand,
 * and then compares the result string, the sheet's rule text or the body HTML. Generated class
 * names are compared through the fixture's numbering (QW_1, QW_2, ...), so the expectations do not
 * depend on the random names. Some tests hand the formatter a RenderedDocument so that commands
 * which need positions or sizes can read real geometry.
 */
#include "FormatTestSupport.h"

#include "common/TestSupport.h"
#include "engine/layout/RenderedDocument.h"
#include "services/LocalPictureRegistry.h"

#include <QFile>
#include <functional>

using namespace mirevo;
using namespace mirevo::test;

namespace {

// Runs one block command on the element with id "e".
QString blockCommand(LayoutFixture &x, const QString &code, const std::function<void(ttrvstylerec &)> &fill = {})
{
    // The record is taken by reference, so every field set here and in `fill` stays in the
    // formatter for the next command on the same fixture.
    ttrvstylerec &r = x.f.CurrentFormat;
    r.SelectedElement = x.byId("e");
    r.CommandKind = KindBlock;
    r.CommandCode = code;
    // `fill` runs after the kind, code and element are set, so a case can override any of them as
    // well as supply the values its code reads.
    if (fill)
        fill(r);
    // The returned string is the command's result text, which the tests compare with "Layout
    // Change" for block commands.
    return x.f.ApplyFormatCommand();
}

} // namespace

// Each case starts from a fresh document whose element already carries a class and one rule, so
// the expected text shows how declarations are added, replaced or removed in that rule.
TEST(FormatAppliers, BlockCodesWriteTheElementsRule)
{
    // Cases show the rule's edits: a new property is appended after the existing ones, a property
    // already present is replaced where it stands (margin-top stays first), vertical alignment
    // adds or drops display: table-cell, and AutoValue becomes auto, medium or 0 depending on the
    // property.
    const struct {
        const char *code;
        const char *before; // the element's rule before
        std::function<void(ttrvstylerec &)> fill;
        const char *after;
    } cases[] = {
        {"xoaleft", "color: red", {}, "COLOR: red; TEXT-ALIGN: left"},
        {"xoajust", "text-align: left", {}, "TEXT-ALIGN: justify"},
        {"xoatbrl", "color: red", {}, "COLOR: red; WRITING-MODE: tb-rl"},
        {"xoabtrl", "color: red", {}, "COLOR: red; WRITING-MODE: bt-rl"},
        {"xoatop", "display: table-cell", {}, "VERTICAL-ALIGN: top"},
        {"xoamid", "color: red", {}, "COLOR: red; VERTICAL-ALIGN: middle; DISPLAY: table-cell"},
        {"xoabot", "color: red", {}, "COLOR: red; VERTICAL-ALIGN: bottom; DISPLAY: table-cell"},
        {"xoabase", "display: table-cell; vertical-align: middle", {}, "VERTICAL-ALIGN: auto"},
        {"xoawordspace", "color: red", [](ttrvstylerec &r) { r.WordSpacing = 3; }, "COLOR: red; WORD-SPACING: 3pt"},
        {"xoalinespace", "color: red", [](ttrvstylerec &r) { r.LineSpacing = 14; }, "COLOR: red; LINE-HEIGHT: 14pt"},
        {"xoabeforepara", "margin-top: 3pt; color: red", [](ttrvstylerec &r) { r.SpaceBefore = 12; },
         "MARGIN-TOP: 12pt!important; COLOR: red"},
        {"xoabeforepara", "color: red", [](ttrvstylerec &r) { r.SpaceBefore = 12; },
         "COLOR: red; MARGIN-TOP: 12pt!important"},
        {"xoaafterpara", "margin-bottom: 1pt!important", [](ttrvstylerec &r) { r.SpaceAfter = 0; },
         "MARGIN-BOTTOM: 0pt!important"},
        {"xoaleftindent", "color: red", [](ttrvstylerec &r) { r.LeftIndent = 36; },
         "COLOR: red; MARGIN-LEFT: 36pt!important"},
        {"xoarightindent", "margin: 0 auto", [](ttrvstylerec &r) { r.RightIndent = 5; },
         "MARGIN: 0 auto; MARGIN-RIGHT: 5pt!important"},
        {"xoafirstline", "color: red", [](ttrvstylerec &r) { r.FirstLineIndent = -18; },
         "COLOR: red; TEXT-INDENT: -18pt"},
        {"xostop", "color: red", [](ttrvstylerec &r) { r.BoxTop = 2.5; }, "COLOR: red; TOP: 2.5cm"},
        {"xosleft", "left: 1cm", [](ttrvstylerec &r) { r.BoxLeft = AutoValue; }, "LEFT: auto"},
        {"xoswidth", "color: red", [](ttrvstylerec &r) { r.BoxWidth = 10; }, "COLOR: red; WIDTH: 10cm"},
        {"xosheight", "color: red", [](ttrvstylerec &r) { r.BoxHeight = 0.25; }, "COLOR: red; HEIGHT: 0.25cm"},
        {"xoszorder", "color: red", [](ttrvstylerec &r) { r.ZOrder = 3; }, "COLOR: red; Z-INDEX: 3"},
        {"xoszorder", "z-index: 3", [](ttrvstylerec &r) { r.ZOrder = AutoValue; }, "Z-INDEX: auto"},
        {"xosflright", "color: red", {}, "COLOR: red; FLOAT: right"},
        {"xosclboth", "color: red", {}, "COLOR: red; CLEAR: both"},
        {"xobabstyle", "color: red", [](ttrvstylerec &r) { r.BorderStyles[SideAll] = QStringLiteral("dotted"); },
         "COLOR: red; BORDER-STYLE: dotted"},
        {"xobtbstyle", "color: red", [](ttrvstylerec &r) { r.BorderStyles[SideTop] = QStringLiteral("solid"); },
         "COLOR: red; BORDER-TOP-STYLE: solid"},
        {"xobabwidth", "color: red", [](ttrvstylerec &r) { r.BorderWidths[SideAll] = 2; },
         "COLOR: red; BORDER-WIDTH: 2"},
        {"xoblbwidth", "color: red", [](ttrvstylerec &r) { r.BorderWidths[SideLeft] = AutoValue; },
         "COLOR: red; BORDER-LEFT-WIDTH: medium"},
        {"xobabcolor", "color: red", [](ttrvstylerec &r) { r.BorderColors[SideAll] = QStringLiteral("00FF00"); },
         "COLOR: red; BORDER-COLOR: #00FF00"},
        {"xobrbcolor", "color: red",
         [](ttrvstylerec &r) { r.BorderColors[SideRight] = QStringLiteral("transparent"); },
         "COLOR: red; BORDER-RIGHT-COLOR: transparent"},
        {"xobabmargin", "color: red", [](ttrvstylerec &r) { r.Paddings[SideAll] = 4; }, "COLOR: red; PADDING: 4"},
        {"xobbbmargin", "color: red", [](ttrvstylerec &r) { r.Paddings[SideBottom] = AutoValue; },
         "COLOR: red; PADDING-BOTTOM: 0"},
        {"xobgcolor", "color: red", [](ttrvstylerec &r) { r.BackColor = QStringLiteral("FFEEDD"); },
         "COLOR: red; BACKGROUND-COLOR: #FFEEDD"},
        {"xobgpic", "color: red",
         [](ttrvstylerec &r) {
             r.BackPicture = QStringLiteral("http://mirevo.invalid/resources/2001.png");
             r.BackRepeat = 2;
         },
         "COLOR: red; BACKGROUND-IMAGE: url('http://mirevo.invalid/resources/2001.png'); BACKGROUND-REPEAT: repeat-x"},
        {"xobgpic", "background-image: url(a.png); background-repeat: repeat; color: red",
         [](ttrvstylerec &r) { r.BackPicture.clear(); }, "COLOR: red"},
        {"xosrelative", "color: red", {}, "COLOR: red; POSITION: relative"},
        {"xosstatic", "position: absolute; color: red", {}, "COLOR: red; POSITION: static"},
        // Without the layout's geometry: the top of the page on view, in centimetres.
        {"xosabsolute", "color: red", {}, "COLOR: red; POSITION: absolute; TOP: 29.71cm"},
        {"xosabsolute", "top: 1cm", {}, "TOP: 1cm; POSITION: absolute"},
    };
    // A new fixture per case keeps the record and the sheet from carrying over between cases.
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " on " << c.before);
        // QW_AAAAAAAAAAA matches the 14-character name pattern, so it is renumbered like a
        // generated name.
        LayoutFixture x(QStringLiteral("<div id=e class=QW_AAAAAAAAAAA>text</div>"),
                        QStringLiteral(".QW_AAAAAAAAAAA {%1}").arg(QString::fromUtf8(c.before)));
        // Needed only by the xosabsolute cases, which have no geometry: 1123 pixels at 96 per inch
        // give 1123 × 2.54 / 96 ≈ 29.71 cm, the TOP the first of those cases expects.
        x.f.SetPageTop(1123);
        EXPECT_EQ(blockCommand(x, QString::fromLatin1(c.code), c.fill), u"Layout Change");
        // Property names come back upper-case and values keep the case they were given, which is
        // why the expected strings mix both.
        EXPECT_EQ(x.sheet()->rule(0)->cssText(), QString::fromUtf8(c.after));
        // Checks that the command edited the element's rule in place instead of adding a second
        // one.
        EXPECT_EQ(x.sheet()->ruleCount(), 1);
    }
}

// "Absolute" on a block without a top of its own keeps it where it stands:
// its top is where its margin's edge lies now, not the page's cut line.
TEST(FormatAppliers, AbsoluteKeepsTheBlockWhereItStands)
{
    // Three layouts where the block's top differs: plain flow, its own margins, and a padded
    // parent.
    const struct {
        const char *name, *body;
    } cases[] = {
        {"after two paragraphs", "<p>one</p><p>two</p><p id=e class=QW_AAAAAAAAAAA>three</p><p>four</p>"},
        {"with margins of its own",
         "<p>one</p><p id=e class=QW_AAAAAAAAAAA style='margin-top:30px;margin-bottom:20px'>two</p><p>three</p>"},
        {"inside a division", "<div style='padding-top:13px'><p>one</p><p id=e class=QW_AAAAAAAAAAA>two</p></div>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The rule has no top, so the formatter has to work out where the block stands.
        LayoutFixture x(QString::fromUtf8(c.body), QStringLiteral(".QW_AAAAAAAAAAA {color: red}"));
        // Lays the document out in a 600 by 800 pixel box so that offsets can be read before and
        // after.
        engine::RenderedDocument geometry(x.doc.get(), QSizeF(600, 800));
        // With geometry given, the formatter uses the block's real position instead of the page
        // top set below.
        x.f.SetLayoutGeometry(&geometry);
        // The page on view starts far below: no longer where the block goes.
        x.f.SetPageTop(1123);
        engine::Element *e = x.byId("e");
        // Read before the command, while the block is still in normal flow.
        const int top = geometry.offsetTop(e), left = geometry.offsetLeft(e);
        blockCommand(x, QStringLiteral("xosabsolute"));
        EXPECT_TRUE(x.sheet()->rule(0)->cssText().contains(u"POSITION: absolute"));
        // Equal offsets after the change show that the written top allows for the margin and the
        // parent's padding.
        EXPECT_EQ(geometry.offsetTop(e), top);
        EXPECT_EQ(geometry.offsetLeft(e), left);
    }
}

// An element with no class gets a generated name and a new rule, while one whose class has no rule
// is left alone.
TEST(FormatAppliers, AnElementWithoutAClassGetsOne)
{
    LayoutFixture x(QStringLiteral("<p id=e>text</p>"));
    blockCommand(x, QStringLiteral("xoacenter"));
    // The generated name is the first one seen, so it reads QW_1 in both the body and the rules.
    EXPECT_EQ(x.body(), u"<p id=\"e\" class=\"QW_1\">text</p>");
    EXPECT_EQ(x.rules(), u".QW_1 {TEXT-ALIGN: center}");
    // Without a selected element, or with a class that has no rule, nothing happens.
    LayoutFixture y(QStringLiteral("<p id=e class=other>text</p>"));
    blockCommand(y, QStringLiteral("xoacenter"));
    EXPECT_EQ(y.rules(), u"");
    // The record still holds xoacenter from the previous command, so only the missing element
    // stops this second call.
    y.f.CurrentFormat.SelectedElement = nullptr;
    y.f.ApplyFormatCommand();
    EXPECT_EQ(y.body(), u"<p id=\"e\" class=\"other\">text</p>");
}

// Aligning a division with id tablecover does not touch the cover's text-align; the table inside
// gets its own class whose margins place it.
TEST(FormatAppliers, AligningATableCoverMovesTheTableByItsMargins)
{
    const struct {
        const char *code, *table;
    } cases[] = {
        {"xoaleft", "MARGIN-LEFT: 0; MARGIN-RIGHT: auto"},
        {"xoacenter", "MARGIN-LEFT: auto; MARGIN-RIGHT: auto"},
        {"xoajust", "MARGIN-LEFT: auto; MARGIN-RIGHT: auto"},
        {"xoaright", "MARGIN-LEFT: auto; MARGIN-RIGHT: 0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        // The cover's rule starts with text-align: left and must keep it whichever alignment is
        // applied.
        LayoutFixture x(QStringLiteral("<div id=tablecover class=QW_AAAAAAAAAAA><table id=t><tbody><tr><td>x</td></tr>"
                                       "</tbody></table></div>"),
                        QStringLiteral(".QW_AAAAAAAAAAA {text-align: left}"));
        // The record is filled here by hand, since the target is the cover rather than an element
        // with id e.
        ttrvstylerec &r = x.f.CurrentFormat;
        r.SelectedElement = x.byId("tablecover");
        r.CommandKind = KindBlock;
        r.CommandCode = QString::fromLatin1(c.code);
        x.f.ApplyFormatCommand();
        // Justify gives the same margins as center, and left or right set the near margin to 0
        // with the far one auto.
        EXPECT_EQ(x.rules(), QStringLiteral(".QW_1 {TEXT-ALIGN: left}\n.QW_2 {%1}").arg(QLatin1String(c.table)));
        // The table receives the second generated name, after the cover's own class.
        EXPECT_EQ(x.normalise(x.byId("t")->className()), u"QW_2");
    }
}

// A transparency style other than None moves the background into a span layer; xosstatic later
// undoes that move.
TEST(FormatAppliers, TransparencyLayerTakesAndGivesBackTheBackground)
{
    LayoutFixture x(QStringLiteral("<div id=e class=QW_AAAAAAAAAAA>text</div>"),
                    QStringLiteral(".QW_AAAAAAAAAAA {position: relative; background-image: url('p.png'); "
                                   "background-repeat: repeat-y; background-color: #112233}"));
    // The layer rule's fixed part, ending at the open parenthesis so that each expectation appends
    // its own filter parameters and background.
    const QString layerBase = QStringLiteral("POSITION: absolute; WIDTH: 100%; HEIGHT: 100%; DISPLAY: block; TOP: 0%; "
                                             "LEFT: 0%; Z-INDEX: -1; FILTER: progid:DXImageTransform.Microsoft.Alpha(");
    // A style other than None: picture, repeat and colour go to the layer.
    blockCommand(x, QStringLiteral("xobgalpha"), [](ttrvstylerec &r) {
        r.AlphaStyle = 3;
        r.AlphaStartOpacity = 20;
        r.AlphaFinishOpacity = 80;
        r.BackPicture = QStringLiteral("url('p.png')");
        r.BackColor = QStringLiteral("112233");
    });
    // The layer is a span with id alpha, placed as the element's first child, with a class of its
    // own.
    EXPECT_EQ(x.body(), u"<div id=\"e\" class=\"QW_1\"><span class=\"QW_2\" id=\"alpha\"></span>text</div>");
    // The element keeps its position, its background colour becomes transparent, and bgfx: 1 is
    // added; its picture and repeat are gone from its rule.
    EXPECT_EQ(x.rule(QStringLiteral(".QW_1")), u"POSITION: relative; BACKGROUND-COLOR: transparent; bgfx: 1");
    // The filter's style parameter is one less than AlphaStyle: 3 becomes style=2.
    EXPECT_EQ(x.rule(QStringLiteral(".QW_2")),
              layerBase + QStringLiteral("style=2,opacity=20,finishopacity=80); BACKGROUND-IMAGE: url('p.png'); "
                          "BACKGROUND-REPEAT: repeat-y; BACKGROUND-COLOR: #112233"));

    // Again, with the values read back from the layer: the repeat stays, no
    // second layer is made.
    blockCommand(x, QStringLiteral("xobgalpha"), [](ttrvstylerec &r) {
        r.AlphaStyle = 4;
        r.BackPicture = QStringLiteral("url('p.png')");
        r.BackColor = QStringLiteral("112233");
    });
    // The body is unchanged, so the existing span is reused.
    EXPECT_EQ(x.body(), u"<div id=\"e\" class=\"QW_1\"><span class=\"QW_2\" id=\"alpha\"></span>text</div>");
    // AlphaStyle 4 now gives style=3, while opacity 20 and finishopacity 80 remain although the
    // second fill does not set them.
    EXPECT_EQ(x.rule(QStringLiteral(".QW_2")),
              layerBase + QStringLiteral("style=3,opacity=20,finishopacity=80); BACKGROUND-IMAGE: url('p.png'); "
                          "BACKGROUND-REPEAT: repeat-y; BACKGROUND-COLOR: #112233"));

    // Static: the layer goes and the element has its background back.
    blockCommand(x, QStringLiteral("xosstatic"));
    // The span is removed from the body.
    EXPECT_EQ(x.body(), u"<div id=\"e\" class=\"QW_1\">text</div>");
    // The background colour is replaced in place, position is replaced in place, bgfx goes, and
    // picture and repeat are appended at the end.
    EXPECT_EQ(x.rule(QStringLiteral(".QW_1")), u"BACKGROUND-COLOR: #112233; POSITION: static; "
                                               u"BACKGROUND-IMAGE: url('p.png'); BACKGROUND-REPEAT: repeat-y");
}

// Starts from a document that already has a layer, to check that style 0 removes it.
TEST(FormatAppliers, TransparencyNoneRemovesTheLayer)
{
    // The element is marked with bgfx and a transparent background, and the layer span holds the
    // real colour and picture.
    LayoutFixture x(QStringLiteral("<div id=e class=QW_AAAAAAAAAAA><span id=alpha class=QW_BBBBBBBBBBB></span>t</div>"),
                    QStringLiteral(".QW_AAAAAAAAAAA {position: absolute; bgfx: 1; background-color: transparent}\n"
                                   ".QW_BBBBBBBBBBB {background-color: #ABCDEF; background-image: url(q.png)}"));
    blockCommand(x, QStringLiteral("xobgalpha"), [](ttrvstylerec &r) { r.AlphaStyle = 0; });
    // The span is gone; the layer's generated class no longer appears in the body.
    EXPECT_EQ(x.body(), u"<div id=\"e\" class=\"QW_1\">t</div>");
    // The transparent colour and bgfx are replaced by the layer's colour and picture, while
    // position stays first.
    EXPECT_EQ(x.rule(QStringLiteral(".QW_1")),
              u"POSITION: absolute; BACKGROUND-COLOR: #ABCDEF; BACKGROUND-IMAGE: url(q.png)");
    // With no layer, None does nothing.
    blockCommand(x, QStringLiteral("xobgalpha"), [](ttrvstylerec &r) { r.AlphaStyle = 0; });
    // The sheet still holds two rules, the count it began with, so the second None added nothing.
    EXPECT_EQ(x.sheet()->ruleCount(), 2);
}

// A local file name containing quotes and spaces must survive the trip into a url() value.
TEST(FormatAppliers, BackgroundPictureNamesAreKeptWhole)
{
    // The scratch directory provides a real path for the file name.
    ScratchDir dir;
    const QString path = dir.file(QStringLiteral("it's a 'pic'.png"));
    LayoutFixture x(QStringLiteral("<div id=e class=QW_AAAAAAAAAAA>text</div>"), QStringLiteral(".QW_AAAAAAAAAAA {}"));
    blockCommand(x, QStringLiteral("xobgpic"), [&](ttrvstylerec &r) {
        r.BackPicture = path;
        r.BackRepeat = 0;
    });
    const QString value = x.sheet()->rule(0)->style()->getPropertyValue(u"backgroundImage");
    EXPECT_TRUE(value.startsWith(u"url('file://")) << value.toStdString();
    // Apostrophes and spaces are percent-encoded as %27 and %20, so the quotes around the url stay
    // balanced.
    EXPECT_TRUE(value.endsWith(u"it%27s%20a%20%27pic%27.png')")) << value.toStdString();
    // The record keeps the plain path, not the encoded address.
    EXPECT_EQ(x.f.CurrentFormat.BackPicture, path); // the record keeps the name too
    EXPECT_TRUE(IsEmbeddableLocalPicture(path));
    // The engine reads the address back as the file.
    EXPECT_EQ(QUrl(x.byId("e")->computedStyle().backgroundImage).toLocalFile(), path);
}

// A list command given one item climbs to the outer listcover and restyles every listitem element
// inside it, including the nested cover's item, while the paragraph without listitem is skipped.
TEST(FormatAppliers, ListCommandsChangeEveryItemOfTheCover)
{
    // i1 carries the existing class and i2 and i3 have none, so i2 and i3 receive the generated
    // names QW_2 and QW_3.
    const QString list = QStringLiteral(
        "<div id=listcover><p id=i1 listitem=1 class=QW_AAAAAAAAAAA>one</p>"
        "<div id=listcover><p id=i2 listitem=1>two</p></div><p id=i3 listitem=1>three</p><p id=x>no item</p></div>");
    // The :before rule holds the marker's existing gap and size, which marker commands edit
    // alongside the new value.
    const QString rules = QStringLiteral(".QW_AAAAAAAAAAA {text-indent: 3pt; color: blue}\n"
                                         ".QW_AAAAAAAAAAA:before {margin-right: 4pt; font-size: 8pt}");
    const struct {
        const char *code;
        bool rtl;
        const char *rules;
    } cases[] = {
        {"xollistindent", false,
         ".QW_1 {TEXT-INDENT: 12pt !important; COLOR: blue}\n.QW_1:before {MARGIN-RIGHT: 4pt; FONT-SIZE: 8pt}\n"
         ".QW_2 {TEXT-INDENT: 12pt !important}\n.QW_3 {TEXT-INDENT: 12pt !important}"},
        {"xollistitemspace", false,
         ".QW_1 {MARGIN-BOTTOM: 6pt !important; TEXT-INDENT: 3pt; COLOR: blue}\n"
         ".QW_1:before {MARGIN-RIGHT: 4pt; FONT-SIZE: 8pt}\n.QW_2 {MARGIN-BOTTOM: 6pt !important}\n"
         ".QW_3 {MARGIN-BOTTOM: 6pt !important}"},
        {"xollistbulletgap", false,
         ".QW_1 {TEXT-INDENT: 3pt; COLOR: blue}\n.QW_1:before {MARGIN-RIGHT: 9pt !important; FONT-SIZE: 8pt}\n"
         ".QW_2 {}\n.QW_2:before {MARGIN-RIGHT: 9pt !important}\n.QW_3 {}\n.QW_3:before {MARGIN-RIGHT: 9pt !important}"},
        {"xollistbulletgap", true,
         ".QW_1 {TEXT-INDENT: 3pt; COLOR: blue}\n.QW_1:before {MARGIN-LEFT: 9pt !important; MARGIN-RIGHT: 4pt; "
         "FONT-SIZE: 8pt}\n.QW_2 {}\n.QW_2:before {MARGIN-LEFT: 9pt !important}\n.QW_3 {}\n"
         ".QW_3:before {MARGIN-LEFT: 9pt !important}"},
        {"xollistbulletfontsize", false,
         ".QW_1 {TEXT-INDENT: 3pt; COLOR: blue}\n.QW_1:before {FONT-SIZE: 10pt !important; MARGIN-RIGHT: 4pt}\n"
         ".QW_2 {}\n.QW_2:before {FONT-SIZE: 10pt !important}\n.QW_3 {}\n.QW_3:before {FONT-SIZE: 10pt !important}"},
        {"xollistbulletcolor", false,
         ".QW_1 {TEXT-INDENT: 3pt; COLOR: blue}\n.QW_1:before {COLOR: #000000 !important; MARGIN-RIGHT: 4pt; "
         "FONT-SIZE: 8pt}\n.QW_2 {}\n.QW_2:before {COLOR: #000000 !important}\n.QW_3 {}\n"
         ".QW_3:before {COLOR: #000000 !important}"},
    };
    // Each case uses a new fixture, so generated names and rules start over.
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << (c.rtl ? " rtl" : ""));
        LayoutFixture x(list, rules);
        // With rtl set, the bullet gap goes into MARGIN-LEFT of the marker rule, while QW_1:before
        // keeps its MARGIN-RIGHT 4pt.
        x.f.SetRtl(c.rtl);
        ttrvstylerec &r = x.f.CurrentFormat;
        r.CommandKind = KindList;
        r.CommandCode = QString::fromLatin1(c.code);
        // The last item is selected, so reaching i1 and i2 shows that the whole cover is found,
        // not only the selection.
        r.SelectedElement = x.byId("i3");
        r.SelectionKind = SelectionBlock; // the cover is found by climbing
        r.ListIndent = 12;
        r.ItemSpace = 6;
        r.BulletGap = 9;
        r.BulletSize = 10;
        r.BulletColor = QStringLiteral("transparent");
        const QString itemsBefore = x.byId("listcover")->innerHTML();
        engine::Element *first = x.byId("i1");
        // List commands report "List Layout" as their result.
        EXPECT_EQ(x.f.ApplyFormatCommand(), u"List Layout");
        // Numbers every generated class name in the document before rules() reads the sheet.
        x.normalise(x.doc->toHtml());
        EXPECT_EQ(x.rules(), QString::fromUtf8(c.rules));
        // The item element found before the command is still in the document afterwards.
        EXPECT_TRUE(first->isConnected()); // the items were not rebuilt
        // The paragraph without listitem gets no class.
        EXPECT_EQ(x.byId("x")->className(), u"");
        // The transparent bullet colour is written as #000000, and the record is updated to 000000
        // and given the cover it found.
        if (QLatin1String(c.code) == u"xollistbulletcolor") {
            EXPECT_EQ(r.BulletColor, u"000000");
            EXPECT_EQ(r.CoverElement, x.byId("listcover"));
        }
        (void)itemsBefore;
    }
}

// A marker colour or size change shows in the item's :before style straight away, with the
// starting marker rule coming from the defaults sheet.
TEST(FormatAppliers, MarkerRulesRestyleTheMarkersAtOnce)
{
    // The marker rule is passed as defaults, so the layout sheet starts empty and the command must
    // add rules of its own.
    LayoutFixture x(QStringLiteral("<div id=listcover dir=ltr><p id=i listitem=1 bval=1.>one</p></div>"), {},
                    QStringLiteral("div[dir=ltr]>p:before {content: attr(bval); color: red; font-size: 8pt}"));
    engine::Element *item = x.byId("i");
    // The defaults rule gives the marker its red colour before the command.
    ASSERT_NE(item->beforeStyle(), nullptr);
    EXPECT_EQ(item->beforeStyle()->color, QColor(Qt::red));
    ttrvstylerec &r = x.f.CurrentFormat;
    r.CommandKind = KindList;
    r.SelectionKind = SelectionList;
    r.CoverElement = x.byId("listcover");
    r.CommandCode = QStringLiteral("xollistbulletcolor");
    r.BulletColor = QStringLiteral("00FF00");
    // Here the cover is given directly with SelectionList instead of being found by climbing.
    x.f.ApplyFormatCommand();
    ASSERT_NE(item->beforeStyle(), nullptr);
    EXPECT_EQ(item->beforeStyle()->color, QColor(0, 255, 0));
    r.CommandCode = QStringLiteral("xollistbulletfontsize");
    r.BulletSize = 15;
    x.f.ApplyFormatCommand();
    // 15pt at 96 pixels per inch is 15 × 96 / 72 = 20 pixels.
    EXPECT_EQ(item->beforeStyle()->fontSize, 20);
}

// Picture commands write to the picture's own rule whether the record's cover is the image cover
// or the image itself.
TEST(FormatAppliers, PictureCodesWriteThePicturesRule)
{
    const struct {
        const char *code;
        std::function<void(ttrvstylerec &)> fill;
        const char *property, *value;
    } cases[] = {
        {"xopwidth", [](ttrvstylerec &r) { r.PictureWidth = 200; }, "width", "200"},
        {"xopheight", [](ttrvstylerec &r) { r.PictureHeight = AutoValue; }, "height", "auto"},
        {"xoptransparency",
         [](ttrvstylerec &r) {
             r.PictureTransparency = 25;
             r.Grayscale = true;
             r.Mirror = false;
             r.Rotation = 1;
         },
         "filter",
         "progid:DXImageTransform.Microsoft.BasicImage(grayscale=1, xray=0, mirror=0, invert=0, opacity=0.75, "
         "rotation=1)>"},
        {"xopmirror", [](ttrvstylerec &r) { r.Mirror = true; }, "filter",
         "progid:DXImageTransform.Microsoft.BasicImage(grayscale=0, xray=0, mirror=1, invert=0, opacity=1, "
         "rotation=0)>"},
        {"xoprotate",
         [](ttrvstylerec &r) {
             r.PictureTransparency = 50;
             r.Rotation = 3;
         },
         "filter",
         "progid:DXImageTransform.Microsoft.BasicImage(grayscale=0, xray=0, mirror=0, invert=0, opacity=0.5, "
         "rotation=3)>"},
    };
    for (const auto &c : cases) {
        // Each code runs twice: once with the cover division as target and once with the img
        // element.
        for (const char *cover : {"cover", "i"}) {
            SCOPED_TRACE(testing::Message() << c.code << " via " << cover);
            LayoutFixture x(QStringLiteral("<div id=cover><img id=i src=x.png></div>"));
            // Renaming the division's id to imagecover after parsing makes it the picture cover
            // that the commands accept.
            x.byId("cover")->setId(QStringLiteral("imagecover"));
            ttrvstylerec &r = x.f.CurrentFormat;
            r.CoverElement = QLatin1String(cover) == u"i" ? x.byId("i") : x.byId("imagecover");
            r.CommandKind = KindPicture;
            r.CommandCode = QString::fromLatin1(c.code);
            c.fill(r);
            EXPECT_EQ(x.f.ApplyFormatCommand(), u"Picture Layout");
            // The image receives the first generated name, and its rule is the sheet's only rule.
            EXPECT_EQ(x.normalise(x.byId("i")->className()), u"QW_1");
            // Opacity is written as (100 − transparency) / 100: 25 gives 0.75 and 50 gives 0.5.
            EXPECT_EQ(x.sheet()->rule(0)->style()->getPropertyValue(QString::fromLatin1(c.property)),
                      QString::fromUtf8(c.value));
        }
    }
    // A cover that is no picture cover does nothing.
    LayoutFixture x(QStringLiteral("<div id=d><img id=i src=x.png></div>"));
    // The division's id is d, not imagecover, so the command leaves the sheet empty.
    x.f.CurrentFormat.CoverElement = x.byId("d");
    x.f.CurrentFormat.CommandKind = KindPicture;
    x.f.CurrentFormat.CommandCode = QStringLiteral("xopwidth");
    x.f.ApplyFormatCommand();
    EXPECT_EQ(x.rules(), u"");
}

// Table commands reach cells through the selection kind and the record's cover or cell; widths()
// shows each cell's rule, or "-" when it has none.
TEST(FormatAppliers, TableRowsAndColumns)
{
    const QString table = QStringLiteral(
        "<div id=tablecover style='width: %1px'><table id=t %2><tbody><tr><td id=a>1</td><td id=b>2</td><td id=c>3</td>"
        "</tr><tr><td id=d>4</td><td id=e>5</td><td id=f>6</td></tr></tbody></table></div>");
    // Run keeps the fixture and its geometry together so that the formatter's geometry pointer
    // stays valid for the whole block.
    struct Run {
        LayoutFixture x;
        engine::RenderedDocument geometry;
        // The fixture is built before the geometry, matching the members' order, because the
        // geometry lays out the fixture's document.
        explicit Run(const QString &html) : x(html), geometry(x.doc.get(), QSizeF(800, 600))
        {
            x.f.SetLayoutGeometry(&geometry);
        }
        QString widths()
        {
            QStringList out;
            for (const char *id : {"a", "b", "c", "d", "e", "f"}) {
                engine::Element *cell = x.byId(id);
                // Looks the rule up through the formatter by class selector, so it finds the rule
                // the command wrote.
                engine::StyleRule *rule = cell->className().isEmpty() ? nullptr
                                                                      : x.f.FindStyleRule(u'.' + cell->className());
                out.append(rule ? rule->cssText() : QStringLiteral("-"));
            }
            return out.join(u" | ");
        }
    };
    // `fill` supplies the targets and values each command needs after kind and code are set.
    auto command = [](Run &run, const char *code, unsigned char kind, const std::function<void(ttrvstylerec &)> &fill) {
        ttrvstylerec &r = run.x.f.CurrentFormat;
        r.CommandKind = KindTable;
        r.CommandCode = QString::fromLatin1(code);
        r.SelectionKind = kind;
        fill(r);
        return run.x.f.ApplyFormatCommand();
    };
    {
        // Fit to box: a cover of 620 pixels and three columns give 200 each.
        Run run(table.arg(620).arg(QString()));
        EXPECT_EQ(command(run, "xotablefittobox", SelectionTable,
                          [&](ttrvstylerec &r) { r.CoverElement = run.x.byId("tablecover"); }),
                  u"Table Layout");
        EXPECT_EQ(run.widths(), u"WIDTH: 200 | WIDTH: 200 | WIDTH: 200 | - | - | -");
        // Fit to box leaves the computed width in the record.
        EXPECT_EQ(run.x.f.CurrentFormat.ColumnWidth, 200);
        // The record's code is switched to xotablecolwidth after fitting.
        EXPECT_EQ(run.x.f.CurrentFormat.CommandCode, u"xotablecolwidth");
    }
    {
        // The cols attribute counts; a narrow cover still gives a width of 1.
        Run run(table.arg(10).arg(QStringLiteral("cols=4")));
        command(run, "xotablefittobox", SelectionTable,
                [&](ttrvstylerec &r) { r.CoverElement = run.x.byId("tablecover"); });
        EXPECT_EQ(run.widths(), u"WIDTH: 1 | WIDTH: 1 | WIDTH: 1 | - | - | -");
    }
    {
        // From a clicked cell (several targets): heights on the first cell of every row.
        Run run(table.arg(620).arg(QString()));
        // Only the cell is given; the rows are found from it.
        command(run, "xotablerowheight", SelectionSeveral, [&](ttrvstylerec &r) {
            r.CellElement = run.x.byId("e");
            r.RowHeight = 30;
        });
        // Heights land on a and d, the first cell of each row.
        EXPECT_EQ(run.widths(), u"HEIGHT: 30 | - | - | HEIGHT: 30 | - | -");
        // The record still holds cell e from the previous command, so only the width changes.
        command(run, "xotablecolwidth", SelectionSeveral, [&](ttrvstylerec &r) { r.ColumnWidth = AutoValue; });
        // Widths land on the first row's cells a, b and c, added after the height already on a.
        EXPECT_EQ(run.widths(), u"HEIGHT: 30; WIDTH: auto | WIDTH: auto | WIDTH: auto | HEIGHT: 30 | - | -");
    }
    {
        // Not a table selection: nothing.
        Run run(table.arg(620).arg(QString()));
        // A cover and a width are supplied, but the block selection kind alone is enough to make
        // the command do nothing.
        command(run, "xotablecolwidth", SelectionBlock, [&](ttrvstylerec &r) {
            r.CoverElement = run.x.byId("tablecover");
            r.ColumnWidth = 50;
        });
        EXPECT_EQ(run.x.rules(), u"");
    }
}
