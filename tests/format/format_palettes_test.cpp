// The format palettes in a whole frame: what each control sends, nothing
// while the palettes are refilled, the Auto spin edits, strict whole
// numbers, "None", the colour drop-down's place and "Last Used:".
#include "layoutpage/LayoutFrameFixture.h"

#include "FormatTestSupport.h"

#include "engine/editing/CommandTable.h"
#include "engine/editing/Selection.h"
#include "engine/css/CssStyleDeclaration.h"
#include "engine/css/StyleRule.h"
#include "format/CssValueText.h"
#include "format/FormatCommandTable.h"
#include "format/FormatCommands.h"
#include "format/palettes/FormatPaletteBar.h"
#include "format/palettes/FormatPalettes.h"
#include "format/palettes/PaletteControls.h"
#include "format/palettes/Tqwformat_align.h"
#include "format/palettes/Tqwformat_background.h"
#include "format/palettes/Tqwformat_border.h"
#include "format/palettes/Tqwformat_font.h"
#include "format/palettes/Tqwformat_list.h"
#include "format/palettes/Tqwformat_picture.h"
#include "format/palettes/Tqwformat_size.h"
#include "format/palettes/Tqwformat_table.h"
#include "panels/controls/FontFamilyList.h"
#include "panels/controls/QWDecimalSpinEdit.h"
#include "panels/controls/QWEdit.h"
#include "panels/controls/QWNDCombo.h"
#include "panels/pickers/Pickers.h"
#include "panels/pickers/colordropdown.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace mirevo;
using namespace mirevo::test;

namespace {

// One left-to-right and one right-to-left paragraph; the preview tests select in p1.
const QString kContent = QStringLiteral("<P dir=ltr id=p1>One two three</P>"
                                        "<P dir=rtl id=p2>\u078B\u07A8\u0788\u07AC\u0780\u07A8</P>");

// What one recorded command got: its code, the kind from the record, the flag from the exec
// argument and a copy of the whole record at that moment, so later edits to the current record do
// not change what was recorded.
struct Sent {
    QString code;
    unsigned char kind = 0;
    bool flag = false;
    ttrvstylerec rec;
};

// A frame on the Layout page with every palette made; the format commands
// are covered by recorders that keep what each command received.
struct PaletteFrame : LayoutFrame {
    FormatCommands *fc = nullptr;
    FormatPalettes *pal = nullptr;
    // Filled by the recorders in call order; the tests clear it before each action.
    std::vector<Sent> sent;
    // Keeps the recording overrides registered on the layout editor's command table for the
    // frame's whole life.
    std::unique_ptr<engine::CommandTable::Registrations> recorders;

    PaletteFrame() : LayoutFrame(kContent)
    {
        // CreatePickers makes colordropdown, which chooseColour and the placement test use.
        CreatePickers();
        showLayout();
        fc = frame->Part<FormatCommands>();
        pal = frame->Part<FormatPalettes>();
        // The palettes show the record: start from plain numbers.
        ttrvstylerec &r = fc->CurrentFormat();
        // Zeroed so each step test starts from a known number: box left stepped by 3 from 0 reads
        // 1.5, and widths stepped down from 0 reach Auto.
        r.BoxLeft = r.BoxTop = r.BoxWidth = r.BoxHeight = 0;
        r.ZOrder = 0;
        r.PictureWidth = r.PictureHeight = 0;
        r.RowHeight = r.ColumnWidth = 0;
        r.BorderWidths.fill(0);
        r.Paddings.fill(0);
        // Palettes are made on first opening, so the first eight items are opened here; Page and
        // Styles stay closed.
        for (int i = 0; i < 8; ++i)
            pal->forpal()->OpenItem(i);
        recorders = std::make_unique<engine::CommandTable::Registrations>(frame->lay_le->commands());
        // Every format code is routed to a recorder that checks the record already holds that
        // code, stores a copy and reports success, so the tests see exactly what each control
        // sent.
        for (const FormatCommandCode &c : FormatCommandCodes()) {
            const QString code = QString::fromLatin1(c.code);
            recorders->add(code, {.exec = [this, code](const QVariant &v) {
                                      const ttrvstylerec &r = fc->CurrentFormat();
                                      EXPECT_EQ(r.CommandCode, code);
                                      // The exec argument is the flag; run compares it with the
                                      // record's ApplyFlag as well.
                                      sent.push_back({code, r.CommandKind, v.toBool(), r});
                                      return true;
                                  }});
        }
    }
    // Accessors for the palettes the items opened above made.
    Tqwformat_font *font() const { return pal->FontPalette(); }
    Tqwformat_list *list() const { return pal->ListPalette(); }
    Tqwformat_size *size() const { return pal->SizePalette(); }
    Tqwformat_align *align() const { return pal->AlignPalette(); }
    Tqwformat_border *border() const { return pal->BorderPalette(); }
    Tqwformat_background *back() const { return pal->BackgroundPalette(); }
    Tqwformat_picture *picture() const { return pal->PicturePalette(); }
    Tqwformat_table *table() const { return pal->TablePalette(); }

