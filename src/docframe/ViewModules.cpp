#include "docframe/ViewModules.h"

#include "services/ModuleLoader.h"

#include <QCoreApplication>
#include <QOpenGLContext>

#include <utility>

QT_BEGIN_NAMESPACE
// Qt's own setter of the context every later one shares with (Qt WebEngine
// declares it the same way).
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);
QT_END_NAMESPACE

namespace mirevo {

namespace {

template <class Table> const Table *loadTable(const char *name, const char *entry, QString *error)
{
    using Entry = const Table *(*)();
    auto *make = reinterpret_cast<Entry>(LoadModuleEntry(QString::fromLatin1(name), entry, error));
    return make ? make() : nullptr;
}

} // namespace

const WebViewsModule *LoadWebViewsModule(QString *error)
{
    // Qt WebEngine shares its GL contexts with one it finds made when its
    // library is loaded; made here rather than at start, so that a start
    // which shows no web page loads no GL library.
    static QOpenGLContext *shared = nullptr;
    if (!shared && !QOpenGLContext::globalShareContext()) {
        shared = new QOpenGLContext;
        shared->create();
        qt_gl_set_global_share_context(shared);
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        qAddPostRoutine([] {
            qt_gl_set_global_share_context(nullptr);
            delete std::exchange(shared, nullptr);
        });
    }
    return loadTable<WebViewsModule>("webviews", MIREVO_WEBVIEWS_ENTRY, error);
}

const PlayerModule *LoadPlayerModule(QString *error)
{
    return loadTable<PlayerModule>("player", MIREVO_PLAYER_ENTRY, error);
}

} // namespace mirevo
