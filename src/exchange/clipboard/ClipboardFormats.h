#pragma once
#include <QByteArray>
#include <QString>

class QBuffer;
class QMimeData;

namespace mirevo {

// The clipboard formats the compose editor writes and reads, named once.
// Windows' registered formats become MIME types: "HTML Format" is
// text/html (the wrapped document without its header lines, which X11 and
// Wayland readers do not expect), "PNG" and "GIF" are the raw file bytes,
// 8-bit and Unicode text are text/plain, the bitmap is Qt's image data.
namespace ClipFormat {
inline constexpr char Html[] = "text/html";
inline constexpr char Png[] = "image/png";
inline constexpr char Gif[] = "image/gif";
inline constexpr char Text[] = "text/plain";
// Written with every copy: the clipboard's owner is this program.
inline constexpr char Own[] = "application/x-mirevo-html";
} // namespace ClipFormat

// The header of HTML clipboard text, always this long.
inline constexpr int HtmlClipboardHeaderBytes = 97;

// A UTF-8 fragment wrapped as HTML clipboard text: the five header lines
// (each value eight digits with leading zeros, lines ended by CR LF), the
// document start, the fragment between the fragment markers, the document
// end. No terminating zero.
QByteArray BuildHtmlClipboardText(const QByteArray &utf8Fragment);

// The HTML document of BuildHtmlClipboardText without its header lines,
// as text/html carries it.
QString HtmlClipboardDocument(const QString &fragment);

// Copies the whole data of one format into stream (replacing what it held)
// and rewinds it. False, leaving the stream empty, when the format is absent.
bool ReadClipboardFormat(const QMimeData *mime, const char *format, QBuffer &stream);

} // namespace mirevo
