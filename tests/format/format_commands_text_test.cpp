/*
 * Tests the text format commands on a LayoutFixture: a command wraps the selection in spans named
 * by its code, each span class gets a rule in the layout sheet, and existing spans of that code
 * are replaced, split or removed. runCases drives the table-driven cases: it builds the fixture
 * from body and rules, renumbers the class names already present, applies one command and compares
 * body, rules and the markup invariants. The later tests cover the declaration each code writes,
 * repeated choices, refused values, several targets, the style page and a failure part way through
 * a command.
 */
#include "FormatTestSupport.h"

using namespace mirevo;
using namespace mirevo::test;

namespace {

// An existing class name for the fixture to number: names already in the document are numbered
// first, so this one becomes QW_1 and a span made by the command becomes QW_2.
const char *const kBoldRule = ".QW_AAAAAAAAAAA {font-weight: bold}";
// Two existing names, numbered QW_1 and QW_2 in this order.
const char *const kTwoBoldRules = ".QW_AAAAAAAAAAA {font-weight: bold}\n.QW_BBBBBBBBBBB {font-weight: bold}";

// One row of a run: body and rules before, the command and its flag, and body and rules expected
// after renumbering. A single '|' in body is a caret.
struct TextCase {
    const char *name;
    const char *body;  // '|' marks the selection
    const char *rules;
    const char *code;
    bool flag;
    const char *expectedBody;
    const char *expectedRules;
};

void runCases(const TextCase *cases, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const TextCase &c = cases[i];
        SCOPED_TRACE(c.name);
        LayoutFixture x(QString::fromUtf8(c.body), QString::fromUtf8(c.rules));
        // Names already in the document are numbered first.
        x.normalise(x.doc->toHtml());
        // Every text command, whatever the case, carries the same undo caption.
        EXPECT_EQ(x.apply(QString::fromLatin1(c.code), c.flag), u"Text Format");
        EXPECT_EQ(x.body(), QString::fromUtf8(c.expectedBody));
        EXPECT_EQ(x.rules(), QString::fromUtf8(c.expectedRules));
        QString why;
        // checkInvariants writes its reason into why, which is printed on failure.
        EXPECT_TRUE(x.doc->markupServices().checkInvariants(&why)) << why.toStdString();
    }
}

} // namespace

