#pragma once
#include <QString>

#include <functional>
#include <vector>

class QObject;
class QWidget;

namespace mirevo {

class TQWHost;

// What the host's start-up and window services call in features that live
// elsewhere. A feature fills its members in its own install function, which
// InstallStartupHooks (InstallStartupHooks.cpp) calls once before the host is
// created. An empty member means the feature is not built: its step is
// skipped and nothing of it is shown.
struct StartupHooks {
    // Start-up step 4: objects created right after the shared data module, in
    // this order: format images, colour drop-down, new-style-sheet dialog,
    // list-type drop-down, table-size drop-down.
    std::vector<std::function<void()>> createStartupObjects;

    // Loader: read the settings database (SettingsFile, which exists by now)
    // into the settings record. May throw SqliteError.
    std::function<void()> loadSettings;
    // Loader: give the application the skin named in the settings, with its
    // hue and saturation.
    std::function<void()> applySkin;
    // Loader: build the start page's side bar in host.startPageSideBar() and
    // open its first item (the template category or Browse Disks when there
    // are no recent documents and no unsaved files).
    std::function<void(TQWHost &host)> buildStartPageSideBar;
    // Loader: serve the internal document namespace to the HTML views.
    std::function<void()> registerNamespaceHandler;
    // Loader: find the installed dictionaries; calls done on the GUI thread
    // when they are known (the loader goes on from there).
    std::function<void(std::function<void()> done)> detectDictionaries;
    // Opens the start page's Application Settings item.
    std::function<void()> showSettingsPage;

    // Opens a file in a new document tab; kind is 'e' (document), 'f' (new
    // document from a template) or 'i' (import).
    std::function<void(const QString &path, char kind, bool recovered)> openDocumentTab;
    // A document tab's close button was pressed.
    std::function<void(int index)> closeDocumentTab;
    // The window is asked to close: true when it may.
    std::function<bool()> closeQuery;
    // The document frame saved a file that is not a template.
    std::function<void(QObject *frame)> documentSaved;
    // The unsaved-files page exists and should list again (after a deferred
    // tab close).
    std::function<void()> refreshUnsavedFiles;

    // When the main window is destroyed, after the template folder list:
    // close the side bar's Browse Disks item, then free every dictionary.
    std::function<void()> closeBrowseDisks;
    std::function<void()> freeDictionaries;

    // Help: index lookup of a keyword and the contents page.
    std::function<void(const QString &keyword)> showHelpIndex;
    std::function<void()> showHelpContents;

    // A mouse gesture was recognised over the host; text such as "ul".
    std::function<void(const QString &gestureText)> mouseGestureExecute;
};

// The one set of hooks of this program.
StartupHooks &startupHooks();

// Fills startupHooks() from every feature that is built. Defined in
// InstallStartupHooks.cpp: each feature adds one call there.
void InstallStartupHooks(StartupHooks &hooks);

} // namespace mirevo
