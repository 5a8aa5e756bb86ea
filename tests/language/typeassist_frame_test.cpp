// Type assist in a whole document frame: the toggle, the box by the caret,
// picking with digits and the mouse, the caret moving away, learning after
// a save and "Add to Type Assist", in English and Dhivehi documents.
#include "TypeAssistFrameFixture.h"

#include "docframe/compose/ComposeEditor.h"
#include "docframe/lifecycle/DocumentLifecycle.h"
#include "docframe/lifecycle/SaveProtocol.h"
#include "engine/editing/TextRange.h"
#include "engine/view/HtmlView.h"
#include "language/typeassist/NgramLearner.h"
#include "language/typeassist/SuggestionGrid.h"
#include "language/typeassist/TypeAssist.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTest>
#include <QToolButton>

using namespace mirevo;
using namespace mirevo::test;

namespace {

const QString NotAvailable = QStringLiteral("Type Assist not available for this language");
// Thaana: "dhivehi", "dhivehin", "raajje" and a word of the word list.
const QString Dhivehi = QStringLiteral(u"\u078B\u07A8\u0788\u07AC\u0780\u07A8");
const QString Dhivehin = QStringLiteral(u"\u078B\u07A8\u0788\u07AC\u0780\u07A8\u0782\u07B0");
const QString Raajje = QStringLiteral(u"\u0783\u07A7\u0787\u07B0\u0796\u07AC");

// English files: "The cat sat on the mat. The cat ran." learnt, and a word list.
void englishFiles(const TypeAssistFolder &f)
{
    f.makeNgrams();
    f.makeWords({QStringLiteral("category"), QStringLiteral("catalogue")});
    patenglearnthrdExecute(f.ngrams(), QStringLiteral("The cat sat on the mat. The cat sat. The cat ran."), false);
}

} // namespace

TEST(TypeAssistFrame, PhrasesShowAfterABlankAndCompletionsArePickedWithDigitsThatNeverReachTheText)
{
    FrameFixture t;
    englishFiles(t.files);
    t.open();
    t.toggle();
    ASSERT_TRUE(t.ta->TypeAssistOn());
    EXPECT_TRUE(t.frame->cttypeassist->isChecked());
    EXPECT_TRUE(t.said(QStringLiteral("Type Assist On")));

    ASSERT_TRUE(t.typeAndWait(QStringLiteral("the cat ")));
    ASSERT_TRUE(t.boxShown());
    EXPECT_EQ(t.ta->tasuggestgrid()->Mode(), SuggestionGrid::Phrases);
    // (the, cat) went on with "sat" twice and "ran" once; only "sat" goes
    // on within its sentence.
    EXPECT_EQ(t.rows(), QStringList{QStringLiteral("sat on")}) << t.rows().join(u'|').toStdString();
    EXPECT_EQ(t.ta->PhraseContext(), QStringLiteral("the cat"));
    // Below the caret's line, 50 pixels right of the caret.
    const engine::LineInfo line = t.caretLine();
    EXPECT_EQ(t.ta->tasuggestbox()->y(), qRound(line.lineTop + line.lineHeight));
    EXPECT_EQ(t.ta->tasuggestbox()->x(), qRound(t.caretRect().left()) + 50);

    // The completions of "r", learnt before the word list's.
    ASSERT_TRUE(t.typeAndWait(QStringLiteral("r")));
    EXPECT_EQ(t.ta->tasuggestgrid()->Mode(), SuggestionGrid::Words);
    EXPECT_EQ(t.rows(), QStringList{QStringLiteral("ran")});
    // A digit past the last row is swallowed too and hides the box.
    t.type(QStringLiteral("5"));
    EXPECT_FALSE(t.boxShown());
    EXPECT_EQ(t.text(), QStringLiteral("the cat r"));
    // The key right after a swallowed digit gets its suggestions.
    ASSERT_TRUE(t.typeAndWait(QStringLiteral("a")));
    EXPECT_EQ(t.rows(), QStringList{QStringLiteral("ran")});
    t.type(QStringLiteral("1"));
    EXPECT_EQ(t.text(), QStringLiteral("the cat ran"));
    EXPECT_FALSE(t.boxShown());
    // Typing goes on after the word.
    t.type(QStringLiteral("!"));
    EXPECT_EQ(t.text(), QStringLiteral("the cat ran!"));
    t.settle();
}