    // Picks a colour (or "None") in the drop-down opened from the combo.
    void chooseColour(TQWNDCombo *combo, const QColor &colour)
    {
        combo->showPopup();
        EXPECT_EQ(colordropdown->callingCombo(), combo);
        if (colour.isValid())
            colordropdown->chooseColor(colour);
        else
            colordropdown->chooseNone();
    }
};

// setCurrentIndex emits currentIndexChanged but not activated, which Qt emits only for a user's
// choice; emitting it by hand stands for that choice.
void activate(QComboBox *combo, int index)
{
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

using Check = std::function<void(const ttrvstylerec &)>;

// One control case: what names the trace, act works the control, code, kind and flag are what must
// be sent, and check, when set, looks at the recorded record.
struct Case {
    const char *what;
    std::function<void(PaletteFrame &)> act;
    const char *code;
    unsigned char kind;
    bool flag;
    Check check;
};

} // namespace

TEST(FormatPaletteBar, ItemsAreMadeOnFirstOpeningAndKept)
{
    LayoutFrame lf(kContent);
    lf.showLayout();
    auto *pal = lf.frame->Part<FormatPalettes>();
    ASSERT_NE(pal, nullptr);
    FormatPaletteBar *bar = pal->forpal();
    EXPECT_EQ(bar->objectName(), u"forpal");
    EXPECT_TRUE(lf.frame->layoutrow->isAncestorOf(bar));
    // The first build of the layout opened the Font item.
    EXPECT_TRUE(bar->IsOpen(FormatPaletteBar::Font));
    ASSERT_NE(pal->FontPalette(), nullptr);
    EXPECT_EQ(pal->FontPalette()->DocFrame, lf.frame.get());

    const char *captions[] = {"Font", "List Indent and Bullets", "Size and Position", "Alignment and Spacing",
                              "Borders and Margin", "Background", "Picture", "Table", "Page", "Styles"};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(FormatPaletteBar::Caption(i), QString::fromLatin1(captions[i]));
        // Styles stays hidden until the style page shows.
        EXPECT_EQ(bar->IsItemVisible(i), i < 9) << i;
    }
    // Table has no frame before its first opening.
    EXPECT_EQ(bar->ItemFrame(FormatPaletteBar::Table), nullptr);
    ASSERT_TRUE(bar->OpenItem(FormatPaletteBar::Table));
    QWidget *table = bar->ItemFrame(FormatPaletteBar::Table);
    ASSERT_NE(table, nullptr);
    // QPointer turns null if the widget is deleted; settle() lets any deferred deletion run first,
    // so a close that destroyed the frame would show here.
    QPointer<QWidget> kept(table);
    bar->CloseItem(FormatPaletteBar::Table);
    settle();
    EXPECT_FALSE(bar->IsOpen(FormatPaletteBar::Table));
    ASSERT_TRUE(kept);
    bar->OpenItem(FormatPaletteBar::Table);
    // Opening again returns the same widget, not a rebuilt one.
    EXPECT_EQ(bar->ItemFrame(FormatPaletteBar::Table), table);

    bar->SetItemHidden(FormatPaletteBar::Table, true);
    EXPECT_FALSE(bar->IsItemVisible(FormatPaletteBar::Table));
    // A hidden item refuses to open and OpenItem reports false.
    EXPECT_FALSE(bar->OpenItem(FormatPaletteBar::Table));
}

