/*
 * Answers the program's command line through Qt's parser. GetCommandLineArg and
 * CommandLineArgCount read QCoreApplication::arguments, while ParseCommandLine turns an argument
 * list into a CommandLineAnswer that either lets the program run with its files or holds text and
 * an exit code for AnswerOnTerminal to print and return.
 */
#include "services/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace mirevo {

QString GetCommandLineArg(int index)
{
    // Zero or a negative index gives Qt's absolute path of the program file, not the first
    // argument as typed.
    if (index <= 0)
        return QCoreApplication::applicationFilePath();
    const QStringList args = QCoreApplication::arguments();
    return index < args.size() ? args.at(index) : QString();
}

int CommandLineArgCount()
{
    // Clamped so that an empty argument list gives 0, not -1.
    return std::max(0, int(QCoreApplication::arguments().size()) - 1);
}

CommandLineAnswer ParseCommandLine(const QStringList &arguments, const CommandLineUsage &usage)
{
    QCommandLineParser parser;
    // "-hv" reads as -h and -v, and a word such as "-help" is read letter by letter, so its
    // unknown letters are refused.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOption(help);
    parser.addOption(version);

    CommandLineAnswer result;
    // Refusals end with exit code 2 and print "program: reason", the usage line and a hint to try
    // --help.
    auto refuse = [&](const QString &why) {
        result.run = false;
        result.exitCode = 2;
        result.error = usage.program + QStringLiteral(": ") + why + u'\n' + usage.usage
                       + QStringLiteral("\nTry '%1 --help' for more.\n").arg(usage.program);
        return result;
    };
    // parse treats the first entry as the program name, so an empty list gets usage.program in
    // that place.
    if (!parser.parse(arguments.isEmpty() ? QStringList{usage.program} : arguments))
        return refuse(parser.errorText());
    // Help is checked before version, so "-hv" prints only the help.
    if (parser.isSet(help)) {
        result.run = false;
        result.output = usage.usage + u'\n' + usage.description;
        return result;
    }
    if (parser.isSet(version)) {
        result.run = false;
        result.output = usage.version + u'\n';
        return result;
    }
    result.files = parser.positionalArguments();
    if (!usage.takesFiles && !result.files.isEmpty())
        return refuse(QStringLiteral("Unexpected argument '%1'.").arg(result.files.first()));
    return result;
}

int AnswerOnTerminal(const CommandLineAnswer &answer)
{
    std::fputs(answer.output.toLocal8Bit().constData(), stdout);
    std::fputs(answer.error.toLocal8Bit().constData(), stderr);
    std::fflush(stdout);
    std::fflush(stderr);
    return answer.exitCode;
}

} // namespace mirevo
