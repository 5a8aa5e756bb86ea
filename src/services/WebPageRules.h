#pragma once
#include <QUrl>

namespace mirevo {

// Whether a view of real web pages may load an address: web pages only
// (http, https and what a page makes itself: data, blob), never local
// files, the program's own resources or the internal document namespace.
bool WebPageMayLoad(const QUrl &url);

} // namespace mirevo
