#pragma once
#include <QString>
#include <QStringList>

namespace mirevo {

// The program's argument with that number; 0 (or less) is the program file.
// Empty when there is no such argument.
QString GetCommandLineArg(int index);

// Number of arguments after the program file.
int CommandLineArgCount();

// What a program says about its command line.
struct CommandLineUsage {
    QString program;     // "tmwu"
    QString usage;       // "Usage: tmwu [options]"
    QString description; // the help text's lines after the usage line
    QString version;     // the --version line
    bool takesFiles = false;
};

// What the command line asks for: run (with these files), or answer on the
// terminal and end with exitCode.
struct CommandLineAnswer {
    bool run = true;
    int exitCode = 0;
    QString output; // for stdout
    QString error;  // for stderr
    QStringList files;
};

// Reads the arguments (the first is the program): -h/--help and -v/--version
// are answered; any other argument starting with '-' is refused with the
// usage line (after "--" every argument is a file), and so is any file for
// a program that takes none.
CommandLineAnswer ParseCommandLine(const QStringList &arguments, const CommandLineUsage &usage);

// Writes the answer's texts to stdout and stderr; its exit code.
int AnswerOnTerminal(const CommandLineAnswer &answer);

} // namespace mirevo
