// The document outline of the Plan and Research views: the entries, their
// parents and captions for headings, pictures, lists, tables and
// paragraphs; the tree built from them (right to left for a right-to-left
// document); a rebuild only when the structure changed; the focus
// following the caret without acting on it.

#include "research/outline/DocOutlineBuilder.h"
#include "research/outline/DocOutlineTree.h"

#include "writing/ComposeObjectsFixture.h"

#include "engine/editing/Selection.h"

#include <QSignalSpy>

using namespace mirevo;
using namespace mirevo::test;

namespace {

// Each entry as "kind caption parent=<index> node=<tree parent> 'text'".
QStringList describe(const DocOutlineBuilder::Result &r)
{
    // Walks the three parallel results by the entry's index, so treeParent and nodeCaption are
    // expected to have at least as many items as entries. Each line is the numeric kind, then the
    // kind's caption, the entry's parent, its tree parent (-1 for a top-level node) and the node's
    // text.
    QStringList out;
    for (size_t i = 0; i < r.entries.size(); ++i) {
        const docstructure &s = r.entries[i];
        out << QStringLiteral("%1 %2 parent=%3 node=%4 '%5'")
                   .arg(s.kind)
                   .arg(s.caption)
                   .arg(s.parent)
                   .arg(r.treeParent[i])
                   .arg(r.nodeCaption[i]);
    }
    return out;
}

// The name goes to SCOPED_TRACE so a failure names its case, html is the document body, and
// expected holds describe's lines in entry order.
struct OutlineCase {
    const char *name;
    QString html;
    QStringList expected;
};

} // namespace

TEST(DocOutlineBuild, EntriesParentsAndCaptions)
{
    // Worked captions from the third case: the paragraph text "Some   long paragraph text" loses
    // its run of spaces and keeps its first ten characters, "Some long ", then gets "...".
    // Pictures, lists and tables get fixed captions. The first paragraph comes before any heading,
    // so it is a top-level node (-1). C1 hangs under title T (entry 1), everything up to Deep
    // hangs under C1 (entry 2), x hangs under Deep (entry 8), and C3 hangs under the second title
    // T2 (entry 11).
    const OutlineCase cases[] = {
        {"a chapter first sits under the root with parent 0",
         QStringLiteral("<H2>Intro</H2><P>abcd</P>"),
         {QStringLiteral("1 Chapter parent=0 node=-1 'Intro'"), QStringLiteral("7 Text parent=0 node=0 'abcd...'")}},
        {"a sub heading after a sub heading is its child",
         QStringLiteral("<H1>Book</H1><H3>One</H3><H3>Two</H3>"),
         {QStringLiteral("0 Document Title parent=-1 node=-1 'Book'"),
          QStringLiteral("2 Sub heading 1 parent=0 node=0 'One'"),
          QStringLiteral("2 Sub heading 1 parent=0 node=1 'Two'")}},
        {"every kind, under the last heading; chapters under the last title",
         QStringLiteral("<P>before</P><H1>T</H1><H2>C1</H2><P>Some   long paragraph text</P><IMG src=none.png>"
                        "<DIV id=listcover><P listitem=1>item</P></DIV><TABLE><TR><TD>cell</TD></TR></TABLE>"
                        "<H4>Deep</H4><P>x</P><H2>C2</H2><H1>T2</H1><H2>C3</H2>"),
         {QStringLiteral("7 Text parent=0 node=-1 'before...'"),
          QStringLiteral("0 Document Title parent=-1 node=-1 'T'"),
          QStringLiteral("1 Chapter parent=1 node=1 'C1'"),
          QStringLiteral("7 Text parent=0 node=2 'Some long ...'"),
          QStringLiteral("4 Image parent=0 node=2 'Image'"),
          QStringLiteral("5 List parent=0 node=2 'List'"),
          QStringLiteral("7 Text parent=0 node=2 'item...'"),
          QStringLiteral("6 Table parent=0 node=2 'Table'"),
          QStringLiteral("3 Sub heading 2 parent=0 node=2 'Deep'"),
          QStringLiteral("7 Text parent=0 node=8 'x...'"),
          QStringLiteral("1 Chapter parent=1 node=1 'C2'"),
          QStringLiteral("0 Document Title parent=-1 node=-1 'T2'"),
          QStringLiteral("1 Chapter parent=11 node=11 'C3'")}},
        {"the margin-notes block is no part of the text",
         QStringLiteral("<P>kept</P><DIV id=qwdmarginblockcover><P>margin</P><H1>no</H1></DIV>"),
         {QStringLiteral("7 Text parent=0 node=-1 'kept...'")}},
    };
    // Each case gets a fresh fixture, so no entries carry over from the case before.
    for (const OutlineCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The second argument is the right-to-left flag, as PlanFixture passes it; all cases here
        // are left to right.
        ObjectsFixture t(c.html, false, false);
        // The whole list is compared, so an extra, missing or reordered entry fails the case.
        EXPECT_EQ(describe(DocOutlineBuilder::Build(t.root())), c.expected);
    }
}

