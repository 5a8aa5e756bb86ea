/*
 * Turns the analysis service's raw reply into a report grid in two stages. ParseAnalysisReply
 * first rejects bad bytes: empty, oversized, holding a document type declaration, or not
 * well-formed. The rejects are found by a streaming scan before QDomDocument parses the text.
 * BuildAnalysisReport then walks fixed element paths with selectAll and selectFirst and writes
 * each section through ReportBuilder. ReportBuilder keeps a row cursor and grows the row list as
 * the cursor moves. A section is a bold title, often a bold header row, then one row per matching
 * node, with every value passed through CleanAnalysisValue.
 */
#include "language/info/TextAnalysisReport.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <functional>
#include <utility>

namespace mirevo {

QString CleanAnalysisValue(const QString &value)
{
    // Keeps each character that is neither a Unicode number nor ".", then trims. For example,
    // "0.75 Sports" becomes "Sports", and a purely numeric value becomes empty.
    QString out;
    out.reserve(value.size());
    for (const QChar c : value)
        if (!c.isNumber() && c != u'.')
            out += c;
    return out.trimmed();
}

ParsedAnalysis ParseAnalysisReply(const QByteArray &reply)
{
    ParsedAnalysis parsed;
    // A reply of only whitespace counts as empty too.
    if (reply.trimmed().isEmpty()) {
        parsed.error = QStringLiteral("the service sent an empty reply");
        return parsed;
    }
    // The size is checked before any copy or parse. The message states the limit in whole MiB: 4
    // with the current constant.
    if (reply.size() > MaxReplyBytes) {
        parsed.error = QStringLiteral("the reply is larger than %1 MiB").arg(MaxReplyBytes / (1024 * 1024));
        return parsed;
    }
    QByteArray text = reply;
    // CR LF and a lone CR both become LF before either parser sees the text.
    text.replace("\r\n", "\n").replace('\r', '\n');

    // No document type declaration: nothing declared in one gets expanded.
    QXmlStreamReader scan(text);
    // The loop reads to the end or to the first DTD token, which rejects the reply at once. Other
    // tokens are only skipped. A well-formedness error also ends the loop, with hasError set.
    while (!scan.atEnd()) {
        if (scan.readNext() == QXmlStreamReader::DTD) {
            parsed.error = QStringLiteral("the reply holds a document type declaration");
            return parsed;
        }
    }
    if (scan.hasError()) {
        parsed.error = QStringLiteral("the reply is not well-formed XML (line %1: %2)")
                           .arg(scan.lineNumber())
                           .arg(scan.errorString());
        return parsed;
    }
    QString message;
    int line = 0;
    // Namespace processing is off, so element names stay as written, prefixes included, and the
    // path lookups below match on those names.
    if (!parsed.xml.setContent(text, false, &message, &line))
        parsed.error = QStringLiteral("the reply is not well-formed XML (line %1: %2)").arg(line).arg(message);
    return parsed;
}

namespace {

// Collects only direct children with that name, in document order. An element with none gives an
// empty list.
QList<QDomElement> childrenNamed(const QDomElement &parent, const QString &name)
{
    QList<QDomElement> out;
    for (QDomElement e = parent.firstChildElement(name); !e.isNull(); e = e.nextSiblingElement(name))
        out << e;
    return out;
}

// "//A/B/C": every C child of a B child of an A anywhere, in document order.
QList<QDomElement> selectAll(const QDomDocument &xml, const QString &path)
{
    // Drops the leading "//" and splits, so "//Topics/Domains/DomainResult" gives Topics, Domains,
    // DomainResult. The first step matches descendants anywhere through elementsByTagName; each
    // later step matches only direct children of the previous step's results.
    const QStringList steps = path.mid(2).split(u'/');
    QList<QDomElement> current;
    const QDomNodeList first = xml.elementsByTagName(steps.first());
    for (int i = 0; i < first.size(); ++i)
        current << first.at(i).toElement();
    for (int s = 1; s < steps.size(); ++s) {
        QList<QDomElement> next;
        for (const QDomElement &e : current)
            next << childrenNamed(e, steps[s]);
        current = next;
    }
    return current;
}

// The first element, in document order, at the relative path under node.
QDomElement selectFirst(const QDomElement &node, const QStringList &steps, int step = 0)
{
    // Works depth-first. The first child at each step that leads to a full match wins, and a later
    // sibling is tried only when an earlier one has nothing below it. When nothing matches, the
    // result is a null element, whose text() is empty.
    if (step == steps.size())
        return node;
    for (const QDomElement &child : childrenNamed(node, steps[step])) {
        const QDomElement found = selectFirst(child, steps, step + 1);
        if (!found.isNull())
            return found;
    }
    return {};
}

class ReportBuilder {
public:
    // Rows 0 and 1 exist from the start and the cursor begins on row 1, so row 0 stays blank and
    // the report title lands in row 1.
    ReportBuilder() { report.rows = {blankRow(), blankRow()}; }

