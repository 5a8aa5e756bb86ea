/*
 * Pins the format layer's style-rule helpers. These cover unique class names, finding rules in the
 * layout sheet and on the style page, replacing a property inside declaration text, writing
 * numbers, colours and font families as CSS values, the command code table, and copying defaults
 * between the style page and the layout. Each test builds sheets from literal CSS, through
 * LayoutFixture or engine documents, and checks the text or rule a helper returns. One test sets
 * the default locale and sets it back to C before it ends.
 */
#include "FormatTestSupport.h"

#include "format/CssValueText.h"
#include "format/FormatCommandTable.h"
#include "format/StyleClassNames.h"

#include <QLocale>
#include <QSet>

using namespace mirevo;
using namespace mirevo::test;

TEST(StyleRules, ClassNamesHaveTheirFormAndUseAll36Characters)
{
    // Each name is "QW_" followed by 11 characters from A to Z and 0 to 9, 14 characters in all.
    // The 20000 names made here must all differ and between them use all 36 characters.
    StyleClassNames names(7);
    QSet<QString> seen;
    QSet<QChar> characters;
    for (int i = 0; i < 20000; ++i) {
        const QString n = names.MakeUniqueClassName();
        ASSERT_EQ(n.size(), 14) << n.toStdString();
        ASSERT_TRUE(n.startsWith(u"QW_")) << n.toStdString();
        for (QChar c : QStringView(n).mid(3)) {
            ASSERT_TRUE((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) << n.toStdString();
            characters.insert(c);
        }
        seen.insert(n);
    }
    EXPECT_EQ(seen.size(), 20000);
    EXPECT_EQ(characters.size(), 36);
    // The same seed gives the same series; another seed another one.
    StyleClassNames again(7), other(8);
    const QString first = again.MakeUniqueClassName();
    EXPECT_NE(first, other.MakeUniqueClassName());
    // A fresh generator with seed 7 starts with a name the first one already made.
    EXPECT_TRUE(seen.contains(first));
}

TEST(StyleRules, ClassNamesAvoidEveryNameTheLoadedDocumentUses)
{
    // The names a generator with this seed hands out first ...
    StyleClassNames probe(99);
    QStringList taken;
    for (int i = 0; i < 6; ++i)
        taken.append(probe.MakeUniqueClassName());

    // ... are already in the layout sheet (one in lower case, one only as a
    // marker rule) and in a margin document's sheet.
    auto layout = engine::Document::fromHtml(LayoutHtml(
        {}, QStringLiteral(".%1 {color: red}\n.%2:before {color: blue}\nP.%3, .%4 {margin: 0}\n")
                .arg(taken[0], taken[1], taken[2].toLower(), taken[3])));
    auto margin = engine::Document::fromHtml(
        QStringLiteral("<html><head><style id=masterlayoutsheet>.%1 {color: red} .%2 {color: red}</style></head>"
                       "<body></body></html>")
            .arg(taken[4], taken[5]));
    LayoutFormatter f(99);
    FormatDocuments d;
    d.layout = layout.get();
    d.layoutSheet = layout->getElementById(u"masterlayoutsheet")->sheet();
    f.SetDocuments(d, {margin->getElementById(u"masterlayoutsheet")->sheet()});
    // None of the formatter's first six names may be one of the taken ones.
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE(taken.contains(f.MakeUniqueClassName()));
}

TEST(StyleRules, FindStyleRuleTakesTheLastExactMatchAndFollowsTheSheet)
{
    LayoutFixture x({}, QStringLiteral(".QW_A {color: red}\n.QW_B {color: green}\n.qw_a {color: navy}\n"
                                       ".QW_A {color: blue}\n.QW_A:before {color: gray}"));
    engine::StyleSheet *sheet = x.sheet();
    auto colour = [&](const char *selector) {
        engine::StyleRule *r = x.f.FindStyleRule(QString::fromLatin1(selector));
        return r ? r->style()->getPropertyValue(u"color") : QStringLiteral("none");
    };
    // Finds the last rule whose selector matches exactly. Case counts, so .qw_a is a rule of its
    // own, and QW_A without its dot finds nothing.
    EXPECT_EQ(colour(".QW_A"), u"blue");
    EXPECT_EQ(colour(".qw_a"), u"navy");
    EXPECT_EQ(colour(".QW_A:before"), u"gray");
    EXPECT_EQ(colour("QW_A"), u"none");
    EXPECT_EQ(colour(".QW_C"), u"none");

    sheet->addRule(QStringLiteral(".QW_B"), QStringLiteral("color: olive"));
    EXPECT_EQ(colour(".QW_B"), u"olive");
    // Index 0 inserts the rule first rather than appending it.
    sheet->addRule(QStringLiteral(".QW_C"), QStringLiteral("color: teal"), 0); // inserted first
    EXPECT_EQ(colour(".QW_C"), u"teal");
    sheet->addRule(QStringLiteral(".QW_B"), QStringLiteral("color: black"), 0); // not the last one
    // The black .QW_B now stands before the olive one, so olive is still found last.
    EXPECT_EQ(colour(".QW_B"), u"olive");
    sheet->removeRule(sheet->ruleCount() - 1);
    // Removing the last rule, the olive .QW_B, falls back to the green one.
    EXPECT_EQ(colour(".QW_B"), u"green");
    // rule(0) is the black .QW_B inserted at 0 just above. Renamed to .QW_D, it takes its colour
    // with it, and .QW_B stays green.
    sheet->rule(0)->setSelectorText(QStringLiteral(".QW_D"));
    EXPECT_EQ(colour(".QW_D"), u"black");
    EXPECT_EQ(colour(".QW_B"), u"green");
    // Replacing the sheet's text drops every earlier rule.
    sheet->setCssText(QStringLiteral(".QW_A {color: white}"));
    EXPECT_EQ(colour(".QW_A"), u"white");
    EXPECT_EQ(colour(".QW_B"), u"none");
    // The STYLE element's text rewritten (undo does this) is read again.
    x.byId("masterlayoutsheet")->setInnerHTML(QStringLiteral(".QW_E {color: maroon}"));
    EXPECT_EQ(colour(".QW_E"), u"maroon");
    EXPECT_EQ(colour(".QW_A"), u"none");
}

TEST(StyleRules, StylePageRulesAreFoundWithoutRegardToCase)
{
    LayoutFixture x({});
    auto page = engine::Document::fromHtml(QStringLiteral(
        "<html><head><style id=templatesheet>H1[dir=ltr] {color: red}\nDIV[dir=ltr]>P:before {color: blue}\n"
        "h1[DIR=LTR] {color: green}</style></head><body><h1 class=\"H1[dir=ltr]\">x</h1></body></html>"));
    // Finds nothing until a style page is set.
    EXPECT_EQ(x.f.FindStylePageRule(QStringLiteral("H1[dir=ltr]")), nullptr); // no style page yet
    x.f.SetStylePage(page.get());
    // Matches without regard to case and takes the last matching rule, h1[DIR=LTR], which is
    // green.
    engine::StyleRule *r = x.f.FindStylePageRule(QStringLiteral("h1[dir=ltr]"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->style()->getPropertyValue(u"color"), u"green");
    ASSERT_NE(x.f.FindStylePageRule(QStringLiteral("div[dir=ltr]>p:BEFORE")), nullptr);
    EXPECT_EQ(x.f.FindStylePageRule(QStringLiteral("H2[dir=ltr]")), nullptr);
}

TEST(StyleRules, ReplaceCssValue)
{
    const struct {
        const char *css, *property, *value, *expected;
    } cases[] = {
        // The margin first, a colour second: the colour stays as it was.
        {"MARGIN-TOP: 3pt; COLOR: red", "MARGIN-TOP", "12pt!important", "MARGIN-TOP:12pt!important; COLOR: red;"},
        {"COLOR: red; MARGIN-TOP: 3pt", "MARGIN-TOP", "12pt!important", "COLOR: red;MARGIN-TOP:12pt!important;"},
        {"COLOR: red;", "MARGIN-TOP", "1pt", "COLOR: red;"},
        {"margin-top: 3pt", "MARGIN-TOP", "1pt", "margin-top: 3pt;"}, // names compare with case
        {"MARGIN-TOP : 3pt", "MARGIN-TOP", "1pt", "MARGIN-TOP :1pt;"},
        {"MARGIN-TOP: 1pt; MARGIN-TOP: 2pt", "MARGIN-TOP", "5pt", "MARGIN-TOP:5pt;MARGIN-TOP:5pt;"},
        {"", "MARGIN-TOP", "1pt", ""},
        // Semicolons inside quotes and parentheses do not split.
        {"BACKGROUND-IMAGE: url('a;b.png'); MARGIN-TOP: 1pt", "MARGIN-TOP", "2pt",
         "BACKGROUND-IMAGE: url('a;b.png');MARGIN-TOP:2pt;"},
        {"FONT-FAMILY: \"x;y\"; MARGIN-TOP: 1pt", "FONT-FAMILY", "Arial", "FONT-FAMILY:Arial; MARGIN-TOP: 1pt;"},
        {"BACKGROUND: url(a;b.png) no-repeat", "BACKGROUND", "none", "BACKGROUND:none;"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ReplaceCssValue(QString::fromUtf8(c.css), QString::fromUtf8(c.property), QString::fromUtf8(c.value)),
                  QString::fromUtf8(c.expected))
            << c.css;
}

TEST(StyleRules, ValuesAreWrittenAsOneValueOnly)
{
    // German writes a decimal comma; CssNumber must still write a dot.
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(CssNumber(2.5), u"2.5");
    EXPECT_EQ(CssNumber(0.75), u"0.75");
    EXPECT_EQ(CssNumber(1), u"1");
    // -0.1 - 0.2 is -0.30000000000000004 as a double, written "-0.3"; 1e-9 is written as "0".
    EXPECT_EQ(CssNumber(-0.1 - 0.2), u"-0.3");
    EXPECT_EQ(CssNumber(1e-9), u"0");
    EXPECT_EQ(CssNumber(123456789.0), u"123456789");
    // CssNumberOneDecimal always writes exactly one decimal, even for 0.
    EXPECT_EQ(CssNumberOneDecimal(29.7064), u"29.7");
    EXPECT_EQ(CssNumberOneDecimal(0), u"0.0");
    // Sets the default locale back so tests that follow use C.
    QLocale::setDefault(QLocale::c());

    // Takes exactly six hex digits without '#', keeps their case and adds '#'. "Transparent"
    // becomes lower case; every string in the loop that follows is rejected.
    EXPECT_EQ(CssColor(QStringLiteral("FF00aa")).value_or(QStringLiteral("-")), u"#FF00aa");
    EXPECT_EQ(CssColor(QStringLiteral("Transparent")).value_or(QStringLiteral("-")), u"transparent");
    for (const char *bad : {"red", "#FF0000", "FF000", "FF00001", "FF0000;x", "", "GG0000"})
        EXPECT_FALSE(CssColor(QString::fromLatin1(bad)).has_value()) << bad;

    const struct {
        const char *name, *written;
    } fonts[] = {
        {"MV Boli", "MV Boli"},
        {"Faruma", "Faruma"},
        {"'MV Boli', Faruma", "'MV Boli', Faruma"},
        {"\"DejaVu Sans\"", "\"DejaVu Sans\""},
        {"3D Font", "\"3D Font\""},
        {"Evil; color: red", "\"Evil; color: red\""},
        {"a}</style><p>x", "\"a}\\3c /style\\3e \\3c p\\3e x\""},
        {"Say \"hi\"", "\"Say \\\"hi\\\"\""},
        {"'unclosed", "\"'unclosed\""},
    };
    for (const auto &f : fonts)
        EXPECT_EQ(CssFontFamily(QString::fromUtf8(f.name)), QString::fromUtf8(f.written)) << f.name;

    // Whatever the name, the rule it makes holds one declaration.
    for (const auto &f : fonts) {
        engine::StyleSheet sheet;
        sheet.setCssText(QStringLiteral(".QW_A {font-family: ") + CssFontFamily(QString::fromUtf8(f.name))
                         + QStringLiteral("}"));
        ASSERT_EQ(sheet.ruleCount(), 1) << f.name;
        EXPECT_EQ(sheet.rule(0)->style()->length(), 1) << f.name;
    }
}

TEST(StyleRules, CommandCodesAreStoredByteForByte)
{
    QString table;
    // Lists every code with its kind, in table order, so any change to a code or to the order
    // shows here.
    for (const FormatCommandCode &c : FormatCommandCodes())
        table += QStringLiteral("%1:%2 ").arg(QLatin1String(c.code)).arg(int(c.kind));
    EXPECT_EQ(table.trimmed(),
              u"xilsob:0 xilsoi:0 xilsou:0 xilsos:0 xilsoo:0 xilsosup:0 xilsosub:0 xilsofn:0 xilsofs:0 xilsofc:0 "
              u"xilsoletspace:0 xoaleft:1 xoacenter:1 xoaright:1 xoajust:1 xoalrtb:1 xoarltb:1 xoatbrl:1 xoabtrl:1 "
              u"xoatop:1 xoamid:1 xoabot:1 xoabase:1 xoawordspace:1 xoalinespace:1 xoabeforepara:1 xoaafterpara:1 "
              u"xoaleftindent:1 xoarightindent:1 xoafirstline:1 xosstatic:1 xosrelative:1 xosabsolute:1 xostop:1 "
              u"xosleft:1 xoswidth:1 xosheight:1 xoszorder:1 xosflnone:1 xosflleft:1 xosflright:1 xosclnone:1 "
              u"xosclleft:1 xosclright:1 xosclboth:1 xobabstyle:1 xoblbstyle:1 xobrbstyle:1 xobtbstyle:1 "
              u"xobbbstyle:1 xobabwidth:1 xoblbwidth:1 xobrbwidth:1 xobtbwidth:1 xobbbwidth:1 xobabcolor:1 "
              u"xoblbcolor:1 xobrbcolor:1 xobtbcolor:1 xobbbcolor:1 xobabmargin:1 xoblbmargin:1 xobrbmargin:1 "
              u"xobtbmargin:1 xobbbmargin:1 xobgcolor:1 xobgpic:1 xobgalpha:1 xollistindent:2 xollistitemspace:2 "
              u"xollistbulletgap:2 xollistbulletfontsize:2 xollistbulletcolor:2 xopwidth:3 xopheight:3 "
              u"xoptransparency:3 xopgrayscale:3 xopmirror:3 xoprotate:3 xotablerowheight:4 xotablecolwidth:4 "
              u"xotablefittobox:4");
    EXPECT_EQ(FormatCommandKindOf(u"xobtbcolor"), 1);
    // Lookup is case-sensitive, and an unknown code gives -1.
    EXPECT_EQ(FormatCommandKindOf(u"XILSOB"), -1);
    EXPECT_EQ(AutoValue, int(0xF3333334u));
}

TEST(StyleRules, StylePageDefaultsCopyBothWaysBetweenPartners)
{
    LayoutFixture x({}, {},
                    QStringLiteral("H1[dir=ltr] {font-size: 18pt}\np[dir=ltr] {margin-bottom: 10pt}\n"
                                   "H1[dir=ltr] {color: navy}\nonly-here {color: red}"));
    auto page = engine::Document::fromHtml(QStringLiteral(
        "<html><head><style id=templatesheet>H1[dir=ltr] {color: black}\nh1[dir=ltr] {color: gray}\n"
        "p[dir=ltr] {margin: 0}\nonly-page {color: green}</style></head><body></body></html>"));
    x.f.SetStylePage(page.get());
    engine::StyleSheet *tmpl = x.f.TemplateSheet;
    engine::StyleSheet *defaults = x.byId("qwdefaults")->sheet();
    x.f.LoadStylePageFromDocument();
    // Exact selectors only; the last layout rule of a selector is copied.
    EXPECT_EQ(tmpl->cssText(), u"H1[dir=ltr] {COLOR: navy}\nh1[dir=ltr] {COLOR: gray}\n"
                               u"p[dir=ltr] {MARGIN-BOTTOM: 10pt}\nonly-page {COLOR: green}\n");
    tmpl->rule(0)->style()->setProperty(u"fontSize", QStringLiteral("20pt"));
    x.f.SaveStylePageToDocument();
    // Saving writes the page rule's text into every layout rule of that selector, both H1 rules
    // here. only-here is left alone, and no page-only rule is added.
    EXPECT_EQ(defaults->cssText(), u"H1[dir=ltr] {COLOR: navy; FONT-SIZE: 20pt}\np[dir=ltr] {MARGIN-BOTTOM: 10pt}\n"
                                   u"H1[dir=ltr] {COLOR: navy; FONT-SIZE: 20pt}\nonly-here {COLOR: red}\n");
}
