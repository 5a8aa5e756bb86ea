/*
 * Tests the CSS object model against its text form. Declarations parsed from written text keep
 * their values and read back as canonical text, and property access accepts hyphenated, camel-case
 * and upper-case names alike. Style sheets are reached through a STYLE element in a parsed
 * document, so edits made through the object model must appear in that element's markup and in
 * serialized HTML. Editing the element's text must re-read the same sheet object, and inline style
 * attributes are checked in both directions the same way. The parser tests feed broken or tricky
 * text and expect it to be skipped rather than fatal, and expect read-back text to parse to
 * itself.
 */
#include "engine/css/CssParser.h"
#include "engine/css/CssStyleDeclaration.h"
#include "engine/css/CurrentStyle.h"
#include "engine/css/StyleSheet.h"
#include "engine/dom/Document.h"

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

using namespace mirevo::engine;

namespace {

// Builds a document whose head holds one STYLE element with id masterlayoutsheet containing css,
// with body as the body's markup; sheetOf depends on that id.
std::unique_ptr<Document> docWithSheet(const QString &css, const QString &body = {})
{
    return Document::fromHtml(QStringLiteral("<html><head><style id=masterlayoutsheet>") + css
                              + QStringLiteral("</style></head><body>") + body + QStringLiteral("</body></html>"));
}

// Dereferences getElementById's result without a check, so it is only for documents built by
// docWithSheet.
StyleSheet *sheetOf(Document &doc) { return doc.getElementById(u"masterlayoutsheet")->sheet(); }

} // namespace

TEST(CssObjectModel, DeclarationValuesSurviveAsWritten)
{
    // One row per written declaration text. property is the name asked for, in any of the accepted
    // forms, and value is the expected getPropertyValue result. cssText is the expected read-back
    // text, or null where only the value and the round trip are checked.
    struct Case {
        const char *written;
        const char *property;
        const char *value;
        const char *cssText;
    };
    // Rows cover spacing around !important kept as written, bgfx keeping its lower case while
    // other names are upper-cased, and a value with nested colons and commas. They also cover
    // float read through styleFloat, a stray trailing parenthesis dropped, and an empty value
    // leaving empty text. Finally the shorthand margin: 0 auto answers auto for marginRight.
    const Case cases[] = {
        {"margin-top:12pt!important", "marginTop", "12pt", "MARGIN-TOP: 12pt!important"},
        {"margin-top: 12pt !important", "MARGIN-TOP", "12pt", "MARGIN-TOP: 12pt !important"},
        {"bgfx: 1", "bgfx", "1", "bgfx: 1"},
        {"writing-mode: tb-rl", "writingMode", "tb-rl", "WRITING-MODE: tb-rl"},
        {"vertical-align: auto", "verticalAlign", "auto", "VERTICAL-ALIGN: auto"},
        {"filter: progid:DXImageTransform.Microsoft.Alpha(style=0,opacity=50,finishopacity=100)", "filter",
         "progid:DXImageTransform.Microsoft.Alpha(style=0,opacity=50,finishopacity=100)",
         "FILTER: progid:DXImageTransform.Microsoft.Alpha(style=0,opacity=50,finishopacity=100)"},
        {"filter:progid:DXImageTransform.Microsoft.BasicImage(grayscale=1, xray=0, mirror=0, invert=0, "
         "opacity=0.75, rotation=1)>",
         "filter",
         "progid:DXImageTransform.Microsoft.BasicImage(grayscale=1, xray=0, mirror=0, invert=0, opacity=0.75, "
         "rotation=1)>",
         nullptr},
        {"float: left", "styleFloat", "left", "FLOAT: left"},
        {"background-image: url('http://mirevo.invalid/resources/2001.png')", "backgroundImage",
         "url('http://mirevo.invalid/resources/2001.png')", nullptr},
        {"font-family: 'MV Boli', Faruma; color: #FF0000", "fontFamily", "'MV Boli', Faruma",
         "FONT-FAMILY: 'MV Boli', Faruma; COLOR: #FF0000"},
        {"position: absolute;width: 100%;height: 100%;display:block;top: 0%;left: 0%;z-index: -1;)", "zIndex", "-1",
         "POSITION: absolute; WIDTH: 100%; HEIGHT: 100%; DISPLAY: block; TOP: 0%; LEFT: 0%; Z-INDEX: -1"},
        {"color:", "color", "", ""},
        {"margin: 0 auto", "marginRight", "auto", "MARGIN: 0 auto"},
    };
    for (const Case &c : cases) {
        // A fresh declaration for each row, so no declaration from an earlier row carries over.
        CssStyleDeclaration s;
        s.setCssText(QString::fromUtf8(c.written));
        EXPECT_EQ(s.getPropertyValue(QString::fromUtf8(c.property)), QString::fromUtf8(c.value)) << c.written;
        // Rows with a null cssText check only the value and the round trip below.
        if (c.cssText) {
            EXPECT_EQ(s.cssText(), QString::fromUtf8(c.cssText)) << c.written;
        }
        // What is read back parses to the same text again.
        CssStyleDeclaration again;
        again.setCssText(s.cssText());
        EXPECT_EQ(again.cssText(), s.cssText()) << c.written;
    }
}