    void next()
    {
        // The list grows only as the cursor passes its end, so every row up to the cursor exists
        // and holds Columns cells.
        ++row;
        while (report.rows.size() <= row)
            report.rows << blankRow();
    }
    void next(int times)
    {
        for (int i = 0; i < times; ++i)
            next();
    }
    // The column must be below Columns. The widest section, Topic Intention, has eleven fields,
    // which fill columns 1 to 11.
    void set(int column, const QString &text) { report.rows[row][column] = text; }
    void bold() { report.headerRows << row; }
    void title(const QString &text)
    {
        set(1, text);
        bold();
    }
    // Captions start at column 1, leaving column 0 empty as in every other row.
    void header(const QStringList &texts)
    {
        for (int i = 0; i < texts.size(); ++i)
            set(i + 1, texts[i]);
        bold();
    }
    // Per node of path: a next row with the values at the relative paths.
    void values(const QDomDocument &xml, const QString &path, const QStringList &fields)
    {
        // Each matched node gets its own row, even when none of its fields exist; a missing field
        // leaves its cell empty.
        for (const QDomElement &node : selectAll(xml, path)) {
            next();
            for (int i = 0; i < fields.size(); ++i)
                set(i + 1, CleanAnalysisValue(selectFirst(node, fields[i].split(u'/')).text()));
        }
    }
    // One row per domain and sub-domain, a sub-domain one column further
    // right than its parent.
    void listDomainResults(const QList<QDomElement> &nodes, int depth)
    {
        for (const QDomElement &result : nodes) {
            // At a depth beyond column 11, domains all share the last column.
            for (const QDomElement &domain : childrenNamed(result, QStringLiteral("Domain"))) {
                // std::exchange returns the old flag. The first domain in the report goes on the
                // current row, and every later one on a new row.
                if (std::exchange(domainWritten, true))
                    next();
                set(std::min(depth, AnalysisReport::Columns - 1), CleanAnalysisValue(domain.text()));
            }
            // Each Subdomains child recurses one level deeper. Top-level domains go in column 1,
            // their sub-domains in column 2, and so on.
            for (const QDomElement &sub : childrenNamed(result, QStringLiteral("Subdomains")))
                listDomainResults(childrenNamed(sub, QStringLiteral("DomainResult")), depth + 1);
        }
    }

    AnalysisReport report;
    // The cursor starts on row 1 to match the two blank rows made in the constructor.
    int row = 1;
    bool domainWritten = false;

private:
    static QStringList blankRow()
    {
        QStringList r;
        for (int i = 0; i < AnalysisReport::Columns; ++i)
            r << QString();
        return r;
    }
};

// Turns Latin-1 literals into the caption and field lists the builder takes.
QStringList words(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *w : list)
        out << QString::fromLatin1(w);
    return out;
}

} // namespace

