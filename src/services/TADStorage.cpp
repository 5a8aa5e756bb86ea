/*
 * Holds named lists of text lines loaded from UTF-8 blocks compiled into the program's resources,
 * split at CR LF, LF or CR and joined back with CR LF. TADStorage compares lines with case,
 * TADStorageUnicode without, and TADStorageUnicode can also load a file whose encoding it picks
 * from a byte-order mark or from whether the bytes are valid UTF-8.
 */
#include "services/TADStorage.h"

#include "services/Windows1252.h"

#include <QFile>
#include <QStringDecoder>

// Resources of a static library must be pulled in by name.
static void initAdStorageResources()
{
    // The static initializer registers the resources once, however many blocks are loaded.
    static const bool done = [] {
        Q_INIT_RESOURCE(adstorage);
        return true;
    }();
    (void)done;
}

namespace mirevo {

QStringList SplitTextLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    // For "a\r\nb\n" this gives "a" and "b": CR LF counts as one break, and the final break leaves
    // start at the end so nothing more is appended; "a\n\nb" keeps the empty middle line.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

static QString joinLines(const QStringList &lines)
{
    QString out;
    for (const QString &l : lines)
        out += l + QStringLiteral("\r\n");
    return out;
}

QString TADStorage::resourcePath(const QString &name)
{
    return QStringLiteral(":/adstorage/") + name + QStringLiteral(".txt");
}

QStringList TADStorage::loadBlock(const QString &name, bool *found)
{
    initAdStorageResources();
    QFile f(resourcePath(name));
    const bool ok = f.open(QIODevice::ReadOnly);
    if (found)
        *found = ok;
    if (!ok)
        return {};
    return SplitTextLines(QString::fromUtf8(f.readAll()));
}

TADStorage::TADStorage(const QString &name) : m_lines(loadBlock(name)) {}

QString TADStorage::text() const { return joinLines(m_lines); }

int TADStorage::indexOf(const QString &line) const
{
    return int(m_lines.indexOf(line)); // QStringList::indexOf compares with case
}

TADStorageUnicode::TADStorageUnicode(const QString &name) : m_lines(TADStorage::loadBlock(name)) {}

QString TADStorageUnicode::text() const { return joinLines(m_lines); }

int TADStorageUnicode::indexOf(const QString &line) const
{
    for (int i = 0; i < m_lines.size(); ++i) {
        if (m_lines.at(i).compare(line, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool TADStorageUnicode::loadFromFile(const QString &path)
{
    QFile f(path);
    // When the file can't be opened, the current lines are kept.
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    QString text;
    // A byte-order mark is dropped before decoding; without one the UTF-8 decoder's hasError marks
    // invalid bytes, and then the whole file is decoded again as Windows-1252.
    if (bytes.startsWith("\xFF\xFE")) {
        text = QStringDecoder(QStringDecoder::Utf16LE)(bytes.mid(2));
    } else if (bytes.startsWith("\xFE\xFF")) {
        text = QStringDecoder(QStringDecoder::Utf16BE)(bytes.mid(2));
    } else if (bytes.startsWith("\xEF\xBB\xBF")) {
        text = QString::fromUtf8(bytes.mid(3));
    } else {
        QStringDecoder utf8(QStringDecoder::Utf8);
        text = utf8(bytes);
        if (utf8.hasError())
            text = FromWindows1252(bytes);
    }
    m_lines = SplitTextLines(text);
    return true;
}

} // namespace mirevo
