// "Absolute" of the Size and Position palette on a paragraph of a later
// page, in a whole frame: the paragraph stays where it stands on its page,
// and the palette reads its new top at once.
#include "layoutpage/LayoutFrameFixture.h"

#include "engine/css/ComputedStyle.h"
#include "engine/css/CssStyleDeclaration.h"
#include "engine/css/StyleRule.h"
#include "engine/layout/RenderedDocument.h"
#include "format/FormatCommands.h"
#include "format/palettes/FormatPaletteBar.h"
#include "format/palettes/FormatPalettes.h"
#include "format/palettes/Tqwformat_size.h"
#include "panels/controls/QWDecimalSpinEdit.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QToolButton>

using namespace mirevo;
using namespace mirevo::test;

TEST(AbsolutePosition, AParagraphOfALaterPageStaysWhereItStandsAndThePaletteReadsItsTop)
{
    LayoutFrame t(numberedParagraphs(120));
    t.showLayout();
    ASSERT_GE(t.state().Pages().size(), 3);
    for (const int page : {1, 2}) {
        SCOPED_TRACE(page);
        t.view->GoToPage(page);
        settle();
        // A paragraph well inside the page on view.
        engine::RenderedDocument *geometry = t.frame->lay_le->rendered();
        const int pageTop = t.state().Pages().at(page).PageTop;
        engine::Element *p = nullptr;
        for (engine::Element *e : t.layoutDoc()->body()->getElementsByTagName(u"p"))
            if (geometry->offsetTop(e) > pageTop + 200 && e->computedStyle().position == engine::Position::Static) {
                p = e;
                break;
            }
        ASSERT_NE(p, nullptr);
        const int top = geometry->offsetTop(p);
        ASSERT_EQ(t.view->PageOfOffset(top), page + 1);
        const QList<QRectF> lines = geometry->getClientRects(p);
        ASSERT_FALSE(lines.isEmpty());
        QTest::mouseClick(t.frame->lay_le->viewport(), Qt::LeftButton, {}, lines.first().center().toPoint());
        settle();

        FormatPalettes *palettes = t.frame->Part<FormatPalettes>();
        for (int item = 0; item < 10; ++item)
            if (FormatPaletteBar::Caption(item) == QStringLiteral("Size and Position"))
                palettes->forpal()->OpenItem(item);
        Tqwformat_size *size = palettes->SizePalette();
        ASSERT_NE(size, nullptr);
        EXPECT_EQ(size->fmtsizetop->valueText(), QStringLiteral("Auto"));
        size->fmtsizeabsolute->click();
        settle();

        EXPECT_EQ(p->computedStyle().position, engine::Position::Absolute);
        EXPECT_EQ(geometry->offsetTop(p), top);
        EXPECT_EQ(t.view->PageOfOffset(geometry->offsetTop(p)), page + 1);
        // The palette shows the top the paragraph got, in centimetres.
        const engine::CssLength &margin = p->computedStyle().margin[0];
        const double expected = (top - (margin.isFixed() ? margin.value : 0)) / (96 / 2.54);
        EXPECT_NEAR(size->fmtsizetop->valueText().toDouble(), expected, 0.06) << size->fmtsizetop->valueText().toStdString();
    }
}
