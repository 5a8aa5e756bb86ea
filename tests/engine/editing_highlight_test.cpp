/*
 * Tests that highlight segments added through the markup services are painted over laid-out text
 * without changing the serialized markup, follow edits to their text, are ordered by priority and
 * can be removed in bulk. A further test runs a long edit session with node release turned on,
 * then checks allocated node counts and byte-exact undo of every recorded change. The paint helper
 * renders the layout into a white 400x100 image with the current highlights. The redPixels helper
 * counts strongly red pixels in a rectangle, so drawing checks compare counts inside and outside a
 * word's client rectangle.
 */
#include "LayoutTestSupport.h"

#include "engine/editing/MarkupServices.h"
#include "engine/paint/DocumentPainter.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace mirevo::engine;
using namespace mirevo::engine::test;

namespace {

// Counts pixels with red above 180 and both green and blue below 90; QRect bottom and right are
// inclusive, so a 3x2 area checks 6 pixels. White (255,255,255) fails the green test, so
// background never counts.
int redPixels(const QImage &img, const QRect &area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.red() > 180 && c.green() < 90 && c.blue() < 90)
                ++n;
        }
    return n;
}

// print sets the print aspect. Highlights are read from ms on every call, so edits made since the
// previous paint are drawn.
QImage paint(LaidOut &l, MarkupServices &ms, bool print)
{
    QImage img(400, 100, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    PaintOptions o;
    o.printAspect = print;
    o.highlights = ms.highlights();
    DocumentPainter(l.view->layout()).paint(&p, QRectF(0, 0, 400, 100), o);
    return img;
}

} // namespace

TEST(EditingHighlight, SegmentsFollowTheirTextAndNeverTouchTheMarkup)
{
    // Zero margins and a 20px font place the text at the image's top-left, inside the 400x100 area
    // that paint covers.
    LaidOut l(QStringLiteral("<body style='margin:0'><p id=p style='margin:0;font-size:20px'>one speling two</p></body>"));
    MarkupServices &ms = l.doc->markupServices();
    Text *text = l.byId("p")->firstChild()->asText();
    MarkupPointer s(l.doc.get()), e(l.doc.get());
    // In "one speling two", "one " fills offsets 0 to 3, so 4 to 11 covers exactly the seven
    // letters of "speling".
    s.moveTo(text, 4);
    e.moveTo(text, 11);
    const QString before = l.doc->toHtml();
    HighlightSegment *seg = ms.addSegment(s, e, RenderStyle::misspelling());
    ASSERT_NE(seg, nullptr);
    EXPECT_EQ(l.doc->toHtml(), before);

    // Drawn on screen: a red wavy line under the word only.
    const QRectF word = l.view->getClientRects(text, 4, text, 11).value(0);
    // A real width is required before counting, so the red-pixel check below measures an actual
    // word area.
    ASSERT_GT(word.width(), 20);
    QImage screen = paint(l, ms, false);
    EXPECT_GT(redPixels(screen, word.toAlignedRect()), 10);
    // Offsets 0 to 3 cover "one", which lies outside the highlight and must stay free of red.
    const QRectF first = l.view->getClientRects(text, 0, text, 3).value(0);
    EXPECT_EQ(redPixels(screen, first.toAlignedRect()), 0);
    // Left out of the print aspect.
    EXPECT_EQ(redPixels(paint(l, ms, true), word.toAlignedRect()), 0);

    // Typing before the word moves the segment with it; typing at its
    // edges stays outside it.
    MarkupPointer at(l.doc.get());
    at.moveTo(text, 0);
    // "XX" at offset 0 shifts the segment to 6..13. Then "<" goes in at 6, the segment's start
    // edge, and the expectation below is that the segment becomes 7..14 and does not include it.
    ms.insertText(QStringLiteral("XX"), at);
    at.moveTo(text, 6);
    ms.insertText(QStringLiteral("<"), at);
    ASSERT_EQ(ms.highlights().size(), 1);
    TextHighlight h = ms.highlights().front();
    EXPECT_EQ(text->data().mid(h.startOffset, h.endOffset - h.startOffset), QStringLiteral("speling"));
    // The typed '<' serializes as &lt;, so it was inserted as text and not parsed as markup.
    EXPECT_EQ(l.byId("p")->innerHTML(), QStringLiteral("XXone &lt;speling two"));

    // Removing its text makes it empty: nothing is drawn for it.
    MarkupPointer rs(l.doc.get()), re(l.doc.get());
    // In "XXone <speling two", offsets 6 to 14 cover "<speling", the whole highlighted word plus
    // the typed character.
    rs.moveTo(text, 6);
    re.moveTo(text, 14);
    ms.remove(rs, re);
    // The collapsed segment still exists, but highlights() no longer lists it; only removeSegment
    // drops it from segments().
    EXPECT_TRUE(seg->isEmpty());
    EXPECT_TRUE(ms.highlights().isEmpty());
    ms.removeSegment(seg);
    EXPECT_TRUE(ms.segments().isEmpty());
}

