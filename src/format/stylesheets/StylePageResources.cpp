/*
 * Serves the style page's view from the compiled-in "/stylepage/" resources, and builds the
 * default page by putting the layout's default rules in place of its templatesheet placeholder.
 */
#include "format/stylesheets/StylePageResources.h"

#include "docframe/docdb/BlankTemplates.h"

#include <QFile>

// Q_INIT_RESOURCE can't be used inside a namespace, so it is wrapped at file scope.
static void initStylePageResources() { Q_INIT_RESOURCE(stylepage); }

namespace mirevo {

namespace {

const QString Folder = QStringLiteral("/stylepage/");
const QString PageName = QStringLiteral("sffd.htm");

QByteArray resourceBytes(const QString &name)
{
    QFile f(QStringLiteral(":") + Folder + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

StylePageResources::StylePageResources() { initStylePageResources(); }

engine::ResourceProvider::Resource StylePageResources::fetch(const QUrl &url)
{
    Resource r;
    const QString path = url.path();
    // A scheme other than qrc, a path outside "/stylepage/" or a ".." in the path is refused, with
    // found left false.
    if (url.scheme() != u"qrc" || !path.startsWith(Folder) || path.contains(QStringLiteral("..")))
        return r;
    const QString name = path.mid(Folder.size());
    // The page name, in any case, is built rather than read raw, so its placeholder arrives
    // already filled.
    if (name.compare(PageName, Qt::CaseInsensitive) == 0) {
        r.data = DefaultStylePageHtml().toUtf8();
        r.mimeType = QStringLiteral("text/html; charset=utf-8");
    } else {
        r.data = resourceBytes(name);
    }
    // Empty data counts as not found; this includes the page when its resource could not be read.
    r.found = !r.data.isEmpty();
    return r;
}

QUrl DefaultStylePageUrl() { return QUrl(QStringLiteral("qrc:") + Folder + PageName); }

QString DefaultTemplateSheetRules()
{
    return QStringLiteral("#styles td {vertical-align: top}\n") + DefaultLayoutRules();
}

QString DefaultStylePageHtml()
{
    // Registers the resources itself, so the page can be built before any StylePageResources
    // exists.
    initStylePageResources();
    QString page = QString::fromUtf8(resourceBytes(PageName));
    page.replace(QStringLiteral("/*templatesheet*/"), DefaultTemplateSheetRules());
    return page;
}

} // namespace mirevo