// Every palette control sends one command with the expected code, kind and flag, and the record
// holds the value the control shows.
TEST(FormatPalette, EveryControlSendsItsCommand)
{
    PaletteFrame pf;
    ScratchDir pics;
    const QString picture = pics.file(QStringLiteral("back.png"));
    {
        // A real image file, since the background picture is only sent for a file that exists.
        QImage img(4, 4, QImage::Format_RGB32);
        img.fill(Qt::red);
        ASSERT_TRUE(img.save(picture));
    }
    // Sent as "FF8010": upper-case hex digits, no '#'. Choosing None sends 000000 for the text
    // colour but transparent for background, bullet and border colours.
    const QColor orange(0xFF, 0x80, 0x10);
    // Cases run in order on one frame and several depend on the one before: "bold released" clicks
    // the button "bold down" left pressed, "left again while down" still sends true, "rotate
    // right" wraps from the 3 "rotate left" left, "picture repeat" keeps the file just set, and
    // the intensity steps start from 40 and 70.
    const std::vector<Case> cases = {
        // Font
        {"font name",
         [](PaletteFrame &p) {
             auto *c = p.font()->fmtfontname;
             // The font must be in the list; the case stops here otherwise.
             const int i = c->findText(QStringLiteral("Mirevo Thaana"));
             ASSERT_GE(i, 0);
             activate(c, i);
         },
         "xilsofn", KindText, true, [](const ttrvstylerec &r) { EXPECT_EQ(r.FontName, u"Mirevo Thaana"); }},
        {"font size step",
         [](PaletteFrame &p) {
             // setValue may send too, so the list is cleared again and only the step counts: 11
             // plus 1 gives 12, both as FontSize and as the text "12".
             p.font()->fmtfontsize->setValue(11);
             p.sent.clear();
             p.font()->fmtfontsize->stepBy(1);
         },
         "xilsofs", KindText, true,
         [](const ttrvstylerec &r) {
             EXPECT_EQ(r.FontSize, 12);
             EXPECT_EQ(r.CommandValue, u"12");
         }},
        {"font size slider",
         [](PaletteFrame &p) { p.font()->fmtfontsizetrack->setValue(30); }, "xilsofs", KindText, true,
         [](const ttrvstylerec &r) { EXPECT_EQ(r.FontSize, 30); }},
        {"text colour", [orange](PaletteFrame &p) { p.chooseColour(p.font()->fmtforecolor, orange); }, "xilsofc",
         KindText, true, [](const ttrvstylerec &r) { EXPECT_EQ(r.ForeColor, u"FF8010"); }},
        {"text colour None is black", [](PaletteFrame &p) { p.chooseColour(p.font()->fmtforecolor, {}); },
         "xilsofc", KindText, true, [](const ttrvstylerec &r) { EXPECT_EQ(r.ForeColor, u"000000"); }},
        {"bold down", [](PaletteFrame &p) { p.font()->fmtbold->click(); }, "xilsob", KindText, true,
         [](const ttrvstylerec &r) { EXPECT_TRUE(r.Bold); }},
        {"bold released", [](PaletteFrame &p) { p.font()->fmtbold->click(); }, "xilsob", KindText, false,
         [](const ttrvstylerec &r) { EXPECT_FALSE(r.Bold); }},
        {"italic", [](PaletteFrame &p) { p.font()->fmtitalic->click(); }, "xilsoi", KindText, true,
         [](const ttrvstylerec &r) { EXPECT_TRUE(r.Italic); }},
        {"underline", [](PaletteFrame &p) { p.font()->fmtunderline->click(); }, "xilsou", KindText, true,
         [](const ttrvstylerec &r) { EXPECT_TRUE(r.Underline); }},
        {"strikeout", [](PaletteFrame &p) { p.font()->fmtstrikeout->click(); }, "xilsos", KindText, true,
         [](const ttrvstylerec &r) { EXPECT_TRUE(r.Strikeout); }},
        {"overline", [](PaletteFrame &p) { p.font()->fmtoverline->click(); }, "xilsoo", KindText, true,
         [](const ttrvstylerec &r) { EXPECT_TRUE(r.Overline); }},
        {"superscript", [](PaletteFrame &p) { p.font()->fmtsuperscript->click(); }, "xilsosup", KindText, true,
         [](const ttrvstylerec &r) { EXPECT_TRUE(r.Superscript); }},
        {"subscript", [](PaletteFrame &p) { p.font()->fmtsubscript->click(); }, "xilsosub", KindText, true,
         [](const ttrvstylerec &r) { EXPECT_TRUE(r.Subscript); }},
        {"reset size", [](PaletteFrame &p) { p.font()->ResetToStyleSheet(p.font()->fmtfontsizetrack); }, "xilsofs",
         KindText, false, {}},
        {"reset colour", [](PaletteFrame &p) { p.font()->ResetToStyleSheet(p.font()->fmtforecolor); }, "xilsofc",
         KindText, false, {}},
        {"reset font", [](PaletteFrame &p) { p.font()->ResetToStyleSheet(p.font()->fmtfontname); }, "xilsofn",
         KindText, false, {}},
        // Alignment and Spacing
        {"left", [](PaletteFrame &p) { p.align()->fmtaleft->click(); }, "xoaleft", KindBlock, true, {}},
        {"left again while down", [](PaletteFrame &p) { p.align()->fmtaleft->click(); }, "xoaleft", KindBlock, true,
         {}},
        {"center", [](PaletteFrame &p) { p.align()->fmtacenter->click(); }, "xoacenter", KindBlock, true, {}},
        {"right", [](PaletteFrame &p) { p.align()->fmtaright->click(); }, "xoaright", KindBlock, true, {}},
        {"justify", [](PaletteFrame &p) { p.align()->fmtajustify->click(); }, "xoajust", KindBlock, true, {}},
        {"top", [](PaletteFrame &p) { p.align()->fmtatop->click(); }, "xoatop", KindBlock, true, {}},
        {"middle", [](PaletteFrame &p) { p.align()->fmtamid->click(); }, "xoamid", KindBlock, true, {}},
        {"bottom", [](PaletteFrame &p) { p.align()->fmtabot->click(); }, "xoabot", KindBlock, true, {}},
        {"baseline", [](PaletteFrame &p) { p.align()->fmtabase->click(); }, "xoabase", KindBlock, true, {}},
        {"lr-tb", [](PaletteFrame &p) { p.align()->fmtalrtb->click(); }, "xoalrtb", KindBlock, true, {}},
        {"rl-tb", [](PaletteFrame &p) { p.align()->fmtarltb->click(); }, "xoarltb", KindBlock, true, {}},
        {"tb-rl", [](PaletteFrame &p) { p.align()->fmtatbrl->click(); }, "xoatbrl", KindBlock, true, {}},
        {"bt-rl", [](PaletteFrame &p) { p.align()->fmtabtrl->click(); }, "xoabtrl", KindBlock, true, {}},
        {"letter spacing", [](PaletteFrame &p) { p.align()->fmtletterspace->stepBy(3); }, "xilsoletspace", KindText,
         true, [](const ttrvstylerec &r) { EXPECT_EQ(r.LetterSpacing, 3); }},
        {"word spacing", [](PaletteFrame &p) { p.align()->fmtwordspace->stepBy(2); }, "xoawordspace", KindBlock,
         true, [](const ttrvstylerec &r) { EXPECT_EQ(r.WordSpacing, 2); }},
        {"line spacing below 0", [](PaletteFrame &p) { p.align()->fmtlinespace->stepBy(-4); }, "xoalinespace",
         KindBlock, true, [](const ttrvstylerec &r) { EXPECT_EQ(r.LineSpacing, -4); }},
        {"before", [](PaletteFrame &p) { p.align()->fmtbeforepara->stepBy(5); }, "xoabeforepara", KindBlock, true,
         [](const ttrvstylerec &r) { EXPECT_EQ(r.SpaceBefore, 5); }},
        {"after", [](PaletteFrame &p) { p.align()->fmtafterpara->stepBy(6); }, "xoaafterpara", KindBlock, true,
         [](const ttrvstylerec &r) { EXPECT_EQ(r.SpaceAfter, 6); }},
        {"left indent", [](PaletteFrame &p) { p.align()->fmtleftindent->stepBy(7); }, "xoaleftindent", KindBlock,
         true, [](const ttrvstylerec &r) { EXPECT_EQ(r.LeftIndent, 7); }},
        {"right indent", [](PaletteFrame &p) { p.align()->fmtrightindent->stepBy(8); }, "xoarightindent",
         KindBlock, true, [](const ttrvstylerec &r) { EXPECT_EQ(r.RightIndent, 8); }},
        {"first line hanging", [](PaletteFrame &p) { p.align()->fmtfirstline->stepBy(-9); }, "xoafirstline",
         KindBlock, true, [](const ttrvstylerec &r) { EXPECT_EQ(r.FirstLineIndent, -9); }},
        // Size and Position
        {"relative", [](PaletteFrame &p) { p.size()->fmtsizerelative->click(); }, "xosrelative", KindBlock, true,
         [](const ttrvstylerec &r) { EXPECT_EQ(r.Position, u"relative"); }},
        {"absolute", [](PaletteFrame &p) { p.size()->fmtsizeabsolute->click(); }, "xosabsolute", KindBlock, true,
         [](const ttrvstylerec &r) { EXPECT_EQ(r.Position, u"absolute"); }},
        {"static", [](PaletteFrame &p) { p.size()->fmtsizestatic->click(); }, "xosstatic", KindBlock, true,
         [](const ttrvstylerec &r) { EXPECT_EQ(r.Position, u"static"); }},
        {"float none", [](PaletteFrame &p) { p.size()->fmtsizefloatnone->click(); }, "xosflnone", KindBlock, true,
         [](const ttrvstylerec &r) { EXPECT_EQ(r.FloatSide, u"none"); }},
        {"float left", [](PaletteFrame &p) { p.size()->fmtsizefloatleft->click(); }, "xosflleft", KindBlock, true,
         [](const ttrvstylerec &r) { EXPECT_EQ(r.FloatSide, u"left"); }},
        {"float right", [](PaletteFrame &p) { p.size()->fmtsizefloatright->click(); }, "xosflright", KindBlock,
         true, [](const ttrvstylerec &r) { EXPECT_EQ(r.FloatSide, u"right"); }},
        {"clear none", [](PaletteFrame &p) { p.size()->fmtsizeclearnone->click(); }, "xosclnone", KindBlock, true,
         [](const ttrvstylerec &r) { EXPECT_EQ(r.ClearSide, u"none"); }},
        {"clear left", [](PaletteFrame &p) { p.size()->fmtsizeclearleft->click(); }, "xosclleft", KindBlock, true,
         [](const ttrvstylerec &r) { EXPECT_EQ(r.ClearSide, u"left"); }},
        {"clear right", [](PaletteFrame &p) { p.size()->fmtsizeclearright->click(); }, "xosclright", KindBlock,
         true, [](const ttrvstylerec &r) { EXPECT_EQ(r.ClearSide, u"right"); }},
        {"clear both", [](PaletteFrame &p) { p.size()->fmtsizeclearboth->click(); }, "xosclboth", KindBlock, true,
         [](const ttrvstylerec &r) { EXPECT_EQ(r.ClearSide, u"both"); }},
        {"box left", [](PaletteFrame &p) { p.size()->fmtsizeleft->stepBy(3); }, "xosleft", KindBlock, true,
         [](const ttrvstylerec &r) { EXPECT_DOUBLE_EQ(r.BoxLeft, 1.5); }},
        {"box top", [](PaletteFrame &p) { p.size()->fmtsizetop->stepBy(1); }, "xostop", KindBlock, true,
         [](const ttrvstylerec &r) { EXPECT_DOUBLE_EQ(r.BoxTop, 0.5); }},
        {"box width below 0 is Auto", [](PaletteFrame &p) { p.size()->fmtsizewidth->stepBy(-1); }, "xoswidth",
         KindBlock, true,
         [](const ttrvstylerec &r) {
             // Stepping the width down from 0 gives Auto: the record holds AutoValue and
             // CommandValue the text "Auto".
             EXPECT_EQ(r.BoxWidth, double(AutoValue));
             EXPECT_EQ(r.CommandValue, u"Auto");
         }},
        {"box height", [](PaletteFrame &p) { p.size()->fmtsizeheight->stepBy(4); }, "xosheight", KindBlock, true,
         [](const ttrvstylerec &r) { EXPECT_DOUBLE_EQ(r.BoxHeight, 2.0); }},
        {"z-order", [](PaletteFrame &p) { p.size()->fmtsizezorder->stepBy(2); }, "xoszorder", KindBlock, true,
         [](const ttrvstylerec &r) { EXPECT_EQ(r.ZOrder, 2); }},
        // Borders and Margin: every side of every control
        // (below, in a loop over the tabs)
        // Background
        {"back colour", [orange](PaletteFrame &p) { p.chooseColour(p.back()->fmtbackcolor, orange); }, "xobgcolor",
         KindBlock, true, [](const ttrvstylerec &r) { EXPECT_EQ(r.BackColor, u"FF8010"); }},
        {"back colour None", [](PaletteFrame &p) { p.chooseColour(p.back()->fmtbackcolor, {}); }, "xobgcolor",
         KindBlock, true, [](const ttrvstylerec &r) { EXPECT_EQ(r.BackColor, u"transparent"); }},
        {"picture file",
         [picture](PaletteFrame &p) {
             // Return in the file field sends the picture; the repeat stays 0 until its combo is
             // used.
             p.back()->fmtbgpicfile->setFocus();
             p.back()->fmtbgpicfile->setText(picture);
             QTest::keyClick(p.back()->fmtbgpicfile, Qt::Key_Return);
         },
         "xobgpic", KindBlock, true,
         [picture](const ttrvstylerec &r) {
             EXPECT_EQ(r.BackPicture, picture);
             EXPECT_EQ(r.BackRepeat, 0);
         }},
        {"picture repeat", [](PaletteFrame &p) { activate(p.back()->fmtbgpicrepeat, 2); }, "xobgpic", KindBlock,
         true, [picture](const ttrvstylerec &r) {
             // The repeat combo sends xobgpic again, with the file from the case before still in
             // the record.
             EXPECT_EQ(r.BackPicture, picture);
             EXPECT_EQ(r.BackRepeat, 2);
         }},
        {"picture cleared",
         [](PaletteFrame &p) {
             // Blank text counts as no picture: BackPicture is sent empty.
             p.back()->fmtbgpicfile->setText(QStringLiteral("  "));
             QTest::keyClick(p.back()->fmtbgpicfile, Qt::Key_Return);
         },
         "xobgpic", KindBlock, true, [](const ttrvstylerec &r) { EXPECT_TRUE(r.BackPicture.isEmpty()); }},
        {"transparency style",
         [](PaletteFrame &p) {
             // Both intensities are set first and the list cleared, so the one send is the style
             // change, carrying 40 and 70 along.
             p.back()->fmttransstartintensity->setValue(40);
             p.back()->fmttransendintensity->setValue(70);
             p.sent.clear();
             activate(p.back()->fmttransparencystyle, 2);
         },
         "xobgalpha", KindBlock, true,
         [](const ttrvstylerec &r) {
             EXPECT_EQ(r.AlphaStyle, 2);
             EXPECT_EQ(r.AlphaStartOpacity, 40);
             EXPECT_EQ(r.AlphaFinishOpacity, 70);
         }},
        {"start intensity", [](PaletteFrame &p) { p.back()->fmttransstartintensity->stepBy(1); }, "xobgalpha",
         KindBlock, true, [](const ttrvstylerec &r) { EXPECT_EQ(r.AlphaStartOpacity, 41); }},
        {"end intensity", [](PaletteFrame &p) { p.back()->fmttransendintensity->stepBy(-1); }, "xobgalpha",
         KindBlock, true, [](const ttrvstylerec &r) { EXPECT_EQ(r.AlphaFinishOpacity, 69); }},
        // List Indent and Bullets
        {"list indent", [](PaletteFrame &p) { p.list()->fmtlistindent->stepBy(-5); }, "xollistindent", KindList,
         true, [](const ttrvstylerec &r) { EXPECT_EQ(r.ListIndent, -5); }},
        {"bullet gap", [](PaletteFrame &p) { p.list()->fmtlistbulletgap->stepBy(4); }, "xollistbulletgap",
         KindList, true, [](const ttrvstylerec &r) { EXPECT_EQ(r.BulletGap, 4); }},
        {"item space", [](PaletteFrame &p) { p.list()->fmtlistitemspace->stepBy(3); }, "xollistitemspace",
         KindList, true, [](const ttrvstylerec &r) { EXPECT_EQ(r.ItemSpace, 3); }},
        {"bullet size", [](PaletteFrame &p) { p.list()->fmtlistbulletfontsize->stepBy(2); },
         "xollistbulletfontsize", KindList, true, [](const ttrvstylerec &r) { EXPECT_EQ(r.BulletSize, 6); }},
        {"bullet colour", [orange](PaletteFrame &p) { p.chooseColour(p.list()->fmtlistbulletcolor, orange); },
         "xollistbulletcolor", KindList, true, [](const ttrvstylerec &r) { EXPECT_EQ(r.BulletColor, u"FF8010"); }},
        {"bullet colour None", [](PaletteFrame &p) { p.chooseColour(p.list()->fmtlistbulletcolor, {}); },
         "xollistbulletcolor", KindList, true,
         [](const ttrvstylerec &r) { EXPECT_EQ(r.BulletColor, u"transparent"); }},
        // Picture
        {"picture width", [](PaletteFrame &p) { p.picture()->fmtpicsizewidth->stepBy(1); }, "xopwidth",
         KindPicture, true, [](const ttrvstylerec &r) { EXPECT_EQ(r.PictureWidth, 1); }},
        {"picture height to Auto", [](PaletteFrame &p) { p.picture()->fmtpicsizeheight->stepBy(-1); }, "xopheight",
         KindPicture, true,
         [](const ttrvstylerec &r) {
             // The picture height reaches Auto the same way as the box width.
             EXPECT_EQ(r.PictureHeight, AutoValue);
             EXPECT_EQ(r.CommandValue, u"Auto");
         }},
        {"transparency", [](PaletteFrame &p) { p.picture()->fmtpictransparency->stepBy(30); }, "xoptransparency",
         KindPicture, true, [](const ttrvstylerec &r) { EXPECT_EQ(r.PictureTransparency, 30); }},
        {"grayscale", [](PaletteFrame &p) { p.picture()->fmtpicgrayscale->click(); }, "xopgrayscale", KindPicture,
         true, [](const ttrvstylerec &r) { EXPECT_TRUE(r.Grayscale); }},
        {"mirror", [](PaletteFrame &p) { p.picture()->fmtpicmirror->click(); }, "xopmirror", KindPicture, true,
         [](const ttrvstylerec &r) { EXPECT_TRUE(r.Mirror); }},
        {"rotate left from 0 wraps to 3",
         [](PaletteFrame &p) {
             // Rotation runs 0 to 3 and wraps both ways: left from 0 gives 3, and the next case's
             // right from 3 gives 0.
             p.fc->CurrentFormat().Rotation = 0;
             p.picture()->fmtpicrotateleft->click();
         },
         "xoprotate", KindPicture, true, [](const ttrvstylerec &r) { EXPECT_EQ(r.Rotation, 3); }},
        {"rotate right from 3 wraps to 0", [](PaletteFrame &p) { p.picture()->fmtpicrotateright->click(); },
         "xoprotate", KindPicture, true, [](const ttrvstylerec &r) { EXPECT_EQ(r.Rotation, 0); }},
        // Table
        {"row height", [](PaletteFrame &p) { p.table()->fmttablerowheight->stepBy(5); }, "xotablerowheight",
         KindTable, true, [](const ttrvstylerec &r) { EXPECT_EQ(r.RowHeight, 5); }},
        {"column width", [](PaletteFrame &p) { p.table()->fmttablecolwidth->stepBy(5); }, "xotablecolwidth",
         KindTable, true, [](const ttrvstylerec &r) { EXPECT_EQ(r.ColumnWidth, 5); }},
        {"fit to box keeps the flag",
         [](PaletteFrame &p) {
             // The fit-to-box button sends with whatever ApplyFlag the record holds; it does not
             // set it.
             p.fc->CurrentFormat().ApplyFlag = false;
             p.table()->fmtfittobox->click();
         },
         "xotablefittobox", KindTable, false, {}},
        {"fit to content", [](PaletteFrame &p) { p.table()->fmtfittocontent->click(); }, "xotablecolwidth",
         KindTable, true, [](const ttrvstylerec &r) { EXPECT_EQ(r.ColumnWidth, AutoValue); }},
    };

    // Sets the selection kind matching the case's palette so its controls are enabled, refills the
    // palettes, then works the control; settle() lets queued signals arrive before exactly one
    // send is required.
    auto run = [&pf](const Case &c) {
        SCOPED_TRACE(c.what);
        // A selection of the kind the palette formats enables its controls.
        pf.fc->CurrentFormat().SelectionKind = c.kind == KindList      ? SelectionList
                                               : c.kind == KindPicture ? SelectionPicture
                                               : c.kind == KindTable   ? SelectionTable
                                                                       : SelectionBlock;
        pf.pal->UpdateFormatPalettes();
        pf.sent.clear();
        c.act(pf);
        settle();
        ASSERT_EQ(pf.sent.size(), 1u);
        const Sent &s = pf.sent.front();
        EXPECT_EQ(s.code, QString::fromLatin1(c.code));
        EXPECT_EQ(s.kind, c.kind);
        EXPECT_EQ(s.flag, c.flag);
        EXPECT_EQ(s.rec.ApplyFlag, c.flag);
        if (c.check)
            c.check(s.rec);
    };
    for (const Case &c : cases)
        run(c);

    // Borders and Margin: the same four controls on each side's tab.
    const int sides[] = {SideAll, SideTop, SideRight, SideBottom, SideLeft};
    for (int t = 0; t < 5; ++t) {
        Tqwformat_border *b = pf.border();
        // Codes are built from the tab's letter, e.g. "xob" + letter + "bstyle".
        const std::string letter(1, Tqwformat_border::SideLetter(t).toLatin1());
        const int side = sides[t];
        EXPECT_EQ(b->tabborders->widget(t)->objectName(),
                  QString::fromLatin1(std::array{"allbord", "topbord", "rightbord", "bottombord", "leftbord"}[t]));
        const std::string style = "xob" + letter + "bstyle", width = "xob" + letter + "bwidth",
                          colour = "xob" + letter + "bcolor", margin = "xob" + letter + "bmargin";
        // The case's strings point into the std::strings above, which live until this iteration
        // ends, and run uses them at once. Index 3 of the style combo is dashed.
        run({style.c_str(), [t](PaletteFrame &p) { activate(p.border()->bordstyle[t], 3); }, style.c_str(),
             KindBlock, true, [side](const ttrvstylerec &r) { EXPECT_EQ(r.BorderStyles[side], u"dashed"); }});
        run({width.c_str(), [t](PaletteFrame &p) { p.border()->bordwidth[t]->stepBy(2); }, width.c_str(), KindBlock,
             true, [side](const ttrvstylerec &r) { EXPECT_EQ(r.BorderWidths[side], 2); }});
        run({colour.c_str(), [t, orange](PaletteFrame &p) { p.chooseColour(p.border()->bordcolor[t], orange); },
             colour.c_str(), KindBlock, true,
             [side](const ttrvstylerec &r) { EXPECT_EQ(r.BorderColors[side], u"FF8010"); }});
        run({colour.c_str(), [t](PaletteFrame &p) { p.chooseColour(p.border()->bordcolor[t], {}); },
             colour.c_str(), KindBlock, true,
             [side](const ttrvstylerec &r) { EXPECT_EQ(r.BorderColors[side], u"transparent"); }});
        run({margin.c_str(), [t](PaletteFrame &p) { p.border()->marginsize[t]->stepBy(4); }, margin.c_str(),
             KindBlock, true, [side](const ttrvstylerec &r) { EXPECT_EQ(r.Paddings[side], 4); }});
    }
}

