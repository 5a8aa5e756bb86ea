#pragma once
#include <QList>
#include <QString>
#include <QStringList>

namespace mirevo {

// Vocabulary tables shared by the document frame, the panes and the start page.

struct LanguageCode {
    QString code;
    QString name;
};
struct NumberStyle {
    QString name;
    int code;
};

extern const QStringList ImportExtensions;      // ".DOCX" ... ".LATEX" (11)
extern const QString ArabicListLetters;         // 28 letters, numbering style 5
extern const QString ArabicIndicDigits;         // U+0660..U+0669, numbering style 6
extern const QStringList RtlListPreviews;       // 3 previews of 8 characters
extern const QString LtrNumberStyleCodes;       // "1273"
extern const QString RtlNumberStyleCodes;       // "1456"
extern const QStringList BulletStyles;          // "Black Disc" ...
extern const QList<NumberStyle> LtrNumberStyles;
extern const QList<NumberStyle> RtlNumberStyles;
extern const QString ListTypeMarkerChars;       // first marker of list types 1..7
extern const QString BulletChars;               // two copies of the four bullets
extern const QString WordSeparators;            // 13 characters
extern const QStringList TypeAssistFileNames;   // "div.swords", ".words", ".ngrams", ".corr"
extern const QList<LanguageCode> TranslateLanguages; // 56
extern const QList<LanguageCode> TranslitLanguages;  // 21

} // namespace mirevo
