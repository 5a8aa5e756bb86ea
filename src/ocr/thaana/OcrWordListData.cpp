/*
 * Fills the OCR corrector's SQLite word lists with two kinds of data. One function adds a sound
 * code to every word in table d and indexes it. The other counts each run of three neighbouring
 * letter-mark pairs across a word list and writes one n-gram row per distinct run.
 */
#include "ocr/thaana/OcrWordListData.h"

#include "ocr/thaana/OcrCorrector.h"
#include "ocr/thaana/ThaanaSoundex.h"
#include "services/SqliteDb.h"

#include <map>
#include <tuple>

namespace mirevo {

void AddWordSoundCodes(SqliteDatabase &words)
{
    words.exec(QStringLiteral("ALTER TABLE d ADD COLUMN dp TEXT;"));
    {
        SqliteStatement read(words, QStringLiteral("SELECT rowid, w FROM d;"));
        SqliteStatement write(words, QStringLiteral("UPDATE d SET dp = ? WHERE rowid = ?;"));
        // All rows are read before any update, so the UPDATE never runs while the SELECT is still
        // stepping over the same table.
        std::vector<std::pair<qint64, QString>> rows;
        while (read.step())
            rows.emplace_back(read.int64(0), read.text(1));
        for (const auto &[rowid, w] : rows) {
            // Resetting before each rebind lets the one prepared statement serve every row.
            write.reset();
            write.bind(1, ThaanaSoundex(w)).bind(2, rowid).exec();
        }
    }
    words.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS d_sound ON d (dp);"
                              "CREATE INDEX IF NOT EXISTS d_word ON d (w);"));
}

void AddLetterPairRows(SqliteDatabase &ngrams, const QStringList &words)
{
    // The map keeps its keys in tuple order, which gives the sorted insert order; a repeated
    // triple only raises its count.
    std::map<std::tuple<QString, QString, QString>, qint64> counts;
    for (const QString &w : words) {
        const QList<OcrLetterPair> pairs = OcrLetterPairs(w.trimmed());
        // k covers only the inner pairs, so pairs p0..p3 give (p0,p1,p2) and (p1,p2,p3), and fewer
        // than three pairs give no triple.
        for (qsizetype k = 1; k + 1 < pairs.size(); ++k)
            ++counts[{pairs[k - 1].text(), pairs[k].text(), pairs[k + 1].text()}];
    }
    SqliteStatement ins(ngrams, QStringLiteral("insert into ngrams (linkin,word,linkout,strength) values (?,?,?,?);"));
    for (const auto &[key, strength] : counts) {
        ins.reset();
        ins.bind(1, std::get<0>(key)).bind(2, std::get<1>(key)).bind(3, std::get<2>(key)).bind(4, strength).exec();
    }
}

} // namespace mirevo
