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

// Stores each mutation record, each subtree root reported as leaving, and the document each
// leaving subtree is bound for. The move tests compare these with the node and documents they
// used.
struct Recorder : MutationObserver {
    std::vector<MutationRecord> records;
    std::vector<Node *> leaving;
    void documentMutated(const MutationRecord &r) override { records.push_back(r); }
    void nodesLeaving(Node *root) override { leaving.push_back(root); }
    std::vector<Document *> leavingFor;
    void nodesLeavingFor(Node *, Document *to) override { leavingFor.push_back(to); }
};

// Keeps the batches of a document's change log (not those of undo itself).
struct UndoSink : ChangeSink {
    std::vector<std::vector<QByteArray>> batches;
    // Drains every pending record into one batch per notification. Batches recorded while undo is
    // replaying are drained but not kept, so undoAll never feeds on its own replays.
    void changesRecorded(ChangeLog *log) override
    {
        std::vector<QByteArray> batch;
        for (QByteArray r = log->takeNextChange(); !r.isEmpty(); r = log->takeNextChange())
            batch.push_back(r);
        if (log->lastBatchOrigin() != ChangeOrigin::Replay)
            batches.push_back(batch);
    }
    // Undoes the newest batch first and each batch's records in reverse order, inside a Replay
    // undo unit so the records that replay produces are dropped. Every record must report Applied.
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

// Counts root and all its descendants by a pre-order walk bounded to root.
qsizetype subtreeSize(const Node *root)
{
    qsizetype n = 0;
    for (const Node *c = root; c; c = c->nextInPreOrder(root))
        ++n;
    return n;
}

// Any node that is not text is cast to Element, so callers pass only text or element nodes.
QString htmlOf(const Node *n)
{
    if (n->isText())
        return n->textContent();
    return static_cast<const Element *>(n)->outerHTML();
}

// Where a pointer stands, in terms two copies of one document share.
QString placeOf(const MarkupPointer &p)
{
    if (!p.isPositioned())
        return QStringLiteral("nowhere");
    QString path;
    const Node *n = p.container();
    // Builds child indexes from the top ancestor down. Two documents parsed from the same markup
    // give the same strings, so pointers in separate runs can be compared.
    for (; n->parentNode(); n = n->parentNode())
        path.prepend(QString::number(n->indexInParent()) + u'/');
    // A top ancestor that is not its document element means the container sits in a detached
    // subtree, labelled out:.
    const bool inTree = n == n->ownerDocument()->documentElement();
    return (inTree ? QStringLiteral("tree:") : QStringLiteral("out:")) + path + QString::number(p.offset());
}

// Every record of a change log, in order, whatever the batches.
struct AllRecords : ChangeSink {
    std::vector<QByteArray> records;
    void changesRecorded(ChangeLog *log) override
    {
        for (QByteArray r = log->takeNextChange(); !r.isEmpty(); r = log->takeNextChange())
            records.push_back(r);
    }
};

} // namespace