TEST(DocOutlineTree, BuildsTheFramesOutlineRightToLeftForThaana)
{
    const QString heading = Thaana + QStringLiteral(" ") + Thaana;
    // Thirteen characters in all, so the paragraph's node shows its first ten followed by "...".
    const QString para = QString::fromUtf16(u"\u0788\u07A6\u0783\u07A7 \u0784\u07AE\u0791\u07AA \u078A\u07AA\u0783");
    // Both the heading and the paragraph carry dir=rtl, and the fixture itself is made right to
    // left.
    ObjectsFixture t(QStringLiteral("<H1 dir=rtl>%1</H1><P dir=rtl>%2</P>").arg(heading, para), true, false);
    DocOutlineTree tree;
    ASSERT_TRUE(tree.BuildDocumentOutline(*t.f, true));
    // The tree takes its direction from the document rather than keeping the default.
    EXPECT_EQ(tree.layoutDirection(), Qt::RightToLeft);

    // The entries belong to the frame's DocumentOutline; the tree's model is checked against them
    // below.
    const std::vector<docstructure> &entries = t.f->DocOutline().Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].kind, docstructure::Title);
    EXPECT_EQ(entries[0].element.get()->innerText(), heading);
    EXPECT_EQ(entries[1].kind, docstructure::Text);

    DocOutlineModel *m = tree.Model();
    const QModelIndex title = m->index(0, 0);
    EXPECT_EQ(title.data().toString(), heading);
    EXPECT_EQ(m->rowCount(title), 1);
    // A heading's node shows its full text, while a paragraph's node is cut to ten characters plus
    // "...".
    EXPECT_EQ(m->index(0, 0, title).data().toString(), para.left(10) + QStringLiteral("..."));
    EXPECT_EQ(m->index(0, 0, title).data(DocOutlineModel::KindRole).toInt(), int(docstructure::Text));
    // After a build the title's node is open, so its paragraph is visible.
    EXPECT_TRUE(tree.isExpanded(title));
}

