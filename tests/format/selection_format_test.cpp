// The selection format of the Layout page: the layout editor's designer,
// the Layout tool bar's buttons, the layout undo seam of the format
// commands, the palette refill, the reading of the selection and the
// highlight panel.
#include "layoutpage/LayoutFrameFixture.h"

#include "FormatTestSupport.h"

#include "engine/editing/Selection.h"
#include "engine/layout/RenderedDocument.h"
#include "format/FormatCommands.h"
#include "format/LayoutEditDesigner.h"
#include "format/palettes/FormatPalettes.h"
#include "format/palettes/PaletteRefill.h"
#include "format/palettes/Tqwformat_align.h"
#include "format/palettes/Tqwformat_background.h"
#include "format/palettes/Tqwformat_border.h"
#include "format/palettes/Tqwformat_font.h"
#include "format/palettes/Tqwformat_list.h"
#include "format/palettes/Tqwformat_picture.h"
#include "format/palettes/Tqwformat_size.h"
#include "format/palettes/Tqwformat_table.h"
#include "format/selection/SelectionFormat.h"
#include "format/selection/SelectionReader.h"
#include "format/selection/SelectionValues.h"
#include "layoutpage/LayoutUndo.h"
#include "format/palettes/PaletteControls.h"
#include "panels/controls/QWDecimalSpinEdit.h"
#include "panels/controls/QWNDCombo.h"
#include "panels/hilite/TQWHilitePanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMouseEvent>

#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using namespace mirevo;
using namespace mirevo::test;

namespace {

// The element ids are what the tests use to find things. p1 holds plain text whose word offsets
// are used by select(). p2 is marked right-to-left. The 2 x 2 table has cells c1 to c4, and p3
// comes last.
const QString kContent = QStringLiteral(
    "<P dir=ltr id=p1>One two three four</P>"
    "<P dir=rtl id=p2>\u078B\u07A8\u0788\u07AC\u0780\u07A8 \u0784\u07A6\u0790\u07B0</P>"
    "<TABLE dir=ltr id=t><TBODY><TR><TD id=c1>alpha beta</TD><TD id=c2>gamma</TD></TR>"
    "<TR><TD id=c3>delta</TD><TD id=c4>epsilon</TD></TR></TBODY></TABLE>"
    "<P dir=ltr id=p3>Last line</P>");

// Shows the layout first, then takes the frame's FormatCommands and a change log on the layout
// document that reports to sink. Tests count sink.batches as engine units. log is declared after
// sink, so it is destroyed first.
struct SelectionFrame : LayoutFrame {
    FormatCommands *fc = nullptr;
    RecordingSink sink;
    std::unique_ptr<engine::ChangeLog> log;

    explicit SelectionFrame(const QString &content = kContent) : LayoutFrame(content)
    {
        showLayout();
        fc = frame->Part<FormatCommands>();
        log = layoutDoc()->markupServices().createChangeLog(&sink);
    }
    engine::Element *byId(const char *id) const { return layoutDoc()->getElementById(QString::fromLatin1(id)); }
    // Both positions sit inside the element's first child, taken as its text node, at character
    // offsets from and to. On p1, offsets 4 to 7 select "two".
    void select(const char *id, int from, int to)
    {
        engine::Node *text = byId(id)->firstChild();
        frame->lay_le->selection()->setPositions({text, from}, {text, to});
    }
    // The middle of an element's first line box, in lay_le's viewport.
    QPoint pointIn(const char *id) const
    {
        // Gives a null QPoint when the element has no line boxes.
        const QList<QRectF> lines = frame->lay_le->rendered()->getClientRects(byId(id));
        return lines.isEmpty() ? QPoint() : lines.first().center().toPoint();
    }
};

} // namespace

// The five selection-mode buttons and clear-format must all live on the Layout tool bar, and word
// mode must start out checked.
TEST(PaletteRefresh, LayoutToolBarHasTheSelectionModesAndClearFormat)
{
    SelectionFrame sf;
    TQWDocFrm &f = *sf.frame;
    ASSERT_NE(f.layouttools, nullptr);
    for (QToolButton *b : {f.ltselnormal, f.ltselcharacter, f.ltselword, f.ltselsentence, f.ltselblock, f.clearform}) {
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->parentWidget(), f.layouttools) << b->objectName().toStdString();
    }
    EXPECT_TRUE(f.ltselword->isChecked());
}

