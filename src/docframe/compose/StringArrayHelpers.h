#pragma once
#include <QString>
#include <QStringList>

namespace mirevo {

// Takes the next token off the front of text: everything up to the first
// delimiter, which is removed together with the run of delimiters after it.
QString NextToken(QString &text, QChar delimiter);

// Adds the tokens of text to list. A run of delimiters separates like one;
// a text of delimiters only adds one empty token, an empty text none.
void SplitDelimited(const QString &text, QChar delimiter, QStringList &list);

// Sorts array[low..high] by ordinal comparison of UTF-16 code units
// (quicksort, middle element as pivot). Out-of-range bounds are clipped.
void SortStringArray(QStringList &array, int low, int high);

// Binary search in an array sorted as SortStringArray sorts; the index of
// text, or -1.
int FindInStringArray(const QStringList &array, const QString &text);

} // namespace mirevo