TEST(FormatCommandsText, SpansAreSetSplitAndRemoved)
{
    // Worked cases: in "one |two| three" the new span covers exactly "two" and gets QW_1. Setting
    // the same code on a whole span makes a new QW_2 while QW_1's rule stays in the sheet.
    // Removing from the middle of a span keeps the parts outside the selection under the old
    // class.
    const TextCase cases[] = {
        {"bold on a word", "<p>one |two| three</p>", "", "xilsob", true,
         "<p>one <span name=\"xilsob\" class=\"QW_1\">two</span> three</p>", ".QW_1 {FONT-WEIGHT: bold}"},
        {"a caret gets an empty span", "<p>ab|cd</p>", "", "xilsoi", true,
         "<p>ab<span name=\"xilsoi\" class=\"QW_1\"></span>cd</p>", ".QW_1 {FONT-STYLE: italic}"},
        {"the same format on a whole span replaces it; its rule stays",
         "<p>a<span name=xilsob class=QW_AAAAAAAAAAA>|bc|</span>d</p>", kBoldRule, "xilsob", true,
         "<p>a<span name=\"xilsob\" class=\"QW_2\">bc</span>d</p>",
         ".QW_1 {FONT-WEIGHT: bold}\n.QW_2 {FONT-WEIGHT: bold}"},
        {"a span inside the selection goes", "<p>a|b<span name=xilsob class=QW_AAAAAAAAAAA>c</span>d|e</p>",
         kBoldRule, "xilsob", false, "<p>abcde</p>", ".QW_1 {FONT-WEIGHT: bold}"},
        {"a span of another code stays", "<p>a|b<span name=xilsoi class=QW_AAAAAAAAAAA>c</span>d|e</p>", kBoldRule,
         "xilsob", false, "<p>ab<span name=\"xilsoi\" class=\"QW_1\">c</span>de</p>", ".QW_1 {FONT-WEIGHT: bold}"},
        {"a span reaching past the end keeps its part after the selection",
         "<p>a|b<span name=xilsob class=QW_AAAAAAAAAAA>c|d</span></p>", kBoldRule, "xilsob", true,
         "<p>a<span name=\"xilsob\" class=\"QW_2\">bc</span><span name=\"xilsob\" class=\"QW_1\">d</span></p>",
         ".QW_1 {FONT-WEIGHT: bold}\n.QW_2 {FONT-WEIGHT: bold}"},
        {"a span reaching in from before keeps its part before the selection",
         "<p><span name=xilsob class=QW_AAAAAAAAAAA>a|b</span>c|d</p>", kBoldRule, "xilsob", false,
         "<p><span name=\"xilsob\" class=\"QW_1\">a</span>bcd</p>", ".QW_1 {FONT-WEIGHT: bold}"},
        {"removing from the middle of a span splits it under its class",
         "<p><span name=xilsob class=QW_AAAAAAAAAAA>on|e tw|o</span></p>", kBoldRule, "xilsob", false,
         "<p><span name=\"xilsob\" class=\"QW_1\">on</span>e tw<span name=\"xilsob\" class=\"QW_1\">o</span></p>",
         ".QW_1 {FONT-WEIGHT: bold}"},
        {"nested spans of one name are split one after the other",
         "<p><span name=xilsob class=QW_AAAAAAAAAAA>a<span name=xilsob class=QW_BBBBBBBBBBB>b|c|d</span>e</span></p>",
         kTwoBoldRules, "xilsob", false,
         "<p><span name=\"xilsob\" class=\"QW_1\">a<span name=\"xilsob\" class=\"QW_2\">b</span></span>c"
         "<span name=\"xilsob\" class=\"QW_1\"><span name=\"xilsob\" class=\"QW_2\">d</span>e</span></p>",
         ".QW_1 {FONT-WEIGHT: bold}\n.QW_2 {FONT-WEIGHT: bold}"},
        {"setting inside a span around the selection nests a new span",
         "<p><span name=xilsob class=QW_AAAAAAAAAAA>a|b|c</span></p>", kBoldRule, "xilsob", true,
         "<p><span name=\"xilsob\" class=\"QW_1\">a<span name=\"xilsob\" class=\"QW_2\">b</span>c</span></p>",
         ".QW_1 {FONT-WEIGHT: bold}\n.QW_2 {FONT-WEIGHT: bold}"},
        {"removing at a caret splits the span there", "<p><span name=xilsob class=QW_AAAAAAAAAAA>ab|cd</span></p>",
         kBoldRule, "xilsob", false,
         "<p><span name=\"xilsob\" class=\"QW_1\">ab</span><span name=\"xilsob\" class=\"QW_1\">cd</span></p>",
         ".QW_1 {FONT-WEIGHT: bold}"},
    };
    runCases(cases, std::size(cases));
}

