/*
 * Drives the settings page's controls through the SettingsPageFixture and checks the rows each
 * kind of control writes to the settings database file, along with the in-memory settings record.
 * Showing the page reads the file into the controls. Check boxes, lists and plain texts write as
 * they change, while spin edits and the save folder write only on commit. Keyboard layout and
 * dictionary backends are swapped for lambdas, and every error is expected as a counted entry in
 * messages.
 */
#include "SettingsPageFixture.h"

#include "panels/controls/QWEdit.h"
#include "panels/controls/QWNDCombo.h"
#include "panels/controls/QWSpinEdit.h"
#include "panels/pickers/Pickers.h"
#include "panels/pickers/colordropdown.h"
#include "services/AppFolders.h"
#include "services/recent/RecentFiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QRawFont>
#include <QPointer>
#include <QScrollArea>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

using namespace mirevo;
using mirevo::test::SettingsPageFixture;

namespace {

// Focuses the control and selects everything in it, so the typed text replaces the old content
// instead of being added to it.
void typeInto(QWidget *w, const QString &text)
{
    w->setFocus();
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    mirevo::test::typeText(w, text);
}

} // namespace

TEST_F(SettingsPageFixture, ShowingFillsTheControlsFromTheDatabase)
{
    // Values go straight into the file, not through the page; reshow then has to read them into
    // the controls.
    WriteSetting(file, SetMyName, QStringLiteral("ޢާއިޝާ"));
    WriteSetting(file, SetComposerArea, QStringLiteral("63"));
    WriteSetting(file, SetSkinName, QStringLiteral("Deep (internal)"));
    WriteSetting(file, SetComposerBackColor, QStringLiteral("ABCDEF"));
    WriteSetting(file, SetLtrAutoCorrect, QStringLiteral("0"));
    reshow();

    EXPECT_EQ(record.MyName, QStringLiteral("ޢާއިޝާ"));
    EXPECT_EQ(child<QLineEdit>("setmyname")->text(), QStringLiteral("ޢާއިޝާ"));
    EXPECT_EQ(child<QSlider>("com_area")->value(), 63);
    EXPECT_EQ(child<QComboBox>("themecmb")->currentText(), QStringLiteral("Deep (internal)"));
    EXPECT_EQ(child<TQWNDCombo>("com_bgcolorcmb")->colourText(), QStringLiteral("ABCDEF"));
    EXPECT_FALSE(child<QCheckBox>("ltrautocorrectchk")->isChecked());
    // The version field comes from the program, not from the database.
    EXPECT_EQ(child<QLineEdit>("vertext")->text(), GetFileVersionDigits());

    // Showing again neither doubles the lists nor writes anything.
    const QStringList before = rows(SetSkinName) + rows(SetMyName) + rows(SetComposerArea);
    reshow();
    // Four themes after two showings: the list is filled once, not appended to on each show.
    EXPECT_EQ(child<QComboBox>("themecmb")->count(), 4);
    EXPECT_EQ(rows(SetSkinName) + rows(SetMyName) + rows(SetComposerArea), before);
}

TEST_F(SettingsPageFixture, EmptyColourShowsTheAutoColours)
{
    // The write makes sure a row exists for the update below to blank.
    WriteSetting(file, SetComposerBackColor, QStringLiteral("FFFFFF"));
    {
        SqliteDatabase db(file);
        // Blanks rows 106 and 107 directly in the file, without going through the page.
        db.exec(QStringLiteral("update settings set value='' where name in (106, 107)"));
    }
    // The record's two colour fields are cleared as well, so neither the file nor memory holds a
    // colour and the page falls back to its auto colours.
    record.ComposerBackColor.clear();
    record.ComposerTextColor.clear();
    reshow();
    EXPECT_EQ(child<TQWNDCombo>("com_bgcolorcmb")->colourText(), QStringLiteral("97BEF4"));
    EXPECT_EQ(child<TQWNDCombo>("com_fgcolorcmb")->colourText(), QStringLiteral("000000"));
}

TEST_F(SettingsPageFixture, CheckBoxTickedAndClearedLeavesOneRow)
{
    auto *box = child<QCheckBox>("autocorrectaddchk");
    {
        SqliteDatabase db(file);
        // With the row gone, rows(115) after each click shows whether the page replaced its one
        // row or added a second.
        db.exec(QStringLiteral("delete from settings where name=115"));
    }
    box->click();
    EXPECT_EQ(rows(115), QStringList{QStringLiteral("1")});
    EXPECT_TRUE(record.AddSpellingChangesToAutoCorrect);
    box->click();
    EXPECT_EQ(rows(115), QStringList{QStringLiteral("0")});
    EXPECT_FALSE(record.AddSpellingChangesToAutoCorrect);
}

