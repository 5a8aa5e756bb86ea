// Build tool: writes the Thaana recogniser's three reference glyph stores.
//   mirevo_thaanaglyphs --out <dir>
// Every class character of a store is drawn the way a printed page shows
// it (a base letter alone; a mark on BAA; the dots of the dotted letters;
// digits and punctuation in a right-to-left line, so brackets are
// mirrored) in the shipped Thaana face at 300 dpi, binarised, cut into
// glyphs and coded by the recogniser's own code. A class listed twice gets
// two print sizes; the first entry of each store is the reference code the
// recogniser has always carried for that class. Each file is written aside
// and renamed into place.
#include "ocr/thaana/GlyphDescriptor.h"
#include "ocr/thaana/GlyphSegments.h"
#include "ocr/thaana/GlyphStores.h"
#include "ocr/thaana/InkPicture.h"
#include "ocr/thaana/ThaanaRecognizer.h"
#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/layout/RenderedDocument.h"
#include "engine/paint/DocumentPainter.h"
#include "services/ShareDir.h"
#include "services/thaana/ThaanaText.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSaveFile>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

using namespace mirevo;

namespace {

// The first entry of each store.
constexpr char BaselineFirst[] = "PPRDPRRDRPDRDDPPPPPPPRRRRRRDDDDDDDPPPPPPPRRRRRPDDDDDDDDRPRDPP";
constexpr char ToplineFirst[] = "PPRDPRRDRRDRDDDPPPPPRRRRRRPDDDDDDDPPPPPPPPRRRRPPDDDDDDDRPPPPP";
constexpr char BottomlineFirst[] = "PPRDPRRDRDDRDDPPPPPPPRRRRRDDDDDDDDDPPPPPRRRRRPPPDDDDDDDRPPPPP";

constexpr char16_t Baa = 0x0784;
// Dotted letters, tried in turn until one shows its dot apart from the
// letter: KHAA, GAAFU with a dot, DHAAL; HHAA, AINU, SAADHU.
constexpr char16_t DottedAbove[] = {0x079A, 0x07A4, 0x079B};
constexpr char16_t DottedBelow[] = {0x0799, 0x07A2, 0x079E};

// The print sizes an entry is drawn in, in CSS pixels: the n-th entry of a
// class takes the n-th. 12, 17 and 10 px are x-heights of 20, 28 and 17
// pixels at 300 dpi.
constexpr int PrintSizes[] = {12, 17, 10};

constexpr double Dpi = 300;
constexpr double CssPixelsPerInch = 96;

// text in a right-to-left paragraph in the Thaana face, laid out and
// painted by our engine as a printed page is, at 300 dpi, shifted by a part
// of a pixel. Digits and Latin punctuation come from the face the engine
// falls back to, as on such a page.
InkPicture draw(const QString &text, int cssPixels, QPointF shift)
{
    const QString html = QStringLiteral("<html><body style=\"margin:8px\"><p dir=rtl style=\"margin:0;"
                                        "font-family:'%1';font-size:%2px;line-height:2\">%3</p></body></html>")
                             .arg(QString::fromLatin1(ThaanaFontFamily))
                             .arg(cssPixels)
                             .arg(text.toHtmlEscaped());
    std::unique_ptr<engine::Document> doc(engine::Document::fromHtml(html));
    const QSizeF page(400, 100);
    engine::RenderedDocument view(doc.get(), page);
    const double scale = Dpi / CssPixelsPerInch;
    QImage img(qRound(page.width() * scale), qRound(page.height() * scale), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.translate(shift);
    p.scale(scale, scale);
    engine::PaintOptions print;
    print.printAspect = true;
    engine::DocumentPainter(view.layout()).paint(&p, QRectF(QPointF(0, 0), page), print);
    p.end();
    return BinarizeRegion(img);
}

enum class Part { Base, Above, Below };


// What a page shows for a class character of a store. A whole mark is
// coded as one glyph even where the face draws it in strokes apart (the
// long vowels are two strokes of the short one): a single stroke must not
// read as the long vowel.
struct Drawing
{
    QString text;
    Part part;
    bool whole = false;
};

// The code of the glyph that plays the drawing's part: the largest glyph
// is the base; a mark is the largest glyph above or below the base's
// middle, or all of them for a whole mark.
std::optional<QByteArray> codeAt(const Drawing &d, int cssPixels, QPointF shift)
{
    const InkPicture pic = draw(d.text, cssPixels, shift);
    std::vector<Glyph> glyphs;
    std::vector<GlyphPixel> pixels;
    SegmentGlyphs(pic, glyphs, pixels);
    auto size = [](const Glyph &g) { return g.lastPixel - g.firstPixel + 1; };
    auto middle = [](const Glyph &g) { return (g.top + g.bottom) / 2.0; };
    const Glyph *base = nullptr;
    for (const Glyph &g : glyphs)
        if (!base || size(g) > size(*base))
            base = &g;
    if (!base)
        return std::nullopt;
    if (d.part == Part::Base)
        return GlyphDescriptor(RenderGlyphPicture(*base, pixels));
    std::vector<const Glyph *> marks;
    for (const Glyph &g : glyphs)
        if (&g != base && (d.part == Part::Above ? middle(g) < middle(*base) : middle(g) > middle(*base)))
            marks.push_back(&g);
    if (marks.empty())
        return std::nullopt;
    if (!d.whole) {
        const Glyph *largest = *std::max_element(marks.begin(), marks.end(),
                                                 [&](const Glyph *a, const Glyph *b) { return size(*a) < size(*b); });
        return GlyphDescriptor(RenderGlyphPicture(*largest, pixels));
    }
    // The strokes as one glyph: their pixels together, their joint box.
    std::vector<GlyphPixel> joint;
    Glyph all = *marks.front();
    for (const Glyph *g : marks) {
        joint.insert(joint.end(), pixels.begin() + g->firstPixel, pixels.begin() + g->lastPixel + 1);
        all.left = std::min(all.left, g->left);
        all.top = std::min(all.top, g->top);
        all.right = std::max(all.right, g->right);
        all.bottom = std::max(all.bottom, g->bottom);
    }
    all.firstPixel = 0;
    all.lastPixel = int(joint.size()) - 1;
    return GlyphDescriptor(RenderGlyphPicture(all, joint));
}

// A page puts a glyph anywhere between two pixels, and the code of the
// binarised glyph changes with the place. The entry is the code of the
// drawing at one of several places that is most like the codes at the
// others.
std::optional<QByteArray> code(const Drawing &d, int cssPixels)
{
    QList<QByteArray> codes;
    for (int sx = 0; sx < 4; ++sx)
        for (int sy = 0; sy < 2; ++sy)
            if (const auto c = codeAt(d, cssPixels, QPointF(sx / 4.0, sy / 2.0)))
                codes << *c;
    if (codes.isEmpty())
        return std::nullopt;
    auto likeness = [](const QByteArray &a, const QByteArray &b) {
        int same = 0;
        for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
            same += a[i] == b[i];
        return same;
    };
    qsizetype best = 0;
    int bestSum = -1;
    for (qsizetype i = 0; i < codes.size(); ++i) {
        int sum = 0;
        for (const QByteArray &other : codes)
            sum += likeness(codes[i], other);
        if (sum > bestSum) {
            bestSum = sum;
            best = i;
        }
    }
    return codes[best];
}

QList<Drawing> baseDrawing(char c)
{
    if (c == ',')
        return {{QStringLiteral(u"\u060C"), Part::Base}};
    return {{PhoneticToThaana(QString(QLatin1Char(c))), Part::Base}};
}

QList<Drawing> markDrawing(char c, bool above)
{
    const Part part = above ? Part::Above : Part::Below;
    QList<Drawing> out;
    if (c == '.') {
        for (char16_t letter : above ? DottedAbove : DottedBelow)
            out.append({QString(QChar(letter)), part});
        return out;
    }
    const bool longVowel = c == 'W' || c == 'E' || c == 'I' || c == 'U';
    return {{QString(QChar(Baa)) + PhoneticToThaana(QString(QLatin1Char(c))), part, longVowel}};
}

bool writeStore(const QString &path, const char *classes, const char *first,
                const std::function<QList<Drawing>(char)> &drawings)
{
    QByteArray out;
    int seen[128] = {};
    for (const char *c = classes; *c; ++c) {
        const int n = seen[uchar(*c)]++;
        QByteArray entry;
        if (c == classes) {
            entry = first;
        } else {
            // A mark too small to be a glyph at its size (a dot in small
            // print is a speck) takes the next size.
            std::optional<QByteArray> coded;
            for (int f = 0; f < 3 && !coded; ++f)
                for (const Drawing &d : drawings(*c))
                    if ((coded = code(d, PrintSizes[(n + f) % 3])))
                        break;
            if (!coded) {
                std::fprintf(stderr, "mirevo_thaanaglyphs: no glyph for class '%c' of %s\n", *c, qPrintable(path));
                return false;
            }
            entry = *coded;
        }
        out += entry + '\n';
    }
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(out) != out.size() || !f.commit()) {
        std::fprintf(stderr, "mirevo_thaanaglyphs: cannot write %s: %s\n", qPrintable(path), qPrintable(f.errorString()));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--out"));
    if (at < 0 || at + 1 >= args.size()) {
        std::fprintf(stderr, "usage: mirevo_thaanaglyphs --out <dir>\n");
        return 2;
    }
    if (registerThaanaFonts() == 0) {
        std::fprintf(stderr, "mirevo_thaanaglyphs: the Mirevo Thaana faces are not in %s\n",
                     qPrintable(sharedDataFolder() + QStringLiteral("fonts")));
        return 1;
    }
    const QString dir = QDir(args[at + 1]).absolutePath() + u'/';
    QDir().mkpath(dir);
    const bool ok =
        writeStore(dir + QLatin1String(BaselineStoreFile), BaselineClasses, BaselineFirst, baseDrawing)
        && writeStore(dir + QLatin1String(ToplineStoreFile), ToplineClasses, ToplineFirst,
                      [](char c) { return markDrawing(c, true); })
        && writeStore(dir + QLatin1String(BottomlineStoreFile), BottomlineClasses, BottomlineFirst,
                      [](char c) { return markDrawing(c, false); });
    return ok ? 0 : 1;
}
