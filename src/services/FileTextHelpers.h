#pragma once
#include <QString>

namespace mirevo {

// The text without Unicode punctuation (Pd, Ps, Pe, Po, Pi, Pf) and number
// (Nd, Nl, No) characters.
QString FilterTextChars(const QString &text);

// True when any character lies in U+0780..U+07B1.
bool ContainsThaana(const QString &text);

// A file name from a title: each run of tabs, line breaks, blanks and the
// characters " * / : ? \ | becomes one blank; outer blanks are removed.
QString TitleToFileName(const QString &title);

// "file://" address of an absolute local path; other text is returned as is.
QString PathToFileUrl(const QString &path);

// The text after the last slash.
QString UrlFileName(const QString &address);

// The outside converter's type name of a lower-case extension (".docx" gives
// "docx", ".latex" gives "tex"); empty for any other.
QString ConverterTypeOfExt(const QString &extension);

// Deletes the files in folder matching name (a bare name or a mask such as
// "*.*"), and the matching folders too when alsoFolders is true. Reports
// nothing.
void ShellDeleteFile(const QString &folder, const QString &name, bool alsoFolders);

// Writes the picture that an internal picture address without extension
// ("http://mirevo.invalid/resources/12") names in documentFile to
// targetFile. The target is written only when the picture is there; when it
// is not, an empty target (the temporary file made for it) is removed and
// a target with content is left alone. An address of another kind or one
// that is no number creates nothing. True when a picture was written.
bool ExtractDocResource(const QString &address, const QString &targetFile, const QString &documentFile);

} // namespace mirevo
