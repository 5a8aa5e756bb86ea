/*
 * Converts docstream 16, a list of research addresses, between bytes and strings. Writing puts
 * each address in Windows-1252 and percent-escapes as UTF-8 anything the code page can't hold.
 * Reading picks an encoding from a byte-order mark, splits the lines and undoes only the non-ASCII
 * escapes. EncodeResearchStream returns the stored bytes unchanged while decoding them still gives
 * the current addresses.
 */
#include "docframe/docdb/ResearchAddressCodec.h"

#include "services/TADStorage.h"
#include "services/Windows1252.h"

#include <QStringDecoder>

namespace mirevo {

namespace {
const char Hex[] = "0123456789ABCDEF";

// Each character as Windows-1252 holds it; controls and what the code page
// can't hold as percent-encoded UTF-8, which the reader decodes again.
QByteArray encodeAddress(const QString &address)
{
    QByteArray out;
    const QList<uint> points = address.toUcs4();
    for (const uint cp : points) {
        const QString ch = QString::fromUcs4(reinterpret_cast<const char32_t *>(&cp), 1);
        // Controls (below 0x20, 0x7F and 0x80 to 0x9F) are always escaped. Any other character is
        // written directly only when Windows-1252 holds it in one byte without loss: é is one
        // byte, while a CJK character becomes three %XX escapes.
        if (cp >= 0x20 && cp != 0x7F && !(cp >= 0x80 && cp < 0xA0)) {
            bool lossless = false;
            const QByteArray b = ToWindows1252(ch, &lossless);
            if (lossless && b.size() == 1) {
                out.append(b);
                continue;
            }
        }
        for (const char c : ch.toUtf8()) {
            const auto b = quint8(c);
            out.append('%');
            out.append(Hex[b >> 4]);
            out.append(Hex[b & 15]);
        }
    }
    return out;
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

// Decodes runs of %XX escapes that spell non-ASCII UTF-8; escapes of ASCII
// characters (such as %20 or %2F) keep their meaning in the address and stay.
QString decodeAddress(const QString &line)
{
    QString out;
    qsizetype i = 0;
    while (i < line.size()) {
        QByteArray run;
        qsizetype j = i;
        // The condition j + 2 < size makes sure both hex digits exist before they are read.
        while (j + 2 < line.size() && line.at(j) == u'%' && hexDigit(line.at(j + 1)) >= 0
               && hexDigit(line.at(j + 2)) >= 0) {
            const int b = hexDigit(line.at(j + 1)) * 16 + hexDigit(line.at(j + 2));
            // An escape below 0x80 ends the run, so an ASCII escape such as %20 stays as typed.
            if (b < 0x80)
                break;
            run.append(char(b));
            j += 3;
        }
        if (run.isEmpty()) {
            out.append(line.at(i++));
            continue;
        }
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString decoded = utf8(run);
        // An invalid UTF-8 run is kept as its original escapes rather than turned into replacement
        // characters.
        if (utf8.hasError())
            out.append(line.mid(i, j - i));
        else
            out.append(decoded);
        i = j;
    }
    return out;
}
} // namespace

QByteArray EncodeResearchStream(const DocumentContent &content)
{
    const QByteArray &stored = content.researchStream.bytes;
    // When no stream was read, the addresses are always encoded. Comparing through a decode keeps
    // UTF-16 or other stored bytes exactly as they were when nothing changed.
    if (!stored.isNull() && content.researchAddresses == DecodeResearchAddresses(stored))
        return stored;
    return EncodeResearchAddresses(content.researchAddresses);
}

QByteArray EncodeResearchAddresses(const QStringList &addresses)
{
    QByteArray out;
    // The output always has eleven lines, each ended by CR LF. Missing addresses become empty
    // lines, and addresses beyond eleven are dropped.
    for (int i = 0; i < ResearchBrowserCount; ++i) {
        if (i < addresses.size())
            out.append(encodeAddress(addresses.at(i)));
        out.append("\r\n");
    }
    return out;
}

QStringList DecodeResearchAddresses(const QByteArray &stream)
{
    QString text;
    if (stream.startsWith("\xFF\xFE"))
        text = QStringDecoder(QStringDecoder::Utf16LE)(stream.mid(2));
    else if (stream.startsWith("\xFE\xFF"))
        text = QStringDecoder(QStringDecoder::Utf16BE)(stream.mid(2));
    else
        text = FromWindows1252(stream);
    const QStringList lines = SplitTextLines(text);
    if (lines.size() <= 5)
        return {};
    QStringList out;
    for (int i = 0; i < lines.size() && i < ResearchBrowserCount; ++i)
        out.append(decodeAddress(lines.at(i)));
    return out;
}

} // namespace mirevo