// Numbers can be written with type assist on: a digit at a word's start
// (phrases on show) or right after a digit (completions of the number on
// show) is text; only a digit after a letter picks.
TEST(TypeAssistFrame, DigitsAtAWordsStartOrRightAfterADigitAreTyped)
{
    FrameFixture t;
    englishFiles(t.files);
    t.files.addTrigrams({{QStringLiteral("x"), QStringLiteral("1st"), QStringLiteral("y"), 5},
                         {QStringLiteral("x"), QStringLiteral("30th"), QStringLiteral("y"), 5},
                         {QStringLiteral("x"), QStringLiteral("3rd"), QStringLiteral("y"), 4}});
    t.open();
    t.toggle();
    const struct {
        QString before, digit, after;
    } cases[] = {
        {QStringLiteral("the cat "), QStringLiteral("7"), QStringLiteral("the cat 7")},
        {QStringLiteral(" 1"), QStringLiteral("2"), QStringLiteral("the cat 7 12")},
        {QStringLiteral(" 3"), QStringLiteral("0"), QStringLiteral("the cat 7 12 30")},
        {QStringLiteral(" 3r"), QStringLiteral("1"), QStringLiteral("the cat 7 12 30 3rd")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.before + c.digit).toStdString());
        ASSERT_TRUE(t.typeAndWait(c.before));
        ASSERT_TRUE(t.boxShown()) << "nothing on offer before the digit";
        t.type(c.digit);
        EXPECT_EQ(t.text(), c.after);
        t.settle();
    }
}

TEST(TypeAssistFrame, CompletionsReplaceTheTypedLettersAndKeepTheirCapital)
{
    FrameFixture t;
    t.files.makeNgrams();
    t.files.makeWords({QStringLiteral("cable")});
    // Twelve learnt words on "ca", strongest first caa .. cal; "cable" is
    // only in the word list.
    std::vector<std::tuple<QString, QString, QString, int>> rows;
    for (int i = 0; i < 12; ++i)
        rows.push_back({QStringLiteral("x"), QStringLiteral("ca%1").arg(QChar(u'a' + i)), QStringLiteral("y"), 50 - i});
    t.files.addTrigrams(rows);
    t.open();
    t.toggle();
    const struct {
        QString typed, digit, result;
    } cases[] = {
        {QStringLiteral("ca"), QStringLiteral("1"), QStringLiteral("caa")},
        {QStringLiteral("ca"), QStringLiteral("0"), QStringLiteral("caj")},  // the tenth row
        {QStringLiteral("Ca"), QStringLiteral("2"), QStringLiteral("Cab")},
        {QStringLiteral("CA"), QStringLiteral("3"), QStringLiteral("CAC")},
        {QStringLiteral("cabl"), QStringLiteral("1"), QStringLiteral("cable")},  // the word list's
    };
    QString expected;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString() + " " + c.digit.toStdString());
        ASSERT_TRUE(t.typeAndWait(c.typed));
        ASSERT_TRUE(t.boxShown());
        if (c.digit == u"0") {
            ASSERT_EQ(t.ta->tasuggestgrid()->RowCount(), 10);
            EXPECT_EQ(t.ta->tasuggestgrid()->Cell(t.ta->tasuggestgrid()->NumberColumn(), 9), QStringLiteral("0"));
        }
        t.type(c.digit);
        expected += c.result;
        EXPECT_EQ(t.text(), expected);
        EXPECT_FALSE(t.boxShown());
        t.type(QStringLiteral(" "));
        expected += u' ';
        t.settle();
    }
}

