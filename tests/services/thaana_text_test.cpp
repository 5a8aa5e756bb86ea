// Thaana text helpers: one table per function; the transliteration table
// has at least one row per numbered rule.
#include "services/thaana/ThaanaText.h"

#include <gtest/gtest.h>

using namespace mirevo;

namespace {

// Turns a char16_t literal into a QString, reading up to the terminating zero, so the tables can
// hold UTF-16 literals directly.
QString u(const char16_t *s) { return QString::fromUtf16(s); }

} // namespace

// Each row names the numbered rule it exercises. In the phonetic output, 'c' is the sukun, and a
// vowel at word start gets the carrier 'a' before its vowel letter, so "e" gives "ae" and "a"
// gives "aw".
TEST(ThaanaText, LatinToPhoneticRules)
{
    struct Row {
        const char *rule;
        const char16_t *latin;
        const char16_t *phonetic;
    };
    const Row rows[] = {
        {"empty", u"", u""},
        {"1: c alone gives nothing", u"c", u""},
        {"1: c before a vowel", u"ca", u"aw"},
        {"2: upper case folds", u"BAB", u"bwb"},
        {"2: upper-case C becomes a sukun", u"bC", u"bc"},
        {"3: w and x", u"wax", u"VwR"},
        {"4: a at word start", u"a", u"aw"},
        {"4: e at word start", u"e", u"ae"},
        {"4: u at word start", u"u", u"au"},
        {"4: i at word start", u"i", u"ai"},
        {"4: o at word start", u"o", u"ao"},
        {"4: vowel after a blank", u"b a", u"bc aw"},
        {"5: a inside a word", u"ba", u"bw"},
        {"6: d at start", u"d", u"D"},
        {"6: d after a vowel", u"ad", u"awD"},
        {"6: d after a letter in no set", u"xd", u"Rd"},
        {"7: t at start", u"t", u"T"},
        {"7: t after a letter in no set", u"xt", u"Rt"},
        {"8: sh inside a word", u"ash", u"awS"},
        {"9: sh at word start", u"sha", u"xw"},
        {"10: lh", u"lh", u"L"},
        {"11: th", u"th", u"t"},
        {"11: th inside a word", u"tha", u"tw"},
        {"12: ch", u"cha", u"Cw"},
        {"12: ch after a vowel", u"ach", u"awC"},
        {"13: gn", u"gn", u"N"},
        {"14: dh", u"dha", u"dw"},
        {"15: kh", u"kh", u"K"},
        {"16: gh", u"gh", u"G"},
        {"17: aa at start", u"aa", u"aW"},
        {"17: aa", u"baa", u"bW"},
        {"18: ey", u"bey", u"bE"},
        {"19: ee", u"bee", u"bI"},
        {"20: oo", u"boo", u"bU"},
        {"21: oa", u"boa", u"bO"},
        {"22: s before a consonant", u"sk", u"sck"},
        {"22: s before a full stop", u"bus.", u"busc."},
        {"22: t (from th) before a full stop", u"bath.", u"bwtc."},
        {"23: ai", u"bai", u"bwtc"},
        {"24: doubled consonant", u"bb", u"acb"},
        {"24: doubled consonant in a word", u"abba", u"awacbw"},
        {"25: doubled consonant after a sukun", u"sbb", u"Sc"},
        {"26: h ending a word after a vowel", u"bah.", u"bwac."},
        {"27: e after a", u"bae", u"bwae"},
        {"27: a after e", u"bea", u"beaw"},
        {"27: i after e", u"bei", u"beai"},
        {"27: o after e", u"beo", u"beao"},
        {"27: u after a", u"bau", u"bwau"},
        {"27: the same vowel twice", u"buu", u"buu"},
        {"28: ay", u"bay", u"bwai"},
        {"29: ii", u"bii", u"bI"},
        {"30: Ive before a break", u"beeve.", u"bIveae."},
        {"31: apostrophe after a consonant", u"b'", u"bc"},
        {"31: apostrophe after a vowel", u"ba'", u"bw"},
        {"31: apostrophe after s", u"s'", u"scc"},
        {"32: consonant after n and two sukuns", u"n'b", u"nb"},
        {"33: sukun between consonants", u"bk", u"bck"},
        {"33: none after r", u"rk", u"rk"},
        {"34: sukun before a break", u"b.", u"bc."},
        {"34: none after r", u"bar ", u"bwr "},
        {"35: digits and q pass", u"q9b1", u"q9b1"},
        {"35: outside Windows-1252 passes", u"b\u0791\u20ac", u"b\u0791\u20ac"},
        {"word", u"dhivehi", u"divehi"},
        {"word", u"salaam ", u"swlWmc "},
    };
    // The failure message prints the rule label and the Latin input, so a broken row can be found
    // in the table.
    for (const Row &r : rows)
        EXPECT_EQ(LatinToPhonetic(u(r.latin)), u(r.phonetic)) << r.rule << ": " << QString(u(r.latin)).toStdString();
}