// One table over what can move: each case moves a node from `from` into the
// element "to" of a second document, then undoes in both documents.
TEST(DomMove, NodesMoveBetweenDocumentsWithEverythingTheyHold)
{
    // pick chooses the node to move from the parsed source. check runs assertions particular to
    // that row after the move, given both documents and the moved node.
    struct Case {
        const char *name;
        const char *source;
        std::function<Node *(Document &)> pick;
        const char *target;
        std::function<void(Document &from, Document &to, Node *moved)> check;
    };
    // Rows: a text node, an element with descendants including a comment, a STYLE element whose
    // sheet must follow it, and an element created in the source but never inserted.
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
             // Once the sheet has left, the source paragraph falls back to black, while the target
             // paragraph with the same class turns red.
             EXPECT_EQ(from.getElementById(u"s")->computedStyle().color, QColor(Qt::black));
             EXPECT_EQ(to.getElementById(u"t")->computedStyle().color, QColor(Qt::red));
             EXPECT_TRUE(from.styleSheets().isEmpty());
             ASSERT_EQ(to.styleSheets().size(), 1);
             // The moved sheet's owner element now reports the target as its document.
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
        // A detached node has no parent to be removed from, so the source hears no removal and
        // logs no batch. wasInTree switches those expectations.
        const bool wasInTree = node->isConnected();
        const QString html = htmlOf(node);
        const qsizetype size = subtreeSize(node);
        // Counts from before the move: the whole subtree is expected to leave from's count and
        // join to's, by exactly subtreeSize nodes.
        const qsizetype fromNodes = from->allocatedNodeCount(), toNodes = to->allocatedNodeCount();
        // Text nodes have no unique number, and 0 marks that the number check below is skipped.
        const int oldNumber = node->isElement() ? node->asElement()->uniqueNumber() : 0;
        // A handle taken while the node is in the source, expected to resolve to the same node
        // after it changes document.
        NodeHandle<Node> handle = node;

        UndoSink fromSink, toSink;
        // The change logs exist before the move so both halves of it are recorded, each sink
        // keeping only its own document's batches.
        auto fromLog = from->markupServices().createChangeLog(&fromSink);
        auto toLog = to->markupServices().createChangeLog(&toSink);
        Recorder fromObs, toObs;
        from->addObserver(&fromObs);
        to->addObserver(&toObs);

        Element *target = to->getElementById(u"to");
        // appendChild given a node owned by another document moves it there and returns the node.
        ASSERT_EQ(target->appendChild(node), node);

        for (const Node *n = node; n; n = n->nextInPreOrder(node))
            EXPECT_EQ(n->ownerDocument(), to.get());
        EXPECT_EQ(from->allocatedNodeCount(), fromNodes - size);
        EXPECT_EQ(to->allocatedNodeCount(), toNodes + size);
        EXPECT_EQ(htmlOf(node), html);
        EXPECT_EQ(handle.get(), node); // handles follow the node
        // The moved element may receive a new unique number in the target. The old number in the
        // source must no longer lead to it.
        if (oldNumber) {
            const Element *left = from->elementByUniqueNumber(oldNumber);
            EXPECT_TRUE(left == nullptr || left != node);
        }
        // Observers: the old document hears a removal (when it was in the
        // tree) and the leave, the new one an insertion.
        EXPECT_EQ(fromObs.leaving, std::vector<Node *>{node});
        EXPECT_EQ(fromObs.leavingFor, std::vector<Document *>{to.get()});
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
        // The target's batch is undone before the source's, the reverse of the order in which the
        // move happened.
        toSink.undoAll(to->markupServices());
        fromSink.undoAll(from->markupServices());
        EXPECT_EQ(to->toHtml(), toBefore);
        if (wasInTree) {
            EXPECT_EQ(from->toHtml(), fromBefore);
        }
        // Observers are detached before the Recorder objects are destroyed at the end of the
        // iteration.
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
    // The paragraph's index in body, which is where source pointers that were inside it are
    // expected to land once it leaves.
    const int pIndex = p->indexInParent();

    // The caret and the selection anchor inside the paragraph that leaves.
    fs.caret().moveTo(two, 2);
    fs.selectionAnchor().moveTo(p->firstChild(), 1);
    // A pointer after the moved paragraph, expected to stay in z's text at the same offset.
    MarkupPointer after(from.get());
    after.moveTo(from->getElementById(u"z")->firstChild(), 1);
    // A pointer in a node already out of the tree.
    Element *loose = from->createElement(QStringLiteral("i"));
    loose->appendChild(from->createTextNode(QStringLiteral("loose")));
    MarkupPointer inLoose(from.get());
    // When this detached node moves to another document, a pointer inside it is left unpositioned
    // rather than following it.
    inLoose.moveTo(loose->firstChild(), 3);
    // The new document's caret, before and after the insertion point.
    Node *xy = to->getElementById(u"to")->firstChild();
    // Offset 1 lies within xy's own text, so inserting p before xy must not shift it.
    ts.caret().moveTo(xy, 1);

    // p leaves the source's tree and loose leaves as a detached node; both go into the target.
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
    // Both documents' internal consistency checks must pass after the moves, with the reason shown
    // on failure.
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
    // adoptNode refuses the document element just as appendChild does, returning null.
    EXPECT_EQ(to->adoptNode(from->documentElement()), nullptr);
    EXPECT_EQ(to->getElementById(u"to")->firstChild()->appendChild(from->getElementById(u"p")), nullptr);
    EXPECT_EQ(to->getElementById(u"img")->appendChild(from->getElementById(u"p")), nullptr);
    EXPECT_EQ(to->body()->insertBefore(from->getElementById(u"p"), from->getElementById(u"p")->firstChild()),
              nullptr);
    // Runs: not of one parent, the last before the first, into one of them.
    Element *p = from->getElementById(u"p"), *toP = to->getElementById(u"to"), *img = to->getElementById(u"img");
    // appendRun reports each refusal with false. Here the run's first node is p's child and its
    // last is p itself, so they do not share a parent.
    EXPECT_FALSE(to->body()->appendRun(p->firstChild(), p));
    EXPECT_FALSE(from->body()->appendRun(img, toP));
    EXPECT_FALSE(toP->appendRun(toP, img));
    EXPECT_FALSE(img->appendRun(p, p));
    EXPECT_EQ(from->toHtml(), fromBefore);
    EXPECT_EQ(to->toHtml(), toBefore);
    // p still belongs to its document, so none of the refused calls detached it along the way.
    EXPECT_EQ(from->getElementById(u"p")->ownerDocument(), from.get());
}

