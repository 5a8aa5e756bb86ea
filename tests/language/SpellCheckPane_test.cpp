/*
 * Drives the Spell Check pane of a document frame through its buttons, suggestion list and
 * dictionary combo, and checks both what the pane shows and what the live spelling part holds
 * underneath. PaneFixture builds on SpellFixture: openPane opens the frame, opens the pane item
 * and finds the pane, and every click is followed by FinishCheck so the check that the click
 * started is done before anything is read. The tests walk misspellings to the end, store
 * corrections and user words, handle a right-to-left word, switch and keep a chosen dictionary,
 * run with no dictionary at all, and close the pane with Spell up or down. AvailableDictionaries
 * is a global, cleared at the end of each test that fills it.
 */
#include "SpellingTestSupport.h"

#include "docframe/ComposePaneBar.h"
#include "language/spelling/Tqwcomtool_spellcheck.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace mirevo::test {
namespace {

QString para(const QString &text, const char *dir = "ltr")
{
    // The text is HTML-escaped and the dir value is written unquoted, so para("a<b") gives <p
    // dir=ltr>a&lt;b</p>.
    return QStringLiteral("<p dir=%1>%2</p>").arg(QLatin1String(dir), text.toHtmlEscaped());
}

struct PaneFixture : SpellFixture {
    // Set by openPane; the reopen test looks it up again after opening the item a second time.
    Tqwcomtool_spellcheck *pane = nullptr;

    explicit PaneFixture(const QString &body, bool rtl = false) : SpellFixture(body, rtl) {}

