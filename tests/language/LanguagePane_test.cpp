// The "Language and Settings" pane: keyboard layouts by language, and the
// composer defaults it reads from and writes into the document.
#include "LanguageToolsTestSupport.h"

#include "docframe/compose/ComposerSheet.h"
#include "language/pane/Tqwcomtool_language.h"
#include "panels/controls/QWNDCombo.h"
#include "panels/controls/QWSpinEdit.h"
#include "services/settings/OndrelSettings.h"
#include "services/thaana/ThaanaText.h"

#include <gtest/gtest.h>

#include <QFontComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>

#include <memory>

namespace mirevo {
namespace {

using test::ToolsFrame;
using Pane = Tqwcomtool_language;

// Builds the pane on the frame and takes ownership; the static_cast assumes MakeLanguagePane
// returns this pane type, and the pane is deleted before tf because it is declared later.
std::unique_ptr<Pane> makePane(ToolsFrame &tf)
{
    return std::unique_ptr<Pane>(static_cast<Pane *>(MakeLanguagePane(*tf.frame, tf.frame.get())));
}

// Reads a composer default back as the string the document stores.
QString rule(ToolsFrame &tf, short code)
{
    return tf.ed->GetComposerSheetRule(code);
}

TEST(LanguagePane, ColoursAreSixUpperCaseHexDigits)
{
    const struct {
        QColor colour;
        QString hex;
    } cases[] = {
        {QColor(0, 0, 0), QStringLiteral("000000")},
        {QColor(255, 255, 255), QStringLiteral("FFFFFF")},
        {QColor(0x12, 0xAB, 0x0C), QStringLiteral("12AB0C")},
        {QColor(1, 2, 3), QStringLiteral("010203")},
    };
    // Each case is checked in both directions and with lower-case hex; (1, 2, 3) shows every
    // channel padded to two digits as 010203, and 0x12, 0xAB, 0x0C gives upper-case 12AB0C.
    for (const auto &c : cases) {
        EXPECT_EQ(Pane::ColorToHex(c.colour), c.hex);
        EXPECT_EQ(Pane::HexToColor(c.hex), c.colour);
        EXPECT_EQ(Pane::HexToColor(c.hex.toLower()), c.colour);
    }
}

TEST(LanguagePane, LoadingShowsTheDocumentsDefaultsAndWritesNothing)
{
    ToolsFrame tf;
    ASSERT_TRUE(tf.loadedOk);
    tf.ed->SetComposerSheetRule(ComposerSheet::BackColor, QString()); // reads back "transparent"
    tf.ed->SetComposerSheetRule(ComposerSheet::TextColor, QStringLiteral("12AB0C"));
    tf.ed->SetComposerSheetRule(ComposerSheet::AreaWidth, QStringLiteral("64"));
    tf.ed->SetComposerSheetRule(ComposerSheet::FontSize, QStringLiteral("17"));
    tf.ed->SetComposerSheetRule(ComposerSheet::FontName, QStringLiteral("Noto Serif"));
    // Snapshot of the rules for codes 2000 through 2005, compared after the pane loads to show
    // that loading writes none of them.
    QStringList before;
    for (short code = 2000; code <= 2005; ++code)
        before << rule(tf, code);
    // Loading must leave the modified flag as it was and must emit no modifiedChanged at all.
    QSignalSpy modified(&tf.frame->Changes(), &ModifiedState::modifiedChanged);
    const bool wasModified = tf.frame->Changes().Modified();

    auto pane = makePane(tf);
    ASSERT_TRUE(pane);
    // An empty background rule shows as the combo's no-colour state, while the stored text hex
    // shows as a colour.
    EXPECT_TRUE(pane->lccolor->NoCol());
    EXPECT_FALSE(pane->lccolortext->NoCol());
    EXPECT_EQ(pane->lccolortext->Selcolor(), QColor(0x12, 0xAB, 0x0C));
    EXPECT_EQ(pane->lcarea->value(), 64);
    // The area control's range is 48 to 98.
    EXPECT_EQ(pane->lcarea->minimum(), 48);
    EXPECT_EQ(pane->lcarea->maximum(), 98);
    EXPECT_EQ(pane->lcfontsize->value(), 17);
    EXPECT_EQ(pane->lcfontname->currentText(), QStringLiteral("Noto Serif"));
    QStringList after;
    for (short code = 2000; code <= 2005; ++code)
        after << rule(tf, code);
    EXPECT_EQ(after, before);
    EXPECT_EQ(tf.frame->Changes().Modified(), wasModified);
    EXPECT_EQ(modified.count(), 0);

    // A size or area that is no number leaves that control at its default;
    // the others still load.
    tf.ed->SetComposerSheetRule(ComposerSheet::FontSize, QString());
    tf.ed->SetComposerSheetRule(ComposerSheet::TextColor, QStringLiteral("0000FF"));
    pane->FillLanguagePane();
    // On the left-to-right template the fallback is the host's left-to-right font size; the
    // changed text colour shows that the other controls still reload on FillLanguagePane.
    EXPECT_EQ(pane->lcfontsize->value(), HostSettings().LtrFontSize);
    EXPECT_EQ(pane->lccolortext->Selcolor(), QColor(0, 0, 255));
}

TEST(LanguagePane, ControlsWriteTheComposerDefaults)
{
    ToolsFrame tf;
    ASSERT_TRUE(tf.loadedOk);
    auto pane = makePane(tf);
    // Each value change is written to the document at once, with no apply step.
    pane->lcarea->setValue(48);
    EXPECT_EQ(rule(tf, ComposerSheet::AreaWidth), QStringLiteral("48"));
    pane->lcfontsize->setValue(21);
    EXPECT_EQ(rule(tf, ComposerSheet::FontSize), QStringLiteral("21"));
    // The test stops here if the font is not installed, rather than selecting index -1.
    const int font = pane->lcfontname->findText(QStringLiteral("Mirevo Thaana"));
    ASSERT_GE(font, 0);
    pane->lcfontname->setCurrentIndex(font);
    EXPECT_EQ(rule(tf, ComposerSheet::FontName), QStringLiteral("Mirevo Thaana"));

    // The colour combos write when fireChange runs; setNoCol(false) comes first, so the chosen
    // colour is written rather than None.
    pane->lccolor->setNoCol(false);
    pane->lccolor->SetSelcolor(QColor(0xFF, 0xEE, 0x01));
    pane->lccolor->fireChange();
    EXPECT_EQ(rule(tf, ComposerSheet::BackColor), QStringLiteral("FFEE01"));
    // "None": no background, which the document reads as transparent.
    pane->lccolor->setNoCol(true);
    pane->lccolor->fireChange();
    EXPECT_EQ(rule(tf, ComposerSheet::BackColor), QStringLiteral("transparent"));
    // "None" for the text is black.
    pane->lccolortext->setNoCol(false);
    pane->lccolortext->SetSelcolor(QColor(0x33, 0x66, 0x99));
    pane->lccolortext->fireChange();
    EXPECT_EQ(rule(tf, ComposerSheet::TextColor), QStringLiteral("336699"));
    pane->lccolortext->setNoCol(true);
    pane->lccolortext->fireChange();
    EXPECT_EQ(rule(tf, ComposerSheet::TextColor), QStringLiteral("000000"));
    // Composer defaults are document changes.
    EXPECT_TRUE(tf.frame->Changes().Modified());
}

TEST(LanguagePane, ResetWritesTheSettingsDefaultsForTheDirection)
{
    // Runs once for each direction; each pass builds its own frame on the matching template.
    for (const bool rtl : {true, false}) {
        ToolsFrame tf(rtl);
        ASSERT_TRUE(tf.loadedOk);
        // These values must all be overwritten by the reset, and KeptText must end up empty.
        tf.ed->SetComposerSheetRule(ComposerSheet::KeptText, QStringLiteral("kept"));
        tf.ed->SetComposerSheetRule(ComposerSheet::FontName, QStringLiteral("Other"));
        tf.ed->SetComposerSheetRule(ComposerSheet::FontSize, QStringLiteral("30"));
        tf.ed->SetComposerSheetRule(ComposerSheet::TextColor, QStringLiteral("123456"));
        tf.ed->SetComposerSheetRule(ComposerSheet::AreaWidth, QStringLiteral("50"));
        auto pane = makePane(tf);
        pane->lcresetbtn->click();
        const TOndrelSettings &s = HostSettings();
        EXPECT_EQ(rule(tf, ComposerSheet::KeptText), QString());
        // Font name and size come from the Rtl or Ltr settings according to direction; the colours
        // and the area are the same for both.
        EXPECT_EQ(rule(tf, ComposerSheet::FontName), rtl ? s.RtlFontName : s.LtrFontName);
        EXPECT_EQ(rule(tf, ComposerSheet::FontSize), QString::number(rtl ? s.RtlFontSize : s.LtrFontSize));
        EXPECT_EQ(rule(tf, ComposerSheet::TextColor), s.ComposerTextColor);
        EXPECT_EQ(rule(tf, ComposerSheet::BackColor), s.ComposerBackColor);
        EXPECT_EQ(rule(tf, ComposerSheet::AreaWidth), QString::number(s.ComposerArea));
        // The pane shows what it wrote.
        EXPECT_EQ(pane->lcfontsize->value(), rtl ? s.RtlFontSize : s.LtrFontSize);
        EXPECT_EQ(pane->lcarea->value(), s.ComposerArea);
    }
}

TEST(LanguagePane, TheColourDropDownOpensUnderTheComboAndInsideTheFrame)
{
    ToolsFrame tf;
    ASSERT_TRUE(tf.loadedOk);
    auto pane = makePane(tf);
    // The pane sits 20 px inside the frame's right edge, so a wide drop-down would run past that
    // edge.
    pane->setGeometry(tf.frame->width() - 220, 0, 200, 600);
    pane->show();
    QCoreApplication::processEvents();
    const QPoint under = pane->lccolor->mapToGlobal(QPoint(0, pane->lccolor->height()));
    const int frameRight = tf.frame->mapToGlobal(QPoint(tf.frame->width(), 0)).x();
    // A narrow drop-down opens at the combo's bottom-left corner, in global coordinates.
    EXPECT_EQ(pane->ColorDropDownPosition(pane->lccolor, 10), under);
    // This width would end 50 px past the frame's right edge, so the drop-down moves left to end
    // 10 px inside it. Example: with under.x 800 and frameRight 1000, wide is 250 and x is 1000 -
    // 250 - 10 = 740, while y stays under the combo.
    const int wide = frameRight - under.x() + 50;
    EXPECT_EQ(pane->ColorDropDownPosition(pane->lccolor, wide), QPoint(frameRight - wide - 10, under.y()));
}

// Four X groups: two English layouts of one name, Dhivehi, French.
class Groups : public KeyboardBackend {
public:
    // The group that is active at the start; lockGroup changes it.
    int current = 1;
    // Every group passed to lockGroup, in call order.
    QList<int> locked;
    // Groups 0 and 1 share a name and a language and differ only in the variant flag, and group 3
    // has an empty name; the handle also takes the group index.
    QList<KeyboardLayout> groups() override
    {
        const struct {
            const char *name, *language;
            quint16 lcid;
            bool variant;
        } g[] = {{"English (US)", "English", 0x0409, false},
                 {"English (US)", "English", 0x0409, true},
                 {"Dhivehi", "Divehi", 0x0465, false},
                 {"", "French", 0x040C, false}};
        QList<KeyboardLayout> list;
        for (int i = 0; i < 4; ++i) {
            KeyboardLayout k;
            k.group = i;
            k.name = QString::fromLatin1(g[i].name);
            k.language = QString::fromLatin1(g[i].language);
            k.id = KeyboardLayoutId(g[i].lcid, g[i].variant);
            k.handle = KeyboardLayoutHandle(g[i].lcid, g[i].variant, i);
            list << k;
        }
        return list;
    }
    int currentGroup() override { return current; }
    // Always succeeds, recording the group and making it current.
    bool lockGroup(int group) override
    {
        locked << group;
        current = group;
        return true;
    }
};

// The row texts of a list widget, from top to bottom.
QStringList lines(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

TEST(LanguagePane, LayoutsAreListedByLanguageAndAClickSwitchesThatVeryLayout)
{
    // A raw pointer is kept because ownership of the backend moves into the frame's keyboard
    // layouts.
    auto backend = std::make_unique<Groups>();
    Groups *groups = backend.get();
    ToolsFrame tf(false, std::move(backend));
    ASSERT_TRUE(tf.loadedOk);
    // The fake is reset after the frame is built, so only the pane's own calls are checked.
    groups->current = 1;
    groups->locked.clear();
    auto pane = makePane(tf);
    // Each language appears once, in group order, even though two groups share English.
    EXPECT_EQ(lines(pane->lclanguagelist), (QStringList{QStringLiteral("English"), QStringLiteral("Divehi"), QStringLiteral("French")}));
    // The active layout's language and line are selected.
    EXPECT_EQ(pane->lclanguagelist->currentRow(), 0);
    EXPECT_EQ(lines(pane->lckeylayoutlist), (QStringList{QStringLiteral("English (US)"), QStringLiteral("English (US)")}));
    // Group 1 is current, so its line, the second English (US), is selected; its id carries the
    // variant as 00010409.
    EXPECT_EQ(pane->lckeylayoutlist->currentRow(), 1);
    EXPECT_EQ(pane->LayoutTable().at(1).id, QStringLiteral("00010409"));
    // Showing the pane switches nothing.
    EXPECT_TRUE(groups->locked.isEmpty());

    // Of two lines of one name, the one clicked is switched on.
    pane->lckeylayoutlist->setCurrentRow(0);
    pane->lckeylayoutlistClick();
    // The row index picks the group, so lines with the same name still reach groups 0 and 1.
    EXPECT_EQ(groups->locked, QList<int>{0});
    pane->lckeylayoutlist->setCurrentRow(1);
    pane->lckeylayoutlistClick();
    EXPECT_EQ(groups->locked, (QList<int>{0, 1}));

    // A layout without a name keeps its line and is switched on by it.
    pane->lclanguagelist->setCurrentRow(2);
    pane->lclanguagelistClick();
    // French's only layout has an empty name and shows as one empty line; the current group 1 is
    // not among French's layouts, so no row is selected.
    EXPECT_EQ(lines(pane->lckeylayoutlist), QStringList{QString()});
    EXPECT_EQ(pane->lckeylayoutlist->currentRow(), -1);
    pane->lckeylayoutlist->setCurrentRow(0);
    pane->lckeylayoutlistClick();
    // Group 3 is the unnamed French layout.
    EXPECT_EQ(groups->locked.last(), 3);

    // Switching reports the new language.
    tf.messages.clear();
    pane->lclanguagelist->setCurrentRow(1);
    pane->lclanguagelistClick();
    pane->lckeylayoutlist->setCurrentRow(0);
    pane->lckeylayoutlistClick();
    // Group 2 is Dhivehi; the document language becomes div, and the first message names the
    // language.
    EXPECT_EQ(groups->locked.last(), 2);
    EXPECT_EQ(tf.frame->File().DocLangIso(), QStringLiteral("div"));
    ASSERT_FALSE(tf.messages.isEmpty());
    EXPECT_EQ(tf.messages.first(), QStringLiteral("Installed Capabilities for Divehi:"));

    // No line selected: nothing is switched.
    const qsizetype switches = groups->locked.size();
    pane->lckeylayoutlist->setCurrentRow(-1);
    pane->lckeylayoutlistClick();
    EXPECT_EQ(groups->locked.size(), switches);
}

TEST(LanguagePane, TheProgramsOwnLayoutsAreOfferedWithoutAnXServer)
{
    // Without a backend the frame offers only the program's own layouts: English, and Divehi with
    // a single phonetic layout.
    ToolsFrame tf;
    ASSERT_TRUE(tf.loadedOk);
    auto pane = makePane(tf);
    EXPECT_EQ(lines(pane->lclanguagelist), (QStringList{QStringLiteral("English"), QStringLiteral("Divehi")}));
    pane->lclanguagelist->setCurrentRow(1);
    pane->lclanguagelistClick();
    ASSERT_EQ(lines(pane->lckeylayoutlist), QStringList{QStringLiteral("Dhivehi (phonetic)")});
    pane->lckeylayoutlist->setCurrentRow(0);
    pane->lckeylayoutlistClick();
    // Choosing that layout turns on phonetic input and sets the document language code to dv.
    EXPECT_TRUE(tf.keyboards->phoneticActive());
    EXPECT_EQ(tf.frame->File().DocLangCode(), QStringLiteral("dv"));

    // Keys typed into the compose editor now arrive as Thaana, Ctrl keys as they are.
    tf.frame->com_le->setFocus();
    const QString before = tf.text();
    QTest::keyClicks(tf.frame->com_le, QStringLiteral("raajje"));
    EXPECT_EQ(tf.text(), before + PhoneticToThaana(QStringLiteral("raajje"))) << tf.text().toStdString();
    // Ctrl+Z reaches the editor unmapped and undoes the typed text, so the document is back to
    // before.
    QTest::keyClick(tf.frame->com_le, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(tf.text(), before);
    // Text that comes without a key (an input method's) is not remapped.
    QKeyEvent committed(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("r"));
    QCoreApplication::sendEvent(tf.frame->com_le, &committed);
    EXPECT_EQ(tf.text(), before + u'r');
}

} // namespace
} // namespace mirevo
