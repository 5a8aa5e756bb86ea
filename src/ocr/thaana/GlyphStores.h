#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

namespace mirevo {

// The reference glyph codes of the Thaana recogniser: entry i of a store
// stands for character i of its class string (phonetic-keyboard letters).
// Base letters, digits and punctuation on the baseline; marks above it
// (vowel signs, sukun "c", the dot "."); marks below it.
inline constexpr char BaselineClasses[] = "hhSSnnrrbbllkkvvmmffddggjjCCzzssTTDDttyyNNaa..,,11223344556677889900(()).";
inline constexpr char ToplineClasses[] = "wweeooOOuucc..EWo";
inline constexpr char BottomlineClasses[] = "ii..I";

// The store files in the shared data folder, one code a line.
inline constexpr char BaselineStoreFile[] = "baseline_desc.txt";
inline constexpr char ToplineStoreFile[] = "topline_desc.txt";
inline constexpr char BottomlineStoreFile[] = "bottomline_desc.txt";

class ThaanaGlyphStores
{
public:
    // The folder of the shipped stores: CommonDataFolder + "thaanaocr/".
    static QString ShippedFolder();

    // Reads the three stores of folder. False, with the reason in why, when
    // a file is missing or does not hold one code per class character;
    // the stores are then left empty.
    bool load(const QString &folder, QString *why = nullptr);
    bool isLoaded() const { return !baseline.isEmpty(); }

    QList<QByteArray> baseline;
    QList<QByteArray> topline;
    QList<QByteArray> bottomline;
};

// The class of the most similar entry: the share of equal letters over the
// shorter length; the earlier entry wins a tie. Empty for an empty store.
QByteArray MatchBaseGlyph(const ThaanaGlyphStores &stores, const QByteArray &descriptor);
QByteArray MatchMarkAbove(const ThaanaGlyphStores &stores, const QByteArray &descriptor);
QByteArray MatchMarkBelow(const ThaanaGlyphStores &stores, const QByteArray &descriptor);

} // namespace mirevo
