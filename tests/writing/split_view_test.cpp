// The split view: a read-only snapshot of the compose text above the editor.
#include "ListTestFrame.h"
#include "WritingTestSupport.h"
#include "engine/css/ComputedStyle.h"
#include "engine/editing/Caret.h"
#include "writing/splitview/SplitViewPart.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace mirevo;

namespace {

// A list frame with the split view part added; copyText reads the copy's body text and needs the
// copy to be open.
struct SplitFrame : test::ListFrame {
    SplitViewPart *part = nullptr;
    explicit SplitFrame(const QString &inner) : ListFrame(inner) { part = &frame.AddPart<SplitViewPart>(); }
    QString copyText() const { return part->Copy()->document()->body()->innerText(); }
};

} // namespace

// The first click builds the copy inside comletop at CopyHeight, read-only and fixed at the text
// it had then; the second click removes it and hides comletop and its splitter.
TEST(SplitView, SnapshotIsReadOnlyAndNotUpdated)
{
    SplitFrame f(QStringLiteral("<p>first|</p><p><img src=\"pic.png\"></p>"));
    ASSERT_TRUE(f.part->Button());
    f.part->Button()->click();
    engine::HtmlView *copy = f.part->Copy();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->objectName(), QStringLiteral("com_le_copy"));
    EXPECT_EQ(copy->parentWidget(), f.frame.comletop);
    EXPECT_FALSE(f.frame.comletop->isHidden());
    EXPECT_FALSE(f.frame.comletopsplit->isHidden());
    EXPECT_EQ(f.frame.comletop->height(), SplitViewPart::CopyHeight);
    EXPECT_TRUE(f.copyText().contains(QStringLiteral("first")));
    engine::Element *body = copy->document()->body();
    EXPECT_EQ(body->computedStyle().backgroundColor, QColor(254, 255, 242));
    EXPECT_EQ(body->getAttribute(u"contenteditable"), QStringLiteral("false"));
    EXPECT_FALSE(copy->isEditable());
    EXPECT_FALSE(copy->caret()->isVisible()); // no caret drawn in the copy
    // Pictures come from the frame's own source, as in the editor.
    EXPECT_EQ(copy->resourceProvider(), f.frame.com_le->resourceProvider());
    EXPECT_EQ(copy->document()->getElementsByTagName(u"img").size(), 1);

    // Typing in the editor later stays out of the copy.
    f.type(QStringLiteral(" later"));
    EXPECT_TRUE(f.frame.ComposeRoot()->innerText().contains(QStringLiteral("first later")));
    EXPECT_FALSE(f.copyText().contains(QStringLiteral("later")));

    // Typing and editing shortcuts in the copy change nothing.
    const QString before = f.copyText();
    const QString compose = f.frame.ComposeRoot()->innerHTML();
    copy->setFocus();
    QTest::keyClicks(copy, QStringLiteral("zz"));
    for (Qt::Key k : {Qt::Key_N, Qt::Key_B, Qt::Key_I, Qt::Key_U, Qt::Key_R, Qt::Key_F, Qt::Key_L, Qt::Key_O})
        QTest::keyClick(copy, k, Qt::ControlModifier);
    EXPECT_EQ(f.copyText(), before);
    EXPECT_EQ(f.frame.ComposeRoot()->innerHTML(), compose);

    f.part->Button()->click();
    EXPECT_FALSE(f.part->Copy());
    EXPECT_TRUE(f.frame.comletop->isHidden());
    EXPECT_TRUE(f.frame.comletopsplit->isHidden());
}

// With a 30-pixel bar already in comletop, the copy goes first in its column and the panel grows
// to CopyHeight + 30; closing leaves the panel shown, fixed at 30 again, with the bar back at the
// top.
TEST(SplitView, GoesAboveWhatTheTopPanelHoldsAndLeavesItAsItWas)
{
    SplitFrame f(QStringLiteral("<p>text|</p>"));
    auto *bar = new QLabel(QStringLiteral("recovery options"), f.frame.comletop);
    // A layout is made only if the frame had none, since a widget can hold a single layout.
    if (!f.frame.comletop->layout())
        new QVBoxLayout(f.frame.comletop);
    f.frame.comletop->layout()->addWidget(bar);
    // A fixed height sets both the minimum and the maximum, which are what the closing checks
    // compare.
    f.frame.comletop->setFixedHeight(30);
    f.frame.comletop->show();

    f.part->Button()->click();
    auto *column = qobject_cast<QBoxLayout *>(f.frame.comletop->layout());
    ASSERT_TRUE(column);
    EXPECT_EQ(column->itemAt(0)->widget(), f.part->Copy());
    EXPECT_EQ(f.frame.comletop->height(), SplitViewPart::CopyHeight + 30);

    f.part->Button()->click();
    EXPECT_FALSE(f.frame.comletop->isHidden());
    EXPECT_EQ(f.frame.comletop->minimumHeight(), 30);
    EXPECT_EQ(f.frame.comletop->maximumHeight(), 30);
    EXPECT_EQ(column->itemAt(0)->widget(), bar);
}
