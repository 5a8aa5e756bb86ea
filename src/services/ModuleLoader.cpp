#include "services/ModuleLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>

namespace mirevo {

QString ModuleFolder()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../lib/mirevo")) + u'/';
}

void *LoadModuleEntry(const QString &name, const char *entry, QString *error)
{
    // One library object per module: loaded once, never unloaded.
    static QHash<QString, QLibrary *> loaded;
    QLibrary *&library = loaded[name];
    if (!library) {
        auto *lib = new QLibrary(ModuleFolder() + QStringLiteral("libmirevo_") + name + QStringLiteral(".so"));
        // Every symbol now, so that a missing one is told here and not as
        // a crash later.
        lib->setLoadHints(QLibrary::ResolveAllSymbolsHint);
        if (!lib->load()) {
            if (error)
                *error = QCoreApplication::translate("ModuleLoader", "The %1 module could not be loaded: %2")
                             .arg(name, lib->errorString());
            delete lib;
            loaded.remove(name);
            return nullptr;
        }
        library = lib;
    }
    void *address = reinterpret_cast<void *>(library->resolve(entry));
    if (!address && error)
        *error = QCoreApplication::translate("ModuleLoader", "The %1 module is damaged: %2")
                     .arg(name, library->errorString());
    return address;
}

} // namespace mirevo
