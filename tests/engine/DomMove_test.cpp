// Moving nodes from one document into another: ownership, styles, handles,
// pointers, observers and the change logs of both documents.
#include "LayoutTestSupport.h"

#include "engine/css/ComputedStyle.h"
#include "engine/css/StyleSheet.h"
#include "engine/dom/Document.h"
#include "engine/editing/MarkupServices.h"

#include <gtest/gtest.h>

#include <functional>

using namespace mirevo::engine;

namespace {

struct Recorder : MutationObserver {
    std::vector<MutationRecord> records;
    std::vector<Node *> leaving;
    void documentMutated(const MutationRecord &r) override { records.push_back(r); }
    void nodesLeaving(Node *root) override { leaving.push_back(root); }
};

// Keeps the batches of a document's change log (not those of undo itself).
struct UndoSink : ChangeSink {
    std::vector<std::vector<QByteArray>> batches;
    void changesRecorded(ChangeLog *log) override
    {
        std::vector<QByteArray> batch;
        for (QByteArray r = log->takeNextChange(); !r.isEmpty(); r = log->takeNextChange())
            batch.push_back(r);
        if (log->lastBatchOrigin() != ChangeOrigin::Replay)
            batches.push_back(batch);
    }
    void undoAll(MarkupServices &ms)
    {
        while (!batches.empty()) {
            auto batch = batches.back();
            batches.pop_back();
            ms.beginUndoUnit(ChangeOrigin::Replay);
            for (size_t k = batch.size(); k-- > 0;)
                EXPECT_EQ(ms.execChange(batch[k], false), MarkupServices::ExecResult::Applied);
            ms.endUndoUnit();
        }
    }
};

qsizetype subtreeSize(const Node *root)
{
    qsizetype n = 0;
    for (const Node *c = root; c; c = c->nextInPreOrder(root))
        ++n;
    return n;
}

QString htmlOf(const Node *n)
{
    if (n->isText())
        return n->textContent();
    return static_cast<const Element *>(n)->outerHTML();
}

} // namespace