TEST(CssObjectModel, SetAndRemoveByAnyNameForm)
{
    CssStyleDeclaration s;
    s.setCssText(QStringLiteral("MARGIN-TOP: 3pt; COLOR: red"));
    // Replacing margin-top keeps its place ahead of COLOR. The !important written inside the value
    // string becomes the flag that isImportant reads.
    s.setProperty(u"marginTop", QStringLiteral("12pt!important"));
    EXPECT_EQ(s.cssText(), u"MARGIN-TOP: 12pt!important; COLOR: red");
    EXPECT_TRUE(s.isImportant(u"margin-top"));
    s.setProperty(u"textIndent", QStringLiteral("1.5cm"));
    EXPECT_EQ(s.getPropertyValue(u"TEXT-INDENT"), u"1.5cm");
    EXPECT_EQ(s.removeProperty(u"Color"), u"red");
    // MARGINTOP, upper-case and without its hyphen, still finds margin-top. The returned value is
    // 12pt without the !important flag.
    EXPECT_EQ(s.removeProperty(u"MARGINTOP"), u"12pt");
    EXPECT_EQ(s.cssText(), u"TEXT-INDENT: 1.5cm");
    // The attribute accessors reach the same declarations as the property ones, and their names
    // also match case-insensitively.
    s.setAttribute(u"bgfx", QStringLiteral("1"));
    EXPECT_EQ(s.getAttribute(u"BGFX"), u"1");
    s.setProperty(u"textIndent", QString()); // empty clears
    EXPECT_EQ(s.cssText(), u"bgfx: 1");
    // Only bgfx was left, so removing it leaves no declarations at all.
    EXPECT_TRUE(s.removeAttribute(u"bgfx"));
    EXPECT_TRUE(s.isEmpty());
}