TEST(FormatPalette, NothingIsSentWhileRefillingButTheThree)
{
    PaletteFrame pf;
    FormatPaletteBar &bar = *pf.pal->forpal();
    // A table is selected: the fit buttons are enabled.
    pf.fc->CurrentFormat().SelectionKind = SelectionTable;
    pf.pal->UpdateFormatPalettes();
    {
        // While this guard lives bar.Tag is 1 and the palettes count as being refilled; leaving
        // the block sets it back to 0.
        FormatPaletteBar::TagRaised refilling(bar);
        // What the refill writes, and every other way a control changes.
        pf.font()->fmtfontname->setCurrentIndex(2);
        emit pf.font()->fmtfontname->activated(2);
        pf.font()->fmtfontsize->setValue(33);
        pf.font()->fmtfontsizetrack->setValue(40);
        pf.font()->fmtforecolor->fireChange();
        pf.font()->fmtbold->click();
        pf.font()->ResetToStyleSheet(pf.font()->fmtforecolor);
        pf.align()->fmtacenter->click();
        pf.align()->fmtwordspace->stepBy(1);
        pf.size()->fmtsizeabsolute->click();
        pf.size()->fmtsizewidth->stepBy(1);
        pf.size()->fmtsizezorder->stepBy(1);
        // Border controls are indexed by tab, 0 the all-sides tab to 4 the left tab.
        activate(pf.border()->bordstyle[0], 1);
        pf.border()->bordwidth[2]->stepBy(1);
        pf.border()->bordcolor[3]->fireChange();
        pf.border()->marginsize[4]->stepBy(1);
        pf.back()->fmtbackcolor->fireChange();
        pf.back()->fmtbgpicfile->setText(QString());
        QTest::keyClick(pf.back()->fmtbgpicfile, Qt::Key_Return);
        activate(pf.back()->fmtbgpicrepeat, 1);
        activate(pf.back()->fmttransparencystyle, 1);
        pf.back()->fmttransstartintensity->setValue(5);
        pf.back()->fmttransendintensity->setValue(6);
        pf.list()->fmtlistindent->stepBy(1);
        pf.list()->fmtlistbulletgap->stepBy(1);
        pf.list()->fmtlistitemspace->stepBy(1);
        pf.list()->fmtlistbulletfontsize->stepBy(1);
        pf.list()->fmtlistbulletcolor->fireChange();
        pf.picture()->fmtpicsizewidth->setValue(9);
        // SetAuto puts the spin on Auto directly, also without a send.
        pf.picture()->fmtpicsizeheight->SetAuto();
        pf.picture()->fmtpictransparency->setValue(9);
        pf.picture()->fmtpicgrayscale->click();
        pf.picture()->fmtpicmirror->click();
        pf.picture()->fmtpicrotateleft->click();
        pf.table()->fmttablerowheight->setValue(9);
        pf.table()->fmttablecolwidth->setValue(9);
        EXPECT_TRUE(pf.sent.empty()) << pf.sent.front().code.toStdString();

        // The three: "Last Used:", "Box" and "Content".
        pf.font()->fmtrecentfontClick(QStringLiteral("Mirevo Thaana"));
        pf.table()->fmtfittobox->click();
        pf.table()->fmtfittocontent->click();
        ASSERT_EQ(pf.sent.size(), 3u);
        EXPECT_EQ(pf.sent[0].code, u"xilsofn");
        EXPECT_EQ(pf.sent[0].rec.FontName, u"Mirevo Thaana");
        EXPECT_EQ(pf.font()->fmtfontname->currentText(), u"Mirevo Thaana");
        EXPECT_EQ(pf.sent[1].code, u"xotablefittobox");
        EXPECT_EQ(pf.sent[2].code, u"xotablecolwidth");
        EXPECT_EQ(pf.sent[2].rec.ColumnWidth, AutoValue);
        EXPECT_EQ(bar.Tag, 1);
    }
    EXPECT_EQ(bar.Tag, 0);
    // After the refill the column width shows Auto, matching what fit to content sent.
    EXPECT_EQ(pf.table()->fmttablecolwidth->text(), u"Auto");
}

