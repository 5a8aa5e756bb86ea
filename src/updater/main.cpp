// tmwu: the web update checker.
#include "updater/Ttmwuf.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tmwu"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tarvol Mirevo 2011 Web Check"));
    mirevo::updater::Ttmwuf form(mirevo::updater::Ttmwuf::defaultEnvironment());
    QObject::connect(&form, &mirevo::updater::Ttmwuf::finished, &app, &QApplication::exit, Qt::QueuedConnection);
    form.show();
    return app.exec();
}
