#pragma once
// Printed Dhivehi for the Thaana recognition tests and benchmark: real
// sentences on a 300-dpi A4 page drawn by our engine in the shipped Thaana
// face.
#include "OcrTestPages.h"

#include <QRegularExpression>
#include <QStringList>

namespace mirevo::test {

inline QStringList DhivehiSentences()
{
    return {
        QStringLiteral(u"ދިވެހިރާއްޖެއަކީ ކުދި ރަށްތަކުން އެކުލެވިގެންވާ ޤައުމެކެވެ."),
        QStringLiteral(u"ރާއްޖޭގެ ވެރިރަށަކީ މާލެއެވެ."),
        QStringLiteral(u"ދިވެހި ބަސް ލިޔެވެނީ ތާނަ އަކުރުންނެވެ."),
        QStringLiteral(u"މަސްވެރިކަމާއި ފަތުރުވެރިކަމަކީ ރާއްޖޭގެ އިޤްތިޞާދުގެ މުހިއްމު ދާއިރާތަކެވެ."),
        QStringLiteral(u"ކުދިން ހެނދުނު ސްކޫލަށް ދެއެވެ."),
        QStringLiteral(u"ދަރިވަރުން ފޮތް ކިޔުމަށް ވަގުތު ދޭން ޖެހެއެވެ."),
        QStringLiteral(u"ރައްޔިތުންގެ ދިރިއުޅުން ތަރައްޤީކުރުމަކީ ސަރުކާރުގެ މަސައްކަތެވެ."),
        QStringLiteral(u"ރަށުގެ މިސްކިތް ހަދާފައިވަނީ ހިރިގަލުންނެވެ."),
        QStringLiteral(u"ކަނޑުގެ ކުލައަކީ ރީތި ނޫކުލައެކެވެ."),
        QStringLiteral(u"މަސްވެރިން ހެނދުނު ދޯނިން ކަނޑަށް ދެއެވެ."),
        QStringLiteral(u"މާލޭގައި ގިނަ މީހުން ދިރިއުޅެއެވެ."),
        QStringLiteral(u"ޤައުމީ ދުވަހު ރައްޔިތުން އުފާކުރެއެވެ."),
        QStringLiteral(u"ދިވެހި ބަހަކީ އަހަރެމެންގެ މާދަރީ ބަހެވެ."),
        QStringLiteral(u"ސްކޫލުގެ ކުދިން ކުޅިވަރު ކުޅެއެވެ."),
        QStringLiteral(u"ރަށުގެ ގޯތިތަކުގައި ރުއް ހެދެއެވެ."),
        QStringLiteral(u"ހޮސްޕިޓަލުގައި ޑޮކްޓަރުން މަސައްކަތްކުރެއެވެ."),
        QStringLiteral(u"ރާއްޖެއަށް ފަތުރުވެރިން ގިނައިން އަންނައެވެ."),
        QStringLiteral(u"މިއަދު މޫސުން ރަނގަޅެވެ."),
        QStringLiteral(u"ބޮޑު ރަށްރަށުގައި ބަނދަރު ހުރެއެވެ."),
        QStringLiteral(u"ދަރިވަރުން ލައިބްރަރީގައި ފޮތް ކިޔައެވެ."),
        QStringLiteral(u"އަހަރެން މާދަމާ މާލެ ދާނަމެވެ."),
        QStringLiteral(u"ރައީސް ރައްޔިތުންނާ ވާހަކަ ދެއްކެވިއެވެ."),
        QStringLiteral(u"ތައުލީމަކީ ކޮންމެ ކުއްޖެއްގެ ޙައްޤެކެވެ."),
    };
}

// The sentence with digits.
inline QString DhivehiSentenceWithDigits() { return QStringLiteral(u"މި ފޮތް ލިޔުނީ 2011 ވަނަ އަހަރުއެވެ."); }

// The paragraphs right to left on an A4 page at 300 dpi, an inch from the
// edges, in the Thaana face at cssFontPixels (12 px gives the letters an
// x-height of 20 pixels at 300 dpi).
inline QImage RenderThaanaPage(const QStringList &paragraphs, int cssFontPixels)
{
    QString html = QStringLiteral("<div dir=rtl style='position:absolute;left:96px;top:96px;width:602px;"
                                  "font-family:\"Mirevo Thaana\";font-size:%1px;line-height:2'>")
                       .arg(cssFontPixels);
    for (const QString &p : paragraphs)
        html += QStringLiteral("<p style='margin:0 0 0.6em 0'>%1</p>").arg(p.toHtmlEscaped());
    return RenderOcrPage(html + QStringLiteral("</div>"));
}

// Blanks and line ends as single blanks, none at the ends.
inline QString NormalizedText(const QString &text)
{
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).join(u' ');
}

// CharacterAccuracy with blanks normalised on both sides.
inline double ThaanaAccuracy(const QString &read, const QString &expected)
{
    return CharacterAccuracy(NormalizedText(read), NormalizedText(expected));
}

} // namespace mirevo::test
