#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace mirevo {

// Not empty, and every character a number character (Unicode Nd, Nl, No):
// "125" and "١٢٣" are, "12.5" and "12a" are not.
bool IsNumberText(QStringView text);
// Holds a strong right-to-left character (bidi class R or AL): Hebrew,
// Arabic and Thaana letters.
bool HasRtlCharacter(QStringView text);

// Tab-separated clipboard text: cells by tabs, rows by line breaks. A cell
// holding a tab, a line break or a leading quote is written in quotes with
// inner quotes doubled, and read back the same way. A last line break
// ends the text and adds no row.
QString ToTabText(const QList<QStringList> &rows);
QList<QStringList> FromTabText(const QString &text);

} // namespace mirevo
