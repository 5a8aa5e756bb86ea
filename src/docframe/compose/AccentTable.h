#pragma once
#include <QString>
#include <QStringList>

namespace mirevo {

// Groups of letter variants (a plain letter and its accented forms) for
// cycling the character before the caret. The text is a sequence of groups
// separated by blanks or line breaks; each character of a group is one
// variant (a surrogate pair counts as one).
class AccentTable {
public:
    AccentTable() = default;
    explicit AccentTable(const QString &text) { setText(text); }

    void setText(const QString &text);
    bool isEmpty() const { return m_groups.isEmpty(); }

    // The variant after (forward) or before ch in its group, wrapping round;
    // empty when ch is in no group, blank or empty.
    QString cycle(const QString &ch, bool forward) const;

    // The lines of the shared accent store, filled from
    // CommonDataFolder + "accentchars.txt" when the store is empty.
    static QStringList sharedLines();

private:
    QList<QStringList> m_groups;
};

} // namespace mirevo