// A single LayoutEditDesigner must be the layout editor's hooks object, and hooks added to it must
// see the editor's events.
TEST(PaletteRefresh, OneDesignerOnTheLayoutEditorRunsEveryPartsHooks)
{
    SelectionFrame sf;
    TQWDocFrm &f = *sf.frame;
    auto *designer = f.Part<LayoutEditDesigner>();
    ASSERT_NE(designer, nullptr);
    EXPECT_EQ(f.lay_le->editorHooks(), designer);

    // A pre-handle answer of false swallows the key: nothing is typed.
    bool swallow = true;
    int seen = 0;
    // Counts key presses and answers false for them while swallow is set; every other event gets
    // true and goes on.
    designer->AddPreHandle([&](engine::EditorEvent &ev) {
        if (ev.type == engine::EditorEvent::KeyPress)
            ++seen;
        return !(swallow && ev.type == engine::EditorEvent::KeyPress);
    });
    QList<engine::EditorEvent> after;
    designer->AddPostNotify([&](const engine::EditorEvent &ev) { after.append(ev); });

    // An empty range at the start of p3, so an X that is not swallowed would be typed there.
    sf.select("p3", 0, 0);
    const QString before = sf.byId("p3")->innerText();
    QTest::keyClick(f.lay_le, Qt::Key_X);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(sf.byId("p3")->innerText(), before);

    // After-event handlers hear a click with the element under the mouse.
    after.clear();
    // Clicks the middle of p1's first line box, as worked out by pointIn.
    QTest::mouseClick(f.lay_le->viewport(), Qt::LeftButton, {}, sf.pointIn("p1"));
    auto click = std::find_if(after.begin(), after.end(),
                              [](const engine::EditorEvent &ev) { return ev.type == engine::EditorEvent::Click; });
    ASSERT_NE(click, after.end());
    EXPECT_EQ(click->srcElement, sf.byId("p1"));
}

// Outside a batch, one command gives one applied and one done signal. Inside a batch, each command
// gives a done signal, but applied comes only once, at EndLayoutBatch. That call also sets the
// undo caption and adds one engine unit to the sink.
TEST(PaletteRefresh, ACommandIsOneLayoutStepAndABatchOfThemToo)
{
    SelectionFrame sf;
    QSignalSpy applied(sf.fc, &FormatCommands::LayoutFormatApplied);
    QSignalSpy done(sf.fc, &FormatCommands::LayoutFormatDone);
    // Selects "two" in p1.
    sf.select("p1", 4, 7);
    // A reference into the commands' own record, so each field set below changes what the next
    // ApplyFormatChange uses.
    ttrvstylerec &r = sf.fc->CurrentFormat();
    r.CommandKind = KindText;
    r.CommandCode = QStringLiteral("xilsob");
    r.ApplyFlag = true;
    sf.fc->ApplyFormatChange();
    EXPECT_EQ(applied.count(), 1);
    EXPECT_EQ(done.count(), 1);

    // Two commands in a batch: one engine unit, one step at the end.
    const size_t unitsBefore = sf.sink.batches.size();
    sf.fc->BeginLayoutBatch();
    r.SelectedElement = sf.byId("p3");
    r.CommandKind = KindBlock;
    r.CommandCode = QStringLiteral("xosrelative");
    sf.fc->ApplyFormatChange();
    r.BoxTop = 1.5;
    r.CommandCode = QStringLiteral("xostop");
    sf.fc->ApplyFormatChange();
    EXPECT_EQ(applied.count(), 1);
    // Three done signals: one from the single command above and one for each of the two batched
    // commands.
    EXPECT_EQ(done.count(), 3);
    sf.fc->EndLayoutBatch(QStringLiteral("Layout Change"));
    EXPECT_EQ(applied.count(), 2);
    EXPECT_EQ(sf.fc->LayoutUndoCaption(), u"Layout Change");
    EXPECT_EQ(sf.sink.batches.size(), unitsBefore + 1);

    // A batch that changed nothing is no step.
    sf.fc->BeginLayoutBatch();
    sf.fc->EndLayoutBatch(QStringLiteral("Layout Change"));
    EXPECT_EQ(applied.count(), 2);
}