TEST(FormatPalette, AutoSpinEditsStepThroughAuto)
{
    PaletteFrame pf;
    tqwspinedit *w = pf.picture()->fmtpicsizewidth;
    w->setValue(1);
    pf.sent.clear();
    // 1 -> 0 -> Auto -> Auto (nothing) -> 0 -> 1
    const char *expected[] = {"0", "Auto", "Auto", "0", "1"};
    const int steps[] = {-1, -1, -1, 1, 1};
    for (int i = 0; i < 5; ++i) {
        w->stepBy(steps[i]);
        EXPECT_EQ(w->text(), QString::fromLatin1(expected[i])) << i;
    }
    // Five steps, four sends: the third step stays on Auto and sends nothing, so sent[1] is the
    // step to Auto and sent[2] the step back to 0.
    ASSERT_EQ(pf.sent.size(), 4u); // staying on "Auto" sends nothing
    EXPECT_EQ(pf.sent[1].rec.PictureWidth, AutoValue);
    EXPECT_EQ(pf.sent[2].rec.PictureWidth, 0);

    // Leaving while "Auto" is shown sends nothing and keeps "Auto".
    w->stepBy(-2);
    pf.sent.clear();
    w->setFocus();
    w->findChild<QLineEdit *>()->selectAll();
    QTest::keyClicks(w->findChild<QLineEdit *>(), QStringLiteral("Auto"));
    pf.table()->fmttablerowheight->setFocus();
    settle();
    EXPECT_EQ(w->text(), u"Auto");
    EXPECT_TRUE(pf.sent.empty());

    // The column width's arrow stops at 0; its double click steps to Auto.
    tqwspinedit *c = pf.table()->fmttablecolwidth;
    c->setValue(1);
    c->stepBy(-1);
    c->stepBy(-1);
    EXPECT_EQ(c->text(), u"0");
    pf.sent.clear();
    QTest::mouseDClick(c->findChild<QLineEdit *>(), Qt::LeftButton);
    EXPECT_EQ(c->text(), u"Auto");
    ASSERT_EQ(pf.sent.size(), 1u);
    EXPECT_EQ(pf.sent[0].rec.ColumnWidth, AutoValue);
}

