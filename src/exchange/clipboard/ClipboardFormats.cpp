/*
 * Wraps a UTF-8 fragment as HTML clipboard text, whose header gives byte offsets into the text it
 * heads, and reads one clipboard format into a QBuffer. Every offset is computed before anything
 * is written. That works because each header value is padded to eight digits, which fixes the
 * header at HtmlClipboardHeaderBytes.
 */
#include "exchange/clipboard/ClipboardFormats.h"

#include <QBuffer>
#include <QMimeData>

namespace mirevo {

namespace {

constexpr char DocumentStart[] = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">";
constexpr char FragmentStart[] = "<html><head><META http-equiv=Content-Type content=\"text/html; charset=utf-8\">"
                                 "</head><body><!--StartFragment-->";
constexpr char DocumentEnd[] = "<!--EndFragment--></body></html>";

QByteArray headerLine(const char *name, qint64 value)
{
    // The value is padded to eight digits (97 becomes 00000097), so each header line has a fixed
    // length and the five lines add up to 97 bytes.
    return QByteArray(name) + QByteArray::number(value).rightJustified(8, '0') + "\r\n";
}

} // namespace

QByteArray BuildHtmlClipboardText(const QByteArray &utf8Fragment)
{
    const qint64 startHtml = HtmlClipboardHeaderBytes;
    // sizeof counts each array's terminating zero, hence the minus one. The offsets count UTF-8
    // bytes, not characters.
    const qint64 startFragment = startHtml + qint64(sizeof DocumentStart - 1) + qint64(sizeof FragmentStart - 1);
    const qint64 endFragment = startFragment + utf8Fragment.size();
    const qint64 endHtml = endFragment + qint64(sizeof DocumentEnd - 1);
    QByteArray out;
    out.reserve(endHtml);
    out += "Version:1.0\r\n";
    out += headerLine("StartHTML:", startHtml);
    out += headerLine("EndHTML:", endHtml);
    out += headerLine("StartFragment:", startFragment);
    out += headerLine("EndFragment:", endFragment);
    Q_ASSERT(out.size() == HtmlClipboardHeaderBytes);
    out += DocumentStart;
    out += FragmentStart;
    out += utf8Fragment;
    out += DocumentEnd;
    return out;
}

QString HtmlClipboardDocument(const QString &fragment)
{
    // Builds the whole wrapped text and then drops the fixed-length header, so the document
    // matches the one the offsets describe.
    return QString::fromUtf8(BuildHtmlClipboardText(fragment.toUtf8()).mid(HtmlClipboardHeaderBytes));
}

bool ReadClipboardFormat(const QMimeData *mime, const char *format, QBuffer &stream)
{
    const QString type = QString::fromLatin1(format);
    const QByteArray bytes = mime && mime->hasFormat(type) ? mime->data(type) : QByteArray();
    // QBuffer::setData does nothing while the buffer is open, so an open buffer is closed first.
    if (stream.isOpen())
        stream.close();
    stream.setData(bytes);
    stream.open(QIODevice::ReadOnly);
    // Also false when the format is present but carries no bytes.
    return !bytes.isEmpty();
}

} // namespace mirevo