// Every phonetic letter maps to exactly one code point. Letters outside the map pass through
// unchanged, and control characters other than CR, LF and tab become a blank.
TEST(ThaanaText, PhoneticToThaanaTable)
{
    struct Row {
        char16_t letter;
        char16_t thaana;
    };
    const Row rows[] = {
        {u' ', 0x0020},  {u',', 0x060C},  {u'?', 0x061F},  {u'a', 0x0787},  {u'A', 0x07A2},
        {u'b', 0x0784},  {u'B', 0x079E},  {u'c', 0x07B0},  {u'C', 0x0797},  {u'd', 0x078B},  {u'D', 0x0791},
        {u'e', 0x07AC},  {u'E', 0x07AD},  {u'f', 0x078A},  {u'F', 0x079F},  {u'g', 0x078E},  {u'G', 0x07A3},
        {u'h', 0x0780},  {u'H', 0x0799},  {u'i', 0x07A8},  {u'I', 0x07A9},  {u'j', 0x0796},  {u'J', 0x079B},
        {u'k', 0x0786},  {u'K', 0x079A},  {u'l', 0x078D},  {u'L', 0x0785},  {u'm', 0x0789},  {u'M', 0x0789},
        {u'n', 0x0782},  {u'N', 0x078F},  {u'o', 0x07AE},  {u'O', 0x07AF},  {u'p', 0x0795},  {u'P', 0x0795},
        {u'q', 0x07A4},  {u'Q', 0xFDF2},  {u'r', 0x0783},  {u'R', 0x079C},  {u's', 0x0790},  {u'S', 0x0781},
        {u't', 0x078C},  {u'T', 0x0793},  {u'u', 0x07AA},  {u'U', 0x07AB},  {u'v', 0x0788},  {u'V', 0x07A5},
        {u'w', 0x07A6},  {u'W', 0x07A7},  {u'x', 0x079D},  {u'X', 0x0798},  {u'y', 0x0794},  {u'Y', 0x07A0},
        {u'z', 0x0792},  {u'Z', 0x07A1},
        // Line breaks and tabs stay, other controls become blanks.
        {u'\r', u'\r'},  {u'\n', u'\n'},  {u'\t', u'\t'},  {0x01, 0x0020}, {0x1F, 0x0020},
        // Passed through unchanged.
        {u'.', u'.'},    {u'1', u'1'},    {u'!', u'!'},    {0x20AC, 0x20AC}, {0x0780, 0x0780},
    };
    for (const Row &r : rows)
        EXPECT_EQ(PhoneticToThaana(QString(QChar(r.letter))), QString(QChar(r.thaana))) << int(r.letter);

    // An empty input gives an empty output rather than a null-to-blank conversion.
    EXPECT_EQ(PhoneticToThaana(QString()), QString());
    EXPECT_EQ(PhoneticToThaana(QStringLiteral("a\r\nb\tc")), u(u"\u0787\r\n\u0784\t\u07B0"));
    // One output character per input character, chained after the first stage.
    EXPECT_EQ(PhoneticToThaana(LatinToPhonetic(QStringLiteral("dhivehi"))), u(u"\u078B\u07A8\u0788\u07AC\u0780\u07A8"));
    // "shaa bb" goes through the first stage as "xW acb" (rules 9, 17 and 24). Mapping each of
    // those six letters one for one gives the six code points expected here.
    EXPECT_EQ(PhoneticToThaana(LatinToPhonetic(QStringLiteral("shaa bb"))),
              u(u"\u079D\u07A7\u0020\u0787\u07B0\u0784"));
}