TEST(FormatPalette, StrictWholeNumbersRevertWithoutADialog)
{
    PaletteFrame pf;
    struct Row {
        TQWDecimalSpinEdit *spin;
        const char *typed;
    };
    // Each typed text is no whole number for its spin: trailing letters, "Auto" on a spin without
    // Auto, nothing, and an exponent.
    const Row rows[] = {{pf.align()->fmtwordspace, "12x"}, {pf.align()->fmtfirstline, "Auto"},
                        {pf.list()->fmtlistbulletgap, ""}, {pf.list()->fmtlistindent, "1e3"}};
    // A list is selected: the list palette is enabled.
    pf.fc->CurrentFormat().SelectionKind = SelectionList;
    pf.pal->UpdateFormatPalettes();
    for (const Row &r : rows) {
        SCOPED_TRACE(r.typed);
        // Sets 7 as the value the spin shows again after a rejected entry.
        r.spin->RevertTo(7);
        pf.sent.clear();
        r.spin->setFocus();
        r.spin->findChild<QLineEdit *>()->setText(QString::fromLatin1(r.typed));
        QTest::keyClick(r.spin, Qt::Key_Return);
        settle();
        EXPECT_TRUE(pf.sent.empty());
        // valueText shows the value kept, not the rejected text.
        EXPECT_EQ(r.spin->valueText(), u"7");
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        // Leaving afterwards sends nothing either.
        pf.font()->fmtfontsize->setFocus();
        settle();
        EXPECT_TRUE(pf.sent.empty());
    }
}

