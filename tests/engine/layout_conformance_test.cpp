#include "LayoutTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

using namespace mirevo::engine;
using namespace mirevo::engine::test;

// Our layout of small documents against a peer engine's (headless chromium,
// see tools/layoutref): every element with an id should have the same line
// count and a border box within 3 px + 2 px per line.
namespace {

constexpr qreal kViewportWidth = 1280, kViewportHeight = 1024;

// Share of elements that must agree; raised as the layout gets closer.
// Known miss: rtl_table, whose cells are 5 px wider than the peer's. Qt takes
// one font for a whole run of a script, so the full stops of Thaana text
// come from the Thaana font (5.8 px each); the peer takes them from the
// paragraph's own font (4 px).
constexpr double kRequiredAgreement = 0.99;

// Elements left out of the count, and why.
struct Deliberate
{
    const char *document;
    const char *id;
    const char *why;
};
constexpr const char *kFragments =
    "the peer's line count comes from its text fragments, which sit at different heights inside one line box "
    "(an inline block's own lines, raised and lowered runs); ours counts line boxes, as the pagination does";
constexpr const char *kHeadingSizes =
    "the documents' own engine sets H3, H5 and H6 at 13.5pt, 10pt and 7.5pt (18, 13.3 and 10 px), as it reports "
    "them; the peer uses 1.17em, 0.83em and 0.67em, and the em margins follow, so the text after H6 ends 5.5 px "
    "lower there";
const Deliberate kDeliberate[] = {
    {"br_lines", "b1",
     "the peer gives a break after a collapsed space an empty rectangle at the baseline, other breaks a line-high "
     "one; ours is line high everywhere, as the caret and the pagination use it"},
    {"headings", "p6", kHeadingSizes},
    {"headings_std", "p6", kHeadingSizes},
    {"inline_block", "d1", kFragments},
    {"inline_block_valign", "p1", kFragments},
    {"sub_sup", "p1", kFragments},
    {"sub_sup", "p2", kFragments},
};

bool deliberate(const QString &doc, const QString &id)
{
    return std::any_of(std::begin(kDeliberate), std::end(kDeliberate), [&](const Deliberate &d) {
        return doc == QLatin1String(d.document) && id == QLatin1String(d.id);
    });
}

// Lines as the reference counts them: rectangles whose vertical middle
// falls inside an earlier one share its line.
int countLines(QList<QRectF> rects)
{
    std::sort(rects.begin(), rects.end(), [](const QRectF &a, const QRectF &b) { return a.top() < b.top(); });
    QList<QRectF> lines;
    for (const QRectF &r : rects) {
        if (r.width() <= 0 || r.height() <= 0)
            continue;
        const qreal mid = r.center().y();
        if (std::none_of(lines.begin(), lines.end(),
                         [&](const QRectF &l) { return mid >= l.top() && mid <= l.bottom(); }))
            lines << r;
    }
    return int(lines.size());
}

QImage dataImage(const QString &src)
{
    const int comma = src.indexOf(u',');
    if (!src.startsWith(QLatin1String("data:")) || comma < 0)
        return {};
    return QImage::fromData(QByteArray::fromBase64(src.mid(comma + 1).toLatin1()));
}

struct Agreement
{
    int agreed = 0, total = 0;
    QStringList misses;
};

Agreement compareDocument(const QString &name)
{
    Agreement out;
    QFile html(QStringLiteral(":/conformance/%1.html").arg(name));
    QFile ref(QStringLiteral(":/conformance/%1.json").arg(name));
    if (!html.open(QIODevice::ReadOnly) || !ref.open(QIODevice::ReadOnly)) {
        out.misses << name + QStringLiteral(": fixture missing");
        return out;
    }
    auto doc = Document::fromHtml(QString::fromUtf8(html.readAll()));
    RenderedDocument view(doc.get(), QSizeF(kViewportWidth, kViewportHeight));
    view.setImageLoader(dataImage);
    const QJsonObject elements = QJsonDocument::fromJson(ref.readAll()).object().value(u"elements").toObject();
    for (auto it = elements.begin(); it != elements.end(); ++it) {
        if (deliberate(name, it.key()))
            continue;
        const QJsonObject want = it.value().toObject();
        Element *e = doc->getElementById(it.key());
        ++out.total;
        if (!e) {
            out.misses << QStringLiteral("%1#%2: no element").arg(name, it.key());
            continue;
        }
        const QRectF got = view.getBoundingClientRect(e);
        const int lines = countLines(view.getContentClientRects(e));
        const int wantLines = want.value(u"lines").toInt();
        const QRectF expected(want.value(u"x").toDouble(), want.value(u"y").toDouble(), want.value(u"w").toDouble(),
                              want.value(u"h").toDouble());
        const qreal tolerance = 3 + 2 * qMax(wantLines, 1);
        const bool near = std::abs(got.x() - expected.x()) <= tolerance
            && std::abs(got.y() - expected.y()) <= tolerance
            && std::abs(got.width() - expected.width()) <= tolerance
            && std::abs(got.height() - expected.height()) <= tolerance;
        if (near && lines == wantLines) {
            ++out.agreed;
            continue;
        }
        auto rect = [](const QRectF &r) {
            return QStringLiteral("%1,%2 %3x%4").arg(r.x(), 0, 'f', 1).arg(r.y(), 0, 'f', 1)
                .arg(r.width(), 0, 'f', 1).arg(r.height(), 0, 'f', 1);
        };
        out.misses << QStringLiteral("%1#%2: ours %3 (%4 lines), peer %5 (%6 lines)")
                          .arg(name, it.key(), rect(got)).arg(lines).arg(rect(expected)).arg(wantLines);
    }
    return out;
}

} // namespace

TEST(LayoutConformance, AgreesWithPeerEngineOnSmallDocuments)
{
    const QStringList names = QDir(QStringLiteral(":/conformance")).entryList({QStringLiteral("*.html")});
    ASSERT_GE(names.size(), 60);
    int agreed = 0, total = 0;
    QStringList misses;
    for (const QString &file : names) {
        const Agreement a = compareDocument(file.chopped(5));
        agreed += a.agreed;
        total += a.total;
        misses += a.misses;
    }
    ASSERT_GT(total, 0);
    const double share = double(agreed) / total;
    std::printf("layout conformance: %d of %d elements agree (%.1f %%)\n", agreed, total, share * 100);
    if (qEnvironmentVariableIsSet("MIREVO_LAYOUT_MISSES"))
        for (const QString &m : misses)
            std::printf("  %s\n", qPrintable(m));
    EXPECT_GE(share, kRequiredAgreement) << qPrintable(misses.join(u'\n'));
}
