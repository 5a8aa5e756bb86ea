// mirevowelcome: the welcome centre.
#include "welcome/Twelcomefrm.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("mirevowelcome"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tarvol Mirevo 2011 Welcome Center"));
    mirevo::welcome::Twelcomefrm form(mirevo::welcome::Twelcomefrm::defaultEnvironment());
    QObject::connect(&form, &mirevo::welcome::Twelcomefrm::closeRequested, &app, &QApplication::quit);
    form.show();
    form.raise();
    form.activateWindow();
    return app.exec();
}
