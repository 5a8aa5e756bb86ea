#pragma once
#include <QString>

namespace mirevo {

struct StartupHooks;
class TQWDocFrm;

// Runs the document command of a gesture text on frame ("d" paste, "l"/"r"
// previous/next page, "ul" undo, "ur" redo, "u" copy, "dl" save) and says
// so in the frame's messages. False when the text names nothing or the
// command can't run now.
bool RunGestureCommand(TQWDocFrm &frame, const QString &text);

// The host's mouse-gesture recogniser (margin 10): a recognised gesture over
// the host window goes to hooks.mouseGestureExecute as its text.
void InstallGestureHooks(StartupHooks &hooks);

} // namespace mirevo
