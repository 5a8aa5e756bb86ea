#include "services/ShareDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>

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

// The font with the Thaana family after the family it is drawn in: the
// family it names may be missing (a stand-in draws it), and one missing
// would put the Thaana family first for every script.
static QFont withThaana(QFont font)
{
    const QString drawn = QFontInfo(font).family();
    if (drawn != QLatin1String(ThaanaFontFamily))
        font.setFamilies({drawn, QString::fromLatin1(ThaanaFontFamily)});
    return font;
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
    // The controls' default font too (see ControlFont).
    if (registered > 0 && qobject_cast<QApplication *>(QCoreApplication::instance())) {
        const QFont ui = QApplication::font();
        if (!ui.families().contains(QLatin1String(ThaanaFontFamily)))
            QApplication::setFont(withThaana(ui));
    }
    return registered;
}

QFont ControlFont(const QString &family) { return withThaana(QFont(family)); }

} // namespace mirevo