TEST(TypeAssistFrame, AClickPicksTheRowUnderTheMouseAndTheCaretStaysAfterIt)
{
    FrameFixture t(false, QStringLiteral("Start here."));
    englishFiles(t.files);
    t.files.addTrigrams({{QStringLiteral("a"), QStringLiteral("cap"), QStringLiteral("b"), 1}});
    t.open();
    t.toggle();
    ASSERT_TRUE(t.typeAndWait(QStringLiteral(" ca")));
    SuggestionGrid *grid = t.ta->tasuggestgrid();
    ASSERT_GE(grid->RowCount(), 2) << t.rows().join(u'|').toStdString();
    const QString second = grid->RowText(1);
    const QPoint at = grid->CellRect(grid->TextColumn(), 1).center();
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_FALSE(t.boxShown());
    // Not the start of the document: typing goes on after the word.
    t.type(QStringLiteral("!"));
    EXPECT_EQ(t.text(), QStringLiteral("Start here. ") + second + u'!');
    t.settle();
}

TEST(TypeAssistFrame, ACaretMovedAnotherWayOrEscLeavesTheSuggestionsBehind)
{
    FrameFixture t(false, QStringLiteral("Start"));
    englishFiles(t.files);
    t.open();
    t.toggle();
    // Shown, then the caret goes left: the box goes.
    ASSERT_TRUE(t.typeAndWait(QStringLiteral(" ca")));
    ASSERT_TRUE(t.boxShown());
    t.key(Qt::Key_Left);
    QApplication::processEvents();
    EXPECT_FALSE(t.boxShown());

    // Asked, and the caret moves before the answer arrives: it never shows.
    t.caretToEnd();
    t.type(QStringLiteral("t"));
    t.key(Qt::Key_Home);
    t.settle();
    EXPECT_FALSE(t.boxShown());

    // Esc hides it; the digit after it is typed.
    t.caretToEnd();
    ASSERT_TRUE(t.typeAndWait(QStringLiteral(" ")));
    ASSERT_TRUE(t.typeAndWait(QStringLiteral("c")));
    ASSERT_TRUE(t.boxShown());
    t.key(Qt::Key_Escape, QStringLiteral("\x1b"));
    t.settle();
    EXPECT_FALSE(t.boxShown());
    t.caretToEnd();
    t.type(QStringLiteral("2"));
    EXPECT_TRUE(t.text().endsWith(QStringLiteral("c2"))) << t.text().toStdString();
    t.settle();

    // Switched off: no answer shows, digits are text again.
    t.type(QStringLiteral(" c"));
    t.toggle();
    EXPECT_FALSE(t.ta->TypeAssistOn());
    EXPECT_TRUE(t.said(QStringLiteral("Type Assist Off")));
    t.settle();
    EXPECT_FALSE(t.boxShown());
}