TEST_F(SettingsPageFixture, SaveFolderIsWrittenOnCommitAndOnlyWhenItExists)
{
    auto *edit = child<TQWEdit>("defsaveloctxt");
    auto *other = child<QLineEdit>("setmycompany");
    const QString folder = dir.path() + QStringLiteral("/ލިޔުން=docs");
    ASSERT_TRUE(QDir().mkpath(folder));

    typeInto(edit, folder);
    // Typing alone writes nothing; Return commits the folder.
    EXPECT_EQ(row(SetDefaultSaveFolder), QString());
    EXPECT_EQ(record.DefaultSaveFolder, QString());
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(row(SetDefaultSaveFolder), folder);
    EXPECT_EQ(record.DefaultSaveFolder, folder);

    typeInto(edit, folder + QStringLiteral("/missing"));
    // Moving the focus away also commits; the missing folder is refused with one message and the
    // stored value stays.
    other->setFocus();
    EXPECT_EQ(row(SetDefaultSaveFolder), folder);
    EXPECT_EQ(record.DefaultSaveFolder, folder);
    EXPECT_EQ(messages->count(), 1);
    // The refused folder does not stay in the field.
    EXPECT_EQ(edit->text(), folder);
}

TEST_F(SettingsPageFixture, SpinEditsWriteOnEnterNotPerKeystroke)
{
    struct Case {
        const char *control;
        int id;
        const char *typed;
        // Pointer to the record field each control updates, read back with .* after the commit.
        int TOndrelSettings::*field;
    };
    const Case cases[] = {
        {"com_ltrfontsizespin", SetLtrFontSize, "27", &TOndrelSettings::LtrFontSize},
        {"com_rtlfontsizespin", SetRtlFontSize, "99", &TOndrelSettings::RtlFontSize},
        {"huebar", SetSkinHue, "-40", &TOndrelSettings::SkinHue},
        {"saturationbar", SetSkinSaturation, "120", &TOndrelSettings::SkinSaturation},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.control);
        auto *spin = child<TQWSpinEdit>(c.control);
        const QString before = row(c.id);
        typeInto(spin, QString::fromLatin1(c.typed));
        // No write while typing; the row changes only on Return, the negative hue -40 included.
        EXPECT_EQ(row(c.id), before);
        QTest::keyClick(spin, Qt::Key_Return);
        EXPECT_EQ(row(c.id), QString::fromLatin1(c.typed));
        EXPECT_EQ(record.*c.field, QString::fromLatin1(c.typed).toInt());
    }
}

TEST_F(SettingsPageFixture, ColourChoiceWritesUpperCaseRedGreenBlue)
{
    auto *combo = child<TQWNDCombo>("com_fgcolorcmb");
    // Opening the popup shows the colour drop-down bound to this combo.
    combo->showPopup();
    ASSERT_TRUE(colordropdown);
    ASSERT_TRUE(colordropdown->isVisible());
    EXPECT_EQ(colordropdown->callingCombo(), combo);
    // The drop-down ends inside the page's right edge.
    EXPECT_LE(colordropdown->x() + colordropdown->width(), page->mapToGlobal(QPoint(page->width(), 0)).x());

    ColorCellGrid *grid = colordropdown->palette();
    int index = -1;
    for (int i = 0; i < grid->colors().size() && index < 0; ++i)
        if (grid->colors()[i] == QColor(0x1E, 0x90, 0xFF)) // DodgerBlue
            index = i;
    ASSERT_GE(index, 0);
    // Clicking the cell writes the colour as six upper-case hex digits, with no leading hash.
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(index).center());
    EXPECT_EQ(row(SetComposerTextColor), QStringLiteral("1E90FF"));
    EXPECT_EQ(record.ComposerTextColor, QStringLiteral("1E90FF"));

    combo->showPopup();
    // Choosing none stores 000000, not an empty value.
    colordropdown->chooseNone();
    EXPECT_EQ(row(SetComposerTextColor), QStringLiteral("000000"));
}