// ---- reading ----

namespace {

// body is the document markup and rules its style sheet. An empty setUp leaves nothing clicked.
// rangeText and the element whose id is rangeParent are passed to Read as the selection. rtl sets
// the frame's direction, and kind is the SelectionKind expected after reading.
struct ReadCase {
    const char *what;
    const char *body;
    const char *rules;
    // Sets the clicked and selected elements on the fixture.
    std::function<void(LayoutFixture &)> setUp;
    const char *rangeText;
    const char *rangeParent; // id
    bool rtl;
    unsigned char kind;
    std::function<void(const ttrvstylerec &)> check;
};

} // namespace

// Each case builds its own fixture, so fields read in one case cannot leak into the next. The
// select helper only sets the selected element, which stands for the clicked one.
TEST(SelectionFormatReading, FieldsAndKindFromTheLayoutAndItsRules)
{
    auto select = [](const char *id) {
        return [id](LayoutFixture &fx) { fx.f.CurrentFormat.SelectedElement = fx.byId(id); };
    };
    const ReadCase cases[] = {
        {"weight 700 is bold", "<P id=p class=A>text</P>", ".A{font-weight:700}", select("p"), "te", "p", false,
         SelectionBlock, [](const ttrvstylerec &r) { EXPECT_TRUE(r.Bold); }},
        {"weight 400 is not", "<P id=p class=A>text</P>", ".A{font-weight:400}", select("p"), "te", "p", false,
         SelectionBlock, [](const ttrvstylerec &r) { EXPECT_FALSE(r.Bold); }},
        {"weight 300 is not", "<P id=p class=A>text</P>", ".A{font-weight:300}", select("p"), "te", "p", false,
         SelectionBlock, [](const ttrvstylerec &r) { EXPECT_FALSE(r.Bold); }},
        {"the keyword bold is", "<P id=p class=A>text</P>", ".A{font-weight:bold}", select("p"), "te", "p", false,
         SelectionBlock, [](const ttrvstylerec &r) { EXPECT_TRUE(r.Bold); }},
        {"black and a hex colour", "<P id=p class=A>text</P>", ".A{color:black;background-color:#FF0000}",
         select("p"), "te", "p", false, SelectionBlock,
         [](const ttrvstylerec &r) {
             EXPECT_EQ(r.ForeColor, u"000000");
             EXPECT_EQ(r.BackColor, u"FF0000");
         }},
        {"rgb() and #rgb", "<P id=p class=A>text</P>", ".A{color:rgb(0, 128, 255);border-color:#0f0}", select("p"),
         "te", "p", false, SelectionBlock,
         [](const ttrvstylerec &r) {
             // rgb(0, 128, 255) gives 00, 80 and FF, and the short form #0f0 is widened to 00FF00.
             EXPECT_EQ(r.ForeColor, u"0080FF");
             EXPECT_EQ(r.BorderColors[SideLeft], u"00FF00");
         }},
        {"a width per side is Auto for all sides", "<P id=p class=A>text</P>",
         ".A{border-style:solid;border-width:1px 2px 3px 4px}", select("p"), "te", "p", false, SelectionBlock,
         [](const ttrvstylerec &r) {
             // The four sides have different widths, so no single width is shown for all of them.
             EXPECT_EQ(r.BorderWidths[SideAll], AutoValue);
             EXPECT_EQ(r.BorderWidths[SideTop], 1);
             EXPECT_EQ(r.BorderWidths[SideRight], 2);
             EXPECT_EQ(r.BorderWidths[SideBottom], 3);
             EXPECT_EQ(r.BorderWidths[SideLeft], 4);
         }},
        {"a quoted family reads as its name", "<P id=p class=A>text</P>", ".A{font-family:\"DejaVu Sans\"}",
         select("p"), "te", "p", false, SelectionBlock,
         [](const ttrvstylerec &r) { EXPECT_EQ(r.FontName, u"DejaVu Sans"); }},
        {"clear both", "<P id=p class=A>text</P>", ".A{clear:both}", select("p"), "te", "p", false, SelectionBlock,
         [](const ttrvstylerec &r) { EXPECT_EQ(r.ClearSide, u"both"); }},
        {"10.5pt is rounded, 1.5em is read in points", "<P id=p class=A>te<SPAN id=s class=B>xt</SPAN></P>",
         ".A{font-size:10.5pt;margin-top:1.5em}.B{font-size:1.5em}", select("p"), "xt", "s", false,
         SelectionBlock,
         [](const ttrvstylerec &r) {
             // 1.5 x 10.5 = 15.75, rounded to 16.
             EXPECT_EQ(r.FontSize, 16); // 1.5 x 10.5pt
             // The paragraph's margin-top of 1.5em is taken against its own 10.5pt, which again
             // gives 15.75 and rounds to 16.
             EXPECT_EQ(r.SpaceBefore, 16);
         }},
        {"box position in cm, px converted", "<P id=p class=A>text</P>",
         ".A{position:relative;top:2.0cm;left:38px;width:auto}", select("p"), "", "p", false, SelectionBlock,
         [](const ttrvstylerec &r) {
             EXPECT_EQ(r.Position, u"relative");
             EXPECT_DOUBLE_EQ(r.BoxTop, 2.0);
             // 38px at 96 per inch is 38 / 96 x 2.54 = 1.0054 cm.
             EXPECT_NEAR(r.BoxLeft, 1.005, 0.001);
             EXPECT_EQ(r.BoxWidth, double(AutoValue));
         }},
        {"a picture with width 200 and Auto height",
         "<DIV id=cover class=imagecover><IMG id=img class=P src=x.png></DIV>",
         ".P{width:200px;filter:progid:DXImageTransform.Microsoft.BasicImage(grayscale=1, xray=0, mirror=0, "
         "invert=0, opacity=0.29, rotation=2)}",
         [](LayoutFixture &fx) {
             fx.f.CurrentFormat.CoverElement = fx.byId("cover");
             fx.f.CurrentFormat.SelectedElement = fx.byId("cover");
         },
         "", "cover", false, SelectionPicture,
         [](const ttrvstylerec &r) {
             EXPECT_EQ(r.PictureWidth, 200);
             EXPECT_EQ(r.PictureHeight, AutoValue);
             // Opacity 0.29 leaves 1 - 0.29 = 0.71, which is read as 71.
             EXPECT_EQ(r.PictureTransparency, 71); // read rounded, as written
             EXPECT_TRUE(r.Grayscale);
             EXPECT_FALSE(r.Mirror);
             EXPECT_EQ(r.Rotation, 2);
         }},
        {"a picture's cover found by its id",
         "<DIV id=imagecover><IMG id=img src=x.png></DIV>", "",
         [](LayoutFixture &fx) {
             fx.f.CurrentFormat.CoverElement = fx.byId("imagecover");
             fx.f.CurrentFormat.SelectedElement = fx.byId("imagecover");
         },
         "", "imagecover", false, SelectionPicture,
         [](const ttrvstylerec &r) { EXPECT_EQ(r.PictureWidth, AutoValue); }},
        {"an RTL list takes its bullet gap from the left margin",
         "<DIV id=listcover><P id=i listitem class=L>one</P></DIV>",
         ".L:before{margin-left:6pt;margin-right:2pt;color:#00FF00}", select("i"), "on", "i", true, SelectionList,
         [](const ttrvstylerec &r) {
             // In right-to-left text the bullet gap comes from margin-left (6pt); the case below
             // shows that left-to-right text uses margin-right (2pt) instead.
             EXPECT_EQ(r.BulletGap, 6);
             EXPECT_EQ(r.BulletColor, u"00FF00");
             EXPECT_FALSE(r.OrderedList);
         }},
        {"an LTR list from the right margin", "<DIV id=listcover><P id=i listitem class=L>one</P></DIV>",
         ".L:before{margin-left:6pt;margin-right:2pt}", select("i"), "on", "i", false, SelectionList,
         [](const ttrvstylerec &r) { EXPECT_EQ(r.BulletGap, 2); }},
        {"a click on a numbered list's cover",
         "<DIV id=listcover olist><P id=i listitem class=L style='margin-bottom:3pt;text-indent:5pt'>one</P></DIV>",
         "",
         [](LayoutFixture &fx) {
             // Clicking the cover selects the whole list. The olist attribute makes it ordered,
             // and the first item's inline margin-bottom and text-indent give the item space and
             // the indent.
             fx.f.CurrentFormat.CoverElement = fx.byId("listcover");
             fx.f.CurrentFormat.SelectedElement = fx.byId("listcover");
         },
         "", "listcover", false, SelectionList,
         [](const ttrvstylerec &r) {
             EXPECT_TRUE(r.OrderedList);
             EXPECT_EQ(r.ItemSpace, 3);
             EXPECT_EQ(r.ListIndent, 5);
         }},
        {"a cell with selected text is several targets, sizes from the first cell",
         "<DIV id=tablecover><TABLE id=t><TR><TD id=c1 class=C>a</TD><TD id=c2>b b</TD></TR></TABLE></DIV>",
         ".C{width:120px;height:30px}",
         [](LayoutFixture &fx) {
             // The range lies in c2, yet the row height and column width are read from c1, the
             // first cell, whose class gives 120px by 30px.
             fx.f.CurrentFormat.CellElement = fx.byId("c2");
             fx.f.CurrentFormat.SelectedElement = fx.byId("tablecover");
         },
         "b", "c2", false, SelectionSeveral,
         [](const ttrvstylerec &r) {
             EXPECT_EQ(r.RowHeight, 30);
             EXPECT_EQ(r.ColumnWidth, 120);
         }},
        {"a table cover", "<DIV id=tablecover><TABLE id=t><TR><TD id=c1 class=C>a</TD></TR></TABLE></DIV>",
         ".C{width:2cm}",
         [](LayoutFixture &fx) {
             fx.f.CurrentFormat.CoverElement = fx.byId("tablecover");
             fx.f.CurrentFormat.SelectedElement = fx.byId("tablecover");
         },
         "", "tablecover", false, SelectionTable,
         [](const ttrvstylerec &r) {
             // 2 / 2.54 x 96 = 75.59, rounded to 76. With no height in the rules, the row height
             // stays Auto.
             EXPECT_EQ(r.ColumnWidth, 76); // 2cm at 96 per inch
             EXPECT_EQ(r.RowHeight, AutoValue);
         }},
        {"a caret with nothing clicked reads nothing", "<P id=p class=A>text</P>", ".A{font-weight:700}", {}, "",
         "p", false, SelectionText, [](const ttrvstylerec &r) { EXPECT_FALSE(r.Bold); }},
    };
    // The direction is set before setUp and Read, so the list cases see it when they choose
    // between the two bullet margins.
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.what);
        LayoutFixture fx(QString::fromUtf8(c.body), QString::fromUtf8(c.rules));
        fx.f.SetRtl(c.rtl);
        if (c.setUp)
            c.setUp(fx);
        // Reads the selection from the range text and the element that holds it.
        SelectionReader(fx.f).Read(QString::fromLatin1(c.rangeText), fx.byId(c.rangeParent));
        EXPECT_EQ(fx.f.CurrentFormat.SelectionKind, c.kind);
        c.check(fx.f.CurrentFormat);
    }
}