// Only a space starts a word, and so does the start of the text. The first letter of each word is
// upper-cased and the rest lower-cased, and only ASCII letters are changed.
TEST(ThaanaText, CapitalizeWordsTable)
{
    struct Row {
        const char16_t *text;
        const char16_t *expected;
    };
    const Row rows[] = {
        {u"", u""},
        {u"hello world", u"Hello World"},
        {u"HELLO wORLD", u"Hello World"},
        {u"dhivehi  bas", u"Dhivehi  Bas"},
        {u" lead", u" Lead"},
        {u"a\tb", u"A\tb"},             // only a space starts a word
        {u"x-ray", u"X-ray"},
        {u"\u00e9lan \u00c9LAN", u"\u00e9lan \u00c9lan"}, // only A-Z and a-z change
    };
    for (const Row &r : rows)
        EXPECT_EQ(CapitalizeWords(u(r.text)), u(r.expected)) << QString(u(r.text)).toStdString();
}

// The two functions agree: any character that is stripped makes HasPunctuationOrDigit true.
// Punctuation counts except connectors (Pc), and every number category counts (Nd, Nl, No).
// Symbols count for neither function, and a digit outside the BMP is removed as a whole surrogate
// pair.
TEST(ThaanaText, PunctuationAndDigitsTable)
{
    struct Row {
        const char16_t *text;
        bool has;
        const char16_t *stripped;
    };
    const Row rows[] = {
        {u"", false, u""},
        {u"\u078B\u07A8\u0788\u07AC\u0780\u07A8 \u0787\u07B0", false, u"\u078B\u07A8\u0788\u07AC\u0780\u07A8 \u0787\u07B0"},
        {u"low_line", false, u"low_line"},              // Pc does not count
        {u"$5+", true, u"$+"},                          // symbols stay
        {u"\u078B\u060C \u078B\u061F", true, u"\u078B \u078B"}, // Arabic comma and question mark
        {u"a.b,c!d", true, u"abcd"},
        {u"(x) [y] {z}", true, u"x y z"},
        {u"\"q\" 'r' \u00abs\u00bb \u201ct\u201d", true, u"q r s t"},
        {u"a-b\u2013c\u2014d", true, u"abcd"},
        {u"1990", true, u""},
        {u"\u0663\u06F4", true, u""},                    // Arabic-Indic digits
        {u"\u216B", true, u""},                          // Nl
        {u"\u00BD", true, u""},                          // No
        {u"x\U0001D7D8y", true, u"xy"},                 // a digit outside the BMP
    };
    for (const Row &r : rows) {
        const QString text = u(r.text);
        EXPECT_EQ(HasPunctuationOrDigit(text), r.has) << text.toStdString();
        EXPECT_EQ(StripPunctuationAndDigits(text), u(r.stripped)) << text.toStdString();
    }
}

// WideReplace is case-sensitive and returns the text unchanged when the pattern is empty. Bit 0 of
// flags chooses all matches or only the first. Matches never overlap, and scanning resumes after
// the inserted replacement, so "aaa" with "aa" gives "ba", and a replacement containing the
// pattern is not rescanned.
TEST(ThaanaText, WideReplaceTable)
{
    struct Row {
        const char16_t *text;
        const char16_t *pattern;
        const char16_t *replacement;
        int flags;
        const char16_t *expected;
    };
    const Row rows[] = {
        {u"", u"a", u"b", WideReplaceAll, u""},
        {u"abc", u"", u"x", WideReplaceAll, u"abc"},
        {u"abc", u"", u"x", WideReplaceFirst, u"abc"},
        {u"aXaXa", u"a", u"b", WideReplaceFirst, u"bXaXa"},
        {u"aXaXa", u"a", u"b", WideReplaceAll, u"bXbXb"},
        {u"aa", u"a", u"b", 2, u"ba"}, // only bit 0 counts
        {u"aaaa", u"aa", u"b", WideReplaceAll, u"bb"},
        {u"aaa", u"aa", u"b", WideReplaceAll, u"ba"},
        {u"Abc abc", u"abc", u"x", WideReplaceFirst, u"Abc x"},
        {u"ab", u"a", u"aa", WideReplaceAll, u"aab"},
        {u"abc", u"abc", u"", WideReplaceAll, u""},
        {u"no match", u"z", u"y", WideReplaceAll, u"no match"},
        {u"end. next.", u".", u" #.eos", WideReplaceAll, u"end #.eos next #.eos"},
        {u"\u0780\u07A8\u0780", u"\u0780", u"\u0781", WideReplaceAll, u"\u0781\u07A8\u0781"},
    };
    // The failure message prints the text and the pattern, so a broken row can be found in the
    // table.
    for (const Row &r : rows)
        EXPECT_EQ(WideReplace(u(r.text), u(r.pattern), u(r.replacement), r.flags), u(r.expected))
            << QString(u(r.text)).toStdString() << " / " << QString(u(r.pattern)).toStdString();
}
