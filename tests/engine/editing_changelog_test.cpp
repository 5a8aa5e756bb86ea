/*
 * Tests the change log that MarkupServices feeds a ChangeSink. Edits are recorded as byte records
 * in batches, one notification per closed batch, each tagged with its origin. Replaying a batch's
 * records newest first through execChange undoes it, and the replay's own records arrive as a new
 * batch that serves as the redo. Sink collects batches, can run one edit inside a notification,
 * and plays the newest batch back. The tests cover nested units, the getNextChange size probe,
 * stale and damaged records, addressing of neighbouring siblings, style sheets kept as written,
 * suspended recording, and selections stored with a batch.
 */
#include "EngineTestSupport.h"

#include "engine/css/ComputedStyle.h"
#include "engine/css/StyleSheet.h"
#include "engine/dom/Document.h"
#include "engine/editing/MarkupServices.h"

#include <QRandomGenerator>
#include <functional>
#include <gtest/gtest.h>

using namespace mirevo::engine;

namespace {

// Holds each batch's records and origin. depthSeen holds the undo-unit depth read inside the last
// notification, and only when services is set.
struct Sink : ChangeSink {
    std::vector<std::vector<QByteArray>> batches;
    std::vector<ChangeOrigin> origins;
    std::function<void()> during; // runs inside the notification
    int depthSeen = -1;
    MarkupServices *services = nullptr;
    void changesRecorded(ChangeLog *log) override
    {
        std::vector<QByteArray> batch;
        // Draining stops at the first empty array, which marks the end of the batch.
        for (QByteArray r = log->takeNextChange(); !r.isEmpty(); r = log->takeNextChange())
            batch.push_back(r);
        batches.push_back(batch);
        origins.push_back(log->lastBatchOrigin());
        if (services)
            depthSeen = services->undoUnitDepth();
        if (during) {
            // The callback is moved out and cleared before it runs. Its edit triggers another
            // notification, and clearing first stops that notification from running it again.
            auto f = std::move(during);
            during = nullptr;
            f();
        }
    }
    // Plays the newest batch back, newest record first.
    void undoLast(MarkupServices &ms)
    {
        // The batch is copied before popping. The replay below is itself recorded and pushed as a
        // new batch, so afterwards batches.back() holds the redo.
        auto batch = batches.back();
        batches.pop_back();
        origins.pop_back();
        ms.beginUndoUnit(ChangeOrigin::Replay);
        // Counts k from size-1 down to 0 without unsigned wraparound; an empty batch plays
        // nothing.
        for (size_t k = batch.size(); k-- > 0;)
            EXPECT_EQ(ms.execChange(batch[k], false), MarkupServices::ExecResult::Applied);
        ms.endUndoUnit();
    }
};

} // namespace

TEST(EditingChangeLog, OneNotificationPerBatchAfterItClosed)
{
    auto doc = Document::fromHtml(QStringLiteral("<p id=p>abc</p><p id=q>x</p>"));
    MarkupServices &ms = doc->markupServices();
    Sink sink;
    sink.services = &ms;
    auto log = ms.createChangeLog(&sink);
    Element *p = doc->getElementById(u"p");

    // A compound DOM write outside any unit: one batch, several records.
    p->setInnerHTML(QStringLiteral("<b>new</b> text"));
    ASSERT_EQ(sink.batches.size(), 1u);
    // Setting the inner markup removes the old text and adds two nodes, so the batch holds at
    // least three records.
    EXPECT_GE(sink.batches[0].size(), 3u); // old text out, two nodes in
    EXPECT_EQ(sink.origins[0], ChangeOrigin::ProgramWrite);
    // A depth of 0 seen inside the notification shows the batch had already closed.
    EXPECT_EQ(sink.depthSeen, 0); // told after the batch closed

    // Nested units make one batch, told when the outermost closes.
    ms.beginUndoUnit();
    ms.beginUndoUnit(ChangeOrigin::ProgramWrite);
    p->setAttribute(QStringLiteral("dir"), QStringLiteral("rtl"));
    ms.endUndoUnit();
    EXPECT_EQ(sink.batches.size(), 1u);
    doc->getElementById(u"q")->firstChild()->asText()->appendData(QStringLiteral("y"));
    ms.endUndoUnit();
    ASSERT_EQ(sink.batches.size(), 2u);
    // Two records: the dir attribute and the appended "y".
    EXPECT_EQ(sink.batches[1].size(), 2u);
    EXPECT_EQ(sink.origins[1], ChangeOrigin::UserEdit);

    // An empty unit tells nobody.
    ms.beginUndoUnit();
    ms.endUndoUnit();
    EXPECT_EQ(sink.batches.size(), 2u);

    // The one-byte probe gives the size and consumes nothing.
    doc->getElementById(u"q")->setAttribute(QStringLiteral("class"), QStringLiteral("k"));
    // Sink already drained this class change, so nothing waits in its log.
    sink.batches.pop_back();
    EXPECT_EQ(log->waitingCount(), 0);
    log->setEnabled(true);
    sink.during = nullptr;
    struct Quiet : ChangeSink {
        void changesRecorded(ChangeLog *) override {}
    } quiet;
    // Quiet never drains, so records stay queued in reader for the probe below.
    auto reader = ms.createChangeLog(&quiet);
    doc->getElementById(u"q")->setAttribute(QStringLiteral("class"), QStringLiteral("m"));
    char probe = 0;
    // A one-byte buffer is too small, so the call returns the record's size and leaves it queued.
    // Repeating it gives the same size, a full buffer takes the record, and 0 then means the queue
    // is empty.
    const qsizetype size = reader->getNextChange(&probe, 1);
    ASSERT_GT(size, 1);
    EXPECT_EQ(reader->getNextChange(&probe, 1), size);
    QByteArray record(size, Qt::Uninitialized);
    EXPECT_EQ(reader->getNextChange(record.data(), size), size);
    EXPECT_EQ(reader->getNextChange(&probe, 1), 0);
}

