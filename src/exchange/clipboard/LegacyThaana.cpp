#include "exchange/clipboard/LegacyThaana.h"

#include "services/thaana/ThaanaText.h"

#include <QRegularExpression>

#include <algorithm>

namespace mirevo {

namespace {

constexpr LegacyThaanaEncoding encodings[] = {
    {101, "PastefromAscii", "Paste from Accent format", "Paste from Accent", true},
    {103, "Pastefromasciirev", "Paste from  Haveeru format", "Paste from Haveeru", false},
};

// Turned around by characters, keeping a surrogate pair in its order.
QString backwards(const QString &word)
{
    QString out;
    out.reserve(word.size());
    for (qsizetype i = word.size(); i > 0;) {
        --i;
        if (i > 0 && word.at(i).isLowSurrogate() && word.at(i - 1).isHighSurrogate()) {
            out += word.at(i - 1);
            out += word.at(i);
            --i;
        } else {
            out += word.at(i);
        }
    }
    return out;
}

} // namespace

std::span<const LegacyThaanaEncoding> LegacyThaanaEncodings()
{
    return encodings;
}

const LegacyThaanaEncoding *LegacyThaanaEncodingOfMode(int mode)
{
    const auto it = std::find_if(std::begin(encodings), std::end(encodings),
                                 [mode](const LegacyThaanaEncoding &e) { return e.mode == mode; });
    return it == std::end(encodings) ? nullptr : it;
}

QString LegacyThaanaToUnicode(const QString &text, const LegacyThaanaEncoding &encoding)
{
    // Words are split at blanks and at line breaks, so that a word turned
    // around never takes a line break (or the next line's word) with it.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = text.split(lineBreak);
    QStringList out;
    bool anyWord = false;
    for (const QString &line : lines) {
        QString converted;
        for (const QString &piece : line.split(u' ')) {
            QString word = encoding.wordsBackwards ? backwards(piece) : piece;
            word = PhoneticToThaana(StripPunctuationAndDigits(word)).trimmed();
            if (word.isEmpty())
                continue;
            converted += u' ';
            converted += word;
            anyWord = true;
        }
        out << converted;
    }
    if (!anyWord)
        return {};
    // Lines without words before the first and after the last are dropped.
    while (!out.isEmpty() && out.front().isEmpty())
        out.removeFirst();
    while (!out.isEmpty() && out.back().isEmpty())
        out.removeLast();
    return out.join(u'\n');
}

} // namespace mirevo
