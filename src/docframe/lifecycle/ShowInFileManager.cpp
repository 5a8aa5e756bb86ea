/*
 * Asks the desktop file manager over the session D-Bus to show a file selected. If no reply comes
 * back, it opens the file's folder instead.
 */
#include "docframe/lifecycle/ShowInFileManager.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace mirevo {

bool ShowInFileManager(const QString &path)
{
    const QFileInfo fi(path);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        // ShowItems takes a list of file URLs and a startup id. The startup id is left empty here.
        call << QStringList{QUrl::fromLocalFile(fi.absoluteFilePath()).toString()} << QString();
        // The call blocks for at most 3000 ms. An error reply or a timeout falls through to the
        // fallback.
        const QDBusMessage reply = bus.call(call, QDBus::Block, 3000);
        if (reply.type() == QDBusMessage::ReplyMessage)
            return true;
    }
    // The fallback opens the containing folder, not the file.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(fi.absolutePath()));
}

} // namespace mirevo
