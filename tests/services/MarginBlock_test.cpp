// The margin-notes block the compose page shows: its drop shadow lies under
// the block and shows none of its own labels, however short the block is.
#include "engine/dom/Document.h"
#include "engine/layout/RenderedDocument.h"
#include "engine/paint/DocumentPainter.h"
#include "services/Tqwresoshare.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QtMath>

using namespace mirevo;

namespace {

// White pixels (label text) inside a rectangle of the picture.
int whitePixels(const QImage &img, QRect r)
{
    r &= img.rect();
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (QColor(img.pixel(x, y)).lightness() > 245)
                ++n;
    return n;
}

} // namespace

TEST(MarginBlock, TheShadowShowsNoLabelOfItsOwn)
{
    for (const bool rtl : {false, true}) {
        // Notes of one line: with paragraphs without margins the block is
        // far shorter than its shadow.
        for (const char *sheet : {"", "p {margin: 0}"}) {
            SCOPED_TRACE(std::string(rtl ? "rtl " : "ltr ") + sheet);
            const QString note = QStringLiteral("<p>&nbsp;</p>");
            QString block = rtl ? Tqwresoshare::qwdocmarginrtlcode() : Tqwresoshare::qwdocmarginltrcode();
            block.replace(QStringLiteral("\"></div>"), QStringLiteral("\">") + note + QStringLiteral("</div>"));
            auto doc = engine::Document::fromHtml(QStringLiteral("<style>%1</style>").arg(QString::fromLatin1(sheet)) + block
                                                  + QStringLiteral("<p>the text</p>"));
            engine::RenderedDocument view(doc.get(), QSizeF(800, 500));
            QImage img(800, 500, QImage::Format_RGB32);
            img.fill(Qt::white);
            {
                QPainter p(&img);
                engine::DocumentPainter(view.layout()).paint(&p, QRectF(0, 0, 800, 500));
            }
            engine::Element *shadow = doc->getElementById(u"xmbcshadow");
            engine::Element *cover = doc->getElementById(u"qwdmarginblockcover");
            const QRectF coverBox = view.layout().borderBox(cover);
            ASSERT_FALSE(coverBox.isEmpty());
            int coverLabels = 0, shadowLabels = 0;
            for (engine::Element *td : doc->getElementsByTagName(u"td")) {
                if (!td->firstChild() || !td->firstChild()->isElement())
                    continue; // the note cells
                const QRect cell = view.layout().borderBox(td).toAlignedRect();
                if (shadow->contains(td))
                    shadowLabels += whitePixels(img, cell.intersected(
                                                         QRect(0, qCeil(coverBox.bottom()) + 1, 800, 500)));
                else
                    coverLabels += whitePixels(img, cell);
            }
            EXPECT_GT(coverLabels, 0); // the block's own labels show
            EXPECT_EQ(shadowLabels, 0);
        }
    }
}
