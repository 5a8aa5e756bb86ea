#pragma once
#include <QString>

class QWidget;

namespace mirevo {

struct StartupHooks;

// The help's contents page among the help pages of the shared data folder.
QString HelpContentsPage();

// Opens a help page in the desktop's browser. False, with the message for
// the user in *message, when the page is missing or nothing can show it.
bool OpenHelpPage(const QString &page, QString *message);

// Shows the help's contents; when it can't, says why in the document frame
// in or around where (or on the start page).
void ShowHelpContentsHere(QWidget *where);

// F1 anywhere in the main window (the text passes it on): the help's
// contents.
void InstallHelpHooks(StartupHooks &hooks);

} // namespace mirevo
