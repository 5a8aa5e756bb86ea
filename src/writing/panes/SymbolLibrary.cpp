/*
 * Finds the symbol library files of a folder, reads a library's names and symbols from SQLite in
 * name order, and turns symbols that hold only character references into plain text.
 */
#include "writing/panes/SymbolLibrary.h"

#include "engine/dom/Document.h"
#include "engine/dom/Node.h"
#include "engine/dom/Text.h"
#include "services/SqliteDb.h"

#include <QDir>
#include <QFileInfo>

namespace mirevo {

QStringList FindSymbolLibraries(const QString &folder)
{
    QStringList lines;
    // QDir::Files leaves out folders; QDir::Hidden keeps dot-files; QDir::Name sorts by file name.
    const QFileInfoList entries =
        QDir(folder).entryInfoList({QStringLiteral("*.trvsl")}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo &fi : entries)
        lines << fi.fileName() + u'=' + folder + fi.fileName();
    return lines;
}

QList<SymbolEntry> ReadSymbolLibrary(const QString &path)
{
    QList<SymbolEntry> out;
    SqliteDatabase db(path, SqliteDatabase::ReadOnly);
    SqliteStatement q(db, QStringLiteral("SELECT symname,sym FROM syms ORDER BY symname;"));
    while (q.step())
        out.append({q.text(0), SymbolText(q.text(1))});
    return out;
}

QString SymbolText(const QString &sym)
{
    // Without '&' there is nothing to decode; with '<' the text holds markup and is kept
    // literally.
    if (!sym.contains(u'&') || sym.contains(u'<'))
        return sym;
    // Character references only: let the HTML parser read them.
    auto doc = engine::Document::fromHtml(QString());
    QString text;
    for (engine::Node *n : doc->parseFragment(sym)) {
        // Any node that is not text means the fragment held markup, so the original string is
        // returned unchanged.
        if (!n->isText())
            return sym;
        text += n->asText()->data();
    }
    return text;
}

} // namespace mirevo
