// The compose objects on a real frame: pictures, tables, block kinds, find,
// replace and highlights, bookmarks, margin notes, quick clips and header
// fields; the pure markup and matching helpers by tables of cases.
#include "ComposeObjectsFixture.h"

#include "docframe/DocNamespaceProvider.h"
#include "docframe/docdb/BookmarkCodec.h"
#include "docframe/docdb/DocFileFormat.h"
#include "docframe/docdb/DocumentFileReader.h"
#include "services/SqliteDb.h"
#include "writing/compose/BookmarkStrip.h"
#include "writing/compose/ClipsStore.h"
#include "writing/compose/ComposeMarkup.h"
#include "writing/compose/TextMatches.h"
#include "panels/pickers/Pickers.h"
#include "panels/pickers/tablesizedropdown.h"

#include <QLineEdit>
#include <QToolButton>

using namespace mirevo;
using namespace mirevo::test;
using engine::Element;

// ---------------------------------------------------------------------------
// Pure helpers

TEST(ComposeObjectsMarkup, TableGridHasOneRowAndColumnFewerThanItsArguments)
{
    // rows and columns are the arguments; trs and tds are the counts expected in the markup.
    struct Case {
        int rows, columns;
        bool rtl;
        int trs, tds;
    };
    // Worked case: 3 rows and 2 columns give 3 TR and 6 TD. Zero columns give rows that hold no
    // cells.
    for (const Case &c : {Case{1, 1, false, 1, 1}, Case{3, 2, false, 3, 6}, Case{0, 0, false, 0, 0},
                          Case{2, 0, true, 2, 0}, Case{1, 3, true, 1, 3}}) {
        const QString html = TableGridHtml(c.rows, c.columns, c.rtl);
        EXPECT_EQ(html.count(QStringLiteral("<TR style=\"height:17pt;\">")), c.trs);
        EXPECT_EQ(html.count(QStringLiteral("</TR>\r\n")), c.trs);
        EXPECT_EQ(html.count(QStringLiteral("<TD style=\"width:72pt;\"")), c.tds);
        // The rtl cell ending appears once per cell in rtl grids and never in ltr grids.
        EXPECT_EQ(html.count(QStringLiteral(" dir=rtl>&nbsp;</TD>")), c.rtl ? c.tds : 0);
        // The table is wrapped in a cover DIV, with a BR before and after it. The cover's
        // direction and the table's text alignment both follow rtl.
        EXPECT_TRUE(html.startsWith(c.rtl ? QStringLiteral("<BR><DIV id=tablecover style=\"direction:rtl;\"><TABLE id=testtable "
                                                           "style=\"border-collapse: collapse;text-align:right;\"><TBODY>")
                                          : QStringLiteral("<BR><DIV id=tablecover style=\"direction:ltr;\"><TABLE id=testtable "
                                                           "style=\"border-collapse: collapse;text-align:left;\"><TBODY>")));
        EXPECT_TRUE(html.endsWith(QStringLiteral("</TBODY></TABLE></DIV><BR>")));
    }
}

TEST(ComposeObjectsMarkup, HeaderFieldsGiveSpansSettingsOrTheFieldItself)
{
    // The system locale is English and the input locale French. The expected month, weekday and
    // date below are French, so date fields follow the input locale.
    HeaderFieldContext c;
    c.author = QStringLiteral("<img src=x onerror=alert(1)>");
    c.title = Thaana;
    c.company = QStringLiteral("Tarvol");
    c.name = QStringLiteral("Aisha");
    c.now = QDateTime(QDate(2026, 3, 2), QTime(9, 5)); // a Monday
    c.system = QLocale(QLocale::English, QLocale::UnitedKingdom);
    c.input = QLocale(QLocale::French, QLocale::France);
    struct Case {
        QString field;
        bool rtl;
        QString text;
        bool markup;
    };
    // Only the page fields return markup spans; every other field returns plain text. An empty
    // setting, an unknown field name or a field in different letter case comes back as the field
    // itself. [name] also depends on rtl: with the same name set, the rtl row gets the name and
    // the ltr row the literal field.
    const QList<Case> cases{
        {QStringLiteral("[pageno]"), false, QStringLiteral("<span id=qwpno>[pageno]</span>"), true},
        {QStringLiteral("[totpages]"), true, QStringLiteral("<span id=qwtotpages>[totpages]</span>"), true},
        // A received document's author is text, never markup.
        {QStringLiteral("[author]"), false, QStringLiteral("<img src=x onerror=alert(1)>"), false},
        {QStringLiteral("[title]"), true, Thaana, false},
        {QStringLiteral("[company]"), false, QStringLiteral("Tarvol"), false},
        {QStringLiteral("[name]"), true, QStringLiteral("Aisha"), false},
        {QStringLiteral("[name]"), false, QStringLiteral("[name]"), false},
        {QStringLiteral("[address]"), false, QStringLiteral("[address]"), false}, // empty setting
        {QStringLiteral("[year]"), false, QStringLiteral("2026"), false},
        {QStringLiteral("[month]"), false, QStringLiteral("mars"), false},
        {QStringLiteral("[dow]"), false, QStringLiteral("lundi"), false},
        {QStringLiteral("[date]"), false, QStringLiteral("02/03/2026"), false},
        {QStringLiteral("[PageNo]"), false, QStringLiteral("[PageNo]"), false},
        {QStringLiteral("[nothing]"), false, QStringLiteral("[nothing]"), false},
    };
    for (const Case &k : cases) {
        c.rtl = k.rtl;
        // rtl is set per case on the shared context before each lookup.
        const HeaderFieldValue v = HeaderField(k.field, c);
        EXPECT_EQ(v.text, k.text) << k.field.toStdString();
        EXPECT_EQ(v.markup, k.markup) << k.field.toStdString();
    }
}

