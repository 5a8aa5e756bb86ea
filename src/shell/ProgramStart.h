#pragma once
#include "services/CommandLine.h"

#include <QString>
#include <QStringList>

namespace mirevo {

// What the command line asks for: run with these files, or answer on the
// terminal and end with exitCode.
using ProgramCommandLine = CommandLineAnswer;

// Reads the arguments (the first is the program): -h/--help and -v/--version
// are answered; any other argument starting with '-' is refused with a usage
// line (after "--" every argument is a file).
ProgramCommandLine ParseProgramCommandLine(const QStringList &arguments);

// What the shared data folder lacks of the files the program can't do
// without, each as "name (what it is)"; the folder itself when it is missing.
QStringList MissingSharedData(const QString &folder);
// The message for a shared data folder that lacks them.
QString MissingSharedDataMessage(const QString &folder, const QStringList &missing);

// The first of the folders that can't be created or written to, or empty.
QString FirstUnwritableFolder(const QStringList &folders);
// The message for a folder the program must write to and can't.
QString UnwritableFolderMessage(const QString &folder, const QString &what);

// One line when a window can't be shown (no display), else empty.
QString NoDisplayMessage();

// Tells the user about a failure that ends the program: on stderr, and in a
// message box when there is a screen to show it on.
void ReportStartupFailure(const QString &message, const QString &details = QString());

// Drops the "OpenType support missing" lines Qt prints while probing fonts
// (Mirevo Thaana stands in for those fonts); every other message is kept.
// While the application object is being made, a failure to reach the
// display ends the program with one line.
void InstallProgramMessageFilter();
void ProgramApplicationCreated();

} // namespace mirevo
