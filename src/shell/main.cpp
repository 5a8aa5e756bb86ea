#include "services/ShareDir.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Mirevo"));
    QApplication::setOrganizationName(QStringLiteral("Tarvol"));
    mirevo::registerThaanaFonts();
    QLabel label(QStringLiteral("Tarvol Mirevo 2011"));
    label.show();
    return app.exec();
}
