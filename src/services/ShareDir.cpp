#include "services/ShareDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>

namespace mirevo {

static QString withSlash(QString p)
{
    if (!p.endsWith(u'/'))
        p += u'/';
    return p;
}

QString sharedDataFolder()
{
    const QString env = qEnvironmentVariable("MIREVO_SHARE_DIR");
    if (!env.isEmpty())
        return withSlash(QDir(env).absolutePath());
    const QString exeDir = QCoreApplication::applicationDirPath();
    for (const QString &rel : {QStringLiteral("/../share/mirevo"), QStringLiteral("/share/mirevo")}) {
        const QFileInfo fi(exeDir + rel);
        if (fi.isDir())
            return withSlash(fi.canonicalFilePath());
    }
    return withSlash(QDir(exeDir + QStringLiteral("/../share/mirevo")).absolutePath());
}

int registerThaanaFonts()
{
    static int registered = -1;
    if (registered >= 0)
        return registered;
    registered = 0;
    const QDir dir(sharedDataFolder() + QStringLiteral("fonts"));
    for (const QString &f : dir.entryList({QStringLiteral("MirevoThaana-*.ttf")}, QDir::Files, QDir::Name)) {
        if (QFontDatabase::addApplicationFont(dir.filePath(f)) >= 0)
            ++registered;
    }
    return registered;
}

} // namespace mirevo