TEST(FindReplaceMatches, MatchesIgnoreCaseAndHonourWholeWords)
{
    // all lists every expected match as a start and end pair. whole demands a word boundary on
    // both sides.
    struct Case {
        QString hay, needle;
        bool whole;
        QList<TextMatch> all;
    };
    const QString th = Thaana;
    // Whole words skip "catalog" and "concat" but accept "cat." at 19. In the Thaana row, the
    // second word is followed by "x", so only 0..6 and 15..21 match. A CRLF needle matches an LF
    // in the text. In "aaa", "aa" matches once because the search resumes after a match.
    const QList<Case> cases{
        {QStringLiteral("Cat cat CAT"), QStringLiteral("cat"), false, {{0, 3}, {4, 7}, {8, 11}}},
        {QStringLiteral("cat catalog concat cat."), QStringLiteral("cat"), true, {{0, 3}, {19, 22}}},
        {QStringLiteral("cat catalog concat"), QStringLiteral("cat"), false, {{0, 3}, {4, 7}, {15, 18}}},
        {th + u' ' + th + QStringLiteral("x ") + th, th, true, {{0, 6}, {15, 21}}},
        {QStringLiteral("one\ntwo"), QStringLiteral("one\r\ntwo"), false, {{0, 7}}},
        {QStringLiteral("aaa"), QStringLiteral("aa"), false, {{0, 2}}},
        {QStringLiteral("nothing here"), QStringLiteral("cat"), false, {}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(FindAllMatches(c.hay, c.needle, c.whole, 0, int(c.hay.size())), c.all) << c.hay.toStdString();
        const TextMatch first = FindFirstMatch(c.hay, c.needle, c.whole, 0, int(c.hay.size()));
        // FindFirstMatch must agree with the first entry of FindAllMatches, and returns {-1,-1}
        // when nothing matches.
        const TextMatch expected = c.all.isEmpty() ? TextMatch{-1, -1} : c.all.first();
        EXPECT_EQ(first, expected) << c.hay.toStdString();
    }
    // A match must end inside the range searched.
    EXPECT_EQ(FindFirstMatch(QStringLiteral("xx cat"), QStringLiteral("cat"), false, 0, 5).start, -1);
    // Replacing "cat" by "dog " in "catcat" as whole words: the second
    // "cat" then stands after a blank and is a word of its own.
    const QString dog = QStringLiteral("dog ");
    EXPECT_EQ(FindAllMatches(QStringLiteral("cat cat"), QStringLiteral("cat"), true, 0, 7, &dog).size(), 2);
}

TEST(BookmarksLabel, LabelsAreCutToTheByteLimitOnWholeLetters)
{
    // Text under the limit comes back unchanged.
    EXPECT_EQ(BookmarkText(QStringLiteral("short")), QStringLiteral("short"));
    // Thaana letters are 2 bytes each, a letter with its vowel sign 4.
    QString thaana;
    // The Thaana word is repeated until its UTF-8 form passes 300 bytes, so it has to be cut.
    while (thaana.toUtf8().size() < 300)
        thaana += Thaana;
    const QString cut = BookmarkText(thaana);
    // A letter with its vowel sign takes 4 bytes, so stopping before a whole unit can leave up to
    // 3 bytes unused. That is why any size from 252 to 255 is accepted.
    EXPECT_LE(cut.toUtf8().size(), 255);
    EXPECT_GE(cut.toUtf8().size(), 252);
    EXPECT_TRUE(thaana.startsWith(cut));
    // No vowel sign is parted from its letter.
    EXPECT_FALSE(QChar(thaana.at(cut.size())).isMark());
    // Written and read back byte for byte.
    const QList<Bookmark> back = DecodeBookmarks(EncodeBookmarks({Bookmark{7, thaana, 0}}), 1);
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back[0].text, cut);
}

// ---------------------------------------------------------------------------
// Pictures, tables, block kinds