TEST_F(SettingsPageFixture, ListsAndTextsWriteTheirRows)
{
    auto *theme = child<QComboBox>("themecmb");
    theme->setFocus();
    // As in any QComboBox, setCurrentIndex does not emit activated, so the test emits it.
    theme->setCurrentIndex(theme->findText(QStringLiteral("KaraKum (internal)")));
    emit theme->activated(theme->currentIndex());
    EXPECT_EQ(row(SetSkinName), QStringLiteral("KaraKum (internal)"));
    EXPECT_EQ(record.SkinName, QStringLiteral("KaraKum (internal)"));

    auto *font = child<QFontComboBox>("com_rtlfontcmb");
    const int fi = font->findText(QStringLiteral("Mirevo Thaana"));
    ASSERT_GE(fi, 0);
    font->setCurrentIndex(fi);
    emit font->activated(fi);
    EXPECT_EQ(row(SetRtlFontName), QStringLiteral("Mirevo Thaana"));

    auto *area = child<QSlider>("com_area");
    area->setFocus();
    // End moves the slider to its maximum, which is expected to be 98.
    QTest::keyClick(area, Qt::Key_End);
    EXPECT_EQ(row(SetComposerArea), QStringLiteral("98"));
    EXPECT_EQ(record.ComposerArea, 98);

    typeInto(child<QLineEdit>("setmycompany"), QStringLiteral("ތަރްވޯލް"));
    EXPECT_EQ(row(SetMyCompany), QStringLiteral("ތަރްވޯލް"));
    auto *address = child<QPlainTextEdit>("setmyaddress");
    address->setFocus();
    // Return starts a new line in the plain text edit; the row keeps it as one \n between the two
    // lines.
    QTest::keyClicks(address, QStringLiteral("Male"));
    QTest::keyClick(address, Qt::Key_Return);
    mirevo::test::typeText(address, QStringLiteral("ދިވެހިރާއްޖެ"));
    EXPECT_EQ(row(SetMyAddress), QStringLiteral("Male\nދިވެހިރާއްޖެ"));
    EXPECT_EQ(record.MyAddress, QStringLiteral("Male\nދިވެހިރާއްޖެ"));
}

TEST_F(SettingsPageFixture, BackedChoicesAreHiddenWithoutTheirBackend)
{
    EXPECT_FALSE(child<QComboBox>("ltrkeycmb")->isVisibleTo(page));
    EXPECT_FALSE(child<QComboBox>("ltrdictcmb")->isVisibleTo(page));
    EXPECT_FALSE(child<QPushButton>("sSpeedButton1")->isVisibleTo(page));
    EXPECT_TRUE(child<QPushButton>("sSpeedButton2")->isVisibleTo(page));
    EXPECT_TRUE(child<QPushButton>("updbtn")->isVisibleTo(page));
}

TEST(KeyboardLayoutId, PlainAndVariantLayouts)
{
    // Expected ids: when the high 16 bits equal the low 16 bits, the id is the low word padded to
    // eight digits (0x04090409 gives 00000409); when they differ, as in 0xF0A80465 or 0x08090409,
    // 0001 goes in front of the low word.
    EXPECT_EQ(tkeylayout::idFromHandle(0x04090409), QStringLiteral("00000409"));
    EXPECT_EQ(tkeylayout::idFromHandle(0x04650465), QStringLiteral("00000465"));
    EXPECT_EQ(tkeylayout::idFromHandle(0xF0A80465), QStringLiteral("00010465"));
    EXPECT_EQ(tkeylayout::idFromHandle(0x08090409), QStringLiteral("00010409"));
}

