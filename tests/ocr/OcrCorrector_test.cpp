/*
 * Checks OCR text correction against a small word list built for the suite. The list holds 490
 * generated filler words plus the known words, written once into an enciphered word database with
 * sound codes and a letter-pair database. Every fixture test reads those two files through
 * s_files. The tests check the built data, the correction of single words within a text, and that
 * the parallel form gives the same text as the serial one. They also check that a missing or
 * damaged file raises SqliteError and leaves the text unchanged. Two further tests read the
 * shipped lists and the choice between a user's copies and the shipped ones.
 */
#include "language/TypeAssistTestSupport.h"
#include "ocr/thaana/OcrCorrector.h"
#include "ocr/thaana/OcrWordListData.h"
#include "ocr/thaana/ThaanaSoundex.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace mirevo;

namespace {

QString u16(const char16_t *s) { return QString::fromUtf16(s); }

// The words the cases are about.
const char16_t *const KnownWords[] = {
    u"\u078B\u07A8\u0788\u07AC\u0780\u07A8",                                     // dhivehi
    u"\u078B\u07A8\u0788\u07AC\u0780\u07A8\u0783\u07A7\u0787\u07B0\u0796\u07AC", // dhivehiraajje
    u"\u078B\u07A8\u0783\u07A8\u0787\u07AA\u0785\u07AA\u0782\u07B0",             // dhiriulhun
    u"\u0786\u07A6\u0782\u0791\u07AA",                                           // kandu
    u"\u0786\u07AA\u078B\u07A8\u0782\u07B0",                                     // kudhin
    u"\u0783\u07A7\u0787\u07B0\u0796\u07AC",                                     // raajje
    u"\u0789\u07A7\u078D\u07AC",                                                 // maale
    u"\u0789\u07A9\u0780\u07AA\u0782\u07B0",                                     // meehun
    u"\u0780",
    u"\u0781",
};

// 490 words of letters the known words do not use, so they add no letter
// pair next to the known words' pairs.
QStringList fillerWords()
{
    // The marks are shared with the known words, but every filler pair starts with one of these
    // letters, so no filler pair equals a known word's pair.
    const char16_t letters[] = {0x0784, 0x078A, 0x078E, 0x078C, 0x0790, 0x079D, 0x0797, 0x0792, 0x0795, 0x078F};
    const char16_t marks[] = {0x07A6, 0x07A8, 0x07AA, 0x07AC, 0x07AE, 0x07A7, 0x07A9, 0x07AB, 0x07AD, 0x07AF, 0x07B0};
    QStringList words;
    // The loop runs until 490 distinct words exist. A duplicate is skipped and n moves on, and the
    // arithmetic has no randomness, so every run builds the same list.
    for (int n = 0; words.size() < 490; ++n) {
        QString w;
        // For n = 0, x = 13 gives letters[3] (13 % 10) and marks[1] ((13 / 10) % 11).
        int x = n * 7919 + 13;
        // The word length cycles with n: n = 0 gives 2 syllables, n = 1 gives 3, n = 2 gives 4.
        const int syllables = 2 + n % 3;
        for (int s = 0; s < syllables; ++s) {
            w += QChar(letters[x % 10]);
            w += QChar(marks[(x / 10) % 11]);
            // For n = 0 and s = 0, x becomes 13 / 7 + 31 + 0 = 32, so the next syllable takes
            // letters[2] and marks[3].
            x = x / 7 + 31 * (s + 1) + n;
        }
        if (!words.contains(w))
            words << w;
    }
    return words;
}

// div.swords and div.ngrams of the 500 words, enciphered as shipped; made
// once for the suite.
class OcrCorrector : public ::testing::Test
{
protected:
    // Runs once before the first fixture test. The files it writes are shared, so no test may
    // modify them.
    static void SetUpTestSuite()
    {
        // The folder is held through a static pointer so it outlives each test until
        // TearDownTestSuite deletes it.
        s_folder = new test::TypeAssistFolder;
        QStringList words = fillerWords();
        for (const char16_t *w : KnownWords)
            words << u16(w);
        const QString iso = QStringLiteral("div");
        s_files = {s_folder->words(iso), s_folder->ngrams(iso)};
        {
            // Each database lives in its own block, so its handle goes out of scope right after
            // the commit and before the next file is written.
            SqliteDatabase db = openEnciphered(s_files.words, DataFilePassword, SqliteDatabase::ReadWriteCreate);
            SqliteTransaction tx(db);
            TypeAssistFiles::CreateWordListSchema(db);
            SqliteStatement ins(db, QStringLiteral("insert into d (w) values (?);"));
            for (const QString &w : words) {
                // Resetting before each bind lets one prepared insert serve all 500 words.
                ins.reset();
                ins.bind(1, w).exec();
            }
            // Sound codes are added after every word is inserted and inside the same transaction.
            // This lets the WordListData test expect a six-character dp on every row.
            AddWordSoundCodes(db);
            tx.commit();
        }
        {
            SqliteDatabase db = openEnciphered(s_files.ngrams, DataFilePassword, SqliteDatabase::ReadWriteCreate);
            SqliteTransaction tx(db);
            TypeAssistFiles::CreateNgramsSchema(db);
            // The pairs come from the same 500 words as the word list, so the two files describe
            // the same words.
            AddLetterPairRows(db, words);
            tx.commit();
        }
    }
    static void TearDownTestSuite()
    {
        delete s_folder;
        s_folder = nullptr;
    }