TEST(ComposeObjects, PicturePlaceholderIsOneStepAndDeletesWithItsCoverOnly)
{
    ObjectsFixture t(QStringLiteral("<P dir=ltr>before after</P>"));
    t.caret(QStringLiteral(" after"));
    // Inserts at the caret, which stands between "before" and " after".
    t.obj->ctimgClick();
    Element *cover = t.doc()->getElementById(u"imagecover");
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->getAttribute(u"classname"), QStringLiteral("imagewrap"));
    Element *img = cover->getElementsByTagName(u"img").value(0);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->getAttribute(u"src"), QStringLiteral("res://mirevo.exe/23/placeholder.jpg"));
    EXPECT_EQ(img->getAttribute(u"DefaultWidth"), QStringLiteral("210"));
    EXPECT_EQ(img->getAttribute(u"height"), QStringLiteral("150"));
    EXPECT_TRUE(cover->innerText().contains(QStringLiteral("Caption")));
    // The last undo entry names the step, and the whole insertion is one entry.
    EXPECT_EQ(t.ed->UndoHistory().value(t.ed->UndoHistory().size() - 1), QStringLiteral("Insert Picture"));
    // Writing goes on after the picture, not in its caption.
    t.type(QStringLiteral("z"));
    EXPECT_EQ(cover->innerText().trimmed(), QStringLiteral("Caption"));
    EXPECT_TRUE(t.text().contains(QStringLiteral("z")));

    // The provider serves the placeholder picture.
    const auto res = t.life->Provider()->fetch(QUrl(QStringLiteral("res://mirevo.exe/23/placeholder.jpg")));
    ASSERT_TRUE(res.found);
    EXPECT_TRUE(res.data.startsWith("\xFF\xD8")); // JPEG
    EXPECT_FALSE(t.life->Provider()->fetch(QUrl(QStringLiteral("res://mirevo.exe/23/other.jpg"))).found);

    // With a covered picture selected, deleting removes the whole cover, caption included, and
    // keeps the paragraph text on both sides.
    t.f->SetSelectedPicture(img);
    t.obj->DeleteSelectedElement();
    EXPECT_EQ(t.doc()->getElementById(u"imagecover"), nullptr);
    EXPECT_TRUE(t.text().contains(QStringLiteral("before")));
    EXPECT_TRUE(t.text().contains(QStringLiteral("after")));
    EXPECT_EQ(t.blocks().first().left(2), QStringLiteral("P:"));

    // A picture without a cover goes alone, its paragraph stays.
    ObjectsFixture bare(QStringLiteral("<P dir=ltr>one <IMG src=\"x.png\" width=5 height=5> two</P>"));
    // A picture standing straight in a paragraph, with no cover around it.
    bare.f->SetSelectedPicture(bare.doc()->getElementsByTagName(u"img").value(0));
    bare.obj->DeleteSelectedElement();
    EXPECT_TRUE(bare.doc()->getElementsByTagName(u"img").isEmpty());
    EXPECT_EQ(bare.blocks(), QStringList{QStringLiteral("P:one two")});
    // A single undo brings the picture back.
    bare.ed->UndoCompose();
    EXPECT_EQ(bare.doc()->getElementsByTagName(u"img").size(), 1);
}

TEST(ComposeObjects, TableGridGoesInAtTheCaretInTheDocumentsDirection)
{
    ObjectsFixture t(QStringLiteral("<P dir=rtl>") + Thaana + QStringLiteral("</P>"), true);
    t.caret(Thaana, true);
    // InsertTableGrid(4, 3) gives 3 rows of 2 cells: one fewer each way than its arguments, unlike
    // TableGridHtml.
    t.obj->InsertTableGrid(4, 3);
    Element *table = t.doc()->getElementById(u"testtable");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->getElementsByTagName(u"tr").size(), 3);
    EXPECT_EQ(table->getElementsByTagName(u"td").size(), 6);
    EXPECT_EQ(table->getElementsByTagName(u"td").value(0)->getAttribute(u"dir"), QStringLiteral("rtl"));
    EXPECT_EQ(t.doc()->getElementById(u"tablecover")->getAttribute(u"style"), QStringLiteral("direction:rtl;"));
    EXPECT_EQ(t.ed->UndoHistory().last(), QStringLiteral("Insert Table"));
    // The caret waits in the first cell.
    t.type(QStringLiteral("7"));
    EXPECT_EQ(table->getElementsByTagName(u"td").value(0)->innerText().trimmed(), QStringLiteral("7"));
    // Two undos: the first takes back the typed "7", the second the table.
    t.ed->UndoCompose();
    t.ed->UndoCompose();
    EXPECT_EQ(t.doc()->getElementById(u"testtable"), nullptr);
}

