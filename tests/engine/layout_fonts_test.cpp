#include "LayoutTestSupport.h"

#include "engine/layout/BoxStyleResolver.h"
#include "engine/layout/DocumentLayout.h"

#include <gtest/gtest.h>

#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

using namespace mirevo::engine;
using namespace mirevo::engine::test;

namespace {

QStringList fontMessages;

// The family of the glyph run that draws each character of the paragraph
// `id`.
QMap<int, QString> familyAt(LaidOut &l, const char *id)
{
    QMap<int, QString> out;
    l.view->layout().ensureLayout();
    const layout::LayoutBox *box = l.view->layout().laidOutBox(l.byId(id));
    QTextLayout *text = box && box->inlines ? box->inlines->textLayout() : nullptr;
    if (!text)
        return out;
    for (int i = 0; i < text->text().size(); ++i)
        if (const QList<QGlyphRun> runs = text->glyphRuns(i, 1); !runs.isEmpty())
            out[i] = runs.first().rawFont().familyName();
    return out;
}

} // namespace

// Thaana in a paragraph whose font lacks the script is shaped in the Thaana
// family and Qt tries no other font for it (it would say so for each one);
// what Qt shapes as Latin stays in the paragraph's font. The text starts
// with common characters, has a digit and a full stop after Thaana (Qt
// shapes them with the Thaana run), and marks on its letters.
TEST(LayoutFonts, ThaanaRunsGoToAFontThatCarriesTheScript)
{
    const QString thaanaFamily = layout::BoxStyleResolver::thaanaFontFamily();
    const QString text = QStringLiteral("12 \u078B\u07A8\u0788\u07AC\u0780\u07A8 3. abc \u0784\u07A6\u0790\u07B0");
    // A size no other test lays out, so that no font Qt found before is used.
    int size = 17;
    for (const char *family : {"DejaVu Serif", "Liberation Serif", "Mirevo Thaana"}) {
        SCOPED_TRACE(family);
        fontMessages.clear();
        const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) {
            if (m.contains(QStringLiteral("OpenType")))
                fontMessages << m;
        });
        const QString paragraph = QStringLiteral("<p id=p style=\"font-family: '%1'; font-size: %2px\">%3</p>")
                                      .arg(QString::fromLatin1(family))
                                      .arg(size++);
        LaidOut l(paragraph.arg(text));
        const QMap<int, QString> families = familyAt(l, "p");
        // Latin letters are drawn as they are in a paragraph of their own.
        LaidOut alone(paragraph.arg(QStringLiteral("abc")));
        const QString latinFamily = familyAt(alone, "p").value(0);
        qInstallMessageHandler(previous);
        EXPECT_EQ(fontMessages, QStringList());
        ASSERT_FALSE(families.isEmpty());
        for (int i = 0; i < text.size(); ++i) {
            if (text[i] >= u'\u0780' && text[i] <= u'\u07BF') {
                EXPECT_EQ(families.value(i), thaanaFamily) << "character " << i;
            } else if (text[i].isLetter()) {
                EXPECT_EQ(families.value(i), latinFamily) << "character " << i;
            }
        }
    }
}