// One table over what can move: each case moves a node from `from` into the
// element "to" of a second document, then undoes in both documents.
TEST(DomMove, NodesMoveBetweenDocumentsWithEverythingTheyHold)
{
    struct Case {
        const char *name;
        const char *source;
        std::function<Node *(Document &)> pick;
        const char *target;
        std::function<void(Document &from, Document &to, Node *moved)> check;
    };
    const Case cases[] = {
        {"text", "<p id=p>one<b>two</b></p>",
         [](Document &d) { return d.getElementById(u"p")->firstChild(); }, "<div id=to>x</div>",
         [](Document &from, Document &to, Node *) {
             EXPECT_EQ(from.getElementById(u"p")->innerHTML(), u"<b>two</b>");
             EXPECT_EQ(to.getElementById(u"to")->innerHTML(), u"xone");
         }},
        {"element with children", "<div id=a><p id=p class=c>one <b id=b>two</b><!--n--></p><p>rest</p></div>",
         [](Document &d) { return d.getElementById(u"p"); }, "<div id=to></div>",
         [](Document &from, Document &to, Node *moved) {
             EXPECT_EQ(from.getElementById(u"p"), nullptr);
             EXPECT_EQ(from.getElementById(u"b"), nullptr);
             EXPECT_EQ(to.getElementById(u"b")->parentElement(), moved);
             auto *e = static_cast<Element *>(moved);
             EXPECT_EQ(to.elementByUniqueNumber(e->uniqueNumber()), e);
             EXPECT_EQ(to.getElementsByTagName(u"b").size(), 1);
         }},
        {"style element", "<style id=st>.c {color: red}</style><p id=s class=c>s</p>",
         [](Document &d) { return d.getElementById(u"st"); }, "<div id=to></div><p id=t class=c>t</p>",
         [](Document &from, Document &to, Node *) {
             EXPECT_EQ(from.getElementById(u"s")->computedStyle().color, QColor(Qt::black));
             EXPECT_EQ(to.getElementById(u"t")->computedStyle().color, QColor(Qt::red));
             EXPECT_TRUE(from.styleSheets().isEmpty());
             ASSERT_EQ(to.styleSheets().size(), 1);
             EXPECT_EQ(to.styleSheets().front()->ownerElement()->ownerDocument(), &to);
         }},
        {"detached element", "<p id=p>x</p>",
         [](Document &d) {
             Element *e = d.createElement(QStringLiteral("span"));
             e->setInnerHTML(QStringLiteral("new <i>one</i>"));
             return e;
         },
         "<div id=to></div>",
         [](Document &, Document &to, Node *) {
             EXPECT_EQ(to.getElementById(u"to")->innerHTML(), u"<span>new <i>one</i></span>");
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto from = Document::fromHtml(QString::fromLatin1(c.source));
        auto to = Document::fromHtml(QString::fromLatin1(c.target));
        const QString fromBefore = from->toHtml(), toBefore = to->toHtml();
        // Computed styles cached in the old document must not survive.
        for (Element *e : from->all())
            (void)e->computedStyle();
        Node *node = c.pick(*from);
        const bool wasInTree = node->isConnected();
        const QString html = htmlOf(node);
        const qsizetype size = subtreeSize(node);
        const qsizetype fromNodes = from->allocatedNodeCount(), toNodes = to->allocatedNodeCount();
        const int oldNumber = node->isElement() ? node->asElement()->uniqueNumber() : 0;
        NodeHandle<Node> handle = node;

        UndoSink fromSink, toSink;
        auto fromLog = from->markupServices().createChangeLog(&fromSink);
        auto toLog = to->markupServices().createChangeLog(&toSink);
        Recorder fromObs, toObs;
        from->addObserver(&fromObs);
        to->addObserver(&toObs);

        Element *target = to->getElementById(u"to");
        ASSERT_EQ(target->appendChild(node), node);

        for (const Node *n = node; n; n = n->nextInPreOrder(node))
            EXPECT_EQ(n->ownerDocument(), to.get());
        EXPECT_EQ(from->allocatedNodeCount(), fromNodes - size);
        EXPECT_EQ(to->allocatedNodeCount(), toNodes + size);
        EXPECT_EQ(htmlOf(node), html);
        EXPECT_EQ(handle.get(), node); // handles follow the node
        if (oldNumber) {
            const Element *left = from->elementByUniqueNumber(oldNumber);
            EXPECT_TRUE(left == nullptr || left != node);
        }
        // Observers: the old document hears a removal (when it was in the
        // tree) and the leave, the new one an insertion.
        EXPECT_EQ(fromObs.leaving, std::vector<Node *>{node});
        ASSERT_EQ(fromObs.records.size(), wasInTree ? 1u : 0u);
        if (wasInTree) {
            EXPECT_EQ(fromObs.records[0].type, MutationRecord::ChildRemoved);
            EXPECT_EQ(fromObs.records[0].node, node);
        }
        ASSERT_EQ(toObs.records.size(), 1u);
        EXPECT_EQ(toObs.records[0].type, MutationRecord::ChildInserted);
        EXPECT_EQ(toObs.records[0].node, node);
        EXPECT_EQ(toObs.records[0].parent, target);
        c.check(*from, *to, node);

        // Each document's change log undoes its own half.
        EXPECT_EQ(fromSink.batches.size(), wasInTree ? 1u : 0u);
        EXPECT_EQ(toSink.batches.size(), 1u);
        toSink.undoAll(to->markupServices());
        fromSink.undoAll(from->markupServices());
        EXPECT_EQ(to->toHtml(), toBefore);
        if (wasInTree)
            EXPECT_EQ(from->toHtml(), fromBefore);
        from->removeObserver(&fromObs);
        to->removeObserver(&toObs);
    }
}

TEST(DomMove, PointersInsideMovedNodesStayInTheirDocument)
{
    auto from = Document::fromHtml(QStringLiteral("<p id=a>ab</p><p id=p>one <b id=b>two</b></p><p id=z>z</p>"));
    auto to = Document::fromHtml(QStringLiteral("<p id=to>xy</p>"));
    MarkupServices &fs = from->markupServices();
    MarkupServices &ts = to->markupServices();
    Element *p = from->getElementById(u"p");
    Node *two = from->getElementById(u"b")->firstChild();
    Element *body = from->body();
    const int pIndex = p->indexInParent();

    // The caret and the selection anchor inside the paragraph that leaves.
    fs.caret().moveTo(two, 2);
    fs.selectionAnchor().moveTo(p->firstChild(), 1);
    MarkupPointer after(from.get());
    after.moveTo(from->getElementById(u"z")->firstChild(), 1);
    // A pointer in a node already out of the tree.
    Element *loose = from->createElement(QStringLiteral("i"));
    loose->appendChild(from->createTextNode(QStringLiteral("loose")));
    MarkupPointer inLoose(from.get());
    inLoose.moveTo(loose->firstChild(), 3);
    // The new document's caret, before and after the insertion point.
    Node *xy = to->getElementById(u"to")->firstChild();
    ts.caret().moveTo(xy, 1);

    to->getElementById(u"to")->insertBefore(p, xy);
    to->getElementById(u"to")->appendChild(loose);

    // Pointers of the old document that were inside go where it was.
    EXPECT_EQ(fs.caret().container(), body);
    EXPECT_EQ(fs.caret().offset(), pIndex);
    EXPECT_EQ(fs.selectionAnchor().container(), body);
    EXPECT_EQ(fs.selectionAnchor().offset(), pIndex);
    EXPECT_EQ(after.container(), from->getElementById(u"z")->firstChild());
    EXPECT_EQ(after.offset(), 1);
    EXPECT_FALSE(inLoose.isPositioned());
    // The new document's pointer keeps its text and offset.
    EXPECT_EQ(ts.caret().container(), xy);
    EXPECT_EQ(ts.caret().offset(), 1);
    QString why;
    EXPECT_TRUE(fs.checkInvariants(&why)) << why.toStdString();
    EXPECT_TRUE(ts.checkInvariants(&why)) << why.toStdString();
    // Editing at the old document's caret stays in the old document.
    fs.insertText(QStringLiteral("!"), fs.caret());
    EXPECT_EQ(from->body()->textContent(), u"ab!z");
    EXPECT_EQ(to->body()->textContent(), u"one twoxyloose");
}

TEST(DomMove, RefusedMovesChangeNothing)
{
    auto from = Document::fromHtml(QStringLiteral("<p id=p>x</p>"));
    auto to = Document::fromHtml(QStringLiteral("<p id=to>y</p><img id=img>"));
    const QString fromBefore = from->toHtml(), toBefore = to->toHtml();
    // Another document's root, into a text, into a void element, before a
    // node that is not a child.
    EXPECT_EQ(to->body()->appendChild(from->documentElement()), nullptr);
    EXPECT_EQ(to->adoptNode(from->documentElement()), nullptr);
    EXPECT_EQ(to->getElementById(u"to")->firstChild()->appendChild(from->getElementById(u"p")), nullptr);
    EXPECT_EQ(to->getElementById(u"img")->appendChild(from->getElementById(u"p")), nullptr);
    EXPECT_EQ(to->body()->insertBefore(from->getElementById(u"p"), from->getElementById(u"p")->firstChild()),
              nullptr);
    EXPECT_EQ(from->toHtml(), fromBefore);
    EXPECT_EQ(to->toHtml(), toBefore);
    EXPECT_EQ(from->getElementById(u"p")->ownerDocument(), from.get());
}

TEST(DomMove, BothLayoutsFollowAndNodesMoveBackWhole)
{
    test::LaidOut a(QStringLiteral("<div id=page style='height:50px'>page</div><div id=more>more<br>lines</div>"));
    test::LaidOut b(QStringLiteral("<div id=cover></div><div id=after>after</div>"));
    const qsizetype aNodes = a.doc->allocatedNodeCount(), bNodes = b.doc->allocatedNodeCount();
    const qreal afterTop = b.box("after").top();
    const qreal moreTop = a.box("more").top();
    EXPECT_GT(moreTop, 0);
    Element *page = a.byId("page");
    const QString html = page->outerHTML();

    b.byId("cover")->appendChild(page);
    EXPECT_GT(b.box("after").top(), afterTop + 49); // laid out in its new document
    EXPECT_LT(a.box("more").top(), moreTop);        // and gone from the old one

    a.doc->body()->insertBefore(page, a.byId("more"));
    EXPECT_EQ(a.box("more").top(), moreTop);
    EXPECT_EQ(b.box("after").top(), afterTop);
    EXPECT_EQ(page->outerHTML(), html);
    EXPECT_EQ(a.doc->getElementById(u"page"), page);
    // Nothing was copied or left behind.
    EXPECT_EQ(a.doc->allocatedNodeCount(), aNodes);
    EXPECT_EQ(b.doc->allocatedNodeCount(), bNodes);
}
