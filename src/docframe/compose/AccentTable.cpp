/*
 * Parses the accent text into groups of character variants and steps a character to its neighbour
 * within its group. setText must run before cycle can find anything, and an empty table cycles
 * nothing. sharedLines reads from the resource share's accent store and fills that store from the
 * accent file only when it is empty.
 */
#include "docframe/compose/AccentTable.h"

#include "services/AppFolders.h"
#include "services/TADStorage.h"
#include "services/Tqwresoshare.h"

#include <QRegularExpression>

namespace mirevo {

namespace {

// Splits a group into characters and keeps a high surrogate followed by a low one as a single
// two-unit entry; "a", a surrogate pair and "b" give three entries. A lone surrogate stays an
// entry of its own.
QStringList splitCharacters(const QString &group)
{
    QStringList out;
    for (qsizetype i = 0; i < group.size(); ++i) {
        const qsizetype len = (group.at(i).isHighSurrogate() && i + 1 < group.size()
                               && group.at(i + 1).isLowSurrogate())
            ? 2 : 1;
        out.append(group.mid(i, len));
        i += len - 1;
    }
    return out;
}

} // namespace

void AccentTable::setText(const QString &text)
{
    m_groups.clear();
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList groups = text.split(blanks, Qt::SkipEmptyParts);
    for (const QString &g : groups) {
        QStringList chars = splitCharacters(g);
        // A single-character group has nothing to cycle to, so it is dropped; "aàá e" keeps only
        // the first group.
        if (chars.size() > 1)
            m_groups.append(chars);
    }
}

QString AccentTable::cycle(const QString &ch, bool forward) const
{
    if (ch.isEmpty() || ch.trimmed().isEmpty())
        return {};
    for (const QStringList &group : m_groups) {
        const qsizetype at = group.indexOf(ch);
        if (at < 0)
            continue;
        const qsizetype n = group.size();
        // Wraps at both ends: with n = 3, forward from at = 2 gives (2+1)%3 = 0, and backward from
        // at = 0 gives (0+3-1)%3 = 2.
        return group.at(forward ? (at + 1) % n : (at + n - 1) % n);
    }
    return {};
}

QStringList AccentTable::sharedLines()
{
    QStringList *store = qwresoshare ? &qwresoshare->accentchars : nullptr;
    if (store && !store->isEmpty())
        return *store;
    TADStorageUnicode file;
    // The store is written only after a successful load, so a failed read is tried again on the
    // next call.
    if (!file.loadFromFile(CommonDataFolder + QStringLiteral("accentchars.txt")))
        return {};
    if (store)
        *store = file.Strings();
    return file.Strings();
}

} // namespace mirevo