    // Corrects a copy and returns it, leaving the caller's text untouched.
    static QString corrected(const QString &text)
    {
        QString t = text;
        CorrectOcrText(t, s_files);
        return t;
    }

    static test::TypeAssistFolder *s_folder;
    static OcrWordLists s_files;
};

// Out-of-class definitions for the static members; s_folder stays null until SetUpTestSuite runs.
test::TypeAssistFolder *OcrCorrector::s_folder = nullptr;
OcrWordLists OcrCorrector::s_files;

} // namespace

TEST_F(OcrCorrector, WordListData)
{
    SqliteDatabase words = openEnciphered(s_files.words, DataFilePassword, SqliteDatabase::ReadOnly);
    // 500 is the 490 fillers plus the 10 known words. The second count shows that no row lacks a
    // six-character code.
    EXPECT_EQ(words.scalar(QStringLiteral("select count(*) from d")).toInt(), 500);
    EXPECT_EQ(words.scalar(QStringLiteral("select count(*) from d where dp is null or length(dp) <> 6")).toInt(), 0);
    SqliteStatement q(words, QStringLiteral("select dp from d where w = ?"));
    q.bind(1, u16(KnownWords[0]));
    ASSERT_TRUE(q.step());
    EXPECT_EQ(q.text(0), ThaanaSoundex(u16(KnownWords[0])));

    // dhivehi and dhivehiraajje both go DHI, VE, HI: strength 2 at the
    // word start; each word ends once.
    SqliteDatabase ngrams = openEnciphered(s_files.ngrams, DataFilePassword, SqliteDatabase::ReadOnly);
    SqliteStatement s(ngrams, QStringLiteral("select strength from ngrams where linkin = ? and word = ? and linkout = ?"));
    s.bind(1, u16(u"#.bos")).bind(2, u16(u"\u078B\u07A8")).bind(3, u16(u"\u0788\u07AC"));
    ASSERT_TRUE(s.step());
    EXPECT_EQ(s.int64(0), 2);
    // Reset lets the same statement be bound again for the word-end lookup.
    s.reset();
    s.bind(1, u16(u"\u0788\u07AC")).bind(2, u16(u"\u0780\u07A8")).bind(3, u16(u"#eos"));
    ASSERT_TRUE(s.step());
    EXPECT_EQ(s.int64(0), 1);
}

