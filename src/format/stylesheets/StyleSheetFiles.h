#pragma once
// Style-sheet files (".qwss"): a whole style page, its HEAD and BODY
// without the HTML tags, in UTF-16 little-endian with a byte-order mark
// and CR LF line ends.
//
// Sheets are listed from two folders: the shipped one in the shared data
// folder (read-only) and the user's own. A user sheet shadows a shipped
// sheet of the same name; new sheets are saved, and sheets deleted, only
// in the user's folder.
//
// A sheet file is outside input: it is read only when it is text of a
// sane size whose page has a STYLE element "templatesheet"; anything else
// is "Not a style sheet: <name>". It loads as any page does (no script, no
// network) and reaches none of the document's own resources.
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace mirevo {

inline constexpr qint64 MaxStyleSheetBytes = 4 * 1024 * 1024;

class StyleSheetLibrary {
public:
    StyleSheetLibrary(const QString &shippedFolder, const QString &userFolder);
    // The program's folders: CommonDataFolder and UserDataFolder, each
    // with "StyleSheets/".
    static StyleSheetLibrary ForProgram();

    const QString &ShippedFolder() const { return m_shipped; }
    const QString &UserFolder() const { return m_user; }

    // The sheets of both folders by name (without ".qwss"), each once,
    // sorted without regard to case.
    QStringList Names() const;
    // The file of a listed name, the user's first; empty when there is none.
    QString PathOf(const QString &name) const;
    // The user's own file of that name, or empty.
    QString UserPathOf(const QString &name) const;

private:
    // name -> file, read fresh from the folders.
    QMap<QString, QString> filesIn(const QString &folder) const;

    QString m_shipped, m_user;
};

// The page a sheet file holds (ready for the style page), or nullopt with
// "Not a style sheet: <name>" in *why.
std::optional<QString> ReadStyleSheet(const QString &path, const QString &name, QString *why = nullptr);

// Writes the inner HTML of a style page as a sheet file, crash-safe (the
// old file stays whole when anything fails). False with the reason in *why.
bool WriteStyleSheet(const QString &path, const QString &innerHtml, QString *why = nullptr);

// The bytes WriteStyleSheet writes: UTF-16 LE with its mark, CR LF lines,
// no META naming a character set.
QByteArray StyleSheetBytes(const QString &innerHtml);

} // namespace mirevo