TEST(ComposeObjects, BlockKindsChangeTheTouchedBlocksAndKeepTheirContent)
{
    // The kind numbers used below: 1 to 4 give H1 to H4, 5 gives CITE, 6 gives a P with id
    // bibliograph. Kind 0 calls RemoveHeadingAtCaret instead.
    const QString three = QStringLiteral("<P dir=ltr>alpha one</P><P dir=ltr>beta <B>two</B></P><P dir=ltr>gamma</P>");
    struct Case {
        const char *name;
        QString html, from, to; // selection from the start of `from` to the end of `to`
        int kind;               // 0: remove the heading
        QStringList blocks;
    };
    // A selection from "one" to "beta" crosses a block boundary, so both touched blocks change.
    const QList<Case> cases{
        {"title", three, QStringLiteral("alpha"), QStringLiteral("one"), 1,
         {QStringLiteral("H1:alpha one"), QStringLiteral("P:beta two"), QStringLiteral("P:gamma")}},
        {"two blocks become chapters", three, QStringLiteral("one"), QStringLiteral("beta"), 2,
         {QStringLiteral("H2:alpha one"), QStringLiteral("H2:beta two"), QStringLiteral("P:gamma")}},
        {"citation", three, QStringLiteral("gamma"), QStringLiteral("gamma"), 5,
         {QStringLiteral("P:alpha one"), QStringLiteral("P:beta two"), QStringLiteral("CITE:gamma")}},
        {"bibliography", three, QStringLiteral("two"), QStringLiteral("two"), 6,
         {QStringLiteral("P:alpha one"), QStringLiteral("P#bibliograph:beta two"), QStringLiteral("P:gamma")}},
        {"heading back to text", QStringLiteral("<H3 dir=ltr>head</H3><P dir=ltr>body</P>"), QStringLiteral("ea"),
         QStringLiteral("ea"), 0, {QStringLiteral("P:head"), QStringLiteral("P:body")}},
        {"bibliography mark removed", QStringLiteral("<P dir=ltr id=bibliograph>Smith 2001</P>"),
         QStringLiteral("Smith"), QStringLiteral("Smith"), 0, {QStringLiteral("P:Smith 2001")}},
        {"Thaana sub heading", QStringLiteral("<P dir=rtl>") + Thaana + QStringLiteral("</P>"), Thaana, Thaana, 4,
         {QStringLiteral("H4:") + Thaana}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ObjectsFixture t(c.html);
        t.selectSpan(c.from, c.to);
        if (c.kind)
            t.obj->ApplyBlockKind(c.kind);
        else
            t.obj->RemoveHeadingAtCaret();
        EXPECT_EQ(t.blocks(), c.blocks);
    }
    // Formatting inside stays; an empty selection changes nothing.
    ObjectsFixture t(three);
    t.selectSpan(QStringLiteral("two"), QStringLiteral("two"));
    // The B element inside "beta two" must survive the change to H3.
    t.obj->ApplyBlockKind(3);
    EXPECT_EQ(t.root()->getElementsByTagName(u"h3").value(0)->getElementsByTagName(u"b").size(), 1);
    t.caret(QStringLiteral("alpha"));
    t.obj->ApplyBlockKind(1);
    EXPECT_EQ(t.blocks().first(), QStringLiteral("P:alpha one"));
}

// ---------------------------------------------------------------------------
// Find, replace, highlight

TEST(FindReplace, NextFindsWrapsAndSaysWhenTheTextHasGone)
{
    ObjectsFixture t(QStringLiteral("<P dir=ltr>Cat and cat</P><P dir=rtl>") + Thaana + QStringLiteral(" ") + Thaana
                     + QStringLiteral("</P>"));
    // Not there: a first Next says nothing.
    t.obj->FindNextText(QStringLiteral("dog"), false, false);
    EXPECT_TRUE(t.lines.isEmpty());
    // A search that fails leaves no remembered match behind.
    EXPECT_FALSE(t.obj->HasFindBookmark());

    t.obj->FindNextText(QStringLiteral("cat"), false, false);
    // t.indexOf is case-sensitive, so "Cat" and "cat" find the first and the second match of the
    // case-blind search.
    EXPECT_EQ(t.flow().indexOf(t.sel()->start()), t.indexOf(QStringLiteral("Cat")));
    t.obj->FindNextText(QStringLiteral("cat"), false, false);
    EXPECT_EQ(t.flow().indexOf(t.sel()->start()), t.indexOf(QStringLiteral("cat")));
    t.obj->FindNextText(QStringLiteral("cat"), false, false); // wraps to the first
    EXPECT_EQ(t.flow().indexOf(t.sel()->start()), t.indexOf(QStringLiteral("Cat")));
    EXPECT_TRUE(t.lines.isEmpty());

    // The Thaana word appears twice in the rtl paragraph. The second search must move to its
    // second occurrence.
    t.obj->FindNextText(Thaana, true, false);
    EXPECT_EQ(t.selected(), Thaana);
    t.obj->FindNextText(Thaana, true, false);
    EXPECT_EQ(t.flow().indexOf(t.sel()->start()), t.indexOf(Thaana, 1));

    // The text vanished after a match: the wrap finds nothing and says so.
    t.obj->FindNextText(QStringLiteral("and"), false, false);
    t.select(QStringLiteral("and"));
    // Typing over the selection swaps "and" for "or", so no "and" is left in the text.
    t.type(QStringLiteral("or"));
    t.obj->FindNextText(QStringLiteral("and"), false, false);
    EXPECT_TRUE(t.said(QStringLiteral("Cannot find the string")));
}

TEST(FindReplace, ReplaceWritesOnlyOverTheRememberedMatch)
{
    ObjectsFixture t(QStringLiteral("<P dir=ltr>one cat two cat three cat</P>"));
    const QString dog = QStringLiteral("dog");
    // The first click finds, the second replaces and finds the next.
    t.obj->ReplaceCurrentMatch(QStringLiteral("cat"), dog, false, false);
    EXPECT_EQ(t.text(), QStringLiteral("one cat two cat three cat"));
    EXPECT_EQ(t.selected(), QStringLiteral("cat"));
    t.obj->ReplaceCurrentMatch(QStringLiteral("cat"), dog, false, false);
    EXPECT_EQ(t.text(), QStringLiteral("one dog two cat three cat"));
    // After a replace, the selection moves on to the next "cat".
    EXPECT_EQ(t.flow().indexOf(t.sel()->start()), t.indexOf(QStringLiteral("cat")));
    // ReplaceCount counts replacements made for the current find text. A new find text sets it
    // back to 0, as shown below.
    EXPECT_EQ(t.obj->ReplaceCount(), 1);
    EXPECT_EQ(t.ed->UndoHistory().last(), QStringLiteral("Replace"));

    // The selection moved away from the match: nothing is written, the
    // next match is selected.
    t.select(QStringLiteral("two"));
    // The remembered match is not the selection, so this call only selects the next "cat".
    t.obj->ReplaceCurrentMatch(QStringLiteral("cat"), dog, false, false);
    EXPECT_EQ(t.text(), QStringLiteral("one dog two cat three cat"));
    EXPECT_EQ(t.selected(), QStringLiteral("cat"));

    // A new find text starts over without replacing.
    t.obj->ReplaceCurrentMatch(QStringLiteral("three"), dog, false, false);
    EXPECT_EQ(t.text(), QStringLiteral("one dog two cat three cat"));
    EXPECT_EQ(t.selected(), QStringLiteral("three"));
    EXPECT_EQ(t.obj->ReplaceCount(), 0);

    // Replacing the last one wraps to the first left.
    ObjectsFixture w(QStringLiteral("<P dir=ltr>a cat b cat</P>"));
    // The first call only selects; the next two replace both matches, and the last of them finds
    // nothing left to select.
    w.obj->ReplaceCurrentMatch(QStringLiteral("cat"), dog, false, false);
    w.obj->ReplaceCurrentMatch(QStringLiteral("cat"), dog, false, false);
    w.obj->ReplaceCurrentMatch(QStringLiteral("cat"), dog, false, false);
    EXPECT_EQ(w.text(), QStringLiteral("a dog b dog"));
    EXPECT_EQ(w.obj->ReplaceCount(), 2);
    // With the last flag set, the not-found message also carries the count, joined without a space
    // as the expected line shows.
    w.obj->ReplaceCurrentMatch(QStringLiteral("cat"), dog, false, true);
    EXPECT_TRUE(w.said(QStringLiteral("Cannot find the string.2 replaced")));
}

TEST(FindReplace, ReplaceAllIsOneStepAndSaysHowManyWereDone)
{
    struct Case {
        QString html, find, replacement;
        bool whole;
        QString after, message;
    };
    // "Cat" inside B matches because case is ignored, while "catalog" is not a whole word. "aaa"
    // with "a" replaced by "aa" gives six letters and 3 replacements, because text already
    // inserted is not searched again. An empty replacement deletes the matches.
    const QList<Case> cases{
        {QStringLiteral("cat <B>Cat</B> catalog"), QStringLiteral("cat"), QStringLiteral("dog"), true,
         QStringLiteral("dog dog catalog"), QStringLiteral("2 replacements done")},
        {QStringLiteral("aaa"), QStringLiteral("a"), QStringLiteral("aa"), false, QStringLiteral("aaaaaa"),
         QStringLiteral("3 replacements done")},
        {QStringLiteral("word, word"), QStringLiteral("word"), QString(), false, QStringLiteral(","),
         QStringLiteral("2 replacements done")},
        {Thaana + u' ' + Thaana, Thaana, QStringLiteral("x"), true, QStringLiteral("x x"),
         QStringLiteral("2 replacements done")},
        {QStringLiteral("nothing"), QStringLiteral("cat"), QStringLiteral("dog"), false, QStringLiteral("nothing"),
         QStringLiteral("Not found")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.html.toStdString());
        ObjectsFixture t(QStringLiteral("<P dir=ltr>") + c.html + QStringLiteral("</P>"));
        const QString before = t.text();
        const int steps = int(t.ed->UndoHistory().size());
        t.obj->ReplaceAllMatches(c.find, c.replacement, c.whole);
        EXPECT_EQ(t.text(), c.after);
        EXPECT_TRUE(t.said(c.message));
        // A not-found search adds no undo step. Otherwise all the replacements form one step,
        // which a single UndoCompose takes back.
        if (c.message == u"Not found") {
            EXPECT_EQ(int(t.ed->UndoHistory().size()), steps);
            continue;
        }
        EXPECT_EQ(int(t.ed->UndoHistory().size()), steps + 1);
        t.ed->UndoCompose();
        EXPECT_EQ(t.text(), before);
    }
}

TEST(FindReplace, HighlightsAreDrawnOverTheTextAndNeverWritten)
{
    ObjectsFixture t(QStringLiteral("<P dir=ltr>cat cat <SPAN class=findhilite style=\"color:black; "
                                    "background-color: yellow;\">old</SPAN> concat</P>"));
    const QString html = t.root()->innerHTML();
    // Highlights are drawn by the view: the DOM and the undo history stay untouched. With whole
    // words there are 2 ("concat" is skipped); without, there are 3.
    t.obj->HighlightFindMatches(QStringLiteral("cat"), true, true);
    EXPECT_EQ(t.obj->FindHighlightCount(), 2);
    EXPECT_EQ(t.root()->innerHTML(), html);
    EXPECT_TRUE(t.ed->UndoHistory().isEmpty());
    // The old findhilite span's text "old" has no "cat", so it adds no match.
    t.obj->HighlightFindMatches(QStringLiteral("cat"), false, true);
    EXPECT_EQ(t.obj->FindHighlightCount(), 3);
    // Removing takes every highlight, and unwraps the spans older
    // documents carry, keeping their text.
    t.obj->HighlightFindMatches(QStringLiteral("anything"), false, false);
    EXPECT_EQ(t.obj->FindHighlightCount(), 0);
    EXPECT_TRUE(t.doc()->getElementsByTagName(u"span").isEmpty());
    EXPECT_EQ(t.text(), QStringLiteral("cat cat old concat"));
}

// ---------------------------------------------------------------------------
// Bookmarks

TEST(Bookmarks, TenAtMostClearedAndAddedAgain)
{
    ObjectsFixture t(QStringLiteral("<P dir=ltr>one two three four five six</P>"));
    // Each click bookmarks the caret, even when that place is already bookmarked.
    t.caret(QStringLiteral("four"));
    for (int i = 0; i < 10; ++i)
        t.obj->sPanel2Click();
    EXPECT_EQ(t.obj->BookmarkCount(), 10);
    EXPECT_EQ(t.obj->Strip()->ButtonCount(), 10);
    // Adding a bookmark marks the document modified.
    EXPECT_TRUE(t.f->Modified());
    t.obj->sPanel2Click();
    EXPECT_TRUE(t.said(QStringLiteral("10 bookmarks is the limit")));
    EXPECT_EQ(t.obj->BookmarkCount(), 10);
    QToolButton *b = t.obj->Strip()->Button(9);
    // The buttons stack down the strip: button n sits at y = 40 + 36n and is 26 square, so index 9
    // sits at y = 364.
    EXPECT_EQ(b->geometry(), QRect(8, 40 + 36 * 9, 26, 26));
    // The tooltip shows text near the bookmark: for a caret just before "four", it contains
    // "three".
    EXPECT_TRUE(b->toolTip().contains(QStringLiteral("three")));
    EXPECT_TRUE(t.ed->UndoHistory().isEmpty()); // no undo step
    t.obj->ClearAllBookmarks1Click();
    EXPECT_EQ(t.obj->BookmarkCount(), 0);
    EXPECT_EQ(t.obj->Strip()->ButtonCount(), 0);
    t.obj->sPanel2Click();
    EXPECT_EQ(t.obj->BookmarkCount(), 1);
}

TEST(Bookmarks, FollowTheTextAndComeBackAfterReopening)
{
    ObjectsFixture t(QStringLiteral("<P dir=ltr>start</P><P dir=rtl>") + Thaana + QStringLiteral(" target</P>"));
    t.caret(QStringLiteral("target"));
    t.obj->sPanel2Click();
    // Typing before the bookmark moves it along.
    t.caret(QStringLiteral("start"));
    // "more words " is 11 characters, so "target" moves 11 places along.
    const int before = t.indexOf(QStringLiteral("target"));
    t.type(QStringLiteral("more words "));
    ASSERT_EQ(t.indexOf(QStringLiteral("target")), before + 11);
    t.caret(QStringLiteral("start"), true);
    // bkmbtn1Click(index) moves the caret to the stored bookmark.
    t.obj->bkmbtn1Click(0);
    EXPECT_EQ(t.caretIndex(), t.indexOf(QStringLiteral("target")));

    // Saving and reopening builds a new frame, so the bookmark and its button must come back from
    // the file.
    ASSERT_EQ(t.life->Save(), SaveOutcome::Saved);
    t.open();
    EXPECT_EQ(t.obj->BookmarkCount(), 1);
    EXPECT_EQ(t.obj->Strip()->ButtonCount(), 1);
    t.caret(QStringLiteral("start"));
    t.obj->bkmbtn1Click(0);
    EXPECT_EQ(t.caretIndex(), t.indexOf(QStringLiteral("target")));
}

TEST(Bookmarks, StoredPlacesOutsideTheTextAreClampedIntoIt)
{
    // The stored places -40 and 1000000 lie outside the text. Jumping to either one must land
    // inside the root.
    ObjectsFixture t(QStringLiteral("<P dir=ltr>only text</P>"), false, true, [](DocumentWriteData &d) {
        d.content.bookmarks = {Bookmark{-40, QStringLiteral("before"), 0}, Bookmark{1'000'000, QStringLiteral("after"), 0}};
    });
    ASSERT_EQ(t.obj->BookmarkCount(), 2);
    t.obj->bkmbtn1Click(0);
    EXPECT_TRUE(t.root()->contains(t.sel()->focus().node));
    t.obj->bkmbtn1Click(1);
    EXPECT_TRUE(t.root()->contains(t.sel()->focus().node));
}

// ---------------------------------------------------------------------------
// Margin notes

TEST(MarginNotes, ShowHideKeepsTheNotesAndUndoGoesAcross)
{
    ObjectsFixture t(QStringLiteral("<P dir=ltr>body text</P>"));
    t.caret(QStringLiteral("body"));
    // Clicking ctmargin shows the margin block with its four note boxes.
    t.f->ctmargin->click();
    ASSERT_TRUE(t.obj->MarginShown());
    EXPECT_TRUE(t.f->ctmargin->isChecked());
    Element *top = t.doc()->getElementById(u"qwdtopmargin");
    ASSERT_NE(top, nullptr);
    // Empty notes show one empty paragraph each in the document's direction.
    for (const char16_t *id : {u"qwdtopmargin", u"qwdbottommargin", u"qwdleftmargin", u"qwdrightmargin"}) {
        Element *box = t.doc()->getElementById(QStringView(id));
        ASSERT_NE(box, nullptr);
        Element *p = box->getElementsByTagName(u"p").value(0);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->getAttribute(u"dir"), QStringLiteral("ltr"));
        EXPECT_EQ(p->getAttribute(u"name"), QStringLiteral("parablock"));
    }
    // The caret stands in the top box and typing goes there.
    EXPECT_TRUE(top->contains(t.sel()->focus().node));
    t.type(QStringLiteral("Top note"));
    EXPECT_TRUE(top->innerText().contains(QStringLiteral("Top note")));
    // Text in the margin boxes is not part of the compose root's text.
    EXPECT_EQ(t.text(), QStringLiteral("body text"));

    t.f->ctmargin->click();
    // Events are processed first, so any work the click queued has finished before the checks.
    QCoreApplication::processEvents();
    EXPECT_FALSE(t.obj->MarginShown());
    EXPECT_FALSE(t.f->ctmargin->isChecked());
    // Hiding keeps the top note in the document file's state.
    EXPECT_TRUE(t.f->File().TopMarginNote().contains(QStringLiteral("Top note")));

    // Undo brings the block back, with the note in it.
    t.ed->UndoCompose();
    QCoreApplication::processEvents();
    ASSERT_TRUE(t.obj->MarginShown());
    EXPECT_TRUE(t.f->ctmargin->isChecked());
    EXPECT_TRUE(t.doc()->getElementById(u"qwdtopmargin")->innerText().contains(QStringLiteral("Top note")));
    // Redo hides the block again.
    t.ed->RedoCompose();
    QCoreApplication::processEvents();
    EXPECT_FALSE(t.obj->MarginShown());

    // Shown again: the typed note is there.
    t.f->ctmargin->click();
    EXPECT_TRUE(t.doc()->getElementById(u"qwdtopmargin")->innerText().contains(QStringLiteral("Top note")));
}