TEST_F(SettingsPageFixture, KeyboardAndDictionaryChoicesWriteIdsAndFiles)
{
    // Fixed lists of name, id and handle, and of name and file path; reshow makes the page use
    // them.
    settingsPageBackends().listKeyboardLayouts = [] {
        return QList<tkeylayout>{{QStringLiteral("US"), QStringLiteral("00000409"), 0x04090409},
                                 {QStringLiteral("Dhivehi Phonetic"), QStringLiteral("00010465"), 0x00010465},
                                 {QStringLiteral("Dhivehi"), QStringLiteral("00000465"), 0x04650465}};
    };
    settingsPageBackends().availableDictionaries = [] {
        return QList<AvailableDictionary>{{QStringLiteral("English (US)"), QStringLiteral("/d/en_US.dic")},
                                          {QStringLiteral("Dhivehi"), QStringLiteral("/d/dv_MV.dic")}};
    };
    reshow();
    auto *rtlkey = child<QComboBox>("rtlkeycmb");
    auto *ltrkey = child<QComboBox>("ltrkeycmb");
    EXPECT_TRUE(rtlkey->isVisibleTo(page));
    EXPECT_EQ(rtlkey->count(), 3);
    EXPECT_EQ(rtlkey->currentText(), QStringLiteral("Dhivehi")); // shipped 00000465
    EXPECT_EQ(ltrkey->currentText(), QStringLiteral("US"));
    auto *ltrdict = child<QComboBox>("ltrdictcmb");
    EXPECT_EQ(ltrdict->count(), 2);
    // No stored left-to-right dictionary matches either path, so nothing is selected.
    EXPECT_EQ(ltrdict->currentIndex(), -1);

    // Index 1 is the phonetic layout, so its id, not its name, is written.
    rtlkey->setCurrentIndex(1);
    emit rtlkey->activated(1);
    EXPECT_EQ(row(SetRtlKeyboardLayout), QStringLiteral("00010465"));
    EXPECT_EQ(record.RtlKeyboardLayout, QStringLiteral("00010465"));
    auto *rtldict = child<QComboBox>("rtldictcmb");
    rtldict->setCurrentIndex(1);
    // A dictionary choice writes its file path, not the shown name.
    emit rtldict->activated(1);
    EXPECT_EQ(row(SetRtlDictionary), QStringLiteral("/d/dv_MV.dic"));
    EXPECT_EQ(record.RtlDictionary, QStringLiteral("/d/dv_MV.dic"));

    // Showing again keeps three entries and selects the stored dictionary by its path.
    reshow();
    EXPECT_EQ(rtlkey->count(), 3);
    EXPECT_EQ(rtldict->currentText(), QStringLiteral("Dhivehi"));
}

TEST_F(SettingsPageFixture, NoInstalledDictionariesLeaveBothListsEmpty)
{
    // With no dictionaries both combos still show; activating index 0 of an empty combo is
    // expected to leave a single empty row.
    settingsPageBackends().availableDictionaries = [] { return QList<AvailableDictionary>{}; };
    reshow();
    for (const char *name : {"ltrdictcmb", "rtldictcmb"}) {
        auto *combo = child<QComboBox>(name);
        EXPECT_TRUE(combo->isVisibleTo(page));
        EXPECT_EQ(combo->count(), 0);
        emit combo->activated(0);
    }
    EXPECT_EQ(rows(SetLtrDictionary), QStringList{QString()});
    EXPECT_EQ(rows(SetRtlDictionary), QStringList{QString()});
}

TEST_F(SettingsPageFixture, ClearRecentFilesEmptiesTheList)
{
    // Uses the same database file as the page, so the effect of the clear button can be read back.
    RecentFilesStore store(file);
    store.AddRecentFile(QStringLiteral("a"), QStringLiteral("a.QWDoc"), QStringLiteral("/a.QWDoc"));
    QSignalSpy cleared(page, &Tqwhost_settings::recentFilesCleared);
    child<QPushButton>("clearmrubtn")->click();
    EXPECT_TRUE(store.LoadRecentFiles().isEmpty());
    EXPECT_EQ(cleared.count(), 1);
    ASSERT_EQ(messages->count(), 1);
    EXPECT_EQ(messages->at(0).at(0).toString(), QStringLiteral("The recent files list was cleared"));
}

TEST_F(SettingsPageFixture, CreditsViewCoversThePageAndClosesOnItsTimer)
{
    child<QPushButton>("crbtn")->click();
    ASSERT_TRUE(page->creditsView());
    EXPECT_TRUE(page->creditsView()->isVisible());
    EXPECT_EQ(page->creditsView()->geometry(), page->rect());
    EXPECT_TRUE(page->creditsTimer()->isActive());
    // Calling Timer2Timer directly closes the view and stops the timer without waiting the 43
    // seconds.
    EXPECT_EQ(page->creditsTimer()->interval(), 43000);
    page->Timer2Timer();
    EXPECT_FALSE(page->creditsView());
    EXPECT_FALSE(page->creditsTimer()->isActive());

    // Esc or a click anywhere on it closes it before its time.
    for (const char *how : {"escape", "click"}) {
        child<QPushButton>("crbtn")->click();
        // A QPointer, because closing deletes the view; the wait below ends once it turns null.
        QPointer<Tcreditsfrm> credits = page->creditsView();
        ASSERT_TRUE(credits) << how;
        // Esc goes to the view itself; the click lands on the scroll area's content widget, which
        // covers the page.
        if (QByteArray(how) == "escape")
            QTest::keyClick(credits, Qt::Key_Escape);
        else
            QTest::mouseClick(credits->coscro()->widget(), Qt::LeftButton, {}, QPoint(20, 300));
        ASSERT_TRUE(QTest::qWaitFor([&] { return credits.isNull(); }, 2000));
        EXPECT_FALSE(page->creditsTimer()->isActive()) << how;
    }
}