TEST(FormatPalette, BackgroundPictureWaitsForAnExistingFile)
{
    PaletteFrame pf;
    ScratchDir dir;
    Tqwformat_background *b = pf.back();
    // The repeat combo is disabled while the file field is empty and enabled as soon as it holds
    // any text, even a directory or a missing file.
    EXPECT_FALSE(b->fmtbgpicrepeat->isEnabled());
    for (const QString &name : {dir.path(), dir.file(QStringLiteral("missing.png"))}) {
        b->fmtbgpicfile->setText(name);
        EXPECT_TRUE(b->fmtbgpicrepeat->isEnabled());
        // Calling the field's change handler directly must not send either.
        b->fmtbgpicfileChange();
        activate(b->fmtbgpicrepeat, 1);
        EXPECT_TRUE(pf.sent.empty()) << name.toStdString();
    }
    // The browse button sends the chosen file at once.
    const QString file = dir.file(QStringLiteral("p.png"));
    QImage(2, 2, QImage::Format_RGB32).save(file);
    // ChoosePictureFile is replaced so the browse button gets the file without a dialog.
    b->ChoosePictureFile = [file](QWidget *) { return file; };
    b->fmtbgpicbrowse->click();
    ASSERT_EQ(pf.sent.size(), 1u);
    EXPECT_EQ(pf.sent[0].rec.BackPicture, file);
    // BackRepeat 1 matches the repeat chosen in the loop above.
    EXPECT_EQ(pf.sent[0].rec.BackRepeat, 1);
    // Transparency: the end intensity only with a style.
    activate(b->fmttransparencystyle, 0);
    EXPECT_FALSE(b->fmttransendintensity->isEnabled());
    activate(b->fmttransparencystyle, 3);
    EXPECT_TRUE(b->fmttransendintensity->isEnabled());
}

TEST(FormatPalette, ColourDropDownEndsInsideTheFramesRightEdge)
{
    PaletteFrame pf;
    TQWNDCombo *combo = pf.font()->fmtforecolor;
    // Screen x of the frame's right edge, the limit the drop-down must keep to.
    const int frameRight = pf.frame->mapToGlobal(QPoint(pf.frame->width(), 0)).x();
    // The palette column stands at the frame's right edge: the drop-down
    // would stick out, so it ends 10 pixels inside the edge.
    combo->showPopup();
    EXPECT_EQ(colordropdown->callingCombo(), combo);
    EXPECT_TRUE(colordropdown->isVisible());
    const QPoint under = combo->mapToGlobal(QPoint(0, combo->height()));
    EXPECT_GE(colordropdown->y(), under.y());
    // Two placements: left-aligned under the combo when it fits, otherwise shifted; the assertion
    // after this makes sure the shifted one is what gets tested.
    if (under.x() + colordropdown->width() > frameRight)
        EXPECT_EQ(colordropdown->x() + colordropdown->width(), frameRight - 10);
    else
        EXPECT_EQ(colordropdown->x(), under.x());
    EXPECT_GT(under.x() + colordropdown->width(), frameRight) << "the palette column is not at the right edge";
    // Closing without a choice sends nothing.
    pf.sent.clear();
    // Hiding the drop-down counts as closing without a choice.
    colordropdown->hide();
    EXPECT_TRUE(pf.sent.empty());
    // The current colour is preselected in the hexagon picker.
    combo->SetSelcolor(QColor(0x12, 0x34, 0x56));
    combo->showPopup();
    EXPECT_EQ(colordropdown->hexPicker()->color(), QColor(0x12, 0x34, 0x56));
    colordropdown->hide();
}