TEST(EditingHighlight, HigherPriorityDrawsLast)
{
    // No layout is needed here: ordering is checked on the highlight list alone.
    auto doc = Document::fromHtml(QStringLiteral("<p id=p>abcdef</p>"));
    MarkupServices &ms = doc->markupServices();
    Text *text = doc->getElementById(u"p")->firstChild()->asText();
    MarkupPointer s(doc.get()), e(doc.get());
    s.moveTo(text, 1);
    e.moveTo(text, 4);
    RenderStyle current = RenderStyle::misspelling();
    current.priority = 999;
    current.textColor = Qt::red;
    ms.addSegment(s, e, current);
    // Ends are passed backwards; the expected offsets 1..4 below show the segment is stored
    // start-first. The list is expected in ascending priority, so the 999 segment comes second.
    ms.addSegment(e, s, RenderStyle::misspelling()); // ends given backwards
    const QList<TextHighlight> h = ms.highlights();
    ASSERT_EQ(h.size(), 2);
    EXPECT_EQ(h[0].style.priority, 0);
    EXPECT_EQ(h[1].style.priority, 999);
    EXPECT_EQ(h[0].startOffset, 1);
    EXPECT_EQ(h[0].endOffset, 4);
}

// A long session of typing, deleting, pasting and undoing: removed nodes are
// freed, so the node count stays near what the tree holds, and the records
// (bytes, never node addresses) still undo everything exactly afterwards.
TEST(EditingMemory, ALongSessionKeepsTheNodeCountFlat)
{
    auto doc = Document::fromHtml(QStringLiteral("<p id=p>start</p><p>second <b>bold</b></p>"));
    MarkupServices &ms = doc->markupServices();
    // The node-count bounds checked after the session depend on removed nodes being freed.
    ms.setReleaseRemovedNodes(true);
    struct Keep : ChangeSink {
        std::vector<std::vector<QByteArray>> batches;
        void changesRecorded(ChangeLog *log) override
        {
            batches.emplace_back();
            // An empty record ends the batch; each callback stores one vector of records per
            // batch.
            for (QByteArray r = log->takeNextChange(); !r.isEmpty(); r = log->takeNextChange())
                batches.back().push_back(r);
        }
    } sink;
    auto log = ms.createChangeLog(&sink);
    const QString original = doc->toHtml();
    MarkupPointer caret(doc.get());
    // Right gravity keeps the caret after whatever is inserted at it, so repeated typing advances
    // like a cursor. Offset 5 is the end of "start".
    caret.setGravity(PointerGravity::Right);
    caret.moveTo(doc->getElementById(u"p")->firstChild(), 5);
    qsizetype midway = 0;
    qsizetype removedInSession = 0;
    // Counts every node of each removed subtree by walking pre-order within r.node, so removing
    // <i>x</i> adds 2.
    struct CountRemovals : MutationObserver {
        qsizetype *count;
        void documentMutated(const MutationRecord &r) override
        {
            if (r.type == MutationRecord::ChildRemoved)
                for (Node *n = r.node; n; n = n->nextInPreOrder(r.node))
                    ++*count;
        }
    } removals;
    removals.count = &removedInSession;
    doc->addObserver(&removals);
    // Six kinds of edit repeat: 0 pastes HTML, 1 deletes 12 steps leftward, 2 resets the second
    // paragraph, and 3 to 5 type "a". Each edit is its own undo unit.
    for (int i = 0; i < 3000; ++i) {
        ms.beginUndoUnit();
        switch (i % 6) {
        case 0:
            ms.insertHtml(QStringLiteral("<i>x</i><span>y</span>"), caret);
            break;
        case 1: {
            MarkupPointer from(caret);
            for (int k = 0; k < 12; ++k)
                from.left(true, nullptr, nullptr, 1);
            ms.remove(from, caret);
            break;
        }
        case 2:
            doc->body()->lastChild()->asElement()->setInnerHTML(QStringLiteral("second <b>bold</b>"));
            break;
        default:
            ms.insertText(QStringLiteral("a"), caret);
            break;
        }
        ms.endUndoUnit();
        // Queued events run every 100 edits and once more after the loop, before any count is
        // taken.
        if (i % 100 == 99)
            QCoreApplication::processEvents();
        // A mid-session snapshot shows the count stays bounded throughout the session, not only at
        // the end.
        if (i == 1500)
            midway = doc->allocatedNodeCount();
    }
    QCoreApplication::processEvents();
    doc->removeObserver(&removals);
    const qsizetype inTree = [&] {
        qsizetype n = 0;
        for (Node *x = doc->documentElement(); x; x = x->nextInPreOrder())
            ++n;
        return n;
    }();
    // Removed nodes are freed once they outgrow the tree; the session made
    // thousands of them.
    EXPECT_LT(doc->allocatedNodeCount() - inTree, inTree + 1100);
    EXPECT_LT(midway, 2 * inTree + 1100);
    EXPECT_GT(removedInSession, 4 * inTree);

    // Everything still undoes, byte for byte.
    for (size_t i = sink.batches.size(); i-- > 0;) {
        for (size_t k = sink.batches[i].size(); k-- > 0;)
            ASSERT_EQ(ms.execChange(sink.batches[i][k], false), MarkupServices::ExecResult::Applied) << i;
        if (i % 200 == 0)
            QCoreApplication::processEvents();
    }
    EXPECT_EQ(doc->toHtml(), original);
}