TEST(FormatCommandsText, SelectionsOverSeveralBlocksGetOneSpanPerBlock)
{
    // A selection over blocks gives one span per block, all under one class and one rule; an empty
    // cell gets none, and an inline <b> crossing the selection's start is cut so the span wraps
    // only its part after the start.
    const TextCase cases[] = {
        {"paragraphs", "<p>a|b</p><p>mid</p><p>c|d</p>", "", "xilsob", true,
         "<p>a<span name=\"xilsob\" class=\"QW_1\">b</span></p><p><span name=\"xilsob\" class=\"QW_1\">mid</span></p>"
         "<p><span name=\"xilsob\" class=\"QW_1\">c</span>d</p>",
         ".QW_1 {FONT-WEIGHT: bold}"},
        {"list items", "<div id=listcover><p listitem=1>o|ne</p><p listitem=1>tw|o</p></div>", "", "xilsou", true,
         "<div id=\"listcover\"><p listitem=\"1\">o<span name=\"xilsou\" class=\"QW_1\">ne</span></p>"
         "<p listitem=\"1\"><span name=\"xilsou\" class=\"QW_1\">tw</span>o</p></div>",
         ".QW_1 {TEXT-DECORATION: underline}"},
        {"table cells", "<table><tbody><tr><td>a|b</td><td>cd</td></tr><tr><td>e|f</td><td></td></tr></tbody></table>",
         "", "xilsob", true,
         "<table><tbody><tr><td>a<span name=\"xilsob\" class=\"QW_1\">b</span></td>"
         "<td><span name=\"xilsob\" class=\"QW_1\">cd</span></td></tr>"
         "<tr><td><span name=\"xilsob\" class=\"QW_1\">e</span>f</td><td></td></tr></tbody></table>",
         ".QW_1 {FONT-WEIGHT: bold}"},
        {"English and Thaana runs", "<p>abc |\u078b\u07a8\u0788\u07ac\u0780\u07a8</p><p dir=rtl>\u078b\u07a8|\u0788\u07ac</p>",
         "", "xilsoi", true,
         "<p>abc <span name=\"xilsoi\" class=\"QW_1\">\u078b\u07a8\u0788\u07ac\u0780\u07a8</span></p>"
         "<p dir=\"rtl\"><span name=\"xilsoi\" class=\"QW_1\">\u078b\u07a8</span>\u0788\u07ac</p>",
         ".QW_1 {FONT-STYLE: italic}"},
        {"a span inside a paragraph is cut at the paragraph's end",
         "<p>a<b>b|c</b></p><p>d|e</p>", "", "xilsob", true,
         "<p>a<b>b</b><span name=\"xilsob\" class=\"QW_1\"><b>c</b></span></p>"
         "<p><span name=\"xilsob\" class=\"QW_1\">d</span>e</p>",
         ".QW_1 {FONT-WEIGHT: bold}"},
        {"removing over paragraphs takes every block's span",
         "<p>a<span name=xilsob class=QW_AAAAAAAAAAA>|b</span></p><p><span name=xilsob class=QW_AAAAAAAAAAA>c|</span>d</p>",
         kBoldRule, "xilsob", false, "<p>ab</p><p>cd</p>", ".QW_1 {FONT-WEIGHT: bold}"},
    };
    runCases(cases, std::size(cases));
}