TEST(EditingChangeLog, ASinkThatEditsGetsItsChangeAsTheNextBatch)
{
    auto doc = Document::fromHtml(QStringLiteral("<p id=p>abc</p>"));
    MarkupServices &ms = doc->markupServices();
    Sink sink;
    auto log = ms.createChangeLog(&sink);
    Element *p = doc->getElementById(u"p");
    // This runs inside the first notification, so its edit must open a batch of its own.
    sink.during = [&] {
        p->setAttribute(QStringLiteral("title"), QStringLiteral("from the sink"));
        // Not told yet: this notification has not returned.
        EXPECT_EQ(sink.batches.size(), 1u);
    };
    p->setAttribute(QStringLiteral("dir"), QStringLiteral("ltr"));
    ASSERT_EQ(sink.batches.size(), 2u);
    EXPECT_EQ(sink.batches[0].size(), 1u);
    EXPECT_EQ(sink.batches[1].size(), 1u);
    // Each batch undoes on its own, newest first.
    sink.undoLast(ms);
    EXPECT_FALSE(p->hasAttribute(u"title"));
    EXPECT_TRUE(p->hasAttribute(u"dir"));
}

TEST(EditingChangeLog, StaleRedoIsRefusedAndChangesNothing)
{
    auto doc = Document::fromHtml(QStringLiteral("<p id=p>abc</p>"));
    MarkupServices &ms = doc->markupServices();
    Sink sink;
    auto log = ms.createChangeLog(&sink);
    Element *p = doc->getElementById(u"p");
    MarkupPointer at(doc.get());
    at.moveTo(p->firstChild(), 3);
    // Inserts "def" after "abc".
    ms.insertText(QStringLiteral("def"), at);
    // Undoing the insert files the replay's records, which later serve as the redo.
    sink.undoLast(ms); // the redo batch is now the newest
    const auto redo = sink.batches.back();
    // A new edit where the redo would go.
    ms.insertText(QStringLiteral("XYZ"), at);
    const QString now = doc->toHtml();
    QString error;
    // A stale record must be refused with an error message and leave the document as it was.
    EXPECT_EQ(ms.execChange(redo.back(), false, &error), MarkupServices::ExecResult::Stale);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(doc->toHtml(), now);

    // Damaged bytes are refused too, never applied or crashed on.
    QRandomGenerator rng(7);
    // Odd i truncates the record to a random shorter length, and even i overwrites one random
    // byte. A damaged record that still applies is run again with the second argument flipped. The
    // invariant check then covers the whole document.
    for (int i = 0; i < 300; ++i) {
        QByteArray bad = redo.back();
        if (i % 2)
            bad.truncate(rng.bounded(int(bad.size())));
        else
            bad[rng.bounded(int(bad.size()))] = char(rng.bounded(256));
        const auto result = ms.execChange(bad, i % 3 == 0);
        if (result == MarkupServices::ExecResult::Applied)
            ms.execChange(bad, i % 3 != 0);
    }
    QString why;
    EXPECT_TRUE(ms.checkInvariants(&why)) << why.toStdString();
}

