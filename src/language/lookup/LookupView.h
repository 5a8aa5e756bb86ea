#pragma once
#include <QString>
#include <QUrl>

class QWidget;

namespace mirevo {

// Whether the dictionary view may load an address: web pages only (http,
// https and what a page makes itself: data, blob), never local files or
// the internal document namespace.
bool LookupAllows(const QUrl &url);

// The Information pane's online dictionary ("webb"): a web view with a
// profile of its own that keeps nothing on disk, takes no drops and loads
// only what LookupAllows, opened at address.
QWidget *MakeLookupView(QWidget *parent, const QString &address);

} // namespace mirevo