    // Opens the Spell Check item and waits for its first misspelling.
    void openPane()
    {
        open();
        ASSERT_TRUE(frame->compal->OpenItem(ComposePaneBar::SpellCheck));
        pane = qobject_cast<Tqwcomtool_spellcheck *>(frame->compal->Pane(ComposePaneBar::SpellCheck));
        ASSERT_NE(pane, nullptr);
        settle();
    }
    // Lets a check the pane started finish and show its result.
    void settle() { ls->FinishCheck(); }
    // The suggestion texts, in list order.
    QStringList listed() const
    {
        QStringList out;
        for (int i = 0; i < pane->suggestedwrdlst->count(); ++i)
            out << pane->suggestedwrdlst->item(i)->text();
        return out;
    }
    void click(QPushButton *b)
    {
        b->click();
        settle();
    }
    // Offers the shipped English dictionary and "Small", which knows only
    // "teh".
    void offerSmallDictionary()
    {
        // The .dic holds a count, 1, and then its one word; the .aff only declares UTF-8.
        const QString aff = dicts.file(QStringLiteral("small.aff"));
        QFile a(aff), d(dicts.file(QStringLiteral("small.dic")));
        ASSERT_TRUE(a.open(QIODevice::WriteOnly) && d.open(QIODevice::WriteOnly));
        a.write("SET UTF-8\n");
        d.write("1\nteh\n");
        // Entries take the form "name=path". Index 0 is the shipped English dictionary and index 1
        // is Small, which the combo tests pick.
        AvailableDictionaries = {QStringLiteral("English (United States)=") + CommonDictFolder
                                     + QStringLiteral("en_US.oxt"),
                                 QStringLiteral("Small=") + aff};
    }
};

TEST(SpellCheckPane, OpeningShowsTheFirstMisspellingWithItsSuggestions)
{
    // "The" is known, so the walk stops first at "wrold", and the replace box stays empty until a
    // suggestion is chosen.
    PaneFixture f(para(QStringLiteral("The wrold and recieve")));
    f.openPane();
    EXPECT_EQ(f.pane->miswordedit->text(), QStringLiteral("wrold"));
    EXPECT_TRUE(f.listed().contains(QStringLiteral("world")));
    EXPECT_TRUE(f.pane->replacewrdedit->text().isEmpty());
    // The current misspelling has the second style on top of its underline.
    ASSERT_NE(f.ls->CurrentMisspelling(), nullptr);
    // Priority 999 sets this mark apart from the ordinary underlines, which underlined() picks out
    // by priority 0.
    EXPECT_EQ(f.ls->CurrentMisspelling()->style().priority, 999);
    EXPECT_EQ(SpellFixture::textUnder(f.root(), f.ls->CurrentMisspelling()), QStringLiteral("wrold"));
    EXPECT_TRUE(f.said(QStringLiteral("Spell checking")));
    // The part holds the dictionary although Spell is up.
    EXPECT_FALSE(f.ls->SpellHighlightOn());
    // A held dictionary gives a reference other than -1, even with the Spell toggle off.
    EXPECT_NE(f.ls->DictionaryRef(), -1);
}

TEST(SpellCheckPane, ChangeIgnoreAndAddWalkToTheEnd)
{
    PaneFixture f(para(QStringLiteral("One wrold, recieve and mirevoish, then recieve.")));
    f.files.makeNgrams();
    f.openPane();
    // Change needs a replacement.
    f.click(f.pane->spchange);
    EXPECT_TRUE(f.said(QStringLiteral("Spell check: Please select a word from the list or type a word in the box "
                                      "to replace the misspelt word")));
    // A suggestion goes into the box; "No suggestions" and lines with "(" do not.
    auto *item = new QListWidgetItem(QStringLiteral("No suggestions"), f.pane->suggestedwrdlst);
    // The same item is reused with three texts; clicking copies its text into the replace box only
    // when it is a real suggestion.
    f.pane->suggestedwrdlstClick(item);
    EXPECT_TRUE(f.pane->replacewrdedit->text().isEmpty());
    item->setText(QStringLiteral("(x)"));
    f.pane->suggestedwrdlstClick(item);
    EXPECT_TRUE(f.pane->replacewrdedit->text().isEmpty());
    item->setText(QStringLiteral("world"));
    f.pane->suggestedwrdlstClick(item);
    EXPECT_EQ(f.pane->replacewrdedit->text(), QStringLiteral("world"));

    // With this checked, the change below is also stored as a correction in the "eng" corrections
    // database.
    f.pane->addtoautocorrectchk->click();
    EXPECT_TRUE(f.ls->AutoCorrectChanges());
    f.click(f.pane->spchange);
    EXPECT_EQ(f.text(), QStringLiteral("One world, recieve and mirevoish, then recieve."));
    // After a change, the walk moves on by itself to the next misspelling.
    EXPECT_EQ(f.pane->miswordedit->text(), QStringLiteral("recieve"));
    {
        SqliteDatabase db = TypeAssistFiles::OpenCorrections(
            TypeAssistFiles::CorrectionsPath(f.files.folder(), QStringLiteral("eng")), SqliteDatabase::ReadOnly);
        SqliteStatement q(db, QStringLiteral("select word from corrections where misspelt='wrold'"));
        ASSERT_TRUE(q.step());
        EXPECT_EQ(q.text(0), QStringLiteral("world"));
    }

    // Ignore skips every "recieve".
    f.click(f.pane->spignore);
    // Both "recieve" are passed over, so mirevoish comes next.
    EXPECT_EQ(f.pane->miswordedit->text(), QStringLiteral("mirevoish"));
    f.click(f.pane->spexplain);
    f.click(f.pane->spexplain);
    // Pressing Explain twice still leaves one such line among the frame's messages.
    EXPECT_EQ(f.lines.count(TQWDocFrm::MessageLine(
                  QStringLiteral("The word \"mirevoish\" was not found in the dictionary"))),
              1);

    f.click(f.pane->spaddword);
    // The user word list, which the fixture created empty, now holds just the added word, and no
    // misspelling is left.
    EXPECT_EQ(UserWordList::ReadWords(UserDictFolder + QStringLiteral("user.tmd")),
              QStringList{QStringLiteral("mirevoish")});
    // Nothing left: everything is emptied and disabled.
    EXPECT_TRUE(f.said(QStringLiteral("Spell check complete")));
    for (QWidget *w : std::initializer_list<QWidget *>{f.pane->miswordedit, f.pane->replacewrdedit,
                                                       f.pane->suggestedwrdlst, f.pane->spchange, f.pane->spignore,
                                                       f.pane->spexplain, f.pane->spaddword})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(f.pane->miswordedit->text().isEmpty());
    EXPECT_EQ(f.ls->CurrentMisspelling(), nullptr);
    // No highlight segment remains: the current-misspelling mark and the underlines are both gone.
    EXPECT_TRUE(f.doc()->markupServices().segments().isEmpty());

    // Restart checks everything again (the ignored word stays ignored in
    // this frame) and enables what it shows.
    f.caretAt(int(f.text().size()));
    f.type(QStringLiteral(" speling"));
    f.click(f.pane->sprestartbtn);
    // "recieve" stays ignored in this frame, so the new word is the only one found.
    EXPECT_EQ(f.words(), QStringList{QStringLiteral("speling")});
    EXPECT_EQ(f.pane->miswordedit->text(), QStringLiteral("speling"));
    EXPECT_TRUE(f.pane->spchange->isEnabled());
    EXPECT_TRUE(f.pane->spaddword->isEnabled());
}

TEST(SpellCheckPane, RightToLeftWordShowsWithALeadingBlankAndIsStoredWithout)
{
    const QString madeUp = QStringLiteral("\u0784\u07A6\u0790\u07B0\u0784\u07A6\u0790\u07B0");
    const QString fixed = QStringLiteral("\u0784\u07A6\u0790\u07B0");
    // madeUp is fixed written twice. The Thaana pair lists fixed but not the doubled form, so
    // madeUp is the one misspelling.
    PaneFixture f(para(madeUp, "rtl"), true);
    f.useThaanaPair();
    f.files.makeNgrams(QStringLiteral("div"));
    f.openPane();
    // A right-to-left misspelling is shown with one blank in front of it.
    EXPECT_EQ(f.pane->miswordedit->text(), u' ' + madeUp);
    f.pane->addtoautocorrectchk->setChecked(true);
    f.pane->replacewrdedit->setText(fixed);
    f.click(f.pane->spchange);
    EXPECT_EQ(f.text(), fixed);
    const QString corr = TypeAssistFiles::CorrectionsPath(f.files.folder(), QStringLiteral("div"));
    SqliteDatabase db = TypeAssistFiles::OpenCorrections(corr, SqliteDatabase::ReadOnly);
    SqliteStatement q(db, QStringLiteral("select misspelt from corrections"));
    ASSERT_TRUE(q.step());
    // The misspelt word is stored in the "div" corrections database without the leading blank.
    EXPECT_EQ(q.text(0), madeUp);
}

TEST(SpellCheckPane, ChoosingADictionaryChecksEverythingWithIt)
{
    PaneFixture f(para(QStringLiteral("teh wrold")));
    f.offerSmallDictionary();
    f.openPane();
    // Both offered dictionaries are listed.
    EXPECT_EQ(f.pane->cmbdictionary->count(), 2);
    EXPECT_EQ(f.pane->cmbdictionary->currentIndex(), 0);  // the shipped one the document uses
    // The shipped English dictionary does not know "teh", so both words are marked.
    EXPECT_EQ(f.words(), (QStringList{QStringLiteral("teh"), QStringLiteral("wrold")}));
    const int old = f.ls->DictionaryRef();
    f.pane->cmbdictionary->setCurrentIndex(1);
    f.pane->cmbdictionaryChange();
    f.settle();
    // Switching drops every reference to the old dictionary and checks the document again with
    // Small, which knows "teh".
    EXPECT_EQ(DictionaryReferenceCount(old), 0);
    EXPECT_EQ(f.ls->DictionaryListIndex(), 1);
    EXPECT_EQ(f.words(), QStringList{QStringLiteral("wrold")});
    EXPECT_EQ(f.pane->miswordedit->text(), QStringLiteral("wrold"));
    // AvailableDictionaries is global and would otherwise carry over into later tests.
    AvailableDictionaries.clear();
}

// The choice holds for the document: reopening the pane and the Spell
// toggle check with the dictionary the combo shows.
TEST(SpellCheckPane, TheChosenDictionaryHoldsWhenThePaneIsReopened)
{
    PaneFixture f(para(QStringLiteral("teh wrold")));
    f.offerSmallDictionary();
    f.openPane();
    f.pane->cmbdictionary->setCurrentIndex(1);
    f.pane->cmbdictionaryChange();
    f.settle();
    ASSERT_EQ(f.words(), QStringList{QStringLiteral("wrold")});

    // Closed with Spell up, the dictionaries are given back.
    f.frame->compal->CloseItem(ComposePaneBar::SpellCheck);
    // Processing events lets the close complete before the reference is read.
    QApplication::processEvents();
    // -1 means the part now holds no dictionary.
    ASSERT_EQ(f.ls->DictionaryRef(), -1);
    ASSERT_TRUE(f.frame->compal->OpenItem(ComposePaneBar::SpellCheck));
    f.pane = qobject_cast<Tqwcomtool_spellcheck *>(f.frame->compal->Pane(ComposePaneBar::SpellCheck));
    ASSERT_NE(f.pane, nullptr);
    f.settle();
    // The reopened pane shows Small again, not the shipped default.
    EXPECT_EQ(f.pane->cmbdictionary->currentText(), QStringLiteral("Small"));
    EXPECT_EQ(f.words(), QStringList{QStringLiteral("wrold")});

    f.frame->compal->CloseItem(ComposePaneBar::SpellCheck);
    QApplication::processEvents();
    // With the pane closed, the Spell toggle also checks with Small.
    f.spellOn();
    EXPECT_EQ(f.words(), QStringList{QStringLiteral("wrold")});
    AvailableDictionaries.clear();
}

TEST(SpellCheckPane, WithoutADictionaryNothingIsMarkedAndAddWordIsOff)
{
    PaneFixture f(para(QStringLiteral("wrold")));
    // The shipped dictionary folder now points at a path with nothing in it, so no dictionary can
    // load.
    CommonDictFolder = f.dicts.path() + QStringLiteral("/none/");
    f.openPane();
    EXPECT_TRUE(f.said(QStringLiteral("Cannot load dictionary")));
    EXPECT_TRUE(f.ls->BadSpellings().isEmpty());
    EXPECT_FALSE(f.pane->spaddword->isEnabled());
}

TEST(SpellCheckPane, ClosingLeavesUnderlinesOnlyWhileSpellIsDown)
{
    PaneFixture f(para(QStringLiteral("wrold")));
    f.openPane();
    ASSERT_FALSE(f.ls->BadSpellings().isEmpty());
    const int ref = f.ls->DictionaryRef();
    f.frame->compal->CloseItem(ComposePaneBar::SpellCheck);
    QApplication::processEvents();
    // With Spell down, closing the pane removes its underlines and releases the dictionary it
    // took.
    EXPECT_TRUE(f.ls->BadSpellings().isEmpty());
    EXPECT_EQ(DictionaryReferenceCount(ref), 0);

    // With Spell up, the underlines outlive the pane; only the current-misspelling mark goes.
    f.spellOn();
    ASSERT_TRUE(f.frame->compal->OpenItem(ComposePaneBar::SpellCheck));
    f.settle();
    f.frame->compal->CloseItem(ComposePaneBar::SpellCheck);
    f.settle();
    EXPECT_EQ(f.words(), QStringList{QStringLiteral("wrold")});
    EXPECT_EQ(f.ls->CurrentMisspelling(), nullptr);
}

} // namespace
} // namespace mirevo::test
