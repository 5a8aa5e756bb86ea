// The text-analysis report: cleaning values, reading the reply, and the
// rows each step of the layout writes.
#include "language/info/TextAnalysisReport.h"

#include <gtest/gtest.h>

using namespace mirevo;

namespace {

// Parses a reply and builds its report. A failed parse is recorded as a test failure that carries
// the parser's message, but the report is still built from parsed.xml, so the calling test goes on
// to check its cells.
AnalysisReport reportOf(const QByteArray &xml)
{
    const ParsedAnalysis parsed = ParseAnalysisReply(xml);
    EXPECT_TRUE(parsed.ok()) << parsed.error.toStdString();
    return BuildAnalysisReport(parsed.xml);
}

TEST(TextAnalysisReport, CleanAnalysisValueKeepsOnlyTheName)
{
    // The cases show the cleaning rules. Digits of any script, letter-like numbers and dots are
    // dropped, and the rest is trimmed. So "  3.14 Paris " gives "Paris" and "v2.0-beta" gives
    // "v-beta", while a slash or hyphen stays. A string of dots alone gives an empty result, as an
    // empty input does.
    const struct {
        const char16_t *in, *out;
    } cases[] = {
        {u"Neutral 0.5", u"Neutral"},
        {u"  3.14 Paris ", u"Paris"},
        {u"Sports/Football", u"Sports/Football"},
        {u"\u0663\u0664 Thaana \u07A6", u"Thaana \u07A6"}, // Arabic-Indic digits go
        {u"\u216B Roman", u"Roman"},                       // letter-like numbers go too
        {u"v2.0-beta", u"v-beta"},
        {u"...", u""},
        {u"", u""},
    };
    // Each input is streamed into the failure message, so a failing case names itself.
    for (const auto &c : cases)
        EXPECT_EQ(CleanAnalysisValue(QString::fromUtf16(c.in)), QString::fromUtf16(c.out))
            << QString::fromUtf16(c.in).toStdString();
}

TEST(TextAnalysisReport, RepliesThatAreNotUsableXmlFailWithAReason)
{
    // Five MiB of text between two tags takes the reply past the 4 MiB limit that the expected
    // reason names.
    QByteArray huge = "<a>" + QByteArray(5 * 1024 * 1024, 'x') + "</a>";
    // Reasons are matched as substrings of the error. Whitespace of any line-break kind counts as
    // an empty reply. Both an internal entity declaration and an external system identifier fail
    // as "document type".
    const struct {
        QByteArray reply;
        const char *reason;
    } cases[] = {
        {"", "empty reply"},
        {" \r\n\n", "empty reply"},
        {"<a><b></a>", "not well-formed"},
        {"<a>unclosed", "not well-formed"},
        {"Warning: something went wrong\n", "not well-formed"},
        {"<!DOCTYPE a [<!ENTITY x \"xx\"><!ENTITY y \"&x;&x;&x;\">]><a>&y;</a>", "document type"},
        {"<!DOCTYPE a SYSTEM \"file:///etc/passwd\"><a/>", "document type"},
        {huge, "larger than 4 MiB"},
    };
    for (const auto &c : cases) {
        const ParsedAnalysis parsed = ParseAnalysisReply(c.reply);
        // Only the first 40 bytes are streamed, so the huge case does not flood the output.
        EXPECT_FALSE(parsed.ok()) << c.reply.left(40).toStdString();
        EXPECT_TRUE(parsed.error.contains(QLatin1String(c.reason))) << parsed.error.toStdString();
    }
    // Line breaks of any kind are fine.
    EXPECT_TRUE(ParseAnalysisReply("<a>\r\n<b>x</b>\r</a>\n").ok());
}

TEST(TextAnalysisReport, AnEmptyResultStillShowsEveryTitleAndHeaderRow)
{
    const AnalysisReport r = reportOf("<AmplifyResponse/>");
    // Row 1 holds the title, and each listed row is a section title or a column header. The rows
    // between them stay empty when the reply has no sections.
    const QList<int> bold = {1, 3, 6, 8, 10, 13, 15, 17, 19, 21, 23, 25, 27, 29};
    EXPECT_EQ(r.headerRows, bold);
    EXPECT_EQ(r.cell(1, 1), QStringLiteral("Text Analysis with OpenAmplify"));
    const struct {
        int row;
        QStringList cells; // from column 1
    } rows[] = {
        {3, {"Subject"}},
        {6, {"Topics"}},
        {8, {"Topic", "Attitude", "Helping", "Asking for Help", "Type"}},
        {10, {"Names"}},
        {13, {"Locations"}},
        {15, {"Demographics"}},
        {17, {"Age", "Gender", "Education", "Language"}},
        {19, {"Actions"}},
        {21, {"Action", "Confidence", "Time", "Helping", "Asking for Help", "ActionType"}},
        {23, {"Styles"}},
        {25, {"Attitude", "Helping", "Asking for Help", "Confidence", "Time", "Slang", "Energy", "Contrast"}},
        {27, {"Topic Intention"}},
        {29, {"Topic", "Type", "Attitude", "Helping", "Asking for Help", "Action Type", "Role", "Confidence", "Time",
              "Helping", "Asking for Help"}},
    };
    // The count starts at 1 for the title cell at (1, 1). Each listed row then adds its header
    // cells: 42 in all, so 43 cells are expected.
    int filled = 1;
    for (const auto &row : rows) {
        for (int c = 0; c < row.cells.size(); ++c)
            EXPECT_EQ(r.cell(row.row, c + 1), row.cells[c]) << "row " << row.row << " column " << c + 1;
        filled += int(row.cells.size());
    }
    // Counting every non-empty cell of every row and comparing it with filled shows that an empty
    // result writes nothing beyond titles and headers.
    int nonEmpty = 0;
    for (const QStringList &cells : r.rows) {
        // Every row is padded to AnalysisReport::Columns cells, whether or not it holds text.
        EXPECT_EQ(cells.size(), AnalysisReport::Columns);
        for (const QString &cell : cells)
            nonEmpty += !cell.isEmpty();
    }
    EXPECT_EQ(nonEmpty, filled);
    // Row 0 and column 0 are left blank; the layout starts at row 1, column 1.
    EXPECT_TRUE(r.cell(0, 0).isEmpty());
}

// One case per step of the layout: a reply holding only that section, and
// the cells it must produce (row, column, text).
TEST(TextAnalysisReport, EachStepWritesItsRows)
{
    // A cell expected in the report, addressed in the same row and column numbering as cell().
    struct Cell {
        int row, column;
        const char *text;
    };
    // Each case holds one section under a root element whose name is not checked. Later sections
    // are absent, so only the rows this step writes, and the title that follows them, are checked.
    // Values go through cleaning, so "Tea 0.8" shows as "Tea" and "High 2" as "High". In the
    // domain case the nesting is walked depth first: Sports in column 1, Football in column 2,
    // Goals in column 3, Tennis back in column 2. The six domain rows, 4 to 9, push the Topics
    // title from row 6 to row 11.
    const struct {
        const char *step;
        QByteArray xml;
        QList<Cell> cells;
    } cases[] = {
        {"subject domains, a row each, a sub-domain a column right of its parent",
         "<R><Topics><Domains>"
         "<DomainResult><Domain>Sports 0.9</Domain><Subdomains>"
         "<DomainResult><Domain>Football 0.7</Domain><Subdomains>"
         "<DomainResult><Domain>Goals 0.1</Domain></DomainResult></Subdomains></DomainResult>"
         "<DomainResult><Domain>Tennis 0.3</Domain></DomainResult>"
         "</Subdomains></DomainResult>"
         "<DomainResult><Domain>Politics 0.2</Domain></DomainResult>"
         "<DomainResult><Domain>Arts 0.1</Domain></DomainResult>"
         "</Domains></Topics></R>",
         {{4, 1, "Sports"}, {5, 2, "Football"}, {6, 3, "Goals"}, {7, 2, "Tennis"}, {8, 1, "Politics"},
          {9, 1, "Arts"}, {11, 1, "Topics"}}},
        {"topics",
         "<R><Topics><TopTopics><TopicResult><Topic>Tea 0.8</Topic><Polarity><Mean>Positive 0.5</Mean></Polarity>"
         "<OfferingGuidance>Yes</OfferingGuidance><RequestingGuidance>No</RequestingGuidance></TopicResult>"
         "<TopicResult><Topic>Milk</Topic></TopicResult></TopTopics></Topics></R>",
         {{9, 1, "Tea"}, {9, 2, "Positive"}, {9, 3, "Yes"}, {9, 4, "No"}, {10, 1, "Milk"}, {12, 1, "Names"}}},
        {"names",
         "<R><Topics><ProperNouns><TopicResult><Topic>Ali</Topic><Polarity><Mean>Neutral 0</Mean></Polarity>"
         "<OfferingGuidance>a</OfferingGuidance><RequestingGuidance>b</RequestingGuidance>"
         "<NamedEntityType>Person</NamedEntityType></TopicResult></ProperNouns></Topics></R>",
         {{12, 1, "Ali"}, {12, 2, "Neutral"}, {12, 3, "a"}, {12, 4, "b"}, {12, 5, "Person"}, {14, 1, "Locations"}}},
        {"locations", "<R><Topics><Locations><Result>Male 1.0</Result><Result>Addu</Result></Locations></Topics></R>",
         {{14, 1, "Male"}, {15, 1, "Addu"}, {17, 1, "Demographics"}}},
        {"demographics",
         "<R><Demographics><Age>Adult 0.6</Age><Gender>Male</Gender><Education>College</Education>"
         "<Language>English</Language></Demographics></R>",
         {{18, 1, "Adult"}, {18, 2, "Male"}, {18, 3, "College"}, {18, 4, "English"}, {20, 1, "Actions"}}},
        {"actions",
         "<R><Actions><TopActions><ActionResult><Action>go</Action><Decisiveness>High 2</Decisiveness>"
         "<TemporalityResult>Future</TemporalityResult><OfferingGuidance>x</OfferingGuidance>"
         "<RequestingGuidance>y</RequestingGuidance><ActionType>Plan</ActionType></ActionResult></TopActions>"
         "</Actions></R>",
         {{22, 1, "go"}, {22, 2, "High"}, {22, 3, "Future"}, {22, 4, "x"}, {22, 5, "y"}, {22, 6, "Plan"}}},
        {"styles",
         "<R><Styles><Polarity><Mean>Negative 1</Mean></Polarity><OfferingGuidance>o</OfferingGuidance>"
         "<RequestingGuidance>r</RequestingGuidance><Decisiveness>d</Decisiveness>"
         "<TemporalityResult><Temporality>Past</Temporality></TemporalityResult><Slang>s</Slang>"
         "<Flamboyance>f</Flamboyance><Contrast>c</Contrast></Styles></R>",
         {{26, 1, "Negative"}, {26, 5, "Past"}, {26, 6, "s"}, {26, 7, "f"}, {26, 8, "c"}}},
        {"topic intentions",
         "<R><TopicIntentions><TopTopics><TopicIntentionResult><Topic>tea</Topic><NamedEntityType>t</NamedEntityType>"
         "<TopicIntention><TopicActionTypeResult><ActionType>buy</ActionType><TopicRoles><TopicRoleResult>"
         "<TopicRole>object</TopicRole><Decisiveness>dd</Decisiveness><TemporalityResult>now</TemporalityResult>"
         "<OfferingGuidance>og</OfferingGuidance><RequestingGuidance>rg</RequestingGuidance>"
         "</TopicRoleResult></TopicRoles></TopicActionTypeResult></TopicIntention>"
         "</TopicIntentionResult></TopTopics></TopicIntentions></R>",
         {{30, 1, "tea"}, {30, 2, "t"}, {30, 6, "buy"}, {30, 7, "object"}, {30, 8, "dd"}, {30, 9, "now"},
          {30, 10, "og"}, {30, 11, "rg"}}},
    };
    // Only the listed cells are compared, so a case checks just the columns it names. Other cells
    // in the same row, such as Milk's attitude, are not checked.
    for (const auto &c : cases) {
        const AnalysisReport r = reportOf(c.xml);
        for (const Cell &cell : c.cells)
            EXPECT_EQ(r.cell(cell.row, cell.column), QString::fromUtf8(cell.text))
                << c.step << ": row " << cell.row << " column " << cell.column;
    }
}

} // namespace
