#pragma once
// Views that need Qt WebEngine or Qt Multimedia live in modules, shared
// libraries of the project that the program loads when such a view is
// first shown, so that a start which shows none of them maps neither
// library. A module exports one C function that returns its table of
// makers; everything else the module calls (engine, frame, panes) it finds
// in the program, which exports its symbols for it.
//
// A module is made with mirevo_module() in src/modules/CMakeLists.txt; its
// entry fills the table below with the makers of the views it holds.

#include <QString>

class QWidget;

namespace mirevo {

class DocPageView;
class TQWDocFrm;

// libmirevo_webviews.so: the views that show real web pages.
struct WebViewsModule {
    // The Information pane's online dictionary.
    QWidget *(*makeLookupView)(QWidget *parent, const QString &address) = nullptr;
    // The Plan and Research pages.
    DocPageView *(*makePlanView)(TQWDocFrm &frame, QWidget *parent) = nullptr;
    DocPageView *(*makeResearchView)(TQWDocFrm &frame, QWidget *parent) = nullptr;
};
#define MIREVO_WEBVIEWS_ENTRY "mirevo_webviews_module"

// libmirevo_player.so: the transcription player, the Research view's last
// tab. The view makes the tab (its messages go to the frame's list), tells
// it when the Research page comes on view or is left (its position timer
// runs again while a player exists / stops), and frees the player before
// the document is released.
struct PlayerModule {
    QWidget *(*makePlayerTab)(TQWDocFrm &frame, QWidget *parent) = nullptr;
    void (*playerPageShown)(QWidget *tab) = nullptr;
    void (*playerPageLeft)(QWidget *tab) = nullptr;
    void (*freeAudioPlayer)(QWidget *tab) = nullptr;
};
#define MIREVO_PLAYER_ENTRY "mirevo_player_module"

// The module's table, loading the module on first use; null, with `error`
// saying why for the user, when it can't be loaded.
const WebViewsModule *LoadWebViewsModule(QString *error = nullptr);
const PlayerModule *LoadPlayerModule(QString *error = nullptr);

} // namespace mirevo
