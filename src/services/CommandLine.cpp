#include "services/CommandLine.h"

#include <QCoreApplication>
#include <QStringList>

namespace mirevo {

QString GetCommandLineArg(int index)
{
    if (index <= 0)
        return QCoreApplication::applicationFilePath();
    const QStringList args = QCoreApplication::arguments();
    return index < args.size() ? args.at(index) : QString();
}

int CommandLineArgCount()
{
    return std::max(0, int(QCoreApplication::arguments().size()) - 1);
}

} // namespace mirevo
