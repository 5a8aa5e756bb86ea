#pragma once
#include <QString>
#include <QStringList>

namespace mirevo {

class TNHunspell;

// The user's own word list "user.tmd": a plain SQLite database with table
// dic (w), one word per row. Loaded dictionaries receive its words; words
// the user adds are appended to it.
class UserWordList {
public:
    static constexpr const char *FileName = "user.tmd";

    // The words in stored order; empty when the file is missing.
    // Throws SqliteError when the file exists but cannot be read.
    static QStringList ReadWords(const QString &path);
    // Hands every word to dict.Add; returns how many were accepted. A damaged
    // list never stops a dictionary from loading: its words are skipped and
    // *error (when given) says why.
    static int LoadInto(TNHunspell &dict, const QString &path, QString *error = nullptr);
    // Appends a word as given (untrimmed, even when already there). False
    // when the file is missing; throws SqliteError when writing fails.
    static bool AddWord(const QString &path, const QString &word);
    // Makes an empty list (the shipped copy), replacing nothing.
    static void Create(const QString &path);
};

} // namespace mirevo
