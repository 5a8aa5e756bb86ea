#include "LayoutTestSupport.h"

#include "engine/paint/DocumentPainter.h"

#include <gtest/gtest.h>

#include <QImage>

using namespace mirevo::engine;
using namespace mirevo::engine::test;

namespace {

QImage render(LaidOut &l, QSize size = QSize(400, 300), PaintOptions opt = {})
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::gray);
    QPainter p(&img);
    DocumentPainter(l.view->layout()).paint(&p, QRectF(QPointF(0, 0), QSizeF(size)), opt);
    p.end();
    return img;
}

} // namespace

TEST(PaintRender, Smoke)
{
    LaidOut l(QString::fromUtf8(
        "<body style='margin:10px'><div style='background:red;width:50px;height:40px'></div>"
        "<p dir=rtl style='font-size:20pt'>\xde\x8b\xde\xa8\xde\x88\xde\xac\xde\x80\xde\xa8 English \xde\x84\xde\xa6\xde\x90\xde\xb0</p>"
        "<p style='border:3px double blue;padding:4px'>boxed <u>under</u> <sup>sup</sup> <sub>sub</sub> <span style='background:yellow'>hi</span></p>"
        "<div style='position:relative;width:100px;height:40px;border:1px dashed green'><span style='position:absolute;z-index:-1;width:100%;height:100%;top:0;left:0;background:#8080ff;filter:progid:DXImageTransform.Microsoft.Alpha(style=1,opacity=100,finishopacity=0)'></span>layer</div>"
        "<div style='writing-mode:tb-rl;width:30px;height:100px;background:#eee'>turned text</div>"
        "</body>"));
    QImage img = render(l);
    img.save("/tmp/paint_smoke.png");
}
