// Build tool: writes the shipped type-assist folder.
//   mirevo_typeassist --out <dir> --corrections <eng-corrections.txt>
//                     [--english-dic <en_US.dic>] [--thaana-words <list>]
// eng.ngrams: an empty n-gram store; div.ngrams: the letter-pair rows of the
// Thaana words, which the OCR corrector reads (both enciphered); eng.words:
// the stems of the Hunspell dictionary (plain); div.swords: the Thaana word
// list with each word's sound code (enciphered); eng.corr: the listed
// corrections, div.corr: none (enciphered). Each file is made aside and
// renamed into place.
#include "language/typeassist/TypeAssistFiles.h"
#include "ocr/thaana/OcrWordListData.h"
#include "services/SqliteDb.h"
#include "services/codec/CodecPasswords.h"
#include "services/codec/EncipheredDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <functional>

using namespace mirevo;

namespace {

QStringList readLines(const QString &path, const char *encoding = "UTF-8")
{
    // Text mode turns CRLF line ends into LF, and an open failure is thrown as a SqliteError so
    // that main's single catch reports it.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw SqliteError(14, QStringLiteral("Cannot open file %1").arg(path));
    QTextStream in(&f);
    // An encoding name that Qt does not know falls back to UTF-8.
    in.setEncoding(QStringConverter::encodingForName(encoding).value_or(QStringConverter::Utf8));
    QStringList lines;
    while (!in.atEnd())
        lines.append(in.readLine());
    return lines;
}

// The stems of a Hunspell .dic: the first line is the count; each entry is
// the word, then "/" and its affix flags. The en_US dictionary is UTF-8.
QStringList dictionaryStems(const QString &dic)
{
    QStringList lines = readLines(dic);
    if (!lines.isEmpty())
        lines.removeFirst();
    QStringList stems;
    QSet<QString> seen;
    for (const QString &line : lines) {
        // Only the text before the first slash is kept, so "cat/SM" gives "cat"; a line without a
        // slash is kept whole, and a repeated stem keeps only its first place in the list.
        const QString stem = line.section(u'/', 0, 0).trimmed();
        if (!stem.isEmpty() && !seen.contains(stem)) {
            seen.insert(stem);
            stems.append(stem);
        }
    }
    return stems;
}

void make(const QString &target, const char *password, const std::function<void(SqliteDatabase &)> &fill)
{
    // The plain database is built in a temporary folder, which is removed when work goes out of
    // scope, and only the copy reaches the target.
    QTemporaryDir work;
    if (!work.isValid())
        throw SqliteError(14, QStringLiteral("Cannot create a temporary folder"));
    const QString plain = work.filePath(QStringLiteral("plain.db"));
    {
        SqliteDatabase db(plain, SqliteDatabase::ReadWriteCreate);
        SqliteTransaction tx(db);
        fill(db);
        tx.commit();
    }
    // The plain file is copied to the target under the given password; eng.words passes "" for
    // this.
    copyDatabaseFile(plain, QByteArray(), target, QByteArray(password));
}

void wordList(SqliteDatabase &db, const QStringList &words)
{
    TypeAssistFiles::CreateWordListSchema(db);
    SqliteStatement ins(db, QStringLiteral("insert into d (w) values (?);"));
    for (const QString &w : words) {
        // One prepared statement is reused for every word, so it has to be reset before each new
        // value is bound.
        ins.reset();
        ins.bind(1, w).exec();
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString out, corrections, englishDic, thaanaWords;
    const QStringList args = app.arguments();
    // Arguments are read as flag and value pairs; an unknown flag skips its value, a lone trailing
    // argument is ignored, and a repeated flag keeps its last value.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == u"--out")
            out = args[i + 1];
        else if (args[i] == u"--corrections")
            corrections = args[i + 1];
        else if (args[i] == u"--english-dic")
            englishDic = args[i + 1];
        else if (args[i] == u"--thaana-words")
            thaanaWords = args[i + 1];
    }
    if (out.isEmpty() || corrections.isEmpty()) {
        std::fprintf(stderr, "usage: mirevo_typeassist --out <dir> --corrections <file> "
                             "[--english-dic <file>] [--thaana-words <file>]\n");
        return 2;
    }
    try {
        QDir().mkpath(out);
        const QString dir = QDir(out).absolutePath() + u'/';
        QStringList thaana;
        // Each Thaana word is trimmed and blank lines are dropped; this one list feeds both
        // div.ngrams and div.swords.
        if (!thaanaWords.isEmpty())
            for (const QString &w : readLines(thaanaWords))
                if (!w.trimmed().isEmpty())
                    thaana.append(w.trimmed());

        make(TypeAssistFiles::NgramsPath(dir, QStringLiteral("eng")), DataFilePassword,
             [](SqliteDatabase &db) { TypeAssistFiles::CreateNgramsSchema(db); });
        make(TypeAssistFiles::NgramsPath(dir, QStringLiteral("div")), DataFilePassword, [&](SqliteDatabase &db) {
            TypeAssistFiles::CreateNgramsSchema(db);
            AddLetterPairRows(db, thaana);
        });

        // Without a dictionary, eng.words is still made, with no words in it.
        const QStringList english = englishDic.isEmpty() ? QStringList() : dictionaryStems(englishDic);
        make(TypeAssistFiles::WordsPath(dir, QStringLiteral("eng")), "",
             [&](SqliteDatabase &db) { wordList(db, english); });
        make(TypeAssistFiles::WordsPath(dir, QStringLiteral("div")), DataFilePassword, [&](SqliteDatabase &db) {
            wordList(db, thaana);
            AddWordSoundCodes(db);
        });

        QList<QPair<QString, QString>> pairs;
        // Comment lines starting with '#' and blank lines are skipped; every other line must be
        // exactly two non-blank tab-separated columns, as "teh\tthe", or the run stops with exit
        // code 1 and the files already made are left as they are.
        for (const QString &line : readLines(corrections)) {
            if (line.startsWith(u'#') || line.trimmed().isEmpty())
                continue;
            const QStringList cols = line.split(u'\t');
            if (cols.size() != 2 || cols[0].trimmed().isEmpty() || cols[1].trimmed().isEmpty())
                throw SqliteError(1, QStringLiteral("%1: bad line \"%2\"").arg(corrections, line));
            pairs.append({cols[0].trimmed(), cols[1].trimmed()});
        }
        make(TypeAssistFiles::CorrectionsPath(dir, QStringLiteral("eng")), DataFilePassword, [&](SqliteDatabase &db) {
            TypeAssistFiles::CreateCorrectionsSchema(db);
            SqliteStatement ins(db, QStringLiteral("insert into corrections (misspelt,word) values (?,?);"));
            for (const auto &p : pairs) {
                ins.reset();
                ins.bind(1, p.first).bind(2, p.second).exec();
            }
        });
        make(TypeAssistFiles::CorrectionsPath(dir, QStringLiteral("div")), DataFilePassword,
             [](SqliteDatabase &db) { TypeAssistFiles::CreateCorrectionsSchema(db); });
    } catch (const SqliteError &e) {
        std::fprintf(stderr, "mirevo_typeassist: %s\n", e.what());
        return 1;
    }
    return 0;
}
