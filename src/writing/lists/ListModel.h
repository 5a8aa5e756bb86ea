#pragma once
// The list model of the compose document, without widgets (the Lists
// pane, export and import read it too).
//
// A list is a cover, a DIV with id "listcover" (IsListCover), whose direct
// P children with "listitem" are its items (IsListItem); each item carries
// its whole marker text in "bval", which the document's style sheet shows
// in front of it. A nested list is a cover one level deeper standing among
// the items of its parent. Cover attributes:
//
//   dir         "ltr" or "rtl"
//   lvl         nesting level 1 to 4
//   olist       "1" on numbered lists only
//   ltype       numbering style code (StyleCode)
//   lstart      number of the first item
//   lbullet     the bullet of a bullet list
//   lseperator  appended to every marker (the name is spelt so)
#include "docframe/ListCovers.h"
#include "services/Vocabulary.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace mirevo {

namespace engine {
class Element;
}

namespace ListAttr {
inline const QString Dir = QStringLiteral("dir"), Level = QStringLiteral("lvl"), Ordered = QStringLiteral("olist"),
                     Type = QStringLiteral("ltype"), Start = QStringLiteral("lstart"), Bullet = QStringLiteral("lbullet"),
                     Separator = QStringLiteral("lseperator"), Item = QStringLiteral("listitem"),
                     Marker = QStringLiteral("bval"), Toc = QStringLiteral("toc");
}

// Numbering styles (ltype). Any other code gives an empty marker.
enum StyleCode {
    DecimalStyle = 1,
    LowerLatinStyle = 2,
    UpperLatinStyle = 3,
    ThaanaStyle = 4,
    ArabicLetterStyle = 5,
    ArabicDigitStyle = 6,
    LowerRomanStyle = 7,
    UpperRomanStyle = 8,
};

// The services' vocabulary holds the tables: BulletChars (four bullets per
// direction), ArabicListLetters, ArabicIndicDigits and the level cycles
// LtrNumberStyleCodes and RtlNumberStyleCodes.
inline constexpr int BulletCount = 4;
// Bullet `index` (0 to 3) of a direction; empty for another index.
QString BulletFor(bool rtl, int index);

// Lower- or upper-case Roman numeral; empty for 0 or less.
QString IntToRoman(qint64 value, bool upperCase);

// A list attribute's number: a whole decimal number (an optional sign and
// digits, blanks around allowed) within 64 bits; anything else reads 0,
// like a missing one.
qint64 ListNumber(QStringView text);
bool IsListNumber(QStringView text);

// The marker of item `index` (0 for the first) of a list of style `ltype`
// whose first item is number `lstart`, without the separator. Letter styles
// follow the repeat rule: letter m of the alphabet written r times, where
// m starts at lstart and r at 1 and, past the end of the alphabet, m goes
// back to 1 and r grows (a, ..., z, aa, ..., zz, aaa); a start beyond the
// alphabet begins at the doubled first letter, a letter index below 1 gives
// an empty marker. Roman numerals above MaxRomanValue are written in
// decimal digits.
QString MarkerFor(int ltype, qint64 index, qint64 lstart);
inline constexpr qint64 MaxRomanValue = 100000;

// The numbering code a nested list takes under a list of code `ltype`
// (the direction's level cycle; a code not in it gives the cycle's first).
int NextStyleCode(int ltype, bool rtl);
// The bullet a nested bullet list takes under `bullet`.
QString NextBullet(const QString &bullet);

// The items of a cover, in order.
QList<engine::Element *> ListItems(const engine::Element *cover);
// What RenumberList writes into each item's bval, in order.
QStringList ItemMarkers(const engine::Element *cover);

// Attribute text of a value (for building markup): & < > " escaped.
QString AttributeText(const QString &value);

} // namespace mirevo
