/*
 * Tests the CSS value helpers as pure functions on text. Lengths are converted to pixels or kept
 * as percent or keywords, and numbers are formatted and parsed the same whatever the default
 * locale. Colours are read from hex, names and rgb(), and url() values are taken apart and built
 * again. Only the locale check touches shared state: it sets the process default locale and then
 * restores it.
 */
#include "EngineTestSupport.h"

#include "engine/css/CssValues.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace mirevo::engine;

TEST(CssValues, LengthsInPixels)
{
    struct Case {
        const char *text;
        CssLength::Type type;
        float value;
    };
    // With 10 as parseLength's second argument, 12pt is 12 * 96 / 72 = 16 px and 1in is 96. 2.54cm
    // and 25.4mm are one inch, and a bare number counts as px. 2em is 2 * 10 = 20 and 1ex is half
    // of that em, 5. Percentages and keywords keep their own types, keywords with value 0, and
    // surrounding spaces and case do not matter.
    const Case cases[] = {
        {"12pt", CssLength::Px, 16},       {"96px", CssLength::Px, 96},   {"1in", CssLength::Px, 96},
        {"2.54cm", CssLength::Px, 96},     {"25.4mm", CssLength::Px, 96}, {"200", CssLength::Px, 200},
        {"-1.5", CssLength::Px, -1.5f},    {"2em", CssLength::Px, 20},    {"1ex", CssLength::Px, 5},
        {"50%", CssLength::Percent, 50},   {"auto", CssLength::Auto, 0},  {" AUTO ", CssLength::Auto, 0},
        {"normal", CssLength::Normal, 0},  {"none", CssLength::None, 0},  {".5in", CssLength::Px, 48},
        {"0.0cm", CssLength::Px, 0},
    };
    for (const Case &c : cases) {
        CssLength len;
        ASSERT_TRUE(CssValues::parseLength(QString::fromUtf8(c.text), 10, len)) << c.text;
        EXPECT_EQ(len.type, c.type) << c.text;
        EXPECT_NEAR(len.value, c.value, 0.001) << c.text;
    }
    // Refused: empty text, a unit with no number, an unknown unit, a number too large to hold,
    // other text, and a comma used as the decimal separator.
    for (const char *bad : {"", "pt", "12qq", "1e999cm", "abc", "12,5pt"}) {
        CssLength len;
        EXPECT_FALSE(CssValues::parseLength(QString::fromUtf8(bad), 10, len)) << bad;
    }
}

TEST(CssValues, NumbersAndColoursWhateverTheLocale)
{
    // Saves the default locale, then sets German, whose decimal separator is a comma, to show that
    // formatting and parsing still use a dot.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(CssValues::formatNumber(0.75), u"0.75");
    EXPECT_EQ(CssValues::formatNumber(12.0), u"12");
    // Formatting rounds very small values, so -0.00001 comes out as plain 0 with no sign.
    EXPECT_EQ(CssValues::formatNumber(-0.00001), u"0");
    double n = 0;
    // parseNumber reads the leading number and ignores the unit after it.
    EXPECT_TRUE(CssValues::parseNumber(u"1.5cm", n));
    EXPECT_DOUBLE_EQ(n, 1.5);
    QLocale::setDefault(saved);

    struct Case {
        const char *text;
        QColor colour;
    };
    // Hex is read with or without #, and the three-digit form expands each digit. Names match in
    // any case, and rgb() and transparent are accepted as well.
    const Case cases[] = {
        {"#FF0000", QColor(255, 0, 0)}, {"#0f0", QColor(0, 255, 0)},     {"0000FF", QColor(0, 0, 255)},
        {"black", QColor(0, 0, 0)},     {"Navy", QColor(0, 0, 128)},     {"rgb(1, 2, 3)", QColor(1, 2, 3)},
        {"transparent", QColor(Qt::transparent)},
    };
    for (const Case &c : cases) {
        QColor out;
        ASSERT_TRUE(CssValues::parseColor(QString::fromUtf8(c.text), out)) << c.text;
        EXPECT_EQ(out, c.colour) << c.text;
    }
    QColor out;
    EXPECT_FALSE(CssValues::parseColor(u"notacolour", out));
    // Five hex digits match neither the three- nor the six-digit form, so they are refused.
    EXPECT_FALSE(CssValues::parseColor(u"#12345", out));
    // parseLegacyColor takes bare hex without # and returns the colour itself rather than a
    // success flag.
    EXPECT_EQ(CssValues::parseLegacyColor(u"ff8000"), QColor(255, 128, 0));
    EXPECT_EQ(CssValues::urlOf(u"url('http://mirevo.invalid/resources/2001.png')"),
              u"http://mirevo.invalid/resources/2001.png");
    EXPECT_EQ(CssValues::urlOf(u"none"), QString());
}

TEST(CssValues, UrlReaderTakesTheAddressOutOfEveryNotation)
{
    const struct {
        const char16_t *in;
        const char16_t *out;
    } cases[] = {
        {u"url('pics/a b.png')", u"pics/a b.png"},
        {u"url(\"pics/a b.png\")", u"pics/a b.png"},
        {u"url(pics/a.png)", u"pics/a.png"},
        {u"  URL( 'x.png' )  ", u"x.png"},
        {u"url('it\\'s.png')", u"it's.png"},
        {u"url(\"a\\\"b.png\")", u"a\"b.png"},
        {u"url(x\\29 y.png)", u"x)y.png"},
        {u"url('http://mirevo.invalid/resources/2003.jpg')", u"http://mirevo.invalid/resources/2003.jpg"},
        {u"#fff url('bg.png') no-repeat", u"bg.png"},
        {u"none", u""},
        {u"", u""},
        {u"url(", u""},
    };
    // urlOf finds url() anywhere in a value, in any case and with spaces inside the parentheses.
    // It strips single or double quotes and undoes backslash escapes, including a hex escape ended
    // by a space. It returns empty for none, for empty text and for an unclosed url(.
    for (const auto &c : cases)
        EXPECT_EQ(CssValues::urlOf(QString::fromUtf16(c.in)), QString::fromUtf16(c.out)) << QString::fromUtf16(c.in).toStdString();
}

TEST(CssValues, UrlNotationRoundTripsAwkwardAddresses)
{
    // An address holding a quote, a backslash, spaces or a newline must come back unchanged
    // through urlNotation then urlOf. urlNotation therefore has to escape whatever urlOf would
    // otherwise strip or stop at.
    for (const QString &a : {QStringLiteral("/tmp/it's here\\x.png"), QStringLiteral("a\nb"),
                             QStringLiteral("http://mirevo.invalid/resources/2001.png")}) {
        EXPECT_EQ(CssValues::urlOf(CssValues::urlNotation(a)), a);
    }
}
