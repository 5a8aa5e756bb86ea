#pragma once
#include "services/SqliteDb.h"

#include <QString>

namespace mirevo {

// The per-language type-assist files of UserTypeAssistFolder, named after
// the document language's ISO 639-2 code: "<iso>.ngrams" (enciphered),
// "<iso>.words" (plain; Dhivehi has the enciphered "div.swords" instead)
// and "<iso>.corr" (enciphered). Type assist is available for a language
// exactly when its .ngrams file exists.
namespace TypeAssistFiles {

// Sentence markers stored as words.
inline constexpr char16_t BeginOfSentence[] = u"#.bos";
inline constexpr char16_t EndOfSentence[] = u"#.eos";

QString NgramsPath(const QString &folder, const QString &iso);
QString WordsPath(const QString &folder, const QString &iso);
QString CorrectionsPath(const QString &folder, const QString &iso);
// Only "div.swords" of the word lists is enciphered.
bool WordsEnciphered(const QString &iso);
bool Available(const QString &folder, const QString &iso);

// Opens an existing file under its key; raises SqliteError when it is
// missing, is no database, has another key or lacks its table.
SqliteDatabase OpenNgrams(const QString &path, SqliteDatabase::OpenMode mode);
SqliteDatabase OpenWords(const QString &path, bool enciphered, SqliteDatabase::OpenMode mode);
SqliteDatabase OpenCorrections(const QString &path, SqliteDatabase::OpenMode mode);

// The tables of the files, with their keys and indexes.
void CreateNgramsSchema(SqliteDatabase &db);
void CreateWordListSchema(SqliteDatabase &db);
void CreateCorrectionsSchema(SqliteDatabase &db);

// The Dhivehi store also holds the OCR corrector's letter-pair rows: each
// of linkin, word and linkout one Thaana letter (U+0780 to U+07B1) with its
// vowel mark, or the word start "#.bos" or word end "#eos". This condition
// (to follow a WHERE) leaves them out of the suggestions.
inline constexpr char NotLetterPairRow[] =
    " and not (length(word) <= 2 and unicode(word) between 1920 and 1969"
    " and (linkin = '#.bos' or (length(linkin) <= 2 and unicode(linkin) between 1920 and 1969))"
    " and (linkout = '#eos' or (length(linkout) <= 2 and unicode(linkout) between 1920 and 1969)))";

// The message shown when a file exists but cannot be opened.
QString CannotOpenMessage(const QString &reason);

// The text as a LIKE pattern matching itself literally (with ESCAPE '\').
QString EscapeLike(const QString &text);

} // namespace TypeAssistFiles

} // namespace mirevo