TEST_F(OcrCorrector, CorrectsWords)
{
    struct Case
    {
        const char *what;
        const char16_t *text, *corrected;
    };
    // Every non-empty result begins with one blank. Runs of blanks become one and trailing blanks
    // are dropped, so "  h   h  " comes out as " h h". Unknown words with no candidate, digits and
    // punctuation pass through unchanged.
    const Case cases[] = {
        {"a missing mark restored", u"\u0786\u07A6\u0782\u0791", u" \u0786\u07A6\u0782\u0791\u07AA"},
        {"EEBEEFILI read for IBIFILI", u"\u078B\u07A8\u0788\u07AC\u0780\u07A9", u" \u078B\u07A8\u0788\u07AC\u0780\u07A8"},
        {"LAAMU read for LHAVIYANI", u"\u078B\u07A8\u0783\u07A8\u0787\u07AA\u078D\u07AA\u0782\u07B0",
         u" \u078B\u07A8\u0783\u07A8\u0787\u07AA\u0785\u07AA\u0782\u07B0"},
        // EYBEYFILI for EBEFILI: no letter pair helps, the sound code does.
        {"a word replaced through its sound code", u"\u0789\u07A7\u078D\u07AD", u" \u0789\u07A7\u078D\u07AC"},
        {"a listed word stays", u"\u0789\u07A9\u0780\u07AA\u0782\u07B0", u" \u0789\u07A9\u0780\u07AA\u0782\u07B0"},
        {"an unknown word without candidates stays", u"\u0785\u0785\u0785", u" \u0785\u0785\u0785"},
        {"several blanks collapse", u"  \u0780   \u0781  ", u" \u0780 \u0781"},
        // A mark alone: only the word-start pair carries it.
        {"a word of one mark", u"\u07A8", u" \u07A8"},
        // Punctuation and digits around a word are no part of it.
        {"a full stop stays", u"\u0789\u07A7\u078D\u07AD.", u" \u0789\u07A7\u078D\u07AC."},
        {"digits stay", u"2011 (\u0780)", u" 2011 (\u0780)"},
        {"nothing", u"", u""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(corrected(u16(c.text)), u16(c.corrected)) << c.what;
}

TEST_F(OcrCorrector, HalvesTogetherEqualTheWhole)
{
    // A letter, a blank and a letter: the first half is the letter and the
    // blank, the second the last letter.
    QString three = u16(u"\u0780 \u0781");
    // The parallel form corrects two halves and joins them; these cases check that the join
    // neither loses nor doubles a blank.
    CorrectOcrTextParallel(three, s_files);
    EXPECT_EQ(three, u16(u" \u0780 \u0781"));
    // No blank after the middle: corrected whole, the other half empty.
    QString oneWord = u16(u"\u078B\u07A8\u0788\u07AC\u0780\u07A9");
    CorrectOcrTextParallel(oneWord, s_files);
    EXPECT_EQ(oneWord, u16(u" \u078B\u07A8\u0788\u07AC\u0780\u07A8"));

    QString text;
    const char16_t *const words[] = {u"\u0786\u07A6\u0782\u0791", u"\u078B\u07A8\u0788\u07AC\u0780\u07A9",
                                     u"\u078B\u07A8\u0783\u07A8\u0787\u07AA\u078D\u07AA\u0782\u07B0",
                                     u"\u0789\u07A7\u078D\u07AD.", u"\u0785\u0785\u0785", u"2011"};
    // Forty words with three blanks after i = 0, 7, 14 and so on. Since runs of blanks collapse
    // and each word gets one blank before it, the result holds exactly 40 blanks.
    for (int i = 0; i < 40; ++i)
        text += u16(words[i % 6]) + (i % 7 == 0 ? QStringLiteral("   ") : QStringLiteral(" "));
    QString parallel = text;
    CorrectOcrTextParallel(parallel, s_files);
    // The serial result is the reference, so any difference made at the join of the halves shows
    // up here.
    EXPECT_EQ(parallel, corrected(text));
    EXPECT_TRUE(parallel.startsWith(u' '));
    EXPECT_EQ(parallel.count(u' '), 40);
}

TEST_F(OcrCorrector, MissingOrDamagedFiles)
{
    const QString text = u16(u"\u0786\u07A6\u0782\u0791");
    // Each file in turn points to a path that does not exist, while the other stays valid.
    for (const OcrWordLists &files : {OcrWordLists{s_files.words, s_files.ngrams + QStringLiteral(".gone")},
                                      OcrWordLists{s_files.words + QStringLiteral(".gone"), s_files.ngrams}}) {
        QString t = text;
        EXPECT_THROW(CorrectOcrText(t, files), SqliteError);
        EXPECT_THROW(CorrectOcrTextParallel(t, files), SqliteError);
        // Both calls come before this check, so neither may leave a partly corrected text behind
        // when it throws.
        EXPECT_EQ(t, text);
    }
    // A file that is no enciphered database fails at its first statement.
    test::ScratchDir dir;
    QFile junk(dir.file(QStringLiteral("div.ngrams")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x' make a file that opens but is not a database.
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    QString t = text;
    try {
        CorrectOcrTextParallel(t, {s_files.words, junk.fileName()});
        FAIL() << "no error";
    } catch (const SqliteError &e) {
        // SQLite result code 26 is SQLITE_NOTADB, which shows the failure came from the file's
        // content rather than from its absence.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("SQLite Error 26 - "))) << e.message().toStdString();
    }
    EXPECT_EQ(t, text);
}

TEST(OcrCorrectorShippedData, WordListsCarrySoundCodesAndLetterPairs)
{
    const QString folder = test::shareDir() + QStringLiteral("typeassist/");
    SqliteDatabase words = openEnciphered(folder + QStringLiteral("div.swords"), DataFilePassword, SqliteDatabase::ReadOnly);
    EXPECT_GT(words.scalar(QStringLiteral("select count(*) from d")).toInt(), 100000);
    EXPECT_EQ(words.scalar(QStringLiteral("select count(*) from d where dp is null or length(dp) <> 6")).toInt(), 0);
    // Sampled rows carry their own word's code.
    SqliteStatement sample(words, QStringLiteral("select w, dp from d where rowid % 997 = 0"));
    int sampled = 0;
    while (sample.step()) {
        EXPECT_EQ(sample.text(1), ThaanaSoundex(sample.text(0))) << sample.text(0).toStdString();
        ++sampled;
    }
    EXPECT_GT(sampled, 100);
    // Both look-ups of the corrector have an index.
    SqliteStatement plan(words, QStringLiteral("explain query plan SELECT w,dp FROM d where dp = ? ;"));
    ASSERT_TRUE(plan.step());
    // Column 3 of a query plan row holds its detail text. The word lookup accepts any text
    // containing INDEX, so a covering index also passes.
    EXPECT_TRUE(plan.text(3).contains(QStringLiteral("USING INDEX"))) << plan.text(3).toStdString();
    SqliteStatement exactPlan(words, QStringLiteral("explain query plan SELECT w FROM d where w = ? ;"));
    ASSERT_TRUE(exactPlan.step());
    EXPECT_TRUE(exactPlan.text(3).contains(QStringLiteral("INDEX"))) << exactPlan.text(3).toStdString();

    // DHI begins "dhivehi" and many more words.
    SqliteDatabase ngrams = openEnciphered(folder + QStringLiteral("div.ngrams"), DataFilePassword, SqliteDatabase::ReadOnly);
    SqliteStatement s(ngrams, QStringLiteral("select strength from ngrams where linkin = ? and word = ? and linkout = ?"));
    s.bind(1, u16(u"#.bos")).bind(2, u16(u"\u078B\u07A8")).bind(3, u16(u"\u0788\u07AC"));
    ASSERT_TRUE(s.step());
    // Above 10 shows the pair starting many shipped words, against a strength of 2 in the small
    // built list.
    EXPECT_GT(s.int64(0), 10);
}

TEST(OcrCorrectorShippedData, AUsersWordListsWithoutTheCorrectorsTablesGiveWayToTheShippedOnes)
{
    const QString shipped = test::shareDir() + QStringLiteral("typeassist/");
    test::ScratchDir dir;
    const QString user = dir.path() + u'/';
    // Only the words path goes through the lambda; the ngrams path is checked beside it at each
    // step.
    const auto wordsFile = [&] { return ChooseDhivehiWordLists(user, shipped).words; };
    // None in the user's folder.
    EXPECT_EQ(wordsFile(), shipped + QStringLiteral("div.swords"));
    // A copy made before the sound codes were shipped: words without dp.
    {
        SqliteDatabase db = openEnciphered(user + QStringLiteral("div.swords"), DataFilePassword,
                                           SqliteDatabase::ReadWriteCreate);
        db.exec(QStringLiteral("create table d (w text);"));
    }
    EXPECT_EQ(wordsFile(), shipped + QStringLiteral("div.swords"));
    // The ngrams file follows the words file's choice.
    EXPECT_EQ(ChooseDhivehiWordLists(user, shipped).ngrams, shipped + QStringLiteral("div.ngrams"));
    // The user's own copies once they hold the codes.
    {
        SqliteDatabase db = openEnciphered(user + QStringLiteral("div.swords"), DataFilePassword, SqliteDatabase::ReadWrite);
        // Adding the dp column alone, with no codes filled in, is enough for the user's copy to be
        // chosen.
        db.exec(QStringLiteral("alter table d add column dp text;"));
    }
    EXPECT_EQ(wordsFile(), user + QStringLiteral("div.swords"));
    // The user's ngrams path is chosen although no such file was ever written, so the choice rests
    // on the words file alone.
    EXPECT_EQ(ChooseDhivehiWordLists(user, shipped).ngrams, user + QStringLiteral("div.ngrams"));
}
