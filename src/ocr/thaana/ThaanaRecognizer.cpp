#include "ocr/thaana/ThaanaRecognizer.h"

#include "ocr/thaana/GlyphDescriptor.h"
#include "ocr/thaana/GlyphSegments.h"
#include "ocr/thaana/GlyphStores.h"
#include "ocr/thaana/InkPicture.h"
#include "ocr/thaana/TextLines.h"
#include "services/thaana/ThaanaText.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace mirevo {

namespace {

// Thaana letters overlap and the word space of the program's Thaana face
// is a quarter of an em: word gaps are about a third of a letter's width,
// gaps inside a word a few pixels at most.
constexpr double WordGapShare = 0.25;

// A base letter with a dot above or below it is another letter. The rules
// are tried in this order; a changed letter takes part in the later ones.
struct DottedLetter
{
    char letter;
    bool above;
    char becomes;
};
constexpr DottedLetter DottedLetters[] = {
    {'a', true, 'G'}, {'a', false, 'A'}, {'s', true, 'F'}, {'s', false, 'B'}, {'h', true, 'K'}, {'h', false, 'H'},
    {'d', true, 'J'}, {'f', false, 'p'}, {'r', true, 'R'}, {'v', true, 'V'}, {'t', true, 'X'}, {'g', true, 'q'},
};

// Single marks, appended in this order when present.
struct SingleMark
{
    char mark;
    bool above;
};
constexpr SingleMark SingleMarks[] = {
    {'w', true}, {'i', false}, {'e', true}, {'u', true}, {'o', true},
    {'O', true}, {'c', true}, {'E', true}, {'W', true}, {'I', false},
};

// The letters of one line picture, right to left, appended to result.
class LineReader
{
public:
    LineReader(const ThaanaGlyphStores &stores, const InkPicture &line, int baseline)
        : m_stores(stores), m_line(line), m_baseline(baseline)
    {
        SegmentGlyphs(line, m_glyphs, m_pixels);
        m_codes.resize(m_glyphs.size());
    }

    void read(QByteArray &result)
    {
        const std::vector<int> order = baseGlyphsInReadingOrder();
        markWordStarts(order);
        const Glyph *before = nullptr;
        for (int i : order) {
            Glyph &g = m_glyphs[i];
            g.letter = lettersOf(g);
            // Digits have wide side bearings, narrow ones like 1 the widest:
            // between two digits only a gap of 0.3 of their height breaks
            // (a word space), else a number falls apart and its pieces are
            // turned around one by one.
            if (g.wordStart && before && isDigit(before->letter) && isDigit(g.letter)) {
                const int height = std::max(before->bottom - before->top, g.bottom - g.top);
                g.wordStart = 10 * (before->left - g.right) >= 3 * height;
            }
            if (g.wordStart)
                result += ' ';
            result += g.letter;
            before = &g;
        }
    }

private:
    std::vector<int> baseGlyphsInReadingOrder()
    {
        const double H = m_line.height, b = m_baseline;
        for (Glyph &g : m_glyphs)
            g.onBaseline = g.top <= b + 0.1 * H && g.bottom >= b - 0.1 * H;
        // Right to left: the greatest right edge first, the earlier glyph
        // on a tie.
        std::vector<int> order;
        for (;;) {
            int best = 0, pick = -1;
            for (int i = 0; i < int(m_glyphs.size()); ++i) {
                const Glyph &g = m_glyphs[i];
                if (g.onBaseline && !g.ordered && g.right > best) {
                    best = g.right;
                    pick = i;
                }
            }
            if (pick < 0)
                return order;
            m_glyphs[pick].ordered = true;
            order.push_back(pick);
        }
    }

    void markWordStarts(const std::vector<int> &order)
    {
        long long widths = 0;
        for (int i : order)
            widths += m_glyphs[i].right - m_glyphs[i].left;
        // A gap of a quarter of the mean width (halves rounded to even)
        // breaks words.
        const long long threshold =
            widths == 0 ? 10000 : (long long)std::nearbyint(double(widths / (long long)order.size()) * WordGapShare);
        for (size_t k = 1; k < order.size(); ++k) {
            const Glyph &before = m_glyphs[order[k - 1]];
            Glyph &g = m_glyphs[order[k]];
            g.wordStart = before.left - g.right >= threshold;
        }
    }

    const QByteArray &code(int i)
    {
        if (m_codes[i].isEmpty())
            m_codes[i] = GlyphDescriptor(RenderGlyphPicture(m_glyphs[i], m_pixels));
        return m_codes[i];
    }