TEST(MarginNotes, SavingWhileShownStoresTheNotesAndNotTheBlock)
{
    ObjectsFixture t(QStringLiteral("<P dir=rtl>") + Thaana + QStringLiteral("</P>"), true);
    t.f->ctmargin->click();
    t.type(QStringLiteral("header"));
    // Saving while the margin is shown writes the notes to a stream of their own and leaves the
    // block's markup out of stream 1.
    ASSERT_EQ(t.life->Save(), SaveOutcome::Saved);
    EXPECT_TRUE(t.obj->MarginShown()); // stays on screen
    const QString stream1 = ReadDocStreamText(t.path, 1);
    EXPECT_FALSE(stream1.contains(QStringLiteral("qwdmarginblockcover")));
    EXPECT_FALSE(stream1.contains(QStringLiteral("xmbcshadow")));
    EXPECT_TRUE(stream1.contains(Thaana));
    EXPECT_TRUE(ReadDocStreamText(t.path, DocStream::TopMarginNote).contains(QStringLiteral("header")));
    // The save clears the modified flag even though the block is still on screen.
    EXPECT_FALSE(t.f->Modified());

    t.open();
    // A reopened document starts with the margin hidden, and showing it reads the note back.
    EXPECT_FALSE(t.obj->MarginShown());
    t.f->ctmargin->click();
    EXPECT_TRUE(t.doc()->getElementById(u"qwdtopmargin")->innerText().contains(QStringLiteral("header")));
    // A right-to-left document's empty notes are right to left.
    EXPECT_EQ(t.doc()->getElementById(u"qwdleftmargin")->getElementsByTagName(u"p").value(0)->getAttribute(u"dir"),
              QStringLiteral("rtl"));
}