TEST_F(SettingsPageFixture, FontListsOfferInstalledFamiliesAndThaanaOnesFirst)
{
    auto *ltr = child<QFontComboBox>("com_ltrfontcmb");
    auto *rtl = child<QFontComboBox>("com_rtlfontcmb");
    // Neither font list accepts typed names, so only installed families can be chosen.
    EXPECT_FALSE(ltr->isEditable());
    EXPECT_FALSE(rtl->isEditable());
    const int mirevoThaana = rtl->findText(QStringLiteral("Mirevo Thaana"));
    const int dejaVu = rtl->findText(QStringLiteral("DejaVu Sans"));
    ASSERT_GE(mirevoThaana, 0);
    ASSERT_GE(dejaVu, 0) << "the other families are offered too";
    EXPECT_LT(mirevoThaana, dejaVu);
    // The first right-to-left entry is expected to be a family with a glyph for the character
    // 0x0786.
    EXPECT_TRUE(QRawFont::fromFont(QFont(rtl->itemText(0))).supportsCharacter(QChar(0x0786))) << rtl->itemText(0).toStdString();
    // The left-to-right list keeps its alphabetical order.
    EXPECT_LT(ltr->findText(QStringLiteral("DejaVu Sans")), ltr->findText(QStringLiteral("Mirevo Thaana")));
    // A stored name no font has shows no family rather than a made-up one.
    WriteSetting(file, SetRtlFontName, QStringLiteral("No Such Font"));
    reshow();
    // An unknown stored name selects nothing, index -1.
    EXPECT_EQ(rtl->currentIndex(), -1);
}

TEST_F(SettingsPageFixture, ASettingsFileThatCanNotBeWrittenIsToldOnce)
{
    // The test is skipped where the file can not be made read-only.
    if (!test::makeReadOnly(file))
        GTEST_SKIP() << "the settings file could not be made read-only here";
    auto *name = child<QLineEdit>("setmyname");
    name->setFocus();
    // Several characters are typed, yet only one message is expected, and the text stays in the
    // field.
    test::typeText(name, QStringLiteral("Aminath"));
    test::restoreWritable(file);
    ASSERT_EQ(messages->count(), 1);
    EXPECT_TRUE(messages->at(0).at(0).toString().startsWith(QStringLiteral("Mirevo can't write to its settings file ")))
        << messages->at(0).at(0).toString().toStdString();
    EXPECT_EQ(name->text(), QStringLiteral("Aminath"));
}

TEST_F(SettingsPageFixture, UpdateButtonWithoutTheCheckerSaysSo)
{
    // No program folder: an earlier test may have pointed it at the build's.
    struct NoExeFolder {
        // Clears the global ExeFolder and restores it when the scope ends, even if an assertion
        // returns early.
        QString old = std::exchange(ExeFolder, QString());
        ~NoExeFolder() { ExeFolder = old; }
    } noExeFolder;
    child<QPushButton>("updbtn")->click();
    ASSERT_EQ(messages->count(), 1);
    EXPECT_EQ(messages->at(0).at(0).toString(), QStringLiteral("Update application not found."));
}

TEST_F(SettingsPageFixture, UnreadableDatabaseIsReportedAndWritesNothing)
{
    // With the database file removed, the click is expected to change nothing: the record keeps
    // its value, one message appears and no new file is created.
    QFile::remove(file);
    auto *box = child<QCheckBox>("rtlautocorrectchk");
    const bool before = record.RtlAutoCorrect;
    box->click();
    EXPECT_EQ(record.RtlAutoCorrect, before);
    EXPECT_EQ(messages->count(), 1);
    EXPECT_FALSE(QFile::exists(file));
}