TEST(FormatPalette, LastUsedHoldsFourNamesNewestFirst)
{
    PaletteFrame pf;
    Tqwformat_font *f = pf.font();
    QStringList chosen;
    // The first six names in the list, picked in order below.
    for (int i = 0; i < f->fmtfontname->count() && chosen.size() < 6; ++i)
        chosen << f->fmtfontname->itemText(i);
    ASSERT_EQ(chosen.size(), 6);
    for (const QString &name : chosen)
        activate(f->fmtfontname, f->fmtfontname->findText(name));
    // Six picks keep four names, newest first: after picks 0 to 5 the list is 5, 4, 3, 2.
    EXPECT_EQ(f->RecentFonts(), (QStringList{chosen[5], chosen[4], chosen[3], chosen[2]}));
    // A listed name does not move.
    activate(f->fmtfontname, f->fmtfontname->findText(chosen[3]));
    EXPECT_EQ(f->RecentFonts(), (QStringList{chosen[5], chosen[4], chosen[3], chosen[2]}));
    // The families that write Thaana come first.
    EXPECT_TRUE(WritesThaana(f->fmtfontname->itemText(0)));
}

namespace {

// A frame on the Layout page with the real format commands.
struct PreviewFrame : LayoutFrame {
    FormatCommands *fc = nullptr;
    Tqwformat_font *font = nullptr;
    PreviewFrame() : LayoutFrame(kContent)
    {
        showLayout();
        fc = frame->Part<FormatCommands>();
        font = frame->Part<FormatPalettes>()->FontPalette();
    }
    void select(const char *id, int from, int to)
    {
        // Offsets are characters of the element's first child, which must be text.
        engine::Node *text = frame->lay_le->document()->getElementById(QString::fromLatin1(id))->firstChild();
        frame->lay_le->selection()->setPositions({text, from}, {text, to});
    }
    // The mouse over a name in the open list.
    void hover(const QString &name)
    {
        // Only the view's current index changes; the combo's own current index stays, as with a
        // real hover.
        QAbstractItemView *view = font->fmtfontname->view();
        view->setCurrentIndex(view->model()->index(font->fmtfontname->findText(name), 0));
    }
    QList<engine::Element *> fontSpans() const
    {
        QList<engine::Element *> spans;
        // Only spans named by the font-name code count, so other spans in the document are
        // ignored.
        for (engine::Element *e : frame->lay_le->document()->getElementsByTagName(u"span"))
            if (e->getAttribute(u"name") == u"xilsofn")
                spans << e;
        return spans;
    }
    QString ruleFamily(engine::Element *span) const
    {
        engine::StyleRule *rule = fc->FindStyleRule(QLatin1Char('.') + span->className());
        // A missing rule reads "<no rule>", which fails the comparison with a readable value
        // instead of dereferencing null.
        return rule ? rule->style()->getPropertyValue(u"fontFamily") : QStringLiteral("<no rule>");
    }
};

} // namespace

TEST(FormatPaletteFontPreview, HoversRestyleOneSpanAndClosingPutsTheOldNameBack)
{
    PreviewFrame pf;
    ASSERT_NE(pf.font, nullptr);
    TQWFontCombo *combo = pf.font->fmtfontname;
    QStringList names;
    for (int i = 0; i < combo->count() && names.size() < 4; ++i)
        names << combo->itemText(i);
    ASSERT_EQ(names.size(), 4);
    {
        // The first name is made current without sending, so the list opens on a name already
        // shown.
        const QSignalBlocker quiet(combo);
        combo->setCurrentIndex(combo->findText(names[0]));
    }
    pf.select("p1", 4, 7); // "two"
    combo->showPopup();
    // FontNameTag is 1 while the list is open and 0 after it closes.
    EXPECT_EQ(pf.font->FontNameTag(), 1);
    // Hovering the name shown changes nothing.
    pf.hover(names[0]);
    EXPECT_TRUE(pf.fontSpans().isEmpty());
    // Each hovered name restyles the same single span over "two"; no second span is made.
    for (int i = 1; i < 4; ++i) {
        pf.hover(names[i]);
        const auto spans = pf.fontSpans();
        ASSERT_EQ(spans.size(), 1) << i;
        EXPECT_EQ(spans[0]->innerText(), u"two");
        EXPECT_EQ(pf.ruleFamily(spans[0]), CssFontFamily(names[i]));
    }
    // The preview is not covered by the selection.
    EXPECT_TRUE(pf.frame->lay_le->selection()->isCollapsed());

    // Closing keeps the span but gives its rule the first name's family back.
    combo->hidePopup();
    EXPECT_EQ(pf.font->FontNameTag(), 0);
    const auto spans = pf.fontSpans();
    ASSERT_EQ(spans.size(), 1);
    EXPECT_EQ(pf.ruleFamily(spans[0]), CssFontFamily(names[0]));
    // A name picked afterwards is an ordinary change of the same span.
    combo->setCurrentIndex(combo->findText(names[2]));
    emit combo->activated(combo->currentIndex());
    ASSERT_EQ(pf.fontSpans().size(), 1);
    EXPECT_EQ(pf.ruleFamily(pf.fontSpans()[0]), CssFontFamily(names[2]));
    // value(0) is the newest name, or an empty string if the list is empty.
    EXPECT_EQ(pf.font->RecentFonts().value(0), names[2]);
}

// Opening and closing without a hover sends no signal, makes no span and leaves the frame
// unmodified.
TEST(FormatPaletteFontPreview, OpeningAndClosingTheListChangesNothing)
{
    PreviewFrame pf;
    TQWFontCombo *combo = pf.font->fmtfontname;
    pf.select("p1", 0, 3);
    QSignalSpy applied(pf.fc, &FormatCommands::LayoutFormatApplied);
    combo->showPopup();
    combo->hidePopup();
    EXPECT_EQ(applied.count(), 0);
    EXPECT_TRUE(pf.fontSpans().isEmpty());
    EXPECT_FALSE(pf.frame->Modified());
}
