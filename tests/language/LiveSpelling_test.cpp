/*
 * Live spell checking of a compose frame is driven here through SpellFixture: a body is loaded,
 * Spell is switched on, and the marked words, the underlines and the dictionary loan are compared
 * with what the text holds. Parameterised tables cover which words are marked, and seeded random
 * edits compare an incremental check with a full one. A long document lets a check be stopped
 * after one slice to test cancelling, reloading and switching dictionaries. Further tests cover
 * the context menu's suggestions and Ignore, the shipped Dhivehi package, and autocorrection
 * through the Type Assist correction database. Results are read after FinishCheck, because the
 * check runs in slices.
 */
#include "SpellingTestSupport.h"

#include "services/spell/TNHunspell.h"

#include <QMenu>
#include <QRandomGenerator>

#include <algorithm>

namespace mirevo::test {
namespace {

const QString Dhivehi = QStringLiteral("\u078B\u07A8\u0788\u07AC\u0780\u07A8");  // ދިވެހި
const QString Language = QStringLiteral("\u0784\u07A6\u0790\u07B0");            // ބަސް
const QString Maldives = QStringLiteral("\u0783\u07A7\u0787\u07B0\u0796\u07AC");  // ރާއްޖެ
// Made up: ބަސް twice.
const QString MadeUp = Language + Language;

QString para(const QString &text, bool rtl = false)
{
    // The text is escaped, so test words stay text; rtl selects the direction used by the Thaana
    // cases.
    return QStringLiteral("<p dir=%1>%2</p>").arg(rtl ? u"rtl" : u"ltr", text.toHtmlEscaped());
}

// ---------------------------------------------------------------------------
// Which words are marked

struct WordsCase {
    const char *name;
    QString body;
    bool rtl;
    // Loads the Thaana dictionary pair as well as the English one.
    bool thaanaPair;
    // Expected words in document order, each whole.
    QStringList marked;
};

// gtest prints a case by its name instead of its raw strings.
void PrintTo(const WordsCase &c, std::ostream *os) { *os << c.name; }

class LiveSpellingWords : public ::testing::TestWithParam<WordsCase> {};

TEST_P(LiveSpellingWords, MarksOnlyMisspeltWordsWithTheirWholeText)
{
    const WordsCase &c = GetParam();
    SpellFixture f(c.body, c.rtl);
    if (c.thaanaPair)
        f.useThaanaPair();
    f.open();
    f.spellOn();
    EXPECT_EQ(f.words(), c.marked);
    // The underline covers the word as found: marks never split off.
    EXPECT_EQ(f.underlined(), c.marked);
    // A word starting at U+0780 or above, the start of the Thaana block, is expected to carry
    // direction 1; others 0.
    for (const auto &b : f.ls->BadSpellings())
        EXPECT_EQ(b.direction, b.word.at(0).unicode() >= 0x0780 ? 1 : 0) << b.word.toStdString();
    // The underline is an overlay: the document's markup is unchanged.
    EXPECT_FALSE(f.root()->innerHTML().contains(QLatin1String("span")));
}

INSTANTIATE_TEST_SUITE_P(
    Table, LiveSpellingWords,
    ::testing::Values(
        WordsCase{"English", para(QStringLiteral("Teh cat has 2nd e.g. recieve")), false, false,
                  {QStringLiteral("Teh"), QStringLiteral("recieve")}},
        WordsCase{"Punctuation", para(QStringLiteral("(wrold), don't 12.5.2020 foo_bar well.")), false, false,
                  {QStringLiteral("wrold")}},
        WordsCase{"SplitByMarkup", QStringLiteral("<p>re<b>ciev</b>e the <i>cat</i></p>"), false, false,
                  {QStringLiteral("recieve")}},
        WordsCase{"Thaana", para(Dhivehi + u' ' + Language + u' ' + MadeUp + u' ' + Maldives, true), true, true,
                  {MadeUp}},
        WordsCase{"MixedLine", para(QStringLiteral("The ") + MadeUp + QStringLiteral(" wrold ") + Dhivehi), false,
                  true, {MadeUp, QStringLiteral("wrold")}},
        WordsCase{"Blocks", QStringLiteral("<p>one wrold</p><ul><li>a scond item</li></ul>"
                                           "<table><tr><td>cell tabel</td></tr></table>"),
                  false, false, {QStringLiteral("wrold"), QStringLiteral("scond"), QStringLiteral("tabel")}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(LiveSpellingToggle, OffRemovesEveryUnderlineAndGivesTheDictionaryBack)
{
    SpellFixture f(para(QStringLiteral("wrold and recieve")));
    f.open();
    f.spellOn();
    ASSERT_EQ(f.words().size(), 2);
    // -1 means no dictionary is borrowed; with Spell on, this frame holds the only reference.
    const int ref = f.ls->DictionaryRef();
    ASSERT_NE(ref, -1);
    EXPECT_EQ(DictionaryReferenceCount(ref), 1);
    // Segments use the two styles of the table.
    const engine::RenderStyle &m = f.ls->MisspellingStyle(), &cur = f.ls->CurrentMisspellingStyle();
    EXPECT_EQ(m.underline, engine::RenderStyle::Underline::Single);
    EXPECT_EQ(m.underlineColor, QColor(Qt::red));
    EXPECT_EQ(m.textColor, QColor(Qt::black));
    EXPECT_FALSE(m.defaultTextSelection);
    EXPECT_EQ(cur.textColor, QColor(Qt::red));
    EXPECT_EQ(cur.priority, 999);

    // A second click on Spell switches checking off.
    f.frame->ctspellhilite->click();
    EXPECT_FALSE(f.ls->SpellHighlightOn());
    EXPECT_TRUE(f.ls->BadSpellings().isEmpty());
    EXPECT_TRUE(f.doc()->markupServices().segments().isEmpty());
    EXPECT_EQ(f.ls->DictionaryRef(), -1);
    // The loan ends: the count for the old reference drops to 0.
    EXPECT_EQ(DictionaryReferenceCount(ref), 0);
    // On again: borrowed again and the same words marked.
    f.spellOn();
    EXPECT_EQ(f.words(), (QStringList{QStringLiteral("wrold"), QStringLiteral("recieve")}));
}

TEST(LiveSpellingToggle, NoDictionaryMarksNothingAndSaysSo)
{
    SpellFixture f(para(QStringLiteral("wrold")));
    // The folder does not exist, so no dictionary loads.
    CommonDictFolder = f.dicts.path() + QStringLiteral("/none/");
    f.open();
    f.spellOn();
    EXPECT_TRUE(f.ls->BadSpellings().isEmpty());
    EXPECT_EQ(f.ls->DictionaryRef(), -1);
    EXPECT_TRUE(f.said(QStringLiteral("Cannot load dictionary")));
}

// A setting that names a missing file falls back on the shipped package.
TEST(LiveSpellingToggle, MissingSettingFileUsesTheShippedPackage)
{
    SpellFixture f(para(QStringLiteral("wrold")));
    // The setting names a file that is never created.
    HostSettings().LtrDictionary = f.dicts.path() + QStringLiteral("/gone.oxt");
    f.open();
    f.spellOn();
    EXPECT_EQ(f.words(), QStringList{QStringLiteral("wrold")});
}

// ---------------------------------------------------------------------------
// Ignore and add to dictionary

TEST(LiveSpellingIgnore, IgnoredWordIsNotMarkedAgainInThisFrame)
{
    SpellFixture f(para(QStringLiteral("wrold one wrold two recieve")));
    f.open();
    f.spellOn();
    ASSERT_EQ(f.words().size(), 3);
    // The word comes through the editor's hook with blanks around it and is stored trimmed; both
    // occurrences are unmarked.
    f.ed->hooks.IgnoreSpelling(QStringLiteral(" wrold "));
    f.ls->FinishCheck();
    EXPECT_EQ(f.ls->IgnoredWords(), QStringList{QStringLiteral("wrold")});
    EXPECT_EQ(f.words(), QStringList{QStringLiteral("recieve")});
    // A full check agrees.
    f.ls->ClearSpellHighlights();
    f.ls->HighlightMisspellings();
    f.ls->FinishCheck();
    EXPECT_EQ(f.words(), QStringList{QStringLiteral("recieve")});
    // Kept sorted.
    f.ls->IgnoreSpelling(QStringLiteral("abc"));
    f.ls->IgnoreSpelling(QStringLiteral("wrold"));
    EXPECT_EQ(f.ls->IgnoredWords(), (QStringList{QStringLiteral("abc"), QStringLiteral("wrold")}));
}

TEST(LiveSpellingAddToDictionary, OneRowAndUnmarkedInAnotherDocumentSharingTheDictionary)
{
    // The same word with and without a capital: both are marked before it is added.
    SpellFixture f(para(QStringLiteral("Mirevoish text mirevoish")));
    f.writeDocument(QStringLiteral("Other.QWDoc"), para(QStringLiteral("more mirevoish")));
    f.open();
    auto other = SpellFixture::openFrame(f.docs.file(QStringLiteral("Other.QWDoc")), nullptr);
    auto *ls2 = other->Part<LiveSpelling>();
    f.spellOn();
    other->ctspellhilite->click();
    ls2->FinishCheck();
    ASSERT_EQ(f.words(), (QStringList{QStringLiteral("Mirevoish"), QStringLiteral("mirevoish")}));
    ASSERT_EQ(ls2->BadSpellings().size(), 1);
    // Both frames borrow the same dictionary.
    EXPECT_EQ(ls2->DictionaryRef(), f.ls->DictionaryRef());

    f.ed->hooks.AddToDictionary(QStringLiteral("mirevoish"));
    f.ls->FinishCheck();
    // Index 0 names the first bad spelling, whose word is already added.
    f.ls->AddToUserDictionary(0);  // again: no second row
    EXPECT_TRUE(f.said(QStringLiteral("New word mirevoish added.")));
    EXPECT_EQ(UserWordList::ReadWords(UserDictFolder + QStringLiteral("user.tmd")),
              QStringList{QStringLiteral("mirevoish")});
    // Hunspell takes a capital of an added word too.
    EXPECT_TRUE(f.words().isEmpty());
    // The other document sees the added word only after a full recheck.
    ls2->ClearSpellHighlights();
    ls2->HighlightMisspellings();
    ls2->FinishCheck();
    EXPECT_TRUE(ls2->BadSpellings().isEmpty());
}

// ---------------------------------------------------------------------------
// Incremental checks equal full ones

class LiveSpellingIncremental : public ::testing::TestWithParam<quint32> {};

TEST_P(LiveSpellingIncremental, RandomEditsGiveTheSameMisspellingsAsAFullCheck)
{
    // Twelve paragraphs with three misspellings each.
    QString body;
    for (int i = 0; i < 12; ++i)
        body += para(QStringLiteral("Paragraph %1 has wrold and teh words, recieve them.").arg(i));
    SpellFixture f(body);
    f.open();
    f.spellOn();
    // The seed comes from the parameter, so a failing run can be replayed.
    QRandomGenerator rng(GetParam());
    const QStringList pieces = {QStringLiteral("fine "), QStringLiteral("wrnog "), QStringLiteral("speling "),
                                QStringLiteral("x"), QStringLiteral("y ")};
    for (int step = 0; step < 40; ++step) {
        const int len = f.text().size();
        // bounded's upper limit is exclusive, so the caret may go anywhere from 0 to the text's
        // end inclusive.
        f.caretAt(int(rng.bounded(len + 1)));
        const int action = int(rng.bounded(5));
        SCOPED_TRACE(action);
        switch (action) {
        case 0:
            f.type(pieces[int(rng.bounded(pieces.size()))]);
            break;
        case 1:
            f.key(Qt::Key_Return, QStringLiteral("\r"));
            break;
        case 2:
            // n runs down from a value in 0..7 to 0, so one to eight backspaces; n=0 gives one.
            for (int n = int(rng.bounded(8)); n >= 0; --n)
                f.key(Qt::Key_Backspace);
            break;
        case 3:
            f.ed->pastit(QStringLiteral("<p>pasted wrold</p><p>and mroe</p>"));
            break;
        default: {
            // A selection over a block boundary, deleted.
            engine::TextFlow flow(f.root());
            // b is capped at the text length, so the range never runs past the end.
            const int a = int(rng.bounded(len)), b = std::min(len, a + int(rng.bounded(60)));
            engine::TextRange r(f.doc(), f.root(), f.frame->com_le);
            r.setRange(flow.position(a), flow.position(b));
            r.select();
            f.key(Qt::Key_Delete);
            break;
        }
        }
        // A blank after each action finishes any word at the caret before the incremental result
        // is read.
        f.type(QStringLiteral(" "));
        f.ls->FinishCheck();
        const QStringList incremental = f.words(), under = f.underlined();
        f.ls->ClearSpellHighlights();
        f.ls->HighlightMisspellings();
        f.ls->FinishCheck();
        // The lists are joined into strings so a mismatch prints readably, with the step number.
        ASSERT_EQ(incremental.join(u' ').toStdString(), f.words().join(u' ').toStdString()) << "step " << step;
        ASSERT_EQ(under.join(u' ').toStdString(), f.underlined().join(u' ').toStdString()) << "step " << step;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, LiveSpellingIncremental, ::testing::Values(20261213u, 7u, 4242u));

// ---------------------------------------------------------------------------
// Cancellation

struct LongDocument : SpellFixture {
    LongDocument() : SpellFixture(body()) {}
    static QString body()
    {
        QString b;
        // Four misspellings per line: wrold, teh, recieve and speling.
        for (int i = 0; i < 3000; ++i)
            b += para(QStringLiteral("Line %1 wrold teh recieve speling the cat sat on the mat.").arg(i));
        return b;
    }
    // Presses Spell and runs one slice of the check.
    int startAndRunOneSlice()
    {
        frame->ctspellhilite->click();
        // The check has more to do after one slice, so it stays running while the test cuts in.
        EXPECT_TRUE(ls->RunOneSlice());
        return ls->DictionaryRef();
    }
};

TEST(LiveSpellingCancel, SpellReleasedMidRunLeavesNoUnderlineAndNoLoan)
{
    LongDocument f;
    f.open();
    const int ref = f.startAndRunOneSlice();
    EXPECT_FALSE(f.ls->BadSpellings().isEmpty());
    // Spell is released while the run is unfinished.
    f.frame->ctspellhilite->click();
    EXPECT_FALSE(f.ls->Checking());
    EXPECT_TRUE(f.doc()->markupServices().segments().isEmpty());
    EXPECT_EQ(DictionaryReferenceCount(ref), 0);
    // Queued work gets a chance to run; the list must stay empty, so nothing from the cancelled
    // run comes back.
    QApplication::processEvents();
    EXPECT_TRUE(f.ls->BadSpellings().isEmpty());
}

TEST(LiveSpellingCancel, FrameClosedMidRunGivesTheDictionaryBack)
{
    LongDocument f;
    f.open();
    const int ref = f.startAndRunOneSlice();
    // The frame is destroyed mid-run; queued work runs before the count is checked.
    f.frame.reset();
    QApplication::processEvents();
    EXPECT_EQ(DictionaryReferenceCount(ref), 0);
}

TEST(LiveSpellingCancel, DictionarySwitchedMidRunChecksWithTheNewOneOnly)
{
    LongDocument f;
    f.open();
    const int ref = f.startAndRunOneSlice();
    // A pair that knows every word of the document.
    const QString aff = f.dicts.file(QStringLiteral("all.aff"));
    {
        QFile a(aff), d(f.dicts.file(QStringLiteral("all.dic")));
        ASSERT_TRUE(a.open(QIODevice::WriteOnly) && d.open(QIODevice::WriteOnly));
        a.write("SET UTF-8\n");
        // The first line is the word count, 10, then the ten words; the digits of the line numbers
        // are not words to check.
        d.write("10\nLine\nwrold\nteh\nrecieve\nspeling\nthe\ncat\nsat\non\nmat\n");
    }
    // The list is global and holds one entry, used as index 0 and cleared at the end.
    AvailableDictionaries = {QStringLiteral("Test=") + aff};
    EXPECT_TRUE(f.ls->ChangeDictionary(0));
    // Switching gives up the old loan at once.
    EXPECT_EQ(DictionaryReferenceCount(ref), 0);
    f.ls->FinishCheck();
    // No underline of the old run is left.
    EXPECT_TRUE(f.ls->BadSpellings().isEmpty());
    EXPECT_TRUE(f.doc()->markupServices().segments().isEmpty());
    AvailableDictionaries.clear();
}

TEST(LiveSpellingCancel, DocumentReloadedMidRunForgetsTheOldUnderlines)
{
    LongDocument f;
    f.open();
    f.startAndRunOneSlice();
    // Reopening the document mid-run must drop the old underlines.
    Lifecycle(*f.frame)->OpenDocument(f.path, 'e', false);
    QSignalSpy done(f.ls, &LiveSpelling::checkFinished);
    f.ls->FinishCheck();
    QApplication::processEvents();
    // 3000 lines times four misspellings, with no duplicates left by the earlier run.
    EXPECT_EQ(f.words().size(), 3000 * 4);
    EXPECT_EQ(f.underlined().size(), 3000 * 4);
}

// ---------------------------------------------------------------------------
// Context menu

QList<QAction *> visibleActions(QMenu *menu)
{
    // Hidden items and separators are skipped, so indexes match what the user sees.
    QList<QAction *> out;
    for (QAction *a : menu->actions())
        if (a->isVisible() && !a->isSeparator())
            out << a;
    return out;
}

TEST(LiveSpellingMenu, SuggestionsInReverseOrderAboveTheFixedItems)
{
    SpellFixture f(para(QStringLiteral("the wrold is wrold")));
    f.open();
    f.spellOn();
    ASSERT_EQ(f.words().size(), 2);
    // A right click inside the first "wrold" (the caret elsewhere).
    f.caretAt(0);
    // Offset 6 is inside the first "wrold" (offsets 4-8) while the caret sits at 0, so the menu
    // follows the click point.
    f.ls->BuildSpellMenu(f.screenPointAt(6));
    QMenu *menu = f.ed->cntxmnu();
    QStringList expected;
    f.ls->GetSpellSuggestions(QStringLiteral("wrold"), expected);
    ASSERT_FALSE(expected.isEmpty());
    // Suggestions are listed in the reverse of GetSpellSuggestions' order.
    std::reverse(expected.begin(), expected.end());
    const QList<QAction *> shown = visibleActions(menu);
    ASSERT_GT(shown.size(), expected.size());
    QStringList captions;
    for (int i = 0; i < expected.size(); ++i) {
        captions << shown[i]->text();
        // 500 tags a suggestion item; the tooltip holds the serial of the bad spelling it belongs
        // to.
        EXPECT_EQ(shown[i]->data().toInt(), 500);
        EXPECT_EQ(shown[i]->toolTip(), QString::number(f.ls->BadSpellings()[0].serial));
    }
    EXPECT_EQ(captions, expected);
    QStringList rest;
    for (int i = int(expected.size()); i < shown.size(); ++i)
        rest << QString::number(shown[i]->data().toInt());
    // The fixed items tagged 107 and 108 are shown for a marked word.
    EXPECT_TRUE(rest.contains(QStringLiteral("107")));
    EXPECT_TRUE(rest.contains(QStringLiteral("108")));
    // Nothing is selected: Cut, Copy and Delete are off like their buttons.
    for (QAction *a : shown) {
        const int tag = a->data().toInt();
        if (tag == ComposeEditor::TagCut || tag == ComposeEditor::TagCopy || tag == ComposeEditor::TagDelete) {
            EXPECT_FALSE(a->isEnabled()) << tag;
        }
    }
    menu->hide();

    // A second popup replaces the suggestions; an unmarked word gets none.
    f.caretAt(0);
    // Offset 1 is in "the", which is not marked, so no suggestions and neither 107 nor 108.
    f.ls->BuildSpellMenu(f.screenPointAt(1));
    for (QAction *a : visibleActions(menu))
        EXPECT_NE(a->data().toInt(), 500);
    const QList<QAction *> all = menu->actions();
    EXPECT_FALSE(std::any_of(all.begin(), all.end(), [](QAction *a) {
        return a->isVisible() && (a->data().toInt() == 107 || a->data().toInt() == 108);
    }));
    menu->hide();
}

TEST(LiveSpellingMenu, SuggestionReplacesItsWordAndNothingOnceTheWordChanged)
{
    SpellFixture f(para(QStringLiteral("a wrold b wrold")));
    f.open();
    f.spellOn();
    // Offset 3 is inside the first "wrold" (offsets 2-6).
    f.ls->BuildSpellMenu(f.screenPointAt(3));
    QMenu *menu = f.ed->cntxmnu();
    QAction *world = nullptr;
    for (QAction *a : menu->actions())
        if (a->data().toInt() == 500 && a->text() == QLatin1String("world"))
            world = a;
    ASSERT_NE(world, nullptr);
    menu->hide();
    // The item is triggered after the menu is hidden; only the first word is replaced.
    world->trigger();
    f.ls->FinishCheck();
    EXPECT_EQ(f.text(), QStringLiteral("a world b wrold"));
    EXPECT_EQ(f.words(), QStringList{QStringLiteral("wrold")});

    // The second one's item, then its word is edited before the click.
    f.caretAt(0);
    // Offset 12 is inside the second "wrold" (offsets 10-14).
    f.ls->BuildSpellMenu(f.screenPointAt(12));
    world = nullptr;
    for (QAction *a : menu->actions())
        if (a->data().toInt() == 500 && a->text() == QLatin1String("world"))
            world = a;
    ASSERT_NE(world, nullptr);
    menu->hide();
    // The word becomes "wroldx" before the click, so the stale suggestion changes nothing.
    f.caretAt(15);
    f.type(QStringLiteral("x"));
    world->trigger();
    f.ls->FinishCheck();
    EXPECT_EQ(f.text(), QStringLiteral("a world b wroldx"));
    EXPECT_EQ(f.words(), QStringList{QStringLiteral("wroldx")});
}

// Ignore from the menu of a word with the caret inside it: the word is
// no longer marked and the caret goes on past it, ready for the next one.
TEST(LiveSpellingMenu, IgnoreTakesTheCaretPastTheWord)
{
    struct Case {
        const char *name;
        QString body;
        int caret;     // inside the misspelt word
        QString word;
        int after;     // where the caret ends
    };
    // "after" is where the next word starts: in "the wrold is here", "is" starts at 10; in the
    // Thaana line, Dhivehi is 6 characters, a blank, MadeUp is 8, a blank, so 16.
    const Case cases[] = {
        {"middle of a word", para(QStringLiteral("the wrold is here")), 6, QStringLiteral("wrold"), 10},
        {"last word", para(QStringLiteral("the wrold")), 5, QStringLiteral("wrold"), 9},
        {"Thaana", para(Dhivehi + u' ' + MadeUp + u' ' + Maldives, true), int(Dhivehi.size()) + 3, MadeUp,
         int(Dhivehi.size() + MadeUp.size()) + 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The body's direction chooses both the paragraph's direction and the Thaana pair.
        SpellFixture f(c.body, c.body.contains(u"rtl"));
        if (c.body.contains(u"rtl"))
            f.useThaanaPair();
        f.open();
        f.spellOn();
        ASSERT_TRUE(f.words().contains(c.word));
        f.caretAt(c.caret);
        f.ls->BuildSpellMenu(f.screenPointAt(c.caret));
        QMenu *menu = f.ed->cntxmnu();
        QAction *ignore = nullptr;
        for (QAction *a : menu->actions())
            if (a->isVisible() && a->data().toInt() == ComposeEditor::TagIgnore)
                ignore = a;
        ASSERT_NE(ignore, nullptr);
        menu->hide();
        ignore->trigger();
        f.ls->FinishCheck();
        EXPECT_FALSE(f.words().contains(c.word));
        EXPECT_EQ(f.ls->IgnoredWords(), QStringList{c.word});
        engine::Selection *sel = f.frame->com_le->selection();
        EXPECT_TRUE(sel->isCollapsed());
        // The caret is checked by its index in the flat text.
        EXPECT_EQ(engine::TextFlow(f.root()).indexOf(sel->focus()), c.after);
    }
}

// ---------------------------------------------------------------------------
// The shipped Dhivehi dictionary

TEST(LiveSpellingDhivehiPackage, CommonWordsPassAndADoubledLetterFails)
{
    const QString pkg = shareDir() + QStringLiteral("dictionaries/dv_MV.oxt");
    // The test is skipped where the package is not installed.
    if (!QFileInfo::exists(pkg))
        GTEST_SKIP() << "tesseract-ocr-div is not installed";
    TNHunspell d;
    ASSERT_TRUE(d.LoadDictionary(pkg)) << d.LastError().toStdString();
    EXPECT_TRUE(d.Locales().startsWith(QLatin1String("dv")));
    for (const QString &w : {Dhivehi, Language, Maldives})
        EXPECT_TRUE(d.Spell(w)) << w.toStdString();
    // ދދިވެހި
    const QString doubled = QStringLiteral("\u078B") + Dhivehi;
    EXPECT_FALSE(d.Spell(doubled));
    QStringList s;
    d.Suggest(doubled, s);
    EXPECT_TRUE(s.contains(Dhivehi));
}

// ---------------------------------------------------------------------------
// Autocorrect

struct AutoCorrectCase {
    const char *name;
    QString typed;
    QString result;
};

void PrintTo(const AutoCorrectCase &c, std::ostream *os) { *os << c.name; }

class AutoCorrectTyping : public ::testing::TestWithParam<AutoCorrectCase> {};

TEST_P(AutoCorrectTyping, WordBeforeTheBlankIsCorrectedAndUndoBringsItBack)
{
    const AutoCorrectCase &c = GetParam();
    SpellFixture f(para(QStringLiteral("x")));
    // The ngrams file is made so that Type Assist can be switched on.
    f.files.makeNgrams();
    f.open();
    {
        SpellFixture *fx = &f;
        ASSERT_TRUE(fx->ls->AddAutoCorrection(QStringLiteral("Teh"), QStringLiteral("the")));
        // The table is searched without regard to case, so "teh" hits the entry added first.
        ASSERT_TRUE(fx->ls->AddAutoCorrection(QStringLiteral("teh"), QStringLiteral("other")));  // kept: first wins
    }
    f.frame->cttypeassist->click();
    ASSERT_TRUE(f.frame->Part<TypeAssist>()->TypeAssistOn());
    f.caretAt(1);
    // The blank after the word triggers the correction; a capital typed is kept, so "Teh" becomes
    // "The".
    f.type(QStringLiteral(" ") + c.typed + u' ');
    // (The flat text drops the line's last blank.)
    EXPECT_EQ(f.text(), QStringLiteral("x ") + c.result);
    // The Unknown row has nothing to undo.
    if (c.result != c.typed) {
        f.ed->UndoCompose();
        EXPECT_EQ(f.text(), QStringLiteral("x ") + c.typed);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, AutoCorrectTyping,
                         ::testing::Values(AutoCorrectCase{"LowerCase", QStringLiteral("teh"), QStringLiteral("the")},
                                           AutoCorrectCase{"Capital", QStringLiteral("Teh"), QStringLiteral("The")},
                                           AutoCorrectCase{"Unknown", QStringLiteral("tehx"), QStringLiteral("tehx")}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(AutoCorrectTable, MissingFileIsCreatedAndADamagedOneIsReported)
{
    SpellFixture f(para(QStringLiteral("x")));
    f.open();
    const QString corr = TypeAssistFiles::CorrectionsPath(f.files.folder(), QStringLiteral("eng"));
    ASSERT_FALSE(QFileInfo::exists(corr));
    // Blanks are trimmed and both words lowercased: " Recieve " is stored as "recieve", "Receive"
    // as "receive".
    EXPECT_TRUE(f.ls->AddAutoCorrection(QStringLiteral(" Recieve "), QStringLiteral("Receive")));
    {
        SqliteDatabase db = TypeAssistFiles::OpenCorrections(corr, SqliteDatabase::ReadOnly);
        SqliteStatement q(db, QStringLiteral("select misspelt, word from corrections"));
        ASSERT_TRUE(q.step());
        EXPECT_EQ(q.text(0), QStringLiteral("recieve"));
        EXPECT_EQ(q.text(1), QStringLiteral("receive"));
        EXPECT_FALSE(q.step());
    }
    QFile bad(corr);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Overwrites the file with bytes that are no database.
    bad.write("not a database at all, not at all");
    bad.close();
    EXPECT_FALSE(f.ls->AddAutoCorrection(QStringLiteral("wrold"), QStringLiteral("world")));
    bool reported = false;
    // The message has a detail after the colon, so each line is searched for its start.
    for (const QString &l : f.lines)
        reported = reported || l.contains(QLatin1String("Cannot open the correction list: "));
    EXPECT_TRUE(reported);
}

} // namespace
} // namespace mirevo::test
