/*
 * Builds the HTML of the pages a new document starts with: one compose page, one layout page and
 * four margin pages, each in the chosen direction. composeHtml joins the composer sheet, the list
 * sheet from ComposeListSheetRules and the editable text element. layoutHtml carries
 * DefaultLayoutRules. BlankDocumentContent fills all six editor slots, the page template and the
 * properties. TemplateDocumentContent starts from that result and replaces only the compose page
 * and the title.
 */
#include "docframe/docdb/BlankTemplates.h"

#include "services/ShareDir.h"

namespace mirevo {

namespace {

// Placeholders: %1 is the right-to-left font family, %2 the direction, %3 the body paragraphs, %4
// the list sheet id and %5 its rules. The multi-argument arg fills them in one pass, so a '%'
// inside paragraphs or rules is not read as a placeholder.
QString composeHtml(const QString &dir, const QString &paragraphs = {})
{
    // The selectors "*[dir=ltr]" and "*[dir=rtl]" must stay exactly as written, because
    // ComposerSheet finds its rules by exact selector text. With no paragraphs given, the editable
    // DIV gets one empty P of the same direction.
    return QStringLiteral(
               "<HTML><HEAD>"
               "<META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"
               "<STYLE id=mastercomposersheet>"
               "*[dir=ltr] {font-family: \"DejaVu Sans\"; font-size: 11pt; color: #000000}\n"
               "*[dir=rtl] {font-family: \"%1\"; font-size: 14pt; color: #000000}"
               "</STYLE><STYLE id=%4>%5</STYLE></HEAD>"
               "<BODY style=\"width: 96%; padding-left: 1%; padding-right: 1%\">"
               "<DIV id=qwd_comtmplt dir=%2 contentEditable=true>%3</DIV>"
               "</BODY></HTML>")
        .arg(QLatin1String(ThaanaFontFamily), dir,
             paragraphs.isEmpty() ? QStringLiteral("<P dir=%1></P>").arg(dir) : paragraphs, ComposeListSheetId,
             ComposeListSheetRules());
}

} // namespace

// The default rules, with the selectors of the default style page so that
// its rules find their partners here.
QString DefaultLayoutRules()
{
    // Each pair is a selector and its declarations. The pairs are written out in this order, so a
    // later rule of equal specificity overrides an earlier one.
    static const char *const rules[][2] = {
        {"*[dir=rtl]", "color: black; font-family: \"Mirevo Thaana\"; font-size: 14pt"},
        {"*[dir=ltr]", "color: black; font-family: \"DejaVu Sans\"; font-size: 11pt"},
        {"p[dir=ltr]", "margin-top: 0pt; margin-right: 0pt; margin-bottom: 10pt; margin-left: 0pt"},
        {"p[dir=rtl]", "margin-top: 0pt; margin-right: 0pt; margin-bottom: 10pt; margin-left: 0pt"},
        {"div", "margin-top: 0pt; margin-left: 0pt; margin-right: 0pt; margin-bottom: 0pt"},
        {"div[id=imagecover]", "margin-top: 0pt; margin-bottom: 0pt"},
        {"div[id=listcover][dir=ltr]", "margin-top: 0pt; margin-bottom: 0pt"},
        {"div[dir=ltr][id=tablecover]", "margin-top: 0pt; margin-bottom: 0pt"},
        {"div[dir=rtl][id=tablecover]", "margin-top: 0pt; margin-bottom: 0pt"},
        {"img", "margin-top: 0pt; margin-bottom: 0pt"},
        {"H1[dir=ltr]", "font-size: 18pt; font-weight: bold; margin-top: 0pt; margin-bottom: 20pt; margin-left: 0pt; margin-right: 0pt; color: #000000"},
        {"H1[dir=rtl]", "font-size: 18pt; font-weight: bold; margin-top: 0pt; margin-bottom: 20pt; margin-left: 0pt; margin-right: 0pt; color: #000000"},
        {"H2[dir=ltr]", "font-size: 16pt; font-weight: bold; margin-top: 0pt; margin-bottom: 15pt; margin-left: 0pt; margin-right: 0pt; color: #000000"},
        {"H2[dir=rtl]", "font-size: 16pt; font-weight: bold; margin-top: 0pt; margin-bottom: 15pt; margin-left: 0pt; margin-right: 0pt; color: #000000"},
        {"H3[dir=ltr]", "font-size: 13pt; font-weight: bold; margin-top: 0pt; margin-bottom: 10pt; margin-left: 0pt; margin-right: 0pt; color: #000000"},
        {"H3[dir=rtl]", "font-size: 13pt; font-weight: bold; margin-top: 0pt; margin-bottom: 10pt; margin-left: 0pt; margin-right: 0pt; color: #000000"},
        {"H4[dir=ltr]", "font-size: 12pt; font-weight: bold; margin-top: 0pt; margin-bottom: 10pt; margin-left: 0pt; margin-right: 0pt; color: #000000"},
        {"H4[dir=rtl]", "font-size: 12pt; font-weight: bold; margin-top: 0pt; margin-bottom: 10pt; margin-left: 0pt; margin-right: 0pt; color: #000000"},
        {"table[dir=ltr]>tbody>tr>td", "margin-top: 0pt; margin-bottom: 0pt; vertical-align: top; border-color: #000000; border-style: solid"},
        {"table[dir=rtl]>tbody>tr>td", "margin-top: 0pt; margin-bottom: 0pt; vertical-align: top; border-color: #000000; border-style: solid"},
        {"DIV[dir=ltr][olist]>P", "margin-top: 0pt; margin-right: 0pt; margin-bottom: 10pt; margin-left: 30pt; text-indent: -18.0pt"},
        {"DIV[dir=ltr]>P", "margin-top: 0pt; margin-right: 0pt; margin-bottom: 10pt; margin-left: 30pt; text-indent: -18.0pt"},
        {"DIV[dir=rtl][olist]>P", "margin-top: 0pt; margin-right: 30pt; margin-bottom: 10pt; margin-left: 0pt; text-indent: -18.0pt"},
        {"DIV[dir=rtl]>P", "margin-top: 0pt; margin-right: 30pt; margin-bottom: 10pt; margin-left: 0pt; text-indent: -18.0pt"},
        {"DIV[dir=ltr][olist]>P:before", "content: attr(bval) \"\\9\"; margin-right: 9pt"},
        {"div[dir=ltr]>p:before", "content: attr(bval) \"\\9\"; margin-right: 9pt"},
        {"div[dir=rtl][olist]>p:before", "content: attr(bval); margin-left: 9pt"},
        {"div[dir=rtl]>p:before", "content: attr(bval); margin-left: 9pt"},
        // A nested list stands one indent further in than its parent.
        {"DIV[id=listcover]>DIV[id=listcover][dir=ltr]", "margin-left: 30pt"},
        {"DIV[id=listcover]>DIV[id=listcover][dir=rtl]", "margin-right: 30pt"},
        {"[lbullet]", "margin-top: 0pt; margin-bottom: 0pt"},
        {"[olist]", "margin-top: 0pt; margin-bottom: 0pt"},
        {"cite[dir=ltr]", "color: #000000"},
        {"cite[dir=rtl]", "color: #000000"},
        {"P[dir=ltr][id=bibliograph]", "color: #000000"},
        {"P[dir=rtl][id=bibliograph]", "color: #000000"},
    };
    // One line per rule, in the form "selector {declarations}" followed by a newline.
    QString out;
    for (const auto &r : rules)
        out += QString::fromUtf8(r[0]) + QStringLiteral(" {") + QString::fromUtf8(r[1]) + QStringLiteral("}\n");
    return out;
}

namespace {

// The defaults go into "qwdefaults"; "masterlayoutsheet" starts empty, and the body takes class
// "normal" and the direction.
QString layoutHtml(const QString &dir)
{
    return QStringLiteral("<HTML><HEAD>"
                          "<META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"
                          "<STYLE id=qwdefaults>\n%1</STYLE>"
                          "<STYLE id=masterlayoutsheet></STYLE></HEAD>"
                          "<BODY class=normal dir=%2></BODY></HTML>")
        .arg(DefaultLayoutRules(), dir);
}

// A margin page has only an empty "masterlayoutsheet" and a body with the direction.
QString marginHtml(const QString &dir)
{
    return QStringLiteral("<HTML><HEAD>"
                          "<META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"
                          "<STYLE id=masterlayoutsheet></STYLE></HEAD>"
                          "<BODY dir=%1></BODY></HTML>")
        .arg(dir);
}

} // namespace

// Written in the same line format as DefaultLayoutRules. Items of a list marked "toc" show no
// marker, and an empty one shows the words "Table of Contents" through its :empty:before rule.
QString ComposeListSheetRules()
{
    // The marker stands in a box as wide as the hanging indent, so the
    // item's text lines up under its first line whatever the marker.
    static const char *const rules[][2] = {
        {"div[id=listcover]", "margin-top: 0pt; margin-bottom: 0pt"},
        {"div[id=listcover][dir=ltr]>p", "margin-top: 0pt; margin-bottom: 4pt; margin-left: 30pt; text-indent: -22pt"},
        {"div[id=listcover][dir=rtl]>p", "margin-top: 0pt; margin-bottom: 4pt; margin-right: 30pt; text-indent: -22pt"},
        {"div[id=listcover]>p[listitem]:before", "content: attr(bval); display: inline-block; min-width: 22pt"},
        {"div[id=listcover][dir=ltr]>p[listitem]:before", "margin-right: 6pt"},
        {"div[id=listcover][dir=rtl]>p[listitem]:before", "margin-left: 6pt"},
        {"div[id=listcover]>div[id=listcover][dir=ltr]", "margin-left: 30pt"},
        {"div[id=listcover]>div[id=listcover][dir=rtl]", "margin-right: 30pt"},
        {"div[id=listcover][toc]", "margin-top: 4pt; margin-bottom: 4pt; padding: 6pt; border: 1px dashed #a0a0a0; color: #808080"},
        {"div[id=listcover][toc]>p", "margin: 0pt; text-indent: 0pt"},
        {"div[id=listcover][toc]>p:before", "content: none"},
        {"div[id=listcover][toc]:empty:before", "content: \"Table of Contents\""},
    };
    // One "selector {declarations}" line per rule, in table order.
    QString out;
    for (const auto &r : rules)
        out += QString::fromUtf8(r[0]) + QStringLiteral(" {") + QString::fromUtf8(r[1]) + QStringLiteral("}\n");
    return out;
}

DocumentContent TemplateDocumentContent(bool rightToLeft, const QString &title, const QString &paragraphs)
{
    // Layout, margin pages, page template and properties come from the blank template; only the
    // compose page and the title differ. Empty paragraphs give the same compose page as the blank
    // one.
    DocumentContent c = BlankDocumentContent(rightToLeft);
    c.editorHtml[0] = composeHtml(rightToLeft ? QStringLiteral("rtl") : QStringLiteral("ltr"), paragraphs);
    c.properties.docTitle = title;
    return c;
}

DocumentContent BlankDocumentContent(bool rightToLeft)
{
    // Slot 0 is the compose page, slot 1 the layout page and slots 2 to 5 the four margin pages.
    const QString dir = rightToLeft ? QStringLiteral("rtl") : QStringLiteral("ltr");
    DocumentContent c;
    c.editorHtml[0] = composeHtml(dir);
    c.editorHtml[1] = layoutHtml(dir);
    for (int i = 2; i < 6; ++i)
        c.editorHtml[size_t(i)] = marginHtml(dir);
    c.pageTemplate = DefaultLayoutPage();
    // Eleven empty entries.
    c.researchAddresses = QStringList(11, QString());
    c.properties.isRtl = rightToLeft;
    // The default title names the direction; TemplateDocumentContent overwrites it.
    c.properties.docTitle = rightToLeft ? QStringLiteral("Right to Left") : QStringLiteral("Left to Right");
    c.properties.curView = 3;
    return c;
}

} // namespace mirevo
