/*
 * Makes StyleRule class names of NameLength characters: the prefix "QW_" plus letters and digits
 * drawn from a 64-bit Mersenne Twister. A set records each name handed out or seeded, so no name
 * repeats. SeedFromSheet scans a sheet's selectors for ".QW_" classes and seeds them. Seed and
 * IsUsed upper-case the name first, so names that differ only in case count as one.
 */
#include "format/StyleClassNames.h"

#include "engine/css/StyleRule.h"
#include "engine/css/StyleSheet.h"

#include <QRandomGenerator>

namespace mirevo {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
// Must equal the number of characters in kAlphabet, not counting the terminating null.
constexpr int kAlphabetSize = 36;

bool isNameChar(QChar c)
{
    // A class name ends at the first character outside this set, such as ':', '.', '[' or a space.
    return c.isLetterOrNumber() || c == u'_' || c == u'-' || c.unicode() >= 0x80;
}

} // namespace

StyleClassNames::StyleClassNames() : StyleClassNames(QRandomGenerator::system()->generate64()) {}

StyleClassNames::StyleClassNames(quint64 seed) : m_random(seed) {}

QString StyleClassNames::MakeUniqueClassName()
{
    std::uniform_int_distribution<int> pick(0, kAlphabetSize - 1);
    for (;;) {
        QString name = QStringLiteral("QW_");
        name.reserve(NameLength);
        // The prefix takes 3 of the NameLength characters: 14 - 3 = 11 drawn characters.
        for (int i = 0; i < NameLength - 3; ++i)
            name.append(QLatin1Char(kAlphabet[pick(m_random)]));
        // Drawn names are already upper case, so they compare directly with the upper-cased seeded
        // names; on a clash the loop draws again.
        if (!m_used.contains(name)) {
            m_used.insert(name);
            return name;
        }
    }
}

void StyleClassNames::SeedFromSheet(const engine::StyleSheet *sheet)
{
    if (!sheet)
        return;
    for (int i = 0; i < sheet->ruleCount(); ++i) {
        const QString &selector = sheet->rule(i)->selectorText();
        for (qsizetype at = selector.indexOf(u'.'); at >= 0; at = selector.indexOf(u'.', at + 1)) {
            // The prefix test ignores case, so ".qw_ab" is seeded too, as "QW_AB".
            if (!QStringView(selector).mid(at + 1).startsWith(u"QW_", Qt::CaseInsensitive))
                continue;
            qsizetype end = at + 1;
            while (end < selector.size() && isNameChar(selector.at(end)))
                ++end;
            // Example: in ".QW_AB12:hover", at is 0 and end stops at ':', so "QW_AB12" is seeded.
            Seed(selector.mid(at + 1, end - at - 1));
        }
    }
}

void StyleClassNames::Seed(const QString &className)
{
    if (!className.isEmpty())
        m_used.insert(className.toUpper());
}

bool StyleClassNames::IsUsed(const QString &className) const
{
    return m_used.contains(className.toUpper());
}

} // namespace mirevo
