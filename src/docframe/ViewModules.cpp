#include "docframe/ViewModules.h"

#include "services/ModuleLoader.h"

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
    return loadTable<WebViewsModule>("webviews", MIREVO_WEBVIEWS_ENTRY, error);
}

const PlayerModule *LoadPlayerModule(QString *error)
{
    return loadTable<PlayerModule>("player", MIREVO_PLAYER_ENTRY, error);
}

} // namespace mirevo