TEST(DocOutlineTree, TypingRenewsOneCaptionAndOnlyNewPartsRebuild)
{
    ObjectsFixture t(QStringLiteral("<H1>Title</H1><P>Body</P><P>Other</P>"), false, false);
    DocOutlineTree tree;
    ASSERT_TRUE(tree.BuildDocumentOutline(*t.f, false));
    // The three spies tell a full model reset, a caption update and a change of the frame's
    // outline apart.
    QSignalSpy resets(tree.Model(), &QAbstractItemModel::modelReset);
    QSignalSpy captions(tree.Model(), &QAbstractItemModel::dataChanged);
    QSignalSpy outline(&t.f->DocOutline(), &DocumentOutline::changed);
    // Building twice with nothing edited in between returns false; the later true results show
    // that work was done.
    EXPECT_FALSE(tree.BuildDocumentOutline(*t.f, false)) << "nothing changed";

    // Typing into a paragraph: its node's text follows, nothing is rebuilt.
    t.caret(QStringLiteral("Body"), true);
    // "Body text goes on" cut to ten characters is "Body text ", hence the expected caption "Body
    // text ..." below.
    t.type(QStringLiteral(" text goes on"));
    EXPECT_TRUE(tree.BuildDocumentOutline(*t.f, false));
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(outline.count(), 0);
    // Exactly one dataChanged, for the edited paragraph's node alone.
    EXPECT_EQ(captions.count(), 1);
    const QModelIndex title = tree.Model()->index(0, 0);
    EXPECT_EQ(tree.Model()->index(0, 0, title).data().toString(), QStringLiteral("Body text ..."));
    t.caret(QStringLiteral("Title"), true);
    t.type(QStringLiteral("!"));
    EXPECT_TRUE(tree.BuildDocumentOutline(*t.f, false));
    // The index taken before this edit is still valid, because no reset happened; heading captions
    // are not cut.
    EXPECT_EQ(title.data().toString(), QStringLiteral("Title!"));
    EXPECT_EQ(resets.count(), 0);

    // A new paragraph is a new part: the outline is built again.
    t.ed->CloseUndoStep();
    t.key(Qt::Key_Return);
    t.type(QStringLiteral("New"));
    EXPECT_TRUE(tree.BuildDocumentOutline(*t.f, false));
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(outline.count(), 1);
    // Four entries: the title and three paragraphs, all three of them children of the title's
    // node.
    EXPECT_EQ(t.f->DocOutline().size(), 4);
    EXPECT_EQ(tree.Model()->rowCount(tree.Model()->index(0, 0)), 3);

    // Undo takes it out again.
    t.ed->CloseUndoStep();
    // Undoes until the document has three blocks again; CanUndoCompose stops the loop if the
    // history runs out first. The assertion prints the blocks joined by '|'.
    while (t.blocks().size() > 3 && t.ed->CanUndoCompose())
        t.ed->UndoCompose();
    ASSERT_EQ(t.blocks().size(), 3) << t.blocks().join(u'|').toStdString();
    // Taking a block out is a structural change, so this build reports work too.
    EXPECT_TRUE(tree.BuildDocumentOutline(*t.f, false));
    EXPECT_EQ(t.f->DocOutline().size(), 3);
}

TEST(DocOutlineTree, FocusFollowsTheCaretQuietlyAndTheUsersChoiceIsTold)
{
    // The chapter heading holds a bold element that has no outline entry of its own.
    ObjectsFixture t(QStringLiteral("<H1>Title</H1><H2>Part <B>bold</B></H2><P>Body</P>"), false, false);
    DocOutlineTree tree;
    tree.BuildDocumentOutline(*t.f, false);
    QSignalSpy chosen(&tree, &DocOutlineTree::entryChosen);
    const std::vector<docstructure> &entries = t.f->DocOutline().Entries();
    ASSERT_EQ(entries.size(), 3u);

    // The caret in the bold part of the chapter heading: its node.
    t.caret(QStringLiteral("bold"), true);
    t.ed->UpdateCommandStates();
    tree.SelectOutlineNode(t.f->Selection().CaretElement());
    // The caret sits in the bold element, yet focus lands on entries[1], the H2 around it;
    // following the caret emits no entryChosen.
    EXPECT_EQ(tree.FocusedElement(), entries[1].element.get());
    EXPECT_EQ(chosen.count(), 0);
    // An element with no entry of its own or above it: nothing is focused.
    tree.SelectOutlineNode(t.root());
    EXPECT_EQ(tree.FocusedElement(), nullptr);
    EXPECT_EQ(chosen.count(), 0);

    // The writer moves the focus: the part is chosen.
    tree.setCurrentIndex(tree.Model()->IndexOfEntry(2));
    ASSERT_EQ(chosen.count(), 1);
    // The signal carries the chosen entry's element as an engine::Element pointer.
    EXPECT_EQ(chosen.at(0).at(0).value<engine::Element *>(), entries[2].element.get());
}
