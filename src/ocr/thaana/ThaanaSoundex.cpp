#include "ocr/thaana/ThaanaSoundex.h"

#include <array>

namespace mirevo {

namespace {

constexpr char16_t FirstCoded = 0x0780;
constexpr char16_t LastCoded = 0x07B1;
constexpr char16_t Noonu = 0x0782;
constexpr char16_t Sukun = 0x07B0;

// The code of every character from U+0780 to U+07B1 (sukun has none: it
// rewrites the code before it).
constexpr std::array<char16_t, LastCoded - FirstCoded + 1> Codes = {
    u'2', u'3', u'9', u'R', u'B', u'4', u'K', u'5', // 0780 HAA .. ALIFU
    u'V', u'M', u'F', u'D', u'7', u'4', u'6', u'N', // 0788 VAAVU .. GNAVIYANI
    u'3', u'Q', u'Z', u'7', u'Y', u'P', u'J', u'C', // 0790 SEENU .. CHAVIYANI
    u'T', u'2', u'2', u'D', u'Z', u'3', u'3', u'4', // 0798 TTAA .. DAADHU
    u'7', u'4', u'5', u'6', u'6', u'V', u'1', u'1', // 07A0 TO .. AABAAFILI
    u'8', u'8', u'!', u'!', u'<', u'<', u'>', u'>', // 07A8 IBIFILI .. OABOAFILI
    0,    u'N',                                     // 07B0 SUKUN, NAA
};

} // namespace

QString ThaanaSoundex(const QString &word)
{
    QString code;
    for (qsizetype i = 0; i < word.size(); ++i) {
        const char16_t c = word[i].unicode();
        const char16_t before = i > 0 ? word[i - 1].unicode() : 0;
        // A doubled character is coded once.
        if (i > 0 && c == before)
            continue;
        if (c == Sukun) {
            if (code.isEmpty())
                code += u'0';
            else
                code.back() = u'0';
        } else if (c >= FirstCoded && c <= LastCoded) {
            code += QChar(Codes[c - FirstCoded]);
        }
        // NOONU carries no sound of its own unless a sukun closes it.
        if (before == Noonu && !code.endsWith(u'0'))
            code.remove(u'9');
    }
    return PadRight(code.left(5), u'0', 6);
}

QString PadRight(const QString &text, QChar fill, int length)
{
    if (text.size() >= length)
        return text;
    return text + QString(length - text.size(), fill);
}

} // namespace mirevo