// Records of one sibling after another (a long list renumbered) name each
// its own node, also across nodes coming and going between them, and play
// back onto the same nodes.
TEST(EditingChangeLog, EditsOfNeighbouringSiblingsReplayToTheirOwnNodes)
{
    // Indices 3, 10, 17, 24, 31 and 38 hold nested divs with two paragraphs each, so
    // child(3)->lastChild() is the "<p>x</p>".
    QString html = QStringLiteral("<div id=d>");
    for (int i = 0; i < 40; ++i)
        html += i % 7 == 3 ? QStringLiteral("<div><p>in %1</p><p>x</p></div>").arg(i) : QStringLiteral("<p>%1</p>").arg(i);
    auto doc = Document::fromHtml(html + QStringLiteral("</div><p id=after>z</p>"));
    MarkupServices &ms = doc->markupServices();
    Sink sink;
    auto log = ms.createChangeLog(&sink);
    Element *d = doc->getElementById(u"d");
    auto child = [&](int i) { return d->childNodes().at(i)->asElement(); };
    const QString before = doc->toHtml();

    ms.beginUndoUnit();
    for (int i = 0; i < 40; ++i)
        child(i)->setAttribute(QStringLiteral("n"), QString::number(i));
    // Every third child from the end: 39, 36, down to 0.
    for (int i = 39; i >= 0; i -= 3)
        child(i)->setAttribute(QStringLiteral("b"), QString::number(i));
    // The new paragraph before child 10 shifts every later index by one, so records filed after it
    // must name nodes at their new places.
    d->insertBefore(doc->createElement(QStringLiteral("p")), child(10));
    for (int i = 8; i < 15; ++i)
        child(i)->setAttribute(QStringLiteral("c"), QString::number(i));
    // Removing child 20 shifts the indices back again for the edits that follow.
    d->removeChild(child(20));
    for (int i = 18; i < 23; ++i)
        child(i)->setAttribute(QStringLiteral("c"), QString::number(i));
    // into a nested list and out again
    child(3)->lastChild()->asElement()->setAttribute(QStringLiteral("c"), QStringLiteral("in"));
    child(4)->setAttribute(QStringLiteral("c"), QStringLiteral("out"));
    doc->getElementById(u"after")->setAttribute(QStringLiteral("c"), QStringLiteral("after"));
    child(39)->setAttribute(QStringLiteral("c"), QStringLiteral("last"));
    ms.endUndoUnit();
    const QString after = doc->toHtml();
    ASSERT_NE(after, before);

    // The first playback restores the start, and the second plays the replay's records as redo.
    sink.undoLast(ms);
    EXPECT_EQ(doc->toHtml(), before);
    sink.undoLast(ms); // the redo
    EXPECT_EQ(doc->toHtml(), after);
}

// The double space and the spaced ".a { margin : 0 }" must return exactly as written, not as the
// style object model would print them.
TEST(EditingChangeLog, StyleRuleEditsReplayToTheSheetAsWritten)
{
    // The sheet's text as the file wrote it, not as the object model would.
    const QString html = QStringLiteral("<style id=s>p{color:red}  .a { margin : 0 }</style><p>x</p>");
    auto doc = Document::fromHtml(html);
    const QString original = doc->toHtml();
    MarkupServices &ms = doc->markupServices();
    Sink sink;
    auto log = ms.createChangeLog(&sink);
    StyleSheet *sheet = doc->getElementById(u"s")->sheet();
    sheet->rule(0)->style()->setProperty(u"color", QStringLiteral("blue"));
    sheet->addRule(QStringLiteral(".b"), QStringLiteral("font-size: 12pt"));
    ASSERT_EQ(sink.batches.size(), 2u);
    const QString edited = doc->toHtml();
    // Undo both edits (the replay's own records are redo, kept apart).
    auto undo = sink.batches;
    for (int i = 0; i < 2; ++i) {
        sink.batches = undo;
        sink.undoLast(ms);
        undo.pop_back();
    }
    EXPECT_EQ(doc->toHtml(), original);
    EXPECT_EQ(sheet->rule(0)->style()->getPropertyValue(u"color"), QStringLiteral("red"));
}