TEST(EditingHighlight, ManySegmentsRemovedAtOnceLeaveTheOthersFollowingTheirText)
{
    // Segments i*3..i*3+2 cover "aa", "bb", "cc", "dd" and "ee".
    LaidOut l(QStringLiteral("<body><p id=p>aa bb cc dd ee</p></body>"));
    MarkupServices &ms = l.doc->markupServices();
    Text *text = l.byId("p")->firstChild()->asText();
    QList<HighlightSegment *> all;
    for (int i = 0; i < 5; ++i) {
        MarkupPointer s(l.doc.get()), e(l.doc.get());
        s.moveTo(text, i * 3);
        e.moveTo(text, i * 3 + 2);
        all << ms.addSegment(s, e, RenderStyle::misspelling());
    }
    // Drops segments 0, 2 and 4 in one call; the survivors are expected to keep their order.
    ms.removeSegments({all[0], all[2], all[4]});
    EXPECT_EQ(ms.segments(), (QList<HighlightSegment *>{all[1], all[3]}));
    QString why;
    EXPECT_TRUE(ms.checkInvariants(&why)) << why.toStdString();
    // The ones left still move with edits.
    MarkupPointer at(l.doc.get());
    at.moveTo(text, 0);
    // Three characters at offset 0 move all[1]'s start from 3 to 6 and all[3]'s end from 11 to 14.
    ms.insertText(QStringLiteral("xyz"), at);
    EXPECT_EQ(all[1]->start().offset(), 6);
    EXPECT_EQ(all[3]->end().offset(), 14);
    // An empty list is expected to remove nothing.
    ms.removeSegments({});
    EXPECT_EQ(ms.segments().size(), 2);
}
