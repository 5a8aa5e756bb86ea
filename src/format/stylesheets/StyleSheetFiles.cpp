/*
 * Lists, reads and writes style sheet files, which are whole style pages kept as ".qwss" files.
 * StyleSheetLibrary looks in a shipped folder and a user folder, and a user file hides a shipped
 * one of the same name. ReadStyleSheet accepts only text that decodes without error and parses to
 * a page whose templatesheet element is a STYLE. StyleSheetBytes writes UTF-16LE with a byte-order
 * mark, which decodeText reads back through that mark.
 */
#include "format/stylesheets/StyleSheetFiles.h"

#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "services/AppFolders.h"
#include "services/FileReplacement.h"
#include "services/ListFolderFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>

namespace mirevo {

namespace {

const QString Extension = QStringLiteral(".qwss");

QString withSlash(const QString &folder)
{
    // An empty folder stays empty instead of becoming "/", so a missing data folder yields no
    // folder at all.
    return folder.isEmpty() || folder.endsWith(u'/') ? folder : folder + u'/';
}

// Text of a sheet file: a byte-order mark says which; without one it must
// be clean UTF-8. Nullopt for anything that is no text.
std::optional<QString> decodeText(const QByteArray &bytes)
{
    QString text;
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        // UTF-16 takes two bytes per unit, so an odd byte count can't be UTF-16.
        if (bytes.size() % 2 != 0)
            return std::nullopt;
        QStringDecoder d(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                         QStringConverter::Flag::Stateless);
        text = d.decode(bytes.mid(2));
        if (d.hasError())
            return std::nullopt;
    } else {
        QStringDecoder d(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        // A UTF-8 mark is dropped, and the stateless decoder reports any invalid sequence through
        // hasError.
        text = d.decode(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
        if (d.hasError())
            return std::nullopt;
    }
    // Control characters other than white space mean a binary file.
    const bool binary = std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r' && c != u'\f';
    });
    if (binary)
        return std::nullopt;
    return text;
}

} // namespace

StyleSheetLibrary::StyleSheetLibrary(const QString &shippedFolder, const QString &userFolder)
    : m_shipped(withSlash(shippedFolder)), m_user(withSlash(userFolder))
{
}

StyleSheetLibrary StyleSheetLibrary::ForProgram()
{
    return StyleSheetLibrary(CommonDataFolder.isEmpty() ? QString() : CommonDataFolder + QStringLiteral("StyleSheets/"),
                             UserDataFolder.isEmpty() ? QString() : UserDataFolder + QStringLiteral("StyleSheets/"));
}

QMap<QString, QString> StyleSheetLibrary::filesIn(const QString &folder) const
{
    QMap<QString, QString> files;
    QStringList names;
    ListFolderFiles(folder, QStringLiteral("*") + Extension, names);
    for (const QString &file : names) {
        // The name is the file name without ".qwss"; a file named only ".qwss" is skipped.
        const QString name = file.left(file.size() - Extension.size());
        if (!name.isEmpty())
            files.insert(name, folder + file);
    }
    return files;
}

QStringList StyleSheetLibrary::Names() const
{
    QMap<QString, QString> all = filesIn(m_shipped);
    // User files are inserted second, so for the same name the user path replaces the shipped one.
    all.insert(filesIn(m_user));
    QStringList names = all.keys();
    // QMap keys come in case-sensitive order; this sorts them ignoring case, so "Zeta", "alpha"
    // becomes "alpha", "Zeta", and names that differ only in case keep the map's order.
    std::stable_sort(names.begin(), names.end(),
                     [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

QString StyleSheetLibrary::UserPathOf(const QString &name) const { return filesIn(m_user).value(name); }

QString StyleSheetLibrary::PathOf(const QString &name) const
{
    const QString user = UserPathOf(name);
    return user.isEmpty() ? filesIn(m_shipped).value(name) : user;
}

std::optional<QString> ReadStyleSheet(const QString &path, const QString &name, QString *why)
{
    auto refuse = [&]() -> std::optional<QString> {
        if (why)
            *why = QCoreApplication::translate("StyleSheets", "Not a style sheet: %1").arg(name);
        return std::nullopt;
    };
    QFile file(path);
    // The size is checked before opening and again on the bytes read, since reading one byte past
    // the limit shows a file that grew in between.
    if (!QFileInfo(path).isFile() || file.size() > MaxStyleSheetBytes || !file.open(QIODevice::ReadOnly))
        return refuse();
    const QByteArray bytes = file.read(MaxStyleSheetBytes + 1);
    if (bytes.size() > MaxStyleSheetBytes)
        return refuse();
    const std::optional<QString> text = decodeText(bytes);
    if (!text)
        return refuse();
    // A style page: its rules are a STYLE element "templatesheet".
    const auto page = engine::Document::fromHtml(*text);
    const engine::Element *sheet = page ? page->getElementById(u"templatesheet") : nullptr;
    if (!sheet || !sheet->hasTagName(QLatin1StringView("style")))
        return refuse();
    // The whole page text is returned, not only the templatesheet rules.
    return text;
}

QByteArray StyleSheetBytes(const QString &innerHtml)
{
    // The file is UTF-16 with its mark: a META naming a character set (the
    // style page's own says UTF-8) would misname it to any other reader.
    static const QRegularExpression charsetMeta(QStringLiteral(R"(<meta\b[^>]*\bcharset\s*=[^>]*>(\r?\n)?)"),
                                                QRegularExpression::CaseInsensitiveOption);
    QString text = innerHtml;
    text.remove(charsetMeta);
    // Line ends are made uniform: CR LF and lone CR become LF, then each LF becomes CR LF, so
    // "a\rb\r\n" becomes "a\r\nb\r\n"; a final CR LF is added when it is missing.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    if (!text.endsWith(QStringLiteral("\r\n")))
        text += QStringLiteral("\r\n");
    // UTF-16LE with its mark is what decodeText reads through its FF FE branch.
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    return utf16.encode(text);
}

bool WriteStyleSheet(const QString &path, const QString &innerHtml, QString *why)
{
    // The bytes written are those of StyleSheetBytes, and the result and the reason come from
    // ReplaceFileContents.
    return ReplaceFileContents(path, StyleSheetBytes(innerHtml), why);
}

} // namespace mirevo
