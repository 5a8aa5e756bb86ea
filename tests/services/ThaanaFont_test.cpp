#include "services/ShareDir.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

// Regression guard for Dhivehi display: Thaana words must shape to real
// glyphs, not the missing-glyph box (index 0).
TEST(ThaanaFont, RegisteredAndShapesThaanaWithoutMissingGlyphs)
{
    ASSERT_GT(mirevo::registerThaanaFonts(), 0);
    ASSERT_TRUE(QFontDatabase::families().contains(QString::fromLatin1(mirevo::ThaanaFontFamily)));

    const QString words[] = {
        QStringLiteral("\u078B\u07A8\u0788\u07AC\u0780\u07A8"),           // dhivehi, with vowel marks
        QStringLiteral("\u0789\u07A7\u078D\u07AC"),                       // maale
        QStringLiteral("\u078C\u07A7\u0782\u07A6 \u0787\u07A6\u0786\u07AA\u0783\u07AA"),
    };
    for (const QString &word : words) {
        QTextLayout layout(word, QFont(QString::fromLatin1(mirevo::ThaanaFontFamily), 14));
        layout.beginLayout();
        QTextLine line = layout.createLine();
        ASSERT_TRUE(line.isValid());
        layout.endLayout();
        const auto runs = layout.glyphRuns();
        ASSERT_FALSE(runs.isEmpty());
        int glyphs = 0;
        for (const QGlyphRun &run : runs) {
            // Without a usable font Qt falls back to its box engine, whose
            // raw font has no family (and draws empty boxes).
            const QRawFont raw = run.rawFont();
            ASSERT_TRUE(raw.isValid() && raw.fontTable("name").size() > 0) << "no font for Thaana text";
            EXPECT_EQ(raw.familyName(), QString::fromLatin1(mirevo::ThaanaFontFamily));
            for (quint32 index : run.glyphIndexes()) {
                EXPECT_NE(index, 0u) << word.toStdString();
                ++glyphs;
            }
        }
        EXPECT_GE(glyphs, word.size() - 1);
        EXPECT_GT(line.naturalTextWidth(), 10.0);
    }
}