TEST(DomMove, BothLayoutsFollowAndNodesMoveBackWhole)
{
    // Two laid-out documents; page has a fixed 50px height, so its arrival or departure moves the
    // boxes below it.
    test::LaidOut a(QStringLiteral("<div id=page style='height:50px'>page</div><div id=more>more<br>lines</div>"));
    test::LaidOut b(QStringLiteral("<div id=cover></div><div id=after>after</div>"));
    const qsizetype aNodes = a.doc->allocatedNodeCount(), bNodes = b.doc->allocatedNodeCount();
    const qreal afterTop = b.box("after").top();
    const qreal moreTop = a.box("more").top();
    EXPECT_GT(moreTop, 0);
    Element *page = a.byId("page");
    const QString html = page->outerHTML();

    b.byId("cover")->appendChild(page);
    // page is 50px high, so after is pushed down by more than 49.
    EXPECT_GT(b.box("after").top(), afterTop + 49); // laid out in its new document
    EXPECT_LT(a.box("more").top(), moreTop);        // and gone from the old one

    // Putting page back before more must restore both layouts exactly.
    a.doc->body()->insertBefore(page, a.byId("more"));
    EXPECT_EQ(a.box("more").top(), moreTop);
    EXPECT_EQ(b.box("after").top(), afterTop);
    EXPECT_EQ(page->outerHTML(), html);
    EXPECT_EQ(a.doc->getElementById(u"page"), page);
    // Nothing was copied or left behind.
    EXPECT_EQ(a.doc->allocatedNodeCount(), aNodes);
    EXPECT_EQ(b.doc->allocatedNodeCount(), bNodes);
}