TEST(EditingChangeLog, ASheetTextPutBackChangesOnlyTheRuleThatDiffers)
{
    // The first edit of a sheet read from the file is filed as its whole
    // text; replaying that text back and forth keeps it as written and,
    // when one rule differs, changes that rule alone (no new cascade).
    struct Case {
        const char *name;
        std::function<void(StyleSheet *)> edit;
        bool oneRule;
        QColor colourAfter; // of the element of class a
    };
    const Case cases[] = {
        {"a rule appended", [](StyleSheet *s) { s->addRule(QStringLiteral(".a"), QStringLiteral("color: navy")); },
         true, QColor(u"navy")},
        {"one rule's declarations",
         [](StyleSheet *s) { s->rule(1)->style()->setProperty(u"color", QStringLiteral("green")); }, true,
         QColor(u"green")},
        {"the last rule taken out", [](StyleSheet *s) { s->removeRule(1); }, true, QColor(u"red")},
        {"two rules rewritten", [](StyleSheet *s) { s->setCssText(QStringLiteral("p{color:blue} .a{color:teal}")); },
         false, QColor(u"teal")},
        {"a selector changed", [](StyleSheet *s) { s->rule(1)->setSelectorText(QStringLiteral(".z")); }, false,
         QColor(u"red")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = Document::fromHtml(
            QStringLiteral("<style id=s>p{color:red}  /* kept */ .a { color : olive }</style><p id=x class=a>x</p>"));
        const QString original = doc->toHtml();
        MarkupServices &ms = doc->markupServices();
        Sink sink;
        auto log = ms.createChangeLog(&sink);
        StyleSheet *sheet = doc->getElementById(u"s")->sheet();
        Element *x = doc->getElementById(u"x");
        ASSERT_EQ(x->computedStyle().color, QColor(u"olive"));
        StyleRule *first = sheet->rule(0);
        c.edit(sheet);
        ASSERT_EQ(sink.batches.size(), 1u);
        const QString edited = doc->toHtml();
        ASSERT_EQ(x->computedStyle().color, c.colourAfter);
        // undo, redo and undo again, each playing the record the last one filed
        const QString expected[] = {original, edited, original};
        const QColor colours[] = {QColor(u"olive"), c.colourAfter, QColor(u"olive")};
        for (int k = 0; k < 3; ++k) {
            const quint64 generation = doc->styleGeneration();
            sink.undoLast(ms);
            ASSERT_EQ(sink.batches.size(), 1u) << k;
            EXPECT_EQ(doc->toHtml(), expected[k]) << k;
            EXPECT_EQ(x->computedStyle().color, colours[k]) << k;
            if (c.oneRule) {
                // An unchanged generation means playback started no new cascade.
                EXPECT_EQ(doc->styleGeneration(), generation) << k;
                EXPECT_EQ(sheet->rule(0), first) << k; // the other rules stay the same objects
            }
        }
    }
}

TEST(EditingChangeLog, SuspendedWritesAreNotRecordedAndUndoKnowsUserChanges)
{
    auto doc = Document::fromHtml(QStringLiteral("<p id=p>abc</p>"));
    MarkupServices &ms = doc->markupServices();
    Sink sink;
    auto log = ms.createChangeLog(&sink);
    // Writes between suspend and resume file no records and notify no sink.
    ms.suspendRecording();
    doc->getElementById(u"p")->setAttribute(QStringLiteral("class"), QStringLiteral("k"));
    ms.resumeRecording();
    EXPECT_TRUE(sink.batches.empty());
    doc->getElementById(u"p")->setAttribute(QStringLiteral("class"), QStringLiteral("m"));
    ASSERT_EQ(sink.batches.size(), 1u);
    // The recorded class change is enough to enable undo.
    EXPECT_TRUE(ms.queryCommandEnabled(u"undo"));
}

TEST(EditingChangeLog, TheSelectionRecordedWithABatchComesBackWithIt)
{
    auto doc = Document::fromHtml(QStringLiteral("<p id=p>abc</p>"));
    MarkupServices &ms = doc->markupServices();
    Sink sink;
    auto log = ms.createChangeLog(&sink);
    Text *text = doc->getElementById(u"p")->firstChild()->asText();
    MarkupPointer anchor(doc.get()), focus(doc.get());
    anchor.moveTo(text, 1);
    focus.moveTo(text, 2);
    // This absolute position is compared after undo, since the text node's offsets change with the
    // edit.
    const int anchorAt = anchor.position();
    // Typing over "b": the selection before, the caret after.
    ms.beginUndoUnit();
    ms.setSelectionBefore(anchor, focus);
    MarkupPointer s(anchor), e(focus);
    // Removing "b" leaves "ac", and inserting "XY" at s gives "aXYc". The caret then goes to
    // offset 3, after "XY".
    ms.remove(s, e);
    ms.insertText(QStringLiteral("XY"), s);
    MarkupPointer caret(doc.get());
    caret.moveTo(text, 3);
    ms.setSelectionAfter(caret, caret);
    ms.endUndoUnit();
    ASSERT_EQ(text->data(), QStringLiteral("aXYc"));

    MarkupPointer ra(doc.get()), rf(doc.get());
    sink.undoLast(ms);
    EXPECT_EQ(text->data(), QStringLiteral("abc"));
    // The selection saved before the batch comes back once; a second call returns false.
    ASSERT_TRUE(ms.takeRestoredSelection(ra, rf));
    EXPECT_EQ(ra.position(), anchorAt);
    EXPECT_EQ(rf.position(), anchorAt + 1);
    EXPECT_FALSE(ms.takeRestoredSelection(ra, rf));

    // The redo brings back the collapsed caret saved after the edit.
    sink.undoLast(ms); // redo
    EXPECT_EQ(text->data(), QStringLiteral("aXYc"));
    ASSERT_TRUE(ms.takeRestoredSelection(ra, rf));
    EXPECT_TRUE(ra.isEqualTo(rf));
    EXPECT_EQ(ra.container(), text);
    EXPECT_EQ(ra.offset(), 3);
}
