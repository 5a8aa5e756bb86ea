/*
 * Wraps Hunspell spell checking and libhyphen hyphenation for one dictionary. The dictionary comes
 * from an .oxt package, an .aff/.dic pair or a single pattern file. Every file is read whole into
 * memory, its buffer is checked, and it then reaches the libraries through a MemoryFile path. Two
 * converters, one per kind, move words between QString and the dictionary's charset. loadPackage
 * reads description.xml for metadata and dictionaries.xcu for the archive entries and locales of
 * each kind; ReadPackageInfo runs it without extracting anything, for detection. m_contents
 * records which kinds are present, and setError keeps only the first error of a load.
 */
#include "services/spell/TNHunspell.h"

#include "services/spell/LocaleTable.h"
#include "services/spell/MemoryFile.h"
#include "services/zip/TOxtParser.h"
#include "services/zip/TZipRead.h"

#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <cstring>
#include <hunspell/hunspell.hxx>
#include <hyphen.h>

namespace mirevo {

namespace {

QByteArray readWhole(const QString &path, bool *ok)
{
    QFile f(path);
    *ok = f.open(QIODevice::ReadOnly);
    // When the file cannot be opened, *ok is false and the result is empty.
    return *ok ? f.readAll() : QByteArray();
}

// The buffer without a UTF-8 byte-order mark.
QByteArrayView withoutBom(const QByteArray &b)
{
    // The three bytes are the UTF-8 byte-order mark.
    if (b.startsWith("\xEF\xBB\xBF"))
        return QByteArrayView(b).sliced(3);
    return QByteArrayView(b);
}

QByteArrayView firstLine(QByteArrayView b)
{
    const qsizetype nl = b.indexOf('\n');
    QByteArrayView line = nl < 0 ? b : b.first(nl);
    // trimmed also drops a '\r' left by CRLF line ends.
    return line.trimmed();
}

// The charset an affix file declares with SET (Hunspell's default otherwise).
QByteArray affixCharset(const QByteArray &aff)
{
    QByteArrayView rest = withoutBom(aff);
    while (!rest.isEmpty()) {
        const qsizetype nl = rest.indexOf('\n');
        const QByteArrayView line = (nl < 0 ? rest : rest.first(nl)).trimmed();
        if (line.startsWith("SET") && line.size() > 3 && (line[3] == ' ' || line[3] == '\t'))
            return line.sliced(4).trimmed().toByteArray().split(' ').first().split('\t').first();
        if (nl < 0)
            break;
        rest = rest.sliced(nl + 1);
    }
    // This is the value used when no SET line is found.
    return "ISO8859-1";
}

// "%origin%/dir/en_US.dic" -> "dir\en_US.dic", the archive's entry name.
QString entryPath(QString path)
{
    path.replace(QLatin1Char('/'), QLatin1Char('\\'));
    // Slashes become backslashes first, so both "%origin%/" and "%origin%\" prefixes are removed,
    // whatever their case.
    path.remove(QStringLiteral("%origin%\\"), Qt::CaseInsensitive);
    return path;
}

} // namespace

TNHunspell::TNHunspell()
    : m_lcid(LcidSystemDefault), m_languageName(LcidLanguageName(LcidSystemDefault))
{
}

TNHunspell::~TNHunspell()
{
    Close();
}

void TNHunspell::freeSpelling()
{
    m_spell.reset();
    // Only the Spelling bit is cleared, so a loaded hyphenation dictionary stays.
    m_contents &= ~DictKinds(Spelling);
    m_dictionarySize = 0;
}

void TNHunspell::freeHyphenation()
{
    // The pattern dictionary is a raw pointer from libhyphen and is freed with its own function.
    if (m_hyphen)
        hnj_hyphen_free(m_hyphen);
    m_hyphen = nullptr;
    m_contents &= ~DictKinds(Hyphenation);
}

void TNHunspell::Close()
{
    freeSpelling();
    freeHyphenation();
    m_dictionarySize = 0;
    m_loaded = false;
    // The file name and last error survive Close; only the dictionaries and the loaded state are
    // reset.
    m_contents = {};
}

void TNHunspell::setError(const QString &text)
{
    // Only the first message is kept, so a chain of failures reports its first cause. Loads clear
    // m_lastError before they start.
    if (m_lastError.isEmpty())
        m_lastError = text;
}

// An empty result means the buffer passed; otherwise the text says why it failed. A NUL byte marks
// the buffer as not text.
QString TNHunspell::CheckAffixBuffer(const QByteArray &aff)
{
    if (aff.isEmpty())
        return QStringLiteral("the affix file is empty");
    if (aff.contains('\0'))
        return QStringLiteral("the affix file is not a text file");
    const QByteArray charset = affixCharset(aff);
    if (!CharsetConverter::isSupported(charset))
        return QStringLiteral("the affix file names an unknown character set (%1)").arg(QString::fromLatin1(charset));
    return {};
}

QString TNHunspell::CheckDicBuffer(const QByteArray &dic)
{
    if (dic.isEmpty())
        return QStringLiteral("the dictionary file is empty");
    if (dic.contains('\0'))
        return QStringLiteral("the dictionary file is not a text file");
    // The first line holds the (approximate) number of words.
    const QByteArrayView line = firstLine(withoutBom(dic));
    qsizetype digits = 0;
    // The first line "48000" has five digits and a positive value, so it passes. "0", "abc" or
    // more than nine digits are rejected, and nine digits always fit an int.
    while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9')
        ++digits;
    if (digits == 0 || digits > 9 || line.first(digits).toByteArray().toInt() <= 0)
        return QStringLiteral("the dictionary file has no word count on its first line");
    return {};
}

QString TNHunspell::CheckHyphenBuffer(const QByteArray &hyph)
{
    if (hyph.isEmpty())
        return QStringLiteral("the hyphenation file is empty");
    if (hyph.contains('\0'))
        return QStringLiteral("the hyphenation file is not a text file");
    // The first line names the charset of the patterns.
    const QByteArray charset = firstLine(withoutBom(hyph)).toByteArray();
    // "UTF-8" passes: it starts with a letter, is shorter than 20 bytes, and the converter knows
    // it.
    const bool letter = !charset.isEmpty() && ((charset[0] >= 'A' && charset[0] <= 'Z') || (charset[0] >= 'a' && charset[0] <= 'z'));
    if (!letter || charset.size() >= 20 || !CharsetConverter::isSupported(charset))
        return QStringLiteral("the hyphenation file names no known character set on its first line");
    return {};
}

bool TNHunspell::initSpelling(const QByteArray &aff, const QByteArray &dic, const QString &what)
{
    // The old spelling dictionary is freed first, so a failed load leaves none behind.
    freeSpelling();
    QString why = CheckAffixBuffer(aff);
    if (why.isEmpty())
        why = CheckDicBuffer(dic);
    if (!why.isEmpty()) {
        setError(QStringLiteral("Cannot load %1: %2.").arg(what, why));
        return false;
    }
    // Both MemoryFiles live until the function returns, which covers the Hunspell constructor that
    // reads them by path.
    MemoryFile affFile("mirevo-aff", aff);
    MemoryFile dicFile("mirevo-dic", dic);
    if (!affFile.isValid() || !dicFile.isValid()) {
        setError(QStringLiteral("Cannot load %1: out of memory.").arg(what));
        return false;
    }
    // Hunspell reads both files whole while it is constructed.
    m_spell = std::make_unique<Hunspell>(affFile.path().constData(), dicFile.path().constData());
    // Words are converted to the encoding Hunspell reports for the dictionary. An encoding the
    // converter rejects undoes the load.
    if (!m_spellConv.setCharset(QByteArray::fromStdString(m_spell->get_dict_encoding()))) {
        m_spell.reset();
        setError(QStringLiteral("Cannot load %1: unknown character set.").arg(what));
        return false;
    }
    m_contents |= Spelling;
    m_dictionarySize = quint32(dic.size());
    return true;
}

bool TNHunspell::initHyphenation(const QByteArray &hyph, const QString &what)
{
    freeHyphenation();
    const QString why = CheckHyphenBuffer(hyph);
    if (!why.isEmpty()) {
        setError(QStringLiteral("Cannot load %1: %2.").arg(what, why));
        return false;
    }
    MemoryFile file("mirevo-hyph", hyph);
    // A null result covers both a MemoryFile without a path and patterns libhyphen refuses.
    HyphenDict *dict = file.isValid() ? hnj_hyphen_load(file.path().constData()) : nullptr;
    if (!dict) {
        setError(QStringLiteral("Cannot load %1.").arg(what));
        return false;
    }
    // At most MAX_NAME bytes of cset are read, then trimmed, to set the converter.
    if (!m_hyphenConv.setCharset(QByteArray(dict->cset, qstrnlen(dict->cset, MAX_NAME)).trimmed())) {
        hnj_hyphen_free(dict);
        setError(QStringLiteral("Cannot load %1: unknown character set.").arg(what));
        return false;
    }
    m_hyphen = dict;
    m_contents |= Hyphenation;
    return true;
}

bool TNHunspell::LoadDictionary(const QString &fileName, DictKinds wanted)
{
    // Each load starts from a closed object with no error.
    Close();
    m_lastError.clear();
    const QFileInfo fi(fileName);
    bool ok = false;
    // The suffix is compared lowercased, so ".OXT" also counts as a package.
    if (fi.suffix().toLower() == QLatin1String("oxt")) {
        if (fi.isFile())
            ok = loadPackage(fileName, wanted, true);
        else
            setError(QStringLiteral("File not found: %1").arg(fileName));
    } else {
        // "/d/en_US.dic" gives the base "/d/en_US", so "/d/en_US.aff" and "/d/en_US.dic" are tried
        // when spelling is wanted. Otherwise the named file itself is loaded as hyphenation
        // patterns.
        const QString base = fi.path() + QLatin1Char('/') + fi.completeBaseName();
        const QString aff = base + QStringLiteral(".aff"), dic = base + QStringLiteral(".dic");
        if ((wanted & Spelling) && QFileInfo(aff).isFile() && QFileInfo(dic).isFile())
            ok = loadPair(aff, dic);
        else if ((wanted & Hyphenation) && fi.isFile())
            ok = loadHyphenation(fileName);
        else
            setError(QStringLiteral("File not found: %1").arg(fileName));
    }
    // m_fileName changes only on success.
    if (ok)
        m_fileName = fileName;
    return ok;
}

bool TNHunspell::ReadPackageInfo(const QString &packageFile)
{
    Close();
    m_lastError.clear();
    // With withBuffers false, only the presence of entries is checked: m_contents gains its bits
    // but m_loaded stays false.
    loadPackage(packageFile, DictKinds(Spelling | Hyphenation), false);
    // Only a spelling dictionary counts, so a hyphenation-only package returns false.
    const bool offered = m_contents.testFlag(Spelling);
    if (offered)
        m_fileName = packageFile;
    return offered;
}

bool TNHunspell::loadPair(const QString &affFile, const QString &dicFile)
{
    bool okDic = false, okAff = false;
    const QByteArray dic = readWhole(dicFile, &okDic);
    m_dictionarySize = quint32(dic.size());
    m_displayName = QFileInfo(dicFile).completeBaseName();
    m_identifier.clear();
    m_version.clear();
    // A pair carries no package metadata: nothing of an earlier package stays.
    m_publisher.clear();
    m_locales.clear();
    m_lcid = LcidSystemDefault;
    m_languageName = LcidLanguageName(m_lcid);
    const QByteArray aff = readWhole(affFile, &okAff);
    if (!okDic || !okAff) {
        // If the .dic read succeeded, the .aff is named as the failing file; otherwise the .dic
        // is.
        setError(QStringLiteral("Cannot read %1").arg(okDic ? affFile : dicFile));
        m_loaded = false;
        return false;
    }
    m_loaded = initSpelling(aff, dic, QFileInfo(dicFile).fileName());
    return m_loaded;
}

bool TNHunspell::loadHyphenation(const QString &file)
{
    bool ok = false;
    const QByteArray hyph = readWhole(file, &ok);
    if (!ok) {
        setError(QStringLiteral("Cannot read %1").arg(file));
        m_loaded = false;
        return false;
    }
    m_loaded = initHyphenation(hyph, QFileInfo(file).fileName());
    return m_loaded;
}

bool TNHunspell::loadPackage(const QString &file, DictKinds wanted, bool withBuffers)
{
    TZipRead zip(file, true, 0, 0);
    // Records the zip reader's error, if any, as caption and text. Once an error is stored,
    // repeated calls add nothing.
    auto noteZipError = [&] {
        if (zip.HasError())
            setError(zip.ErrorCaption().isEmpty() ? zip.ErrorText()
                                                  : zip.ErrorCaption() + QStringLiteral(": ") + zip.ErrorText());
    };
    noteZipError();
    // Metadata is reset, so a package without description.xml shows nothing from an earlier one.
    m_identifier.clear();
    m_version.clear();
    m_locales.clear();
    m_displayName.clear();
    m_publisher.clear();
    m_lcid = LcidSystemDefault;

    int idx = zip.FindEntry(QStringLiteral("description.xml"));
    if (idx >= 0) {
        TOxtParser xml(zip.ExtractEntry(idx));
        noteZipError();
        const TOxtNode *root = xml.Root();
        if (const TOxtNode *n = root->FindNode(QStringLiteral("version")))
            m_version = n->AttributeValue(QStringLiteral("value"));
        if (const TOxtNode *n = root->FindNode(QStringLiteral("identifier")))
            m_identifier = n->AttributeValue(QStringLiteral("value"));
        if (const TOxtNode *dn = root->FindNode(QStringLiteral("display-name"))) {
            // The first name, replaced by every later one not in English.
            QList<TOxtNode *> names;
            dn->FindNodes(QStringLiteral("name"), names);
            // With names in en, de and fr, the display name ends as the fr text. With only an en
            // name, that name stays.
            for (int i = 0; i < names.size(); ++i)
                if (i == 0 || names[i]->AttributeValue(QStringLiteral("lang")) != QLatin1String("en"))
                    m_displayName = names[i]->NodeText().trimmed();
        }
        if (const TOxtNode *pub = root->FindNode(QStringLiteral("publisher")))
            if (const TOxtNode *n = pub->FindNode(QStringLiteral("name")))
                m_publisher = n->NodeText().trimmed();
    }

    QString affPath, dicPath, hyphPath;
    idx = zip.FindEntry(QStringLiteral("dictionaries.xcu"));
    if (idx >= 0) {
        TOxtParser xml(zip.ExtractEntry(idx));
        noteZipError();
        QList<TOxtNode *> values;
        xml.Root()->FindNodes(QStringLiteral("value"), values);
        // A value sits inside a prop inside a node; only a grandparent named "node" counts.
        auto grandparentNode = [](const TOxtNode *v) -> const TOxtNode * {
            const TOxtNode *gp = v->Parent() ? v->Parent()->Parent() : nullptr;
            return gp && gp->NodeName() == QLatin1String("node") ? gp : nullptr;
        };
        const TOxtNode *spellNode = nullptr, *hyphNode = nullptr;
        // Each matching value replaces the previous node of its kind until both kinds are found,
        // then the search stops.
        for (const TOxtNode *v : values) {
            const QString kind = v->NodeText().trimmed().toUpper();
            if (kind == QLatin1String("DICT_SPELL") && (wanted & Spelling)) {
                if (const TOxtNode *gp = grandparentNode(v))
                    spellNode = gp;
            } else if (kind == QLatin1String("DICT_HYPH") && (wanted & Hyphenation)) {
                if (const TOxtNode *gp = grandparentNode(v))
                    hyphNode = gp;
            }
            if (spellNode && hyphNode)
                break;
        }
        // The second pass reads the Locations and Locales properties of the two chosen nodes.
        for (const TOxtNode *v : values) {
            const TOxtNode *gp = v->Parent() ? v->Parent()->Parent() : nullptr;
            if (!gp || (gp != spellNode && gp != hyphNode))
                continue;
            const QString prop = v->Parent()->AttributeValue(QStringLiteral("oor:name")).toLower();
            const QString text = v->NodeText().trimmed();
            if (gp == spellNode) {
                if (prop == QLatin1String("locations")) {
                    // "%origin%/en_US.aff %origin%/en_US.dic" is split at the first blank into
                    // "en_US.aff" and "en_US.dic". A value with no blank leaves both paths empty.
                    const qsizetype blank = text.indexOf(QLatin1Char(' '));
                    affPath = blank < 0 ? QString() : entryPath(text.left(blank).trimmed());
                    dicPath = blank < 0 ? QString() : entryPath(text.mid(blank + 1).trimmed());
                } else if (prop == QLatin1String("locales")) {
                    m_locales = text;
                    // The spelling node sets both m_locales and the identifier. The hyphenation
                    // node's locales set only the identifier, and whichever value comes later in
                    // the file wins.
                    m_lcid = LocaleToLcid(text);
                }
            } else {
                if (prop == QLatin1String("locations"))
                    hyphPath = entryPath(text);
                else if (prop == QLatin1String("locales"))
                    m_lcid = LocaleToLcid(text);
            }
        }
    }

    // Spelling needs both its files in the archive, hyphenation its one.
    const int affIdx = affPath.isEmpty() ? -1 : zip.FindEntry(affPath);
    const int dicIdx = dicPath.isEmpty() ? -1 : zip.FindEntry(dicPath);
    const int hyphIdx = hyphPath.isEmpty() ? -1 : zip.FindEntry(hyphPath);
    // A missing spelling entry is recorded as an error, but a hyphenation dictionary can still
    // load.
    if (!affPath.isEmpty() && (affIdx < 0 || dicIdx < 0))
        setError(QStringLiteral("The package names a spelling dictionary it does not hold."));
    if (withBuffers) {
        if (affIdx >= 0 && dicIdx >= 0) {
            bool okAff = false, okDic = false;
            const QByteArray aff = zip.ExtractEntry(affIdx, &okAff);
            const QByteArray dic = zip.ExtractEntry(dicIdx, &okDic);
            if (okAff && okDic)
                initSpelling(aff, dic, dicPath);
        }
        if (hyphIdx >= 0) {
            bool ok = false;
            const QByteArray hyph = zip.ExtractEntry(hyphIdx, &ok);
            if (ok)
                initHyphenation(hyph, hyphPath);
        }
        noteZipError();
    } else {
        // Without buffers, each bit only means the named entries exist in the archive.
        if (affIdx >= 0 && dicIdx >= 0)
            m_contents |= Spelling;
        if (hyphIdx >= 0)
            m_contents |= Hyphenation;
    }

    m_languageName = LcidLanguageName(m_lcid);
    // The result is true when any kind is present.
    const bool result = bool(m_contents);
    // m_loaded is set only by a real load, never by ReadPackageInfo.
    m_loaded = withBuffers && result;
    if (!result)
        setError(QStringLiteral("The package holds no usable dictionary."));
    return result;
}

bool TNHunspell::Spell(const QString &word) const
{
    // A word the charset cannot express counts as misspelled. The conversion writes into the m_buf
    // member, so calls on one object must not overlap.
    if (!m_spell || !m_spellConv.fromUnicode(word, m_buf))
        return false;
    return m_spell->spell(m_buf);
}

void TNHunspell::Suggest(const QString &word, QStringList &list) const
{
    if (!m_spell || !m_spellConv.fromUnicode(word, m_buf))
        return;
    // Suggestions are appended; the list is not cleared first.
    for (const std::string &s : m_spell->suggest(m_buf))
        list.append(m_spellConv.toUnicode(s));
}

bool TNHunspell::Add(const QString &word)
{
    if (!m_spell || word.isEmpty() || !m_spellConv.fromUnicode(word, m_buf))
        return false;
    return m_spell->add(m_buf) == 0; // Hunspell answers 0 on success
}

bool TNHunspell::AddWithAffix(const QString &word, const QString &example)
{
    std::string model;
    if (!m_spell || word.isEmpty() || !m_spellConv.fromUnicode(word, m_buf)
        || !m_spellConv.fromUnicode(example, model))
        return false;
    // The example word is converted too and passed as the model for the new word's affixes.
    return m_spell->add_with_affix(m_buf, model) == 0;
}

bool TNHunspell::Remove(const QString &word)
{
    if (!m_spell || word.isEmpty() || !m_spellConv.fromUnicode(word, m_buf))
        return false;
    return m_spell->remove(m_buf) == 0;
}

QList<int> TNHunspell::HyphenationPoints(const QString &word) const
{
    QList<int> points;
    if (!m_hyphen || word.isEmpty())
        return points;
    // The lowercase form is used unless lowercasing changes the length. In that case the offsets
    // would not line up with the word, so the word is used as given.
    QString lower = word.toLower();
    if (lower.size() != word.size())
        lower = word;
    // UTF-16 offset of each character (code point) of the word.
    QList<int> starts;
    // For "a😀b" the starts are 0, 1 and 3, because the emoji takes two UTF-16 units.
    for (int i = 0; i < lower.size(); ++i) {
        starts.append(i);
        if (lower[i].isHighSurrogate() && i + 1 < lower.size() && lower[i + 1].isLowSurrogate())
            ++i;
    }
    std::string bytes;
    // Words over 0xFFFF bytes in the dictionary charset get no points.
    if (!m_hyphenConv.fromUnicode(lower, bytes) || bytes.size() > 0xFFFF)
        return points;
    const int size = int(bytes.size());
    // libhyphen writes one mark per byte, plus a little slack, into this zeroed buffer.
    QByteArray hyphens(size + 5, '\0');
    char **rep = nullptr;
    int *pos = nullptr;
    int *cut = nullptr;
    hnj_hyphen_hyphenate2(m_hyphen, bytes.data(), size, hyphens.data(), nullptr, &rep, &pos, &cut);
    // The library allocates these arrays; each is freed here with free.
    if (rep) {
        for (int i = 0; i < size; ++i)
            free(rep[i]);
        free(rep);
    }
    free(pos);
    free(cut);
    // In a UTF-8 dictionary the marks count characters, else bytes, which
    // in an 8-bit charset are characters too.
    const int chars = int(starts.size());
    // The minimum lengths come from the pattern file, with 2 when it sets none.
    const int leftMin = m_hyphen->lhmin > 0 ? m_hyphen->lhmin : 2;
    const int rightMin = m_hyphen->rhmin > 0 ? m_hyphen->rhmin : 2;
    // In "table" an odd mark at i=1 passes, since 2 >= 2 on the left and 5-2 = 3 >= 2 on the
    // right, so offset starts[2] = 2 is added. A mark at i=0 would leave one character on the left
    // and is skipped.
    for (int i = 0; i + 1 < chars && i < size; ++i)
        if ((hyphens[i] & 1) && i + 1 >= leftMin && chars - (i + 1) >= rightMin)
            points.append(starts[i + 1]);
    return points;
}

QString TNHunspell::Hyphenate(const QString &word, const QString &separator) const
{
    const QList<int> points = HyphenationPoints(word);
    QString out = word;
    // Points are inserted from the last one back, so earlier offsets stay valid: "table" with
    // point 2 and "-" gives "ta-ble".
    for (auto it = points.crbegin(); it != points.crend(); ++it)
        out.insert(*it, separator);
    return out;
}

} // namespace mirevo