// ---------------------------------------------------------------------------
// Quick clips and header fields

namespace {
void setShortcut(ObjectsFixture &t, const QString &display, const QString &shortcut)
{
    // Sets a clip's shortcut directly in the database, finding the row by its display text.
    SqliteStatement q(*t.obj->ClipsDb(), QStringLiteral("update clips set shortcut=? where clipdisplay=?;"));
    q.bind(1, shortcut).bind(2, display).exec();
}
} // namespace

TEST(QuickClips, F4StoresTheSelectionAndF5RecallsItByTheTypedWord)
{
    ObjectsFixture t(QStringLiteral("<P dir=ltr>Kind <B>regards</B> to all</P>"));
    ASSERT_NE(t.obj->ClipsDb(), nullptr);
    QSignalSpy stored(t.obj, &ComposeObjects::clipsChanged);
    t.caret(QStringLiteral("Kind"));
    // F4 with a bare caret only shows a message.
    t.key(Qt::Key_F4);
    EXPECT_TRUE(t.said(QStringLiteral("Select text first")));
    t.select(QStringLiteral("Kind regards"));
    t.key(Qt::Key_F4);
    // One clipsChanged signal is emitted for the one stored clip.
    EXPECT_EQ(stored.size(), 1);
    const QList<ClipRow> rows = ClipsStore(*t.obj->ClipsDb()).List();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].display, QStringLiteral("Kind regards"));
    EXPECT_TRUE(ClipsStore(*t.obj->ClipsDb()).ClipByRowId(rows[0].rowid)->contains(QStringLiteral("regards</")));
    setShortcut(t, QStringLiteral("Kind regards"), QStringLiteral("kr"));

    // A typed shortcut becomes its clip as one step; another word stays.
    t.caret(QStringLiteral("all"), true);
    // The shortcut is typed in capitals while stored as "kr", so lookup ignores case.
    t.type(QStringLiteral(" KR"));
    // The typing step is closed first, so the count below measures only the clip insertion.
    t.ed->CloseUndoStep();
    const int steps = int(t.ed->UndoHistory().size());
    // F5 replaces the word before the caret with its clip, as a single undo step.
    t.key(Qt::Key_F5);
    EXPECT_EQ(t.text(), QStringLiteral("Kind regards to all Kind regards"));
    EXPECT_EQ(int(t.ed->UndoHistory().size()), steps + 1);
    t.type(QStringLiteral(" zz"));
    // "zz" matches no shortcut, so Ctrl+Return leaves it as typed.
    t.key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(t.text().endsWith(QStringLiteral(" zz")));
    t.ed->UndoCompose(); // the typing
    t.ed->UndoCompose(); // the clip, back to the typed shortcut
    EXPECT_EQ(t.text(), QStringLiteral("Kind regards to all KR"));
}

