// The change sink between an engine change log and the frame's undo tracking.
#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/editing/MarkupServices.h"
#include "panels/changesink/TChangeSink.h"

#include <gtest/gtest.h>

using namespace mirevo;
using namespace mirevo::engine;

// The sink is passed to createChangeLog as its receiver, and the handler below checks that
// sink.log() returns this same log, so the sink must keep the log it was bound to.
TEST(ChangeSink, ForwardsEachBatchWhileEnabled)
{
    auto doc = Document::fromHtml(QStringLiteral("<p id=p>abc</p>"));
    TChangeSink sink;
    auto log = doc->markupServices().createChangeLog(&sink);
    Element *p = doc->getElementById(u"p");

    int calls = 0;
    QList<QByteArray> records;
    sink.OnNotify = [&] {
        ++calls;
        EXPECT_EQ(sink.log(), log.get());
        // Drains the log one record at a time until takeNextChange returns an empty array, so
        // every record of the batch ends up in records.
        for (QByteArray r = sink.log()->takeNextChange(); !r.isEmpty(); r = sink.log()->takeNextChange())
            records << r;
        return 7;
    };
    // One attribute change makes the log call the sink once, which runs OnNotify and raises calls
    // to 1.
    p->setAttribute(QStringLiteral("dir"), QStringLiteral("rtl"));
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(records.isEmpty());
    EXPECT_EQ(sink.Notify(), 7); // the handler's answer goes back
    EXPECT_EQ(calls, 2);

    // disabled, or without a handler: S_OK and nothing called
    sink.setEnabled(false);
    p->setAttribute(QStringLiteral("dir"), QStringLiteral("ltr"));
    EXPECT_EQ(sink.Notify(), 0);
    EXPECT_EQ(calls, 2);
    sink.setEnabled(true);
    sink.OnNotify = nullptr;
    p->setAttribute(QStringLiteral("dir"), QStringLiteral("rtl"));
    EXPECT_EQ(sink.Notify(), 0);
}

TEST(ChangeSink, AboutNamesTheClassAndCannotBeChanged)
{
    TChangeSink sink;
    // The streamed text prints the actual About string when the prefix check fails.
    EXPECT_TRUE(sink.About().startsWith(QStringLiteral("TChangeSink - "))) << sink.About().toStdString();
    const QString about = sink.About();
    // setAbout is accepted but has no effect: the text read before it is compared with the one
    // read after.
    sink.setAbout(QStringLiteral("other"));
    EXPECT_EQ(sink.About(), about);
    EXPECT_TRUE(sink.Enabled());
}