// Each code is checked twice: the declaration text TextFormatDeclaration returns, and the rule as
// the sheet reads it back with the property upper-cased and spacing evened, e.g.
// ";font-weight:bold" becomes "FONT-WEIGHT: bold".
TEST(FormatCommandsText, EveryCodeWritesItsRule)
{
    const struct {
        const char *code;
        const char *declaration; // as the command writes it
        const char *rule;        // as the sheet reads back
    } cases[] = {
        {"xilsob", ";font-weight:bold", "FONT-WEIGHT: bold"},
        {"xilsoi", ";font-style: italic;", "FONT-STYLE: italic"},
        {"xilsou", ";text-decoration: underline;", "TEXT-DECORATION: underline"},
        {"xilsos", ";text-decoration: line-through;", "TEXT-DECORATION: line-through"},
        {"xilsoo", ";text-decoration: overline;", "TEXT-DECORATION: overline"},
        {"xilsofc", ";color: #00FF7f", "COLOR: #00FF7f"},
        {"xilsofn", ";font-family: MV Boli", "FONT-FAMILY: MV Boli"},
        {"xilsofs", ";font-size: 14pt", "FONT-SIZE: 14pt"},
        {"xilsoletspace", ";letter-spacing: 2pt", "LETTER-SPACING: 2pt"},
        {"xilsosub", ";vertical-align: sub", "VERTICAL-ALIGN: sub"},
        {"xilsosup", ";vertical-align: super", "VERTICAL-ALIGN: super"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        LayoutFixture x(QStringLiteral("<p>a|b|c</p>"));
        // Values for the codes that take one; the other codes leave them unused. The colour goes
        // in without '#' and comes back as "#00FF7f", case kept.
        ttrvstylerec &r = x.f.CurrentFormat;
        r.ForeColor = QStringLiteral("00FF7f");
        r.FontName = QStringLiteral("MV Boli");
        r.FontSize = 14;
        r.LetterSpacing = 2;
        EXPECT_EQ(TextFormatDeclaration(QString::fromLatin1(c.code), r), QString::fromUtf8(c.declaration));
        x.apply(QString::fromLatin1(c.code));
        // A fresh fixture per code, so every code makes QW_1.
        EXPECT_EQ(x.rules(), QStringLiteral(".QW_1 {%1}").arg(QString::fromUtf8(c.rule)));
        EXPECT_EQ(x.body(), QStringLiteral("<p>a<span name=\"%1\" class=\"QW_1\">b</span>c</p>")
                                .arg(QString::fromLatin1(c.code)));
    }
}

// Repeating the same code on the same selection rewrites that one span's rule: three font choices
// leave a single QW_1 holding the last family, and the selection stays on "two".
TEST(FormatCommandsText, RepeatedFontChoicesChangeOneSpansRule)
{
    LayoutFixture x(QStringLiteral("<p>one |two| three</p>"));
    for (const char *font : {"Arial", "Faruma", "MV Boli"}) {
        x.f.CurrentFormat.FontName = QString::fromLatin1(font);
        x.apply(QStringLiteral("xilsofn"));
    }
    EXPECT_EQ(x.body(), u"<p>one <span name=\"xilsofn\" class=\"QW_1\">two</span> three</p>");
    EXPECT_EQ(x.rules(), u".QW_1 {FONT-FAMILY: MV Boli}");
    EXPECT_EQ(x.selectedText(), u"two");

    // Another code, or a changed selection, makes a span again.
    x.f.CurrentFormat.FontSize = 20;
    x.apply(QStringLiteral("xilsofs"));
    x.f.CurrentFormat.FontName = QStringLiteral("Arial");
    x.apply(QStringLiteral("xilsofn"));
    // The new font span replaces the old one, which lay inside the selection.
    EXPECT_EQ(x.body(), u"<p>one <span name=\"xilsofs\" class=\"QW_2\"><span name=\"xilsofn\" class=\"QW_3\">two"
                        u"</span></span> three</p>");
}

// With span and rule gone, the next choice makes a new span under QW_2; the old name is not taken
// again, and only the new rule is in the sheet.
TEST(FormatCommandsText, RepeatAfterItsRuleWentMakesTheSpanAgain)
{
    LayoutFixture x(QStringLiteral("<p>one |two| three</p>"));
    x.f.CurrentFormat.FontName = QStringLiteral("Arial");
    x.apply(QStringLiteral("xilsofn"));
    EXPECT_EQ(x.body(), u"<p>one <span name=\"xilsofn\" class=\"QW_1\">two</span> three</p>");
    // An undo took span and rule; the selection is the same again.
    x.sheet()->setCssText(QString());
    x.doc->markupServices().removeElement(x.doc->getElementsByTagName(u"span").front());
    x.f.CurrentFormat.FontName = QStringLiteral("Faruma");
    x.apply(QStringLiteral("xilsofn"));
    EXPECT_EQ(x.body(), u"<p>one <span name=\"xilsofn\" class=\"QW_2\">two</span> three</p>");
    EXPECT_EQ(x.rules(), u".QW_2 {FONT-FAMILY: Faruma}");
}

// A command at a caret leaves an empty span there, and text inserted at the caret lands inside it.
TEST(FormatCommandsText, TypingAfterBoldAtACaretIsBold)
{
    LayoutFixture x(QStringLiteral("<p>ab|cd</p>"));
    x.apply(QStringLiteral("xilsob"));
    engine::MarkupServices &ms = x.doc->markupServices();
    ms.insertText(QStringLiteral("X"), ms.caret());
    EXPECT_EQ(x.body(), u"<p>ab<span name=\"xilsob\" class=\"QW_1\">X</span>cd</p>");
}

TEST(FormatCommandsText, RefusedValuesChangeNothing)
{
    // Four refused forms: a colour name, digits followed by more text, a leading '#' and an empty
    // string. Each throws FormatError, and body and rules stay as they were.
    for (const char *colour : {"red", "FF0000;x", "#FF0000", ""}) {
        LayoutFixture x(QStringLiteral("<p>a|b|c</p>"));
        x.f.CurrentFormat.ForeColor = QString::fromLatin1(colour);
        try {
            x.apply(QStringLiteral("xilsofc"));
            ADD_FAILURE() << colour << " was accepted";
        } catch (const FormatError &e) {
            EXPECT_TRUE(e.Message().contains(u"six hexadecimal digits")) << e.Message().toStdString();
        }
        EXPECT_EQ(x.body(), u"<p>abc</p>");
        EXPECT_EQ(x.rules(), u"");
    }
    // A font name stays one value, whatever it holds.
    LayoutFixture x(QStringLiteral("<p>a|b|c</p>"));
    // Braces inside the name do not open another rule: the family is written quoted, and the sheet
    // keeps one rule.
    x.f.CurrentFormat.FontName = QStringLiteral("x} p {color: red");
    x.apply(QStringLiteral("xilsofn"));
    EXPECT_EQ(x.rules(), u".QW_1 {FONT-FAMILY: \"x} p {color: red\"}");
    EXPECT_EQ(x.sheet()->ruleCount(), 1);
}

// The selection in the clicked cell c1 gets QW_1, then each highlighted cell's whole content gets
// its own class in list order, QW_2 to QW_4. SelectedElement is left as it was, while the view's
// selection ends on the last cell.
TEST(FormatCommandsText, SeveralTargetsTakeTheSelectionAndEveryHighlightedCell)
{
    LayoutFixture x(QStringLiteral("<table><tbody><tr><td id=c1>a|b|c</td><td id=c2>de</td></tr>"
                                   "<tr><td id=c3>f<i>g</i></td><td id=c4>h</td></tr></tbody></table>"));
    ttrvstylerec &r = x.f.CurrentFormat;
    r.SelectionKind = SelectionSeveral;
    r.CellElement = x.byId("c1");
    engine::Element *selected = x.byId("c4");
    r.SelectedElement = selected;
    for (const char *id : {"c2", "c3", "c4"})
        x.f.HighlightedCells.append(hicell{0, 0, 1, nullptr, x.byId(id)});
    EXPECT_EQ(x.apply(QStringLiteral("xilsob")), u"Text Format");
    EXPECT_EQ(x.body(),
              u"<table><tbody><tr><td id=\"c1\">a<span name=\"xilsob\" class=\"QW_1\">b</span>c</td>"
              u"<td id=\"c2\"><span name=\"xilsob\" class=\"QW_2\">de</span></td></tr>"
              u"<tr><td id=\"c3\"><span name=\"xilsob\" class=\"QW_3\">f<i>g</i></span></td>"
              u"<td id=\"c4\"><span name=\"xilsob\" class=\"QW_4\">h</span></td></tr></tbody></table>");
    EXPECT_EQ(r.SelectedElement, selected);
    EXPECT_EQ(x.selectedText(), u"h"); // left on the last cell

    // A block command gives each cell its own rule.
    r.CommandKind = KindBlock;
    r.CommandCode = QStringLiteral("xoacenter");
    EXPECT_EQ(x.f.ApplyFormatCommand(), u"Layout Change");
    for (const char *id : {"c1", "c2", "c3", "c4"})
        EXPECT_EQ(x.rule(u'.' + x.normalise(x.byId(id)->className())), u"TEXT-ALIGN: center") << id;
}

// On the style page a text command rewrites the sample's rule instead of making spans. From the
// table: bold off and on give FONT-WEIGHT 400 and 700; underline off takes underline out of
// TEXT-DECORATION and keeps overline; superscript off drops VERTICAL-ALIGN; italic off and font
// size append a declaration, the size taken from FontSize = 9.
TEST(FormatCommandsText, StylePageTextCommandsWriteTheSamplesRule)
{
    const struct {
        const char *code;
        bool flag;
        const char *rule;
    } cases[] = {
        {"xilsob", false, "FONT-WEIGHT: 400; TEXT-DECORATION: underline overline; VERTICAL-ALIGN: super"},
        {"xilsob", true, "FONT-WEIGHT: 700; TEXT-DECORATION: underline overline; VERTICAL-ALIGN: super"},
        {"xilsoi", false, "FONT-WEIGHT: bold; TEXT-DECORATION: underline overline; VERTICAL-ALIGN: super; FONT-STYLE: normal"},
        {"xilsou", false, "FONT-WEIGHT: bold; TEXT-DECORATION: overline; VERTICAL-ALIGN: super"},
        {"xilsoo", false, "FONT-WEIGHT: bold; TEXT-DECORATION: underline; VERTICAL-ALIGN: super"},
        {"xilsos", true, "FONT-WEIGHT: bold; TEXT-DECORATION: underline overline line-through; VERTICAL-ALIGN: super"},
        {"xilsosup", false, "FONT-WEIGHT: bold; TEXT-DECORATION: underline overline"},
        {"xilsosub", true, "FONT-WEIGHT: bold; TEXT-DECORATION: underline overline; VERTICAL-ALIGN: sub"},
        {"xilsofs", true, "FONT-WEIGHT: bold; TEXT-DECORATION: underline overline; VERTICAL-ALIGN: super; FONT-SIZE: 9pt"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " " << c.flag);
        // A fixture with an empty body; the style page is a separate document handed in below.
        LayoutFixture x({});
        auto page = engine::Document::fromHtml(QStringLiteral(
            "<html><head><style id=templatesheet>H1[dir=ltr] {font-weight: bold; text-decoration: underline overline; "
            "vertical-align: super}</style></head><body><h1 id=s class=\"H1[dir=ltr]\" dir=ltr>x</h1></body></html>"));
        x.f.SetStylePage(page.get());
        ttrvstylerec &r = x.f.CurrentFormat;
        r.StylePageMode = true;
        r.SelectedElement = page->getElementById(u"s");
        r.FontSize = 9;
        EXPECT_EQ(x.apply(QString::fromLatin1(c.code), c.flag), u""); // no undo step on the style page
        EXPECT_EQ(x.f.TemplateSheet->rule(0)->cssText(), QString::fromUtf8(c.rule));
        EXPECT_EQ(x.rules(), u""); // the layout is not touched
    }
}

TEST(FormatCommandsText, AFailureMidwayStopsTheCommandAndWhatItDidUndoesAsOneStep)
{
    LayoutFixture x(QStringLiteral("<p>a|b<span name=xilsob class=QW_AAAAAAAAAAA>c</span>d|e</p>"),
                    QString::fromLatin1(kBoldRule));
    engine::MarkupServices &ms = x.doc->markupServices();
    RecordingSink sink;
    // The sink records batches for as long as log lives.
    auto log = ms.createChangeLog(&sink);
    const QString before = x.doc->toHtml();

    // The third checked call is refused: the old span is gone by then.
    x.f.FailEngineCallAt(3);
    // The unit is opened by the test and closed after the catch, so what the command did before
    // failing is closed as one batch even though it threw.
    ms.beginUndoUnit();
    try {
        x.apply(QStringLiteral("xilsob"));
        ADD_FAILURE() << "no error";
    } catch (const FormatError &e) {
        EXPECT_FALSE(e.Message().isEmpty());
    }
    ms.endUndoUnit();
    // The document did change: the work done before the failure stayed in place.
    EXPECT_NE(x.doc->toHtml(), before);
    ASSERT_EQ(sink.batches.size(), 1u);
    EXPECT_TRUE(sink.undoLast(ms));
    EXPECT_EQ(x.doc->toHtml(), before);

    // The next command runs whole.
    x.apply(QStringLiteral("xilsob"));
    // The old span inside the selection is absorbed: one span over "bcd".
    EXPECT_EQ(x.body(), u"<p>a<span name=\"xilsob\" class=\"QW_1\">bcd</span>e</p>");
}