// color:nonsense must leave the preset 123456 in place. The keyword size "large" is worked out
// through the size actually used, and clear:left, which comes after both, must still be read.
TEST(SelectionFormatReading, AValueThatCantBeReadLeavesItsFieldAndTheReadingGoesOn)
{
    LayoutFixture fx(QStringLiteral("<P id=p class=A>text</P>"),
                     QStringLiteral(".A{color:nonsense;font-size:large;clear:left}"));
    ttrvstylerec &r = fx.f.CurrentFormat;
    r.ForeColor = QStringLiteral("123456");
    r.SelectedElement = fx.byId("p");
    SelectionReader(fx.f).Read(QStringLiteral("te"), fx.byId("p"));
    EXPECT_EQ(r.ForeColor, u"123456");
    EXPECT_GT(r.FontSize, 12); // the keyword through the used size
    EXPECT_EQ(r.ClearSide, u"left");
}

// The last of two equal keys wins (7), and names are matched by case ("Opacity" is not found).
// Spaces around "=" leave the key as "style ", so no match is made. Text with no parentheses gives
// nothing, and so does a key found only in a second group.
TEST(SelectionFormatValues, FilterParamValueAndHexToColor)
{
    const struct {
        const char *text, *name, *value;
    } params[] = {
        {"alpha(style=1, opacity=50, finishopacity=0)", "opacity", "50"},
        {"alpha(style=1, opacity=50, finishopacity=0)", "finishopacity", "0"},
        {"alpha(opacity=5, opacity=7)", "opacity", "7"},
        {"alpha(Opacity=5)", "opacity", ""},
        {"alpha( style = 2 )", "style", ""}, // the key is "style " before the "="
        {"no parentheses", "opacity", ""},
        {"a(x=1) b(y=2)", "y", ""},
    };
    for (const auto &p : params)
        EXPECT_EQ(FilterParamValue(QString::fromLatin1(p.text), QString::fromLatin1(p.name)),
                  QString::fromLatin1(p.value))
            << p.text << " " << p.name;

    // Only six hex digits, in either case and without "#", give a colour. Empty, short, non-hex
    // and named values are all invalid.
    EXPECT_EQ(HexToColor(QStringLiteral("FF8010")), QColor(255, 128, 16));
    EXPECT_EQ(HexToColor(QStringLiteral("00ff00")), QColor(0, 255, 0));
    for (const char *bad : {"", "FF80", "GG0000", "transparent", "#FF8010"})
        EXPECT_FALSE(HexToColor(QString::fromLatin1(bad)).isValid()) << bad;
}

