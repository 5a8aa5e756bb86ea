#pragma once
#include <QString>

namespace mirevo {

// The program's argument with that number; 0 (or less) is the program file.
// Empty when there is no such argument.
QString GetCommandLineArg(int index);

// Number of arguments after the program file.
int CommandLineArgCount();

} // namespace mirevo
