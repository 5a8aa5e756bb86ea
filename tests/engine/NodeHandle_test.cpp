/*
 * Tests ElementHandle, a reference to an element that reads null whenever the element is not in
 * its document's tree. This includes after the node is freed or the document is destroyed. The
 * file also tests MarkupServices' release of removed nodes, immediate or queued, and how it clears
 * handles. sample gives each case a fresh small tree.
 */
#include "engine/dom/Document.h"
#include "engine/editing/MarkupServices.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <functional>

using namespace mirevo::engine;

namespace {

std::unique_ptr<Document> sample()
{
    return Document::fromHtml(QStringLiteral("<body><div id=a><p id=p>one <b id=b>two</b></p></div><p id=q>x</p></body>"));
}

} // namespace

TEST(NodeHandle, ReadsNullOnceItsNodeLeavesTheDocument)
{
    struct Case {
        const char *name;
        const char *id;
        std::function<void(Document &)> leave;
    };
    // Each case is a different way for the element to leave the tree.
    const Case cases[] = {
        {"removed", "b", [](Document &d) { d.getElementById(u"b")->removeNode(); }},
        {"ancestor removed", "b", [](Document &d) { d.getElementById(u"a")->removeNode(); }},
        {"parent's content replaced", "b", [](Document &d) { d.getElementById(u"p")->setInnerHTML(QStringLiteral("new")); }},
        {"outer html replaced", "p", [](Document &d) { d.getElementById(u"p")->setOuterHTML(QStringLiteral("<p>n</p>")); }},
        {"document reloaded", "q", [](Document &d) { d.load(QStringLiteral("<p id=q>same id, new node</p>")); }},
        {"removed and freed", "b", [](Document &d) {
             d.getElementById(u"a")->removeNode();
             // releaseDetachedNodes returns how many nodes it freed; here there must be some.
             EXPECT_GT(d.releaseDetachedNodes(), 0);
         }},
    };
    for (const Case &c : cases) {
        auto doc = sample();
        ElementHandle h = doc->getElementById(QString::fromLatin1(c.id));
        ASSERT_TRUE(h) << c.name;
        // A copy follows the same node.
        ElementHandle copy = h;
        c.leave(*doc);
        EXPECT_EQ(h.get(), nullptr) << c.name;
        EXPECT_FALSE(copy) << c.name;
        // isSet stays true: it records that the handle was given a node, whatever the node's state
        // now.
        EXPECT_TRUE(h.isSet()) << c.name;
    }
}

TEST(NodeHandle, FollowsANodePutBackAndOutlivesItsDocument)
{
    auto doc = sample();
    Element *b = doc->getElementById(u"b");
    ElementHandle h = b;
    Node *parent = b->parentElement();
    b->removeNode();
    EXPECT_FALSE(h);
    // Put back into the tree, the node is seen by the handle again.
    parent->appendChild(b);
    EXPECT_EQ(h.get(), b);
    EXPECT_TRUE(h == b);

    // Never inserted: not in the tree.
    ElementHandle loose = doc->createElement(QStringLiteral("span"));
    EXPECT_FALSE(loose);

    // Freed while held: the anchor is cleared, not left pointing at freed memory.
    b->removeNode();
    EXPECT_GT(doc->releaseDetachedNodes(), 0);
    EXPECT_FALSE(h);
    EXPECT_EQ(doc->anchoredNodeCount(), 0) << "a freed node leaves no anchor behind";

    ElementHandle kept = doc->getElementById(u"q");
    // Destroying the document clears the handles still held on its nodes.
    doc.reset();
    EXPECT_FALSE(kept);
    EXPECT_FALSE(ElementHandle());
}

TEST(NodeHandle, QueuedReleaseOfRemovedNodesClearsHandles)
{
    auto doc = sample();
    MarkupServices &ms = doc->markupServices();
    // Releasing removed nodes stays off until it is set here.
    ms.setReleaseRemovedNodes(true);
    ElementHandle p = doc->getElementById(u"p");
    doc->getElementById(u"p")->removeNode();
    EXPECT_GT(ms.releaseRemovedNodes(), 0);
    EXPECT_FALSE(p);
    EXPECT_TRUE(doc->getElementById(u"q"));
}

// releaseNow frees the removed nodes at once and stands for the release
// queued meanwhile; the nodes in the tree are counted afresh, so a few
// removals after a big insertion queue none. Off, it does nothing.
TEST(NodeHandle, ReleaseNowStandsForTheQueuedRelease)
{
    auto doc = Document::fromHtml(QStringLiteral("<p id=keep>k</p>"));
    MarkupServices &ms = doc->markupServices();
    struct Releases : MutationObserver {
        int count = 0;
        void documentMutated(const MutationRecord &) override {}
        void nodesReleased() override { ++count; }
    } releases;
    doc->addObserver(&releases);
    ElementHandle keep = doc->getElementById(u"keep");
    // 600 paragraphs replace the initial one, so the element held by keep is removed.
    doc->body()->setInnerHTML(QStringLiteral("<p>x</p>").repeated(600));
    ms.releaseNow();
    EXPECT_EQ(releases.count, 0) << "releasing is off";
    // Releasing is off, so the removed nodes stay allocated: 600 P elements plus 600 text nodes
    // already make 1200, and the document's own elements add more.
    EXPECT_GT(doc->allocatedNodeCount(), 1200);

    ms.setReleaseRemovedNodes(true);
    ms.releaseNow();
    EXPECT_EQ(releases.count, 1);
    EXPECT_FALSE(keep);
    // a few removals now queue no release
    doc->body()->firstChild()->removeNode();
    // processEvents would run any queued release; the count must not change.
    QCoreApplication::processEvents();
    EXPECT_EQ(releases.count, 1);

    // a release queued, then done at once: once only
    ElementHandle gone = doc->body()->lastChild()->asElement();
    // Replacing the 600 paragraphs queues a release. releaseNow performs it, and the queued one
    // does not run again.
    doc->body()->setInnerHTML(QStringLiteral("<p>y</p>"));
    ms.releaseNow();
    EXPECT_EQ(releases.count, 2);
    EXPECT_FALSE(gone);
    doc->body()->firstChild()->removeNode();
    QCoreApplication::processEvents();
    EXPECT_EQ(releases.count, 2);
    doc->removeObserver(&releases);
}