TEST(QuickClips, BracketedClipsAreHeaderFields)
{
    ObjectsFixture t(QStringLiteral("<P dir=ltr>x</P>"));
    ClipsStore store(*t.obj->ClipsDb());
    // Clips whose text is a bracketed field go through HeaderField. [pageno] becomes its span,
    // [author] the author box's text as plain text, and an unknown field stays literal.
    store.SetShortcut(store.Add(QStringLiteral("[pageno]"), QStringLiteral("[pageno]")), QStringLiteral("pn"));
    store.SetShortcut(store.Add(QStringLiteral("[author]"), QStringLiteral("[author]")), QStringLiteral("au"));
    store.SetShortcut(store.Add(QStringLiteral("[other]"), QStringLiteral("[other]")), QStringLiteral("ot"));
    t.f->authortxt->setText(QStringLiteral("<b>Mallory</b>"));
    t.caret(QStringLiteral("x"), true);
    t.obj->InsertClipByShortcut(QStringLiteral("PN"));
    t.obj->InsertClipByShortcut(QStringLiteral("au"));
    t.obj->InsertClipByShortcut(QStringLiteral("ot"));
    Element *span = t.doc()->getElementById(u"qwpno");
    ASSERT_NE(span, nullptr);
    EXPECT_EQ(span->innerText(), QStringLiteral("[pageno]"));
    // The author's markup is inserted as text, so no B element appears.
    EXPECT_TRUE(t.doc()->getElementsByTagName(u"b").isEmpty());
    EXPECT_EQ(t.text(), QStringLiteral("x[pageno]<b>Mallory</b>[other]"));
    // Typing after a field does not go into its span.
    t.caret(QStringLiteral("x"), true);
    t.obj->InsertClipByShortcut(QStringLiteral("pn"));
    t.type(QStringLiteral("q"));
    EXPECT_EQ(t.doc()->getElementById(u"qwpno")->innerText(), QStringLiteral("[pageno]"));
    EXPECT_TRUE(t.text().startsWith(QStringLiteral("x[pageno]q")));
}

