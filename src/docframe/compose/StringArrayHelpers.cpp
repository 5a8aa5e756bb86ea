/*
 * Splits delimited text into tokens, and sorts and searches string lists by the raw numeric order
 * of their UTF-16 code units. NextToken consumes the front of a string in place, and
 * SplitDelimited calls it until nothing is left. SortStringArray and FindInStringArray share
 * compareUnits, so a list must be in SortStringArray's order before FindInStringArray can find
 * anything in it.
 */
#include "docframe/compose/StringArrayHelpers.h"

#include <algorithm>

namespace mirevo {

namespace {

// Ordinal order of UTF-16 code units (surrogates sort by their units, as
// the stored lists were sorted).
int compareUnits(const QString &a, const QString &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    const char16_t *pa = reinterpret_cast<const char16_t *>(a.constData());
    const char16_t *pb = reinterpret_cast<const char16_t *>(b.constData());
    for (qsizetype i = 0; i < n; ++i) {
        if (pa[i] != pb[i])
            return pa[i] < pb[i] ? -1 : 1;
    }
    // Equal prefixes put the shorter string first: "ab" against "abc" compares two equal units,
    // then 2 < 3 gives -1.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace

QString NextToken(QString &text, QChar delimiter)
{
    // With no delimiter the whole remaining text is the token and text is left empty.
    const qsizetype at = text.indexOf(delimiter);
    if (at < 0) {
        QString token = text;
        text.clear();
        return token;
    }
    // Example: "a,,b" with ',' gives "a", skips both commas (rest becomes 3) and leaves "b"; ",a"
    // gives an empty token and leaves "a".
    QString token = text.left(at);
    qsizetype rest = at + 1;
    while (rest < text.size() && text.at(rest) == delimiter)
        ++rest;
    text.remove(0, rest);
    return token;
}

void SplitDelimited(const QString &text, QChar delimiter, QStringList &list)
{
    // The list is appended to, never cleared. A trailing delimiter adds no empty token: "a,"
    // leaves nothing after "a", so the loop stops.
    QString rest = text;
    while (!rest.isEmpty())
        list.append(NextToken(rest, delimiter));
}

void SortStringArray(QStringList &array, int low, int high)
{
    low = std::max(low, 0);
    // An empty array makes high -1, so nothing runs.
    high = std::min<int>(high, int(array.size()) - 1);
    // Loop on the larger part, recurse on the smaller: depth stays log n.
    while (low < high) {
        // Copied, not referenced, because swaps move the elements around it.
        const QString pivot = array.at(low + (high - low) / 2);
        int i = low;
        int j = high;
        while (i <= j) {
            while (compareUnits(array.at(i), pivot) < 0)
                ++i;
            while (compareUnits(array.at(j), pivot) > 0)
                --j;
            if (i <= j) {
                if (i != j)
                    array.swapItemsAt(i, j);
                ++i;
                --j;
            }
        }
        // Recursing into the smaller side and looping on the larger keeps the stack depth
        // logarithmic.
        if (j - low < high - i) {
            SortStringArray(array, low, j);
            low = i;
        } else {
            SortStringArray(array, i, high);
            high = j;
        }
    }
}

// With duplicate entries, the index of any one of them may come back; an empty array gives -1.
int FindInStringArray(const QStringList &array, const QString &text)
{
    int low = 0;
    int high = int(array.size()) - 1;
    while (low <= high) {
        const int mid = low + (high - low) / 2;
        const int c = compareUnits(array.at(mid), text);
        if (c == 0)
            return mid;
        if (c < 0)
            low = mid + 1;
        else
            high = mid - 1;
    }
    return -1;
}

} // namespace mirevo
