#pragma once
#include <QList>
#include <QString>
#include <QStringList>

namespace mirevo {

// Symbol libraries: SQLite files "*.trvsl" in the shared data folder's
// Symbollibs/, each with a table syms (symname, sym).
struct SymbolEntry {
    QString name;   // symname: shown as the tooltip, never as markup
    QString symbol; // the text a click inserts (after a blank)
};

// "name=path" lines, one per library file of `folder` (a path ending in
// "/"), in file-name order; folders are skipped.
QStringList FindSymbolLibraries(const QString &folder);

// The symbols of one library in symname order. Throws SqliteError when the
// file is no readable library.
QList<SymbolEntry> ReadSymbolLibrary(const QString &path);

// What a stored sym stands for: plain text and character references are
// decoded as HTML would; anything holding markup is taken literally.
QString SymbolText(const QString &sym);

} // namespace mirevo
