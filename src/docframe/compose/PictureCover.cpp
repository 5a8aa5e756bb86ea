#include "docframe/compose/PictureCover.h"

namespace mirevo {

namespace {

QString attribute(const QString &value)
{
    QString out = value.toHtmlEscaped();
    // toHtmlEscaped leaves the single quote; the value is in double quotes,
    // but a reader of the fragment may not be.
    out.replace(u'\'', QLatin1String("&#39;"));
    return out;
}

} // namespace

QString PictureCoverHtml(const PictureCover &cover)
{
    return QStringLiteral("<BR><DIV id=imagecover classname=imagewrap align=center>"
                          "<IMG border=0 DefaultWidth=%1 DefaultHeight=%2 width=%3 height=%4 src=\"%5\">"
                          "<DIV class=objectcaptions>Caption</DIV></DIV><BR>")
        .arg(cover.naturalWidth)
        .arg(cover.naturalHeight)
        .arg(cover.width)
        .arg(cover.height)
        .arg(attribute(cover.source));
}

PictureCover PlaceholderPictureCover()
{
    return PictureCover{QString::fromUtf16(PlaceholderPictureSource), PlaceholderWidth, PlaceholderHeight,
                        PlaceholderWidth, PlaceholderHeight};
}

} // namespace mirevo
