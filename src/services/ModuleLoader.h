#pragma once
#include <QString>

namespace mirevo {

// The folder of the program's modules: lib/mirevo/ beside the programs'
// bin/ folder (the build tree is laid out the same way).
QString ModuleFolder();

// Loads libmirevo_<name>.so from ModuleFolder() once (it stays loaded for
// the program's life, since the views it made live on) and returns the
// address of its exported C function `entry`. Null, with `error` saying
// why in words for the user, when the module or the function is missing
// or a symbol it needs can't be found. GUI thread only.
void *LoadModuleEntry(const QString &name, const char *entry, QString *error);

} // namespace mirevo