TEST(TypeAssistFrame, WithoutUsableFilesTheToggleGoesBackUpAndSaysWhy)
{
    const struct {
        const char *name;
        std::function<void(const TypeAssistFolder &)> make;
        QString message;
    } cases[] = {
        {"no files", [](const TypeAssistFolder &) {}, NotAvailable},
        {"another language's files", [](const TypeAssistFolder &f) { f.makeNgrams(QStringLiteral("fra")); },
         NotAvailable},
        {"a damaged store",
         [](const TypeAssistFolder &f) { writeBytes(f.ngrams(), QByteArray(4096, 'x')); },
         QStringLiteral("Type assist files cannot be opened: ")},
        {"a damaged word list",
         [](const TypeAssistFolder &f) {
             f.makeNgrams();
             writeBytes(f.words(), QByteArray("SQLite format 3") + QByteArray(4000, '\1'));
         },
         QStringLiteral("Type assist files cannot be opened: ")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FrameFixture t;
        c.make(t.files);
        t.open();
        t.toggle();
        EXPECT_FALSE(t.ta->TypeAssistOn());
        EXPECT_FALSE(t.ta->TypeAssistReady());
        EXPECT_FALSE(t.frame->cttypeassist->isChecked());
        EXPECT_TRUE(t.saidStarting(c.message)) << t.lines.join(u'\n').toStdString();
        // Digits are text.
        t.type(QStringLiteral("a1"));
        EXPECT_EQ(t.text(), QStringLiteral("a1"));
    }
}

TEST(TypeAssistFrame, TheReportedLanguageNamesTheFiles)
{
    const struct {
        const char *name;
        bool rtl;
        QString reported;  // empty: as the report at load found it
        bool available;
    } cases[] = {
        {"left to right, as loaded", false, QString(), false},
        {"right to left, as loaded", true, QString(), true},
        {"left to right, Dhivehi reported", false, QStringLiteral("div"), true},
        {"right to left, Arabic reported", true, QStringLiteral("ara"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FrameFixture t(c.rtl);
        t.files.makeNgrams(QStringLiteral("div"));
        t.files.makeWords({Dhivehin}, QStringLiteral("div"));
        t.open();
        if (!c.reported.isEmpty()) {
            DocumentLanguage language;
            language.iso = c.reported;
            Lifecycle(*t.frame)->SetDocumentLanguage(language);
        }
        t.toggle();
        EXPECT_EQ(t.ta->TypeAssistOn(), c.available);
        EXPECT_EQ(t.said(NotAvailable), !c.available);
        if (c.available) {
            ASSERT_TRUE(t.typeAndWait(Dhivehi.left(3)));
            EXPECT_EQ(t.rows(), QStringList{Dhivehin});
            t.settle();
        }
    }
}

TEST(TypeAssistFrame, EverySaveLearnsTheWholeTextWhetherTypeAssistIsOnOrOff)
{
    FrameFixture t(false, QStringLiteral("The cat sat."));
    t.files.makeNgrams();
    t.open();
    ASSERT_EQ(Lifecycle(*t.frame)->Save(), SaveOutcome::Saved);
    ASSERT_TRUE(t.learnt());
    EXPECT_EQ(t.files.rows(), (QStringList{QStringLiteral("#.bos the cat=1"), QStringLiteral("the cat sat=1"),
                                           QStringLiteral("cat sat #.eos=1")}));
    t.toggle();
    ASSERT_EQ(Lifecycle(*t.frame)->Save(), SaveOutcome::Saved);
    ASSERT_TRUE(t.learnt());
    EXPECT_EQ(t.files.rows(), (QStringList{QStringLiteral("#.bos the cat=2"), QStringLiteral("the cat sat=2"),
                                           QStringLiteral("cat sat #.eos=2")}));
    // Learnt words are offered from then on.
    t.caretToEnd();
    ASSERT_TRUE(t.typeAndWait(QStringLiteral(" The ")));
    EXPECT_EQ(t.rows(), QStringList{QStringLiteral("cat sat")});
    t.settle();
}

TEST(TypeAssistFrame, ADocumentClosedMidLearnIsLearntWholeBeforeTheProgramEnds)
{
    QString text;
    for (int i = 0; i < 3000; ++i)
        text += QStringLiteral("word%1 follows word%2. ").arg(i % 101).arg(i % 37);
    FrameFixture t(false, text);
    t.files.makeNgrams();
    t.open();
    ASSERT_EQ(Lifecycle(*t.frame)->Save(), SaveOutcome::Saved);
    t.frame.reset();
    // The program's workers wait for the learner as they go.
    t.workers.reset();
    SqliteDatabase db = TypeAssistFiles::OpenNgrams(t.files.ngrams(), SqliteDatabase::ReadOnly);
    SqliteStatement s(db, QStringLiteral("select sum(strength) from ngrams"));
    ASSERT_TRUE(s.step());
    // Every token of the text counted once: three trigrams per sentence.
    EXPECT_EQ(s.int64(0), 3000 * 3);
}

TEST(TypeAssistFrame, ALearnerThatCannotOpenItsFileSaysSoAndTheSaveStaysSaved)
{
    FrameFixture t(false, QStringLiteral("The cat sat."));
    writeBytes(t.files.ngrams(), QByteArray(4096, 'x'));
    t.open();
    EXPECT_EQ(Lifecycle(*t.frame)->Save(), SaveOutcome::Saved);
    ASSERT_TRUE(t.learnt());
    EXPECT_TRUE(t.said(QStringLiteral("Saved")));
    EXPECT_TRUE(t.saidStarting(QStringLiteral("Type assist files cannot be opened: ")));
    EXPECT_FALSE(t.frame->Modified());
    // A language without files learns nothing and says nothing.
    QFile::remove(t.files.ngrams());
    t.lines.clear();
    EXPECT_EQ(Lifecycle(*t.frame)->Save(), SaveOutcome::Saved);
    EXPECT_FALSE(t.ta->LearnerRunning());
    EXPECT_FALSE(QFileInfo::exists(t.files.ngrams()));
    EXPECT_FALSE(t.saidStarting(QStringLiteral("Type assist")));
}

TEST(TypeAssistFrame, AddToTypeAssistLearnsThePhraseAsOneSentence)
{
    FrameFixture t(false, QStringLiteral("a quick brown fox"));
    t.files.makeNgrams();
    t.open();
    auto addSelection = [&](int from, int length) {
        engine::HtmlView *le = t.frame->com_le;
        engine::TextRange r(le->document(), le->document()->body(), le);
        r.moveToElementText(t.frame->ComposeRoot());
        r.collapse(true);
        r.move(QStringLiteral("character"), from);
        r.moveEnd(QStringLiteral("character"), length);
        r.select();
        for (QAction *a : t.ed->cntxmnu()->actions())
            if (a->data().toInt() == ComposeEditor::TagAddToTypeAssist)
                t.ed->ProcessCntxMnu(a);
    };
    addSelection(2, 11);
    EXPECT_TRUE(t.said(QStringLiteral("Phrase quick brown added to type assist")));
    ASSERT_TRUE(t.learnt());
    EXPECT_EQ(t.files.rows(), (QStringList{QStringLiteral("#.bos quick brown=1"),
                                           QStringLiteral("quick brown #.eos=1")}));
    // Offered from then on.
    t.toggle();
    t.caretToEnd();
    ASSERT_TRUE(t.typeAndWait(QStringLiteral(" qu")));
    EXPECT_EQ(t.rows(), QStringList{QStringLiteral("quick")});
    t.settle();

    // Without files for the language: said so, and not "added".
    QFile::remove(t.files.ngrams());
    t.lines.clear();
    addSelection(2, 5);
    EXPECT_TRUE(t.said(NotAvailable));
    EXPECT_FALSE(t.saidStarting(QStringLiteral("Phrase")));
}

TEST(TypeAssistFrame, DhivehiDocumentsOfferThaanaWordsRightAlignedWithTheNumbersOnTheRight)
{
    FrameFixture t(true, Dhivehi + u' ' + Raajje + u'.');
    t.files.makeNgrams(QStringLiteral("div"));
    t.files.makeWords({Dhivehin}, QStringLiteral("div"));
    t.open();
    // Saving learns into the Dhivehi store, Thaana kept as written.
    ASSERT_EQ(Lifecycle(*t.frame)->Save(), SaveOutcome::Saved);
    ASSERT_TRUE(t.learnt());
    EXPECT_EQ(t.files.rows(QStringLiteral("div")).value(0), QStringLiteral("#.bos ") + Dhivehi + u' ' + Raajje + QStringLiteral("=1"));

    t.toggle();
    ASSERT_TRUE(t.ta->TypeAssistOn());
    t.caretToEnd();
    // A learnt word first; a word of the word list when none is learnt.
    ASSERT_TRUE(t.typeAndWait(QStringLiteral(" ") + Dhivehi.left(3)));
    EXPECT_EQ(t.rows(), QStringList{Dhivehi});
    ASSERT_TRUE(t.typeAndWait(Dhivehi.mid(3) + u'\u0782'));
    EXPECT_EQ(t.rows(), QStringList{Dhivehin});
    SuggestionGrid *grid = t.ta->tasuggestgrid();
    EXPECT_TRUE(grid->IsRtl());
    EXPECT_EQ(grid->NumberColumn(), 1);
    EXPECT_EQ(grid->RowHeight(), 30);
    EXPECT_EQ(grid->tasuggestgridGetAlignment(grid->TextColumn(), 0) & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_GT(grid->CellRect(grid->NumberColumn(), 0).x(), grid->CellRect(grid->TextColumn(), 0).x());
    // The box ends 20 pixels past the caret (or at the view's left edge).
    QWidget *box = t.ta->tasuggestbox();
    const int caretX = qRound(t.caretRect().left());
    EXPECT_EQ(box->x(), qMax(0, caretX - box->width() + 20));
    t.type(QStringLiteral("1"));
    EXPECT_TRUE(t.text().endsWith(Dhivehin)) << t.text().toStdString();
    EXPECT_FALSE(t.text().contains(u'1'));
    t.settle();
}