AnalysisReport BuildAnalysisReport(const QDomDocument &xml)
{
    // Sections follow in a fixed order. Trace: the title goes on row 1; next(2) moves to row 3 for
    // "Subject"; next() moves to row 4, where the first domain is written.
    ReportBuilder b;
    b.title(QStringLiteral("Text Analysis with OpenAmplify"));
    b.next(2);

    b.title(QStringLiteral("Subject"));
    b.next();
    b.listDomainResults(selectAll(xml, QStringLiteral("//Topics/Domains/DomainResult")), 1);

    // In each section, next(2) before the title leaves one blank row after the previous section.
    // After a title, next(2) leaves one blank row before the header.
    b.next(2);
    b.title(QStringLiteral("Topics"));
    b.next(2);
    b.header(words({"Topic", "Attitude", "Helping", "Asking for Help", "Type"}));
    b.values(xml, QStringLiteral("//Topics/TopTopics/TopicResult"),
             words({"Topic", "Polarity/Mean", "OfferingGuidance", "RequestingGuidance"}));

    b.next(2);
    b.title(QStringLiteral("Names"));
    b.next();
    b.values(xml, QStringLiteral("//Topics/ProperNouns/TopicResult"),
             words({"Topic", "Polarity/Mean", "OfferingGuidance", "RequestingGuidance", "NamedEntityType"}));

    b.next(2);
    b.title(QStringLiteral("Locations"));
    // Locations are plain text nodes, so each gets one row with its cleaned text in column 1 and
    // no header row.
    for (const QDomElement &node : selectAll(xml, QStringLiteral("//Topics/Locations/Result"))) {
        b.next();
        b.set(1, CleanAnalysisValue(node.text()));
    }

    b.next(2);
    b.title(QStringLiteral("Demographics"));
    b.next(2);
    b.header(words({"Age", "Gender", "Education", "Language"}));
    // The one-step path matches every Demographics element anywhere, one row each.
    b.values(xml, QStringLiteral("//Demographics"), words({"Age", "Gender", "Education", "Language"}));

    b.next(2);
    b.title(QStringLiteral("Actions"));
    b.next(2);
    b.header(words({"Action", "Confidence", "Time", "Helping", "Asking for Help", "ActionType"}));
    b.values(xml, QStringLiteral("//Actions/TopActions/ActionResult"),
             words({"Action", "Decisiveness", "TemporalityResult", "OfferingGuidance", "RequestingGuidance",
                    "ActionType"}));

    b.next(2);
    b.title(QStringLiteral("Styles"));
    b.next(2);
    b.header(words({"Attitude", "Helping", "Asking for Help", "Confidence", "Time", "Slang", "Energy", "Contrast"}));
    b.values(xml, QStringLiteral("//Styles"),
             words({"Polarity/Mean", "OfferingGuidance", "RequestingGuidance", "Decisiveness",
                    "TemporalityResult/Temporality", "Slang", "Flamboyance", "Contrast"}));

    b.next(2);
    b.title(QStringLiteral("Topic Intention"));
    b.next(2);
    b.header(words({"Topic", "Type", "Attitude", "Helping", "Asking for Help", "Action Type", "Role", "Confidence",
                    "Time", "Helping", "Asking for Help"}));
    // The role fields share this prefix. selectFirst takes the first matching role result under
    // each topic, so only one role per topic is shown.
    static const char *role = "TopicIntention/TopicActionTypeResult/TopicRoles/TopicRoleResult/";
    b.values(xml, QStringLiteral("//TopicIntentions/TopTopics/TopicIntentionResult"),
             {QStringLiteral("Topic"), QStringLiteral("NamedEntityType"), QStringLiteral("Polarity/Mean"),
              QStringLiteral("OfferingGuidance"), QStringLiteral("RequestingGuidance"),
              QStringLiteral("TopicIntention/TopicActionTypeResult/ActionType"),
              QLatin1String(role) + QStringLiteral("TopicRole"), QLatin1String(role) + QStringLiteral("Decisiveness"),
              QLatin1String(role) + QStringLiteral("TemporalityResult"),
              QLatin1String(role) + QStringLiteral("OfferingGuidance"),
              QLatin1String(role) + QStringLiteral("RequestingGuidance")});
    return b.report;
}

} // namespace mirevo