TEST(CssObjectModel, SheetRulesKeepSelectorsAndSplitCommaGroups)
{
    // Four style rules come out. The comma group P.Normal, H1 becomes two rules, each with its own
    // copy of the block. The @media block is not a style rule and is kept apart in otherRules.
    auto doc = docWithSheet(QStringLiteral("P.Normal, H1 {color: red}\n.QW_Abc:before {content: '\\2022'}\n"
                                           "@media print { p {color: black} }\nDIV[dir=ltr]>P {margin:0}"));
    StyleSheet *sheet = sheetOf(*doc);
    ASSERT_EQ(sheet->ruleCount(), 4);
    EXPECT_EQ(sheet->rule(0)->selectorText(), u"P.Normal");
    EXPECT_EQ(sheet->rule(1)->selectorText(), u"H1");
    EXPECT_EQ(sheet->rule(1)->cssText(), u"COLOR: red");
    EXPECT_EQ(sheet->rule(2)->selectorText(), u".QW_Abc:before");
    EXPECT_EQ(sheet->rule(3)->selectorText(), u"DIV[dir=ltr]>P");
    EXPECT_EQ(sheet->otherRules().size(), 1);

    // addRule appends after the parsed rules and returns the new index, 4. Its text color: has an
    // empty value, so the rule holds no declarations until fontWeight is set, which is why only
    // FONT-WEIGHT reads back after the reparse.
    EXPECT_EQ(sheet->addRule(QStringLiteral(".QW_NEW"), QStringLiteral("color:")), 4);
    ASSERT_EQ(sheet->ruleCount(), 5);
    EXPECT_EQ(sheet->rule(4)->selectorText(), u".QW_NEW");
    sheet->rule(4)->style()->setProperty(u"fontWeight", QStringLiteral("bold"));

    // The STYLE element's text follows, and a new parse reads the same rules.
    const QString html = doc->toHtml();
    auto again = Document::fromHtml(html);
    StyleSheet *s2 = sheetOf(*again);
    ASSERT_EQ(s2->ruleCount(), 5);
    EXPECT_EQ(s2->rule(4)->cssText(), u"FONT-WEIGHT: bold");
    EXPECT_EQ(s2->cssText(), sheet->cssText());
}

TEST(CssObjectModel, SheetTextReplacedAndRead)
{
    auto doc = docWithSheet(QStringLiteral(".a {color: red}"), QStringLiteral("<p id=p class=b>x</p>"));
    StyleSheet *sheet = sheetOf(*doc);
    Element *p = doc->getElementById(u"p");
    // No rule matches class b yet, so the current colour is the default #000000.
    EXPECT_EQ(p->currentStyle()[u"color"], u"#000000");
    // Replacing the sheet text re-matches at once: p's current style picks up the new .b rule, and
    // the unknown bgfx declaration is readable as an attribute.
    sheet->setCssText(QStringLiteral(".b {color: blue; bgfx: 1}"));
    EXPECT_EQ(p->currentStyle()[u"color"], u"blue");
    EXPECT_EQ(p->currentStyle().getAttribute(u"bgfx"), u"1");
    EXPECT_TRUE(p->currentStyle().hasAttribute(u"bgfx"));
    // The STYLE element's markup is rewritten from the sheet, with COLOR upper-cased and bgfx left
    // as written.
    EXPECT_TRUE(doc->getElementById(u"masterlayoutsheet")->innerHTML().contains(u".b {COLOR: blue; bgfx: 1}"));
    // Changing the element's text re-reads the sheet; the sheet object stays.
    doc->getElementById(u"masterlayoutsheet")->setInnerHTML(QStringLiteral(".b {color: green}"));
    EXPECT_EQ(doc->getElementById(u"masterlayoutsheet")->sheet(), sheet);
    EXPECT_EQ(p->currentStyle()[u"color"], u"green");
    // An empty STYLE element gets rules through the object model alone.
    doc->head()->insertAdjacentHTML(u"beforeEnd", QStringLiteral("<style id=empty></style>"));
    StyleSheet *empty = doc->getElementById(u"empty")->sheet();
    empty->addRule(QStringLiteral(".b"), QStringLiteral("color: navy"));
    // The later sheet's .b rule wins over the green one from masterlayoutsheet, because both
    // selectors are the same and the empty sheet comes later in the head.
    EXPECT_EQ(p->currentStyle()[u"color"], u"navy");
    // Each rule written into the element by the object model ends with a newline.
    EXPECT_TRUE(doc->toHtml().contains(u"<style id=\"empty\">.b {COLOR: navy}\n</style>"));
}