TEST(QuickClips, AClipKeepsTheDocumentsPicturesAsDataAddresses)
{
    // Pictures that point at the document's resource address are stored in the clip as data
    // addresses holding the resource bytes, so the clip still shows them outside this document.
    const QByteArray png = pictureBytes("png", 3);
    ObjectsFixture t(QStringLiteral("<P dir=ltr>see <IMG src=\"http://mirevo.invalid/resources/1.png\"> here</P>"), false, true,
                     [&png](DocumentWriteData &d) { d.resources = {DocResource{1, png}}; });
    t.selectSpan(QStringLiteral("see"), QStringLiteral("here"));
    t.obj->AddSelectionToClips();
    const QList<ClipRow> rows = ClipsStore(*t.obj->ClipsDb()).List();
    ASSERT_EQ(rows.size(), 1);
    const QString clip = *ClipsStore(*t.obj->ClipsDb()).ClipByRowId(rows[0].rowid);
    EXPECT_FALSE(clip.contains(QStringLiteral("mirevo.invalid"))) << clip.toStdString();
    EXPECT_TRUE(clip.contains(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64())))
        << clip.toStdString();
}

TEST(QuickClips, WithoutADatabaseTheActionsSaySo)
{
    // With withClips false, no database is copied, so ClipsDb is null and both actions show the
    // same message.
    ObjectsFixture t(QStringLiteral("<P dir=ltr>some text</P>"), false, false);
    EXPECT_EQ(t.obj->ClipsDb(), nullptr);
    t.select(QStringLiteral("some"));
    t.obj->AddSelectionToClips();
    t.obj->InsertClipByShortcut(QStringLiteral("x"));
    EXPECT_EQ(t.lines.count(TQWDocFrm::MessageLine(QStringLiteral("Quick clips are not available"))), 2);
    EXPECT_EQ(t.text(), QStringLiteral("some text"));
}

TEST(ComposeObjects, TableSizePickerInsertsTheSizeItShows)
{
    ObjectsFixture t(QStringLiteral("<P dir=ltr>Table below:</P>"));
    t.caret(QStringLiteral("below:"), true);
    t.f->cttable->setEnabled(true);
    t.f->cttable->click();
    // tablesizedropdown is a global that is set when the button opens the picker.
    ASSERT_NE(tablesizedropdown, nullptr);
    ASSERT_TRUE(tablesizedropdown->isVisible());
    // Given the comment's reading, the indexes count from 0: 4 rows of 3 cells, or 12 TD.
    tablesizedropdown->setHover(2, 3); // the third column of the fourth row
    tablesizedropdown->clickHovered();
    EXPECT_FALSE(tablesizedropdown->isVisible());
    engine::Element *table = t.doc()->getElementById(u"testtable");
    ASSERT_NE(table, nullptr) << t.root()->innerHTML().toStdString();
    EXPECT_EQ(table->getElementsByTagName(u"tr").size(), 4);
    EXPECT_EQ(table->getElementsByTagName(u"td").size(), 12);
}

TEST(FindReplace, NextScrollsTheMatchIntoView)
{
    QString paragraphs;
    // 150 paragraphs push the needle below the first screen, so finding it has to scroll.
    for (int i = 0; i < 150; ++i)
        paragraphs += QStringLiteral("<P dir=ltr>line %1</P>").arg(i);
    ObjectsFixture t(paragraphs + QStringLiteral("<P dir=ltr>needle at the end</P>"));
    t.view()->show();
    t.obj->FindNextText(QStringLiteral("needle"), false, false);
    EXPECT_EQ(t.selected(), QStringLiteral("needle"));
    const QRectF at = t.view()->caretRectAt(t.sel()->start());
    // The centre of the caret rectangle must lie in the viewport, and the view must have scrolled
    // down from the top.
    EXPECT_TRUE(QRectF(t.view()->viewport()->rect()).contains(at.center())) << at.y();
    EXPECT_GT(t.view()->scrollPosition().y(), 0);
}