// ---- refill ----

TEST(PaletteRefresh, FieldsBecomeControlStatesAndNothingIsSent)
{
    // The rows change the same record one after another, so each row builds on the ones before it.
    // The second row checks that an empty colour leaves the red set by the first row.
    SelectionFrame sf;
    auto *pal = sf.frame->Part<FormatPalettes>();
    // Opens the first eight palette items so that each palette checked below has been built.
    for (int i = 0; i < 8; ++i)
        pal->forpal()->OpenItem(i);
    QSignalSpy applied(sf.fc, &FormatCommands::LayoutFormatApplied);
    ttrvstylerec &r = sf.fc->CurrentFormat();

    struct Row {
        const char *what;
        std::function<void(ttrvstylerec &)> set;
        std::function<void(FormatPalettes &)> check;
    };
    const Row rows[] = {
        {"font buttons and colour",
         [](ttrvstylerec &r) {
             r.Bold = true;
             r.Italic = false;
             r.ForeColor = QStringLiteral("FF0000");
             r.FontSize = 20;
         },
         [](FormatPalettes &p) {
             EXPECT_TRUE(p.FontPalette()->fmtbold->isChecked());
             EXPECT_FALSE(p.FontPalette()->fmtitalic->isChecked());
             EXPECT_EQ(p.FontPalette()->fmtforecolor->Selcolor(), QColor(255, 0, 0));
             EXPECT_EQ(p.FontPalette()->fmtfontsize->value(), 20);
         }},
        {"a colour left empty keeps the combo, transparent is no colour",
         [](ttrvstylerec &r) {
             r.ForeColor.clear();
             r.BackColor = QStringLiteral("transparent");
         },
         [](FormatPalettes &p) {
             EXPECT_EQ(p.FontPalette()->fmtforecolor->Selcolor(), QColor(255, 0, 0));
             EXPECT_TRUE(p.BackgroundPalette()->fmtbackcolor->NoCol());
         }},
        {"Auto sizes and the clear group",
         [](ttrvstylerec &r) {
             r.BoxTop = AutoValue;
             r.BoxWidth = 3.5;
             r.ClearSide = QStringLiteral("both");
             r.FloatSide = QStringLiteral("none");
             r.BorderWidths[SideAll] = AutoValue;
             r.Paddings[SideTop] = 4;
         },
         [](FormatPalettes &p) {
             EXPECT_EQ(p.SizePalette()->fmtsizetop->valueText(), u"Auto");
             EXPECT_EQ(p.SizePalette()->fmtsizewidth->valueText(), u"3.5");
             EXPECT_TRUE(p.SizePalette()->fmtsizeclearboth->isChecked());
             EXPECT_FALSE(p.SizePalette()->fmtsizeclearnone->isChecked());
             EXPECT_TRUE(p.SizePalette()->fmtsizefloatnone->isChecked());
             EXPECT_EQ(p.BorderPalette()->bordwidth[Tqwformat_border::TabAll]->valueText(), u"Auto");
             EXPECT_EQ(p.BorderPalette()->marginsize[Tqwformat_border::TabTop]->valueText(), u"4");
         }},
        {"a text selection disables the list, picture and table palettes",
         [](ttrvstylerec &r) { r.SelectionKind = SelectionText; },
         [](FormatPalettes &p) {
             EXPECT_FALSE(p.ListPalette()->fmtlistindent->isEnabled());
             EXPECT_FALSE(p.ListPalette()->fmtlistbulletfontsize->isEnabled());
             EXPECT_FALSE(p.PicturePalette()->fmtpicgrayscale->isEnabled());
             EXPECT_FALSE(p.TablePalette()->fmtfittobox->isEnabled());
         }},
        {"a picture enables its palette and shows Auto",
         [](ttrvstylerec &r) {
             r.SelectionKind = SelectionPicture;
             r.PictureWidth = 200;
             r.PictureHeight = AutoValue;
             r.Grayscale = true;
         },
         [](FormatPalettes &p) {
             EXPECT_TRUE(p.PicturePalette()->fmtpicsizewidth->isEnabled());
             EXPECT_EQ(p.PicturePalette()->fmtpicsizewidth->text(), u"200");
             EXPECT_EQ(p.PicturePalette()->fmtpicsizeheight->text(), u"Auto");
             EXPECT_TRUE(p.PicturePalette()->fmtpicgrayscale->isChecked());
             EXPECT_FALSE(p.TablePalette()->fmttablecolwidth->isEnabled());
         }},
        {"several targets enable the table palette",
         [](ttrvstylerec &r) {
             r.SelectionKind = SelectionSeveral;
             r.ColumnWidth = 120;
         },
         [](FormatPalettes &p) {
             EXPECT_TRUE(p.TablePalette()->fmtfittocontent->isEnabled());
             EXPECT_EQ(p.TablePalette()->fmttablecolwidth->text(), u"120");
         }},
        {"a list enables its palette; a static block has no layer",
         [](ttrvstylerec &r) {
             r.SelectionKind = SelectionList;
             r.BulletGap = AutoValue;
             r.Position = QStringLiteral("static");
         },
         [](FormatPalettes &p) {
             EXPECT_TRUE(p.ListPalette()->fmtlistbulletgap->isEnabled());
             EXPECT_EQ(p.ListPalette()->fmtlistbulletgap->valueText(), u"Auto");
             EXPECT_FALSE(p.BackgroundPalette()->fmttransparencystyle->isEnabled());
         }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        row.set(r);
        // The refill under test: it must write the record's fields into the controls.
        pal->UpdateFormatPalettes();
        row.check(*pal);
        // A Tag of 0 after each refill shows that the refill guard was lowered again.
        EXPECT_EQ(pal->forpal()->Tag, 0);
    }
    // Lets events that are still queued run, so that a late send would be counted before it is
    // checked that nothing was applied and the document is not modified.
    settle();
    EXPECT_EQ(applied.count(), 0);
    EXPECT_FALSE(sf.frame->Modified());
}

TEST(PaletteRefresh, EnteringTheLayoutPageReadsWhereTheCaretIs)
{
    // A new document of each language: the Font palette shows the family
    // and size of the text the caret is placed in, before any click, and
    // the highlight panel stays hidden.
    struct Case
    {
        bool rightToLeft;
        const char *family;
        int size;
    };
    // One left-to-right and one right-to-left blank document, each with the family and size its
    // text is expected to show.
    for (const Case c : {Case{false, "DejaVu Sans", 11}, Case{true, "Mirevo Thaana", 14}}) {
        SCOPED_TRACE(c.family);
        LayoutFrame lf(QString(), HeaderWithFields,
                       [&](DocumentWriteData &d) { d.content = BlankDocumentContent(c.rightToLeft); });
        lf.showLayout();
        TQWDocFrm &f = *lf.frame;
        Tqwformat_font *font = f.Part<FormatPalettes>()->FontPalette();
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->fmtfontname->currentText(), QString::fromLatin1(c.family));
        EXPECT_EQ(font->fmtfontsize->value(), c.size);
        auto *selection = f.Part<SelectionFormat>();
        // The highlight panel passes if it was never made or if it is hidden.
        EXPECT_TRUE(!selection->Hilitep() || !selection->Hilitep()->isVisible());
        // Entering the page places the caret without selecting anything.
        EXPECT_TRUE(f.lay_le->selection()->createRange().isCollapsed());
    }
}