    QByteArray lettersOf(const Glyph &base)
    {
        const int i = base.number;
        const double w = base.right - base.left;
        QByteArray letter = MatchBaseGlyph(m_stores, code(i));
        QByteArray above, below;
        for (int k = 0; k < int(m_glyphs.size()); ++k) {
            const Glyph &g = m_glyphs[k];
            if (g.bottom < m_baseline && g.left >= base.left - 0.1 * w && g.right <= base.right + 0.3 * w)
                above += MatchMarkAbove(m_stores, code(k));
            if (g.top > m_baseline && g.left >= base.left - 0.2 * w && g.right <= base.right + 0.1 * w)
                below += MatchMarkBelow(m_stores, code(k));
        }
        for (const DottedLetter &rule : DottedLetters)
            if (letter.size() == 1 && letter[0] == rule.letter && (rule.above ? above : below).contains('.'))
                letter[0] = rule.becomes;
        // Long vowels: doubled signs.
        if (above.contains("ww"))
            letter += 'W';
        if (below.contains("ii"))
            letter += 'I';
        if (above.contains("ee"))
            letter += 'E';
        if (above.contains("uu"))
            letter += 'U';
        above.replace("ww", "").replace("ee", "").replace("uu", "");
        below.replace("ii", "");
        for (const SingleMark &m : SingleMarks)
            if ((m.above ? above : below).contains(m.mark))
                letter += m.mark;
        return letter;
    }

    static bool isDigit(const QByteArray &letter) { return letter.size() == 1 && letter[0] >= '0' && letter[0] <= '9'; }

    const ThaanaGlyphStores &m_stores;
    const InkPicture &m_line;
    const int m_baseline;
    std::vector<Glyph> m_glyphs;
    std::vector<GlyphPixel> m_pixels;
    std::vector<QByteArray> m_codes;
};

bool isNumberCharacter(char c) { return c == '.' || c == '/' || (c >= '0' && c <= '9'); }

} // namespace

InkPicture BinarizeRegion(const QImage &region)
{
    const QImage argb = region.convertToFormat(QImage::Format_ARGB32);
    InkPicture pic(argb.width(), argb.height());
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        uint8_t *out = pic.ink.data() + size_t(y) * size_t(pic.width);
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb c = line[x];
            const int a = qAlpha(c);
            // Over white paper.
            auto channel = [a](int v) { return (v * a + 255 * (255 - a)) / 255; };
            const int r = channel(qRed(c)), g = channel(qGreen(c)), b = channel(qBlue(c));
            out[x] = (61 * r + 174 * g + 21 * b) / 256 < 200 ? 1 : 0;
        }
    }
    return pic;
}

QByteArray RecognizePhoneticText(const ThaanaGlyphStores &stores, const InkPicture &picture)
{
    QByteArray result;
    if (picture.isEmpty())
        return result;
    const std::vector<int> profile = RowProfile(picture);
    std::vector<TextLine> tlines;
    DetectTextLines(profile, picture.height - 1, tlines);
    for (const TextLine &line : tlines) {
        // The line picture: rows top to bottom - 1 at full width.
        const int top = std::max(line.top, 0), bottom = std::min(line.bottom, picture.height);
        if (bottom > top) {
            InkPicture linePicture(picture.width, bottom - top);
            std::memcpy(linePicture.ink.data(), picture.ink.data() + size_t(top) * size_t(picture.width),
                        linePicture.ink.size());
            AppendLineLetters(stores, linePicture, line.baseline, result);
        }
        if (!result.isEmpty())
            result += ' ';
    }
    return result;
}

void AppendLineLetters(const ThaanaGlyphStores &stores, const InkPicture &line, int baseline, QByteArray &result)
{
    LineReader(stores, line, baseline).read(result);
}

QString RecognizeThaanaBitmap(const ThaanaGlyphStores &stores, const QImage &region)
{
    const QByteArray phonetic = RecognizePhoneticText(stores, BinarizeRegion(region));
    if (phonetic.isEmpty())
        return QString::fromLatin1(LinesNotDetectedText);
    return PhoneticToThaana(QString::fromLatin1(ReverseDigitRuns(phonetic)));
}

QByteArray ReverseDigitRuns(const QByteArray &phonetic)
{
    QByteArray out = phonetic;
    for (qsizetype i = 0; i < out.size();) {
        if (!isNumberCharacter(out[i])) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < out.size() && isNumberCharacter(out[end]))
            ++end;
        if (end < out.size())
            std::reverse(out.begin() + i, out.begin() + end);
        i = end;
    }
    return out;
}

} // namespace mirevo
