#pragma once
#include "services/zip/CharsetConverter.h"

#include <QFlags>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>

class Hunspell;
struct _HyphenDict;

namespace mirevo {

class TZipRead;

// One spelling dictionary (Hunspell) and, optionally, one hyphenation
// dictionary (Hyphen), loaded from an extension package (.oxt), a plain
// .aff/.dic pair or a single hyphenation .dic. Buffers are checked before
// Hunspell sees them (its constructor cannot fail) and handed over as
// in-memory files; nothing is unpacked to disk.
//
// Words cross this interface as QString and are converted to and from the
// dictionary's own charset. Results keep this class's conventions, not
// Hunspell's: true means correct / done.
//
// One object is used by one thread at a time. Nothing here shows a message:
// LastError() says why the last load failed, for the caller to show.
class TNHunspell {
public:
    enum DictKind { Spelling = 1, Hyphenation = 2 };
    Q_DECLARE_FLAGS(DictKinds, DictKind)

    TNHunspell();
    ~TNHunspell();
    TNHunspell(const TNHunspell &) = delete;
    TNHunspell &operator=(const TNHunspell &) = delete;

    // Frees both dictionaries; the metadata stays.
    void Close();
    // Loads a package (".oxt"), a pair (the name with its extension changed
    // to ".aff" and ".dic" must both exist) or a hyphenation dictionary.
    bool LoadDictionary(const QString &fileName, DictKinds wanted = DictKinds(Spelling | Hyphenation));
    // Reads a package's metadata only. True when the package holds a usable
    // spelling dictionary (both its .aff and .dic entries are present): a
    // package with only hyphenation fills Contents() but answers false, so
    // it is never offered as a spelling dictionary.
    bool ReadPackageInfo(const QString &packageFile);

    // False when no spelling dictionary is loaded, else the verdict.
    bool Spell(const QString &word) const;
    // Appends suggestions in the engine's order; does not clear the list;
    // does nothing when no spelling dictionary is loaded.
    void Suggest(const QString &word, QStringList &list) const;
    // The word counts as correct for the life of this object. False when
    // no spelling dictionary is loaded or the word cannot be added.
    bool Add(const QString &word);
    // Adds word with the affix rules of example (a word of the dictionary),
    // so its derived forms count too. False when example is unknown.
    bool AddWithAffix(const QString &word, const QString &example);
    // Removes a word (of the dictionary or added); false when none loaded.
    bool Remove(const QString &word);

    // Positions (UTF-16 offsets into word) where a hyphen may go: a break
    // at p falls between word[p - 1] and word[p]. Empty when no
    // hyphenation dictionary is loaded.
    QList<int> HyphenationPoints(const QString &word) const;
    // The word with separator at every hyphenation point.
    QString Hyphenate(const QString &word, const QString &separator = QStringLiteral("=")) const;

    bool Loaded() const { return m_loaded; }
    QString FileName() const { return m_fileName; }
    Hunspell *SpellHandle() const { return m_spell.get(); }
    _HyphenDict *HyphenHandle() const { return m_hyphen; }
    QString Identifier() const { return m_identifier; }
    QString DisplayName() const { return m_displayName; }
    QString Version() const { return m_version; }
    QString Publisher() const { return m_publisher; }
    quint16 Lcid() const { return m_lcid; }
    QString Locales() const { return m_locales; }
    QString LanguageName() const { return m_languageName; }
    quint32 DictionarySize() const { return m_dictionarySize; }
    DictKinds Contents() const { return m_contents; }
    // Charset of the spelling dictionary ("UTF-8", "ISO8859-1", ...).
    QByteArray SpellEncoding() const { return m_spellConv.charset(); }
    QString LastError() const { return m_lastError; }

    // Why a buffer cannot serve as that file; empty when it can.
    static QString CheckAffixBuffer(const QByteArray &aff);
    static QString CheckDicBuffer(const QByteArray &dic);
    static QString CheckHyphenBuffer(const QByteArray &hyph);

private:
    bool loadPair(const QString &affFile, const QString &dicFile);
    bool loadHyphenation(const QString &file);
    bool loadPackage(const QString &file, DictKinds wanted, bool withBuffers);
    bool initSpelling(const QByteArray &aff, const QByteArray &dic, const QString &what);
    bool initHyphenation(const QByteArray &hyph, const QString &what);
    void freeSpelling();
    void freeHyphenation();
    void setError(const QString &text);

    bool m_loaded = false;
    QString m_fileName;
    std::unique_ptr<Hunspell> m_spell;
    _HyphenDict *m_hyphen = nullptr;
    QString m_identifier, m_displayName, m_version, m_publisher;
    quint16 m_lcid;
    QString m_locales;
    QString m_languageName;
    quint32 m_dictionarySize = 0;
    DictKinds m_contents;
    CharsetConverter m_spellConv;
    CharsetConverter m_hyphenConv;
    QString m_lastError;
    mutable std::string m_buf; // reused for converted words
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TNHunspell::DictKinds)

} // namespace mirevo