// A run moved at once ends as its nodes moved one by one: the same trees,
// pointers, change records and layouts; from another document each
// document's observers hear one record for the whole run.
TEST(DomMove, ARunMovesAsItsNodesDoOneByOne)
{
    // first and last bound the run of siblings in the source, and into names the receiving element
    // in the target.
    struct Case {
        const char *name;
        const char *source;
        const char *target; // null: the target is in the source document
        const char *first, *last, *into;
    };
    // Rows: paragraphs with a comment between them, and a run of blocks including a table and a
    // list into an inline font element. Also inline nodes into an empty paragraph whose p:empty
    // and p + p rules change as it fills, a run holding a STYLE element whose rules go with it,
    // and a move inside one document.
    const Case cases[] = {
        {"paragraphs into another document",
         "<p id=a>one</p><p id=b>two <b>bold</b></p><!--c--><p id=c>three</p><p id=d>four</p>",
         "<div id=to><p>x</p></div>", "b", "c", "to"},
        {"a whole body into an inline cover",
         "<p id=a>one</p><table id=t><tr><td>cell</td></tr></table><ul><li>item</li></ul><p id=z>last</p>",
         "<p>before</p><font id=to>margin <b>text</b></font>", "a", "z", "to"},
        {"inline nodes into an empty paragraph", "<p id=p>one <b id=b>two</b> <i id=i>three</i> four</p>",
         "<style>p:empty {height: 7px} p + p {margin-top: 9px}</style><p>x</p><p id=to></p><p>y</p>", "b", "i",
         "to"},
        {"a style sheet among them", "<p id=a>one</p><style id=s>p {color: red; margin-left: 13px}</style><p id=c>three</p>",
         "<div id=to>x</div><p>plain</p>", "a", "c", "to"},
        {"within one document", "<p id=a>one</p><p id=b>two</p><p id=c>three</p><div id=to><p>in</p></div>", nullptr,
         "a", "b", "to"},
    };
    // Everything compared between the two ways of moving: the markup and layout dumps of both
    // documents, pointer places, change-log records, and observer records.
    struct Outcome {
        QString from, to, fromLayout, toLayout;
        QStringList places;
        std::vector<QByteArray> fromRecords, toRecords;
        std::vector<MutationRecord> fromHeard, toHeard;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = QString::fromLatin1(c.source);
        // Builds fresh documents and views on each call, so the at-once run and the one-by-one run
        // start from identical state and their outcomes compare as strings.
        auto run = [&](bool atOnce) {
            Outcome out;
            auto from = Document::fromHtml(source);
            auto other = c.target ? Document::fromHtml(QString::fromLatin1(c.target)) : nullptr;
            Document *to = other ? other.get() : from.get();
            // The views are laid out before the move, so their layouts must follow the change.
            // They are later compared with layouts made fresh from the resulting markup.
            RenderedDocument fromView(from.get(), QSizeF(400, 300)), toView(to, QSizeF(400, 300));
            fromView.layout().ensureLayout();
            toView.layout().ensureLayout();
            Node *first = from->getElementById(QString::fromLatin1(c.first));
            Node *last = from->getElementById(QString::fromLatin1(c.last));
            Element *into = to->getElementById(QString::fromLatin1(c.into));
            Element *parent = first->parentElement();
            MarkupServices &fs = from->markupServices();
            // Pointers inside the run, at its edges and after it, in the
            // target before and after its end.
            std::vector<std::unique_ptr<MarkupPointer>> pointers;
            // Adds a pointer of document d at (n, offset) with gravity g. The vector keeps each
            // pointer alive until placeOf reads it.
            auto at = [&](Document *d, Node *n, int offset, PointerGravity g) {
                pointers.push_back(std::make_unique<MarkupPointer>(d));
                pointers.back()->setGravity(g);
                pointers.back()->moveTo(n, offset);
            };
            const int firstIndex = first->indexInParent(), lastIndex = last->indexInParent();
            // Pointers go at the start of the first node, at the last node, with both gravities
            // where the run starts in parent, just after the run, at parent's end, and with both
            // gravities at the end of into.
            at(from.get(), first->firstChild() ? first->firstChild() : first, 0, PointerGravity::Left);
            at(from.get(), last, 0, PointerGravity::Right);
            at(from.get(), parent, firstIndex, PointerGravity::Left);
            at(from.get(), parent, firstIndex, PointerGravity::Right);
            at(from.get(), parent, lastIndex + 1, PointerGravity::Left);
            at(from.get(), parent, parent->childNodeCount(), PointerGravity::Right);
            at(to, into, into->childNodeCount(), PointerGravity::Left);
            at(to, into, into->childNodeCount(), PointerGravity::Right);
            AllRecords fromSink, toSink;
            auto fromLog = fs.createChangeLog(&fromSink);
            // Within one document there is only the source log, so toSink stays empty.
            auto toLog = other ? to->markupServices().createChangeLog(&toSink) : nullptr;
            Recorder fromObs, toObs;
            from->addObserver(&fromObs);
            if (other)
                to->addObserver(&toObs);

            if (atOnce) {
                EXPECT_TRUE(into->appendRun(first, last));
            } else {
                NodeList nodes;
                // The run is collected before anything moves, because appending a node changes its
                // nextSibling and would cut the walk short.
                for (Node *n = first; n != last->nextSibling(); n = n->nextSibling())
                    nodes.append(n);
                for (Node *n : nodes)
                    into->appendChild(n);
            }

            // Observers are detached here, so the undo below adds no records to what is compared.
            from->removeObserver(&fromObs);
            if (other)
                to->removeObserver(&toObs);
            QString why;
            EXPECT_TRUE(fs.checkInvariants(&why)) << why.toStdString();
            EXPECT_TRUE(to->markupServices().checkInvariants(&why)) << why.toStdString();
            out.from = from->toHtml();
            out.to = to->toHtml();
            out.fromLayout = layout::dumpLayout(fromView.layout());
            out.toLayout = layout::dumpLayout(toView.layout());
            // Both layouts as a fresh one of the same trees.
            EXPECT_EQ(out.fromLayout, test::LaidOut(out.from).dump());
            EXPECT_EQ(out.toLayout, test::LaidOut(out.to).dump());
            for (const auto &p : pointers)
                out.places.append(placeOf(*p));
            out.fromRecords = fromSink.records;
            out.toRecords = toSink.records;
            out.fromHeard = fromObs.records;
            out.toHeard = toObs.records;
            // Each document's log undoes its own half.
            UndoSink undo;
            // Puts all of a document's records into one batch and undoes them newest first, the
            // target's before the source's when there are two documents.
            auto replay = [&](Document *d, const std::vector<QByteArray> &records) {
                undo.batches = {records};
                undo.undoAll(d->markupServices());
            };
            if (other)
                replay(to, toSink.records);
            replay(from.get(), fromSink.records);
            // After undo, each document must match its own source parsed afresh.
            EXPECT_EQ(from->toHtml(), Document::fromHtml(source)->toHtml());
            if (other) {
                EXPECT_EQ(to->toHtml(), Document::fromHtml(QString::fromLatin1(c.target))->toHtml());
            }
            return out;
        };
        // The first run moves with appendRun, the second with appendChild per node.
        const Outcome atOnce = run(true), oneByOne = run(false);
        EXPECT_EQ(atOnce.from, oneByOne.from);
        EXPECT_EQ(atOnce.to, oneByOne.to);
        EXPECT_EQ(atOnce.fromLayout, oneByOne.fromLayout);
        EXPECT_EQ(atOnce.toLayout, oneByOne.toLayout);
        EXPECT_EQ(atOnce.places, oneByOne.places);
        EXPECT_EQ(atOnce.fromRecords, oneByOne.fromRecords);
        EXPECT_EQ(atOnce.toRecords, oneByOne.toRecords);
        // A move within one document has no second observer to compare.
        if (!c.target)
            continue;
        // One record in each document, naming the whole run.
        ASSERT_EQ(atOnce.fromHeard.size(), 1u);
        ASSERT_EQ(atOnce.toHeard.size(), 1u);
        EXPECT_EQ(atOnce.fromHeard[0].type, MutationRecord::ChildRemoved);
        EXPECT_EQ(atOnce.toHeard[0].type, MutationRecord::ChildInserted);
        // The single at-once record names the whole run, as many nodes as the one-by-one moves
        // produced removal records in the source.
        EXPECT_EQ(atOnce.fromHeard[0].run.size(), qsizetype(oneByOne.fromHeard.size()));
        EXPECT_EQ(atOnce.toHeard[0].run, atOnce.fromHeard[0].run);
        // Both records name the same run, and the insertion record's node is the run's first node.
        EXPECT_EQ(atOnce.toHeard[0].node, atOnce.toHeard[0].run.first());
    }
}
