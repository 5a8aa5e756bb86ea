/*
 * Stores user words in a SQLite file whose table holds one text column, reads them back in row
 * order and feeds them to a TNHunspell. ReadWords and AddWord return before opening anything when
 * the path is not an existing file; Create opens with ReadWriteCreate and adds the table only when
 * it is absent.
 */
#include "services/spell/UserWordList.h"

#include "services/SqliteDb.h"
#include "services/spell/TNHunspell.h"

#include <QFileInfo>

namespace mirevo {

QStringList UserWordList::ReadWords(const QString &path)
{
    QStringList words;
    if (!QFileInfo(path).isFile())
        return words;
    SqliteDatabase db(path, SqliteDatabase::ReadOnly);
    SqliteStatement st(db, QStringLiteral("select w from dic;"));
    while (st.step())
        words.append(st.text(0));
    return words;
}

int UserWordList::LoadInto(TNHunspell &dict, const QString &path, QString *error)
{
    QStringList words;
    // Only SqliteError is caught; the list then counts as empty, so no word is added and the
    // return is 0.
    try {
        words = ReadWords(path);
    } catch (const SqliteError &e) {
        if (error)
            *error = e.message();
        return 0;
    }
    int added = 0;
    for (const QString &w : words)
        added += dict.Add(w) ? 1 : 0;
    return added;
}

bool UserWordList::AddWord(const QString &path, const QString &word)
{
    if (!QFileInfo(path).isFile())
        return false;
    SqliteDatabase db(path, SqliteDatabase::ReadWrite);
    SqliteTransaction tr(db);
    SqliteStatement st(db, QStringLiteral("insert into dic values (?);"));
    st.bind(1, word);
    st.exec();
    // Commit comes only after exec, so an exec that throws never reaches the commit.
    tr.commit();
    return true;
}

void UserWordList::Create(const QString &path)
{
    SqliteDatabase db(path, SqliteDatabase::ReadWriteCreate);
    db.exec(QStringLiteral("create table if not exists dic (w text);"));
}

} // namespace mirevo
