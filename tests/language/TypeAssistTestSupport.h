/*
 * A scratch type-assist folder builds the per-language ngram store and word list through
 * TypeAssistFiles, and reads the learnt trigrams back as text. The ngram store is enciphered with
 * DataFilePassword; the word list is enciphered only when WordsEnciphered(iso) says so. makeNgrams
 * creates the file, while addTrigrams and rows open it without creating it, so they need
 * makeNgrams first.
 */
#pragma once
#include "common/TestSupport.h"
#include "language/typeassist/TypeAssistFiles.h"
#include "services/SqliteDb.h"
#include "services/codec/CodecPasswords.h"
#include "services/codec/EncipheredDatabase.h"

#include <QString>
#include <QStringList>

#include <tuple>
#include <vector>

namespace mirevo::test {

// A type-assist folder of the test's own: "<iso>.ngrams" and the word list
// made empty, as the shipped ones are.
struct TypeAssistFolder
{
    ScratchDir dir;
    // The path ends in a slash, as the program's folder variables do.
    QString folder() const { return dir.path() + u'/'; }
    QString ngrams(const QString &iso = QStringLiteral("eng")) const
    {
        return TypeAssistFiles::NgramsPath(folder(), iso);
    }
    QString words(const QString &iso = QStringLiteral("eng")) const { return TypeAssistFiles::WordsPath(folder(), iso); }

    void makeNgrams(const QString &iso = QStringLiteral("eng")) const
    {
        SqliteDatabase db = openEnciphered(ngrams(iso), DataFilePassword, SqliteDatabase::ReadWriteCreate);
        TypeAssistFiles::CreateNgramsSchema(db);
    }
    void makeWords(const QStringList &list, const QString &iso = QStringLiteral("eng")) const
    {
        // An empty password opens the word list unenciphered for languages whose word list is
        // stored that way.
        SqliteDatabase db = openEnciphered(words(iso), TypeAssistFiles::WordsEnciphered(iso) ? DataFilePassword : "",
                                           SqliteDatabase::ReadWriteCreate);
        TypeAssistFiles::CreateWordListSchema(db);
        for (const QString &w : list) {
            SqliteStatement s(db, QStringLiteral("insert into d (w) values (?)"));
            s.bind(1, w).exec();
        }
    }
    // Adds trigrams (linkin, word, linkout, strength) directly.
    void addTrigrams(const std::vector<std::tuple<QString, QString, QString, int>> &rows,
                     const QString &iso = QStringLiteral("eng")) const
    {
        SqliteDatabase db = TypeAssistFiles::OpenNgrams(ngrams(iso), SqliteDatabase::ReadWrite);
        for (const auto &[a, b, c, n] : rows) {
            SqliteStatement s(db, QStringLiteral("insert into ngrams (linkin,word,linkout,strength) values (?,?,?,?)"));
            s.bind(1, a).bind(2, b).bind(3, c).bind(4, n).exec();
        }
    }
    // Every row as "linkin word linkout=strength", in row order.
    QStringList rows(const QString &iso = QStringLiteral("eng")) const
    {
        SqliteDatabase db = TypeAssistFiles::OpenNgrams(ngrams(iso), SqliteDatabase::ReadOnly);
        // Rows come back in seqserial order. A repeated trigram keeps its place and only its
        // strength grows.
        SqliteStatement s(db, QStringLiteral("select linkin,word,linkout,strength from ngrams order by seqserial"));
        QStringList out;
        while (s.step())
            out.append(s.text(0) + u' ' + s.text(1) + u' ' + s.text(2) + u'=' + QString::number(s.int64(3)));
        return out;
    }
};

} // namespace mirevo::test