TEST(CssObjectModel, InlineStyleIsLiveBothWays)
{
    auto doc = Document::fromHtml(QStringLiteral("<p id=p style=\"color: red; FP: yes\">x</p>"));
    Element *p = doc->getElementById(u"p");
    // The unknown inline declaration FP is read back through getAttribute by its lower-case name.
    EXPECT_EQ(p->style()->getAttribute(u"fp"), u"yes");
    p->style()->setCssText(QStringLiteral("outline:3px solid #D0DAFD"));
    // Setting cssText on the style object rewrites the element's style attribute in canonical
    // form.
    EXPECT_EQ(p->getAttribute(u"style"), u"OUTLINE: 3px solid #D0DAFD");
    // In the other direction, writing the attribute re-parses the style object, and the current
    // style sees the inline value.
    p->setAttribute(QStringLiteral("style"), QStringLiteral("font-size: 14pt"));
    EXPECT_EQ(p->style()->getPropertyValue(u"fontSize"), u"14pt");
    EXPECT_EQ(p->currentStyle()[u"fontSize"], u"14pt");
    // Clearing the text removes the style attribute entirely rather than leaving it empty.
    p->style()->setCssText(QString());
    EXPECT_FALSE(p->hasAttribute(u"style"));
}

TEST(CssParserTolerance, BrokenTextIsSkippedNotFatal)
{
    // Each sheet is flawed but still ends with a rule whose declarations include color: red. An
    // unclosed block is closed at the end, and stray closers, comments and HTML comment markers
    // are passed over. Empty declarations are skipped, and the semicolon and brace inside the
    // quoted content string do not end the declaration.
    const char *sheets[] = {
        "p {color: red",            // unclosed block
        "} } p {color: red}",       // stray closers
        "<!-- p {color: red} -->",  // HTML comment markers
        "/* x */ p /* y */ {color: /* z */ red}",
        "p {color: red;;; ; :; foo}",
        "@import url(x.css); p {color: red}",
        "p {content: \"a;}\"; color: red}",
    };
    for (const char *css : sheets) {
        // parseSheet leaves each rule's declarations as raw text, and parseDeclarations splits it.
        // The last rule is checked because stray text and the @import come before p in the rows
        // that have them.
        const auto parsed = CssParser::parseSheet(QString::fromUtf8(css));
        ASSERT_FALSE(parsed.rules.empty()) << css;
        const auto decls = CssParser::parseDeclarations(parsed.rules.back().declarations);
        bool red = false;
        for (const auto &d : decls)
            red |= d.name == u"color" && d.value == u"red";
        EXPECT_TRUE(red) << css;
    }
}

TEST(CssParserTolerance, WrittenTextReadsBackTheSame)
{
    const struct {
        const char *css;
        const char *value; // of the first declaration once read
    } cases[] = {
        {"p {content: \"a\\\\\"}", "\"a\\\\\""},       // a string holding one backslash
        {"p {content: \"a\\\\\\\"}", "\"a\\\\\\\"}\""}, // an escaped quote: the string runs on and is closed at the end
        {"p {content: \"a\\", "\"a\""},                 // a dangling escape at the end goes
        {"p {margin: 1px //**/* 2px}", "1px / * 2px"}, // dropping a comment makes no new one
        {"p //**/* {color: red}", "red"},
    };
    for (const auto &c : cases) {
        StyleSheet sheet;
        sheet.setCssText(QString::fromUtf8(c.css));
        ASSERT_FALSE(sheet.rules().empty()) << c.css;
        const QString first = sheet.cssText();
        QString text = first;
        // Read-back text must be a fixed point. The first read-back parses to exactly itself in
        // three further rounds, so neither escapes nor comment removal produce text that reads
        // differently a second time.
        for (int round = 0; round < 3; ++round) {
            StyleSheet again;
            again.setCssText(text);
            EXPECT_EQ(again.cssText(), first) << c.css << " round " << round;
            text = again.cssText();
        }
        // The value is taken from the read-back text, not the written text, so the expected values
        // show what the written form turned into.
        const auto decls = CssParser::parseDeclarations(CssParser::parseSheet(first).rules.at(0).declarations);
        ASSERT_FALSE(decls.empty()) << c.css;
        EXPECT_EQ(decls[0].value, QString::fromUtf8(c.value)) << c.css;
    }
}
