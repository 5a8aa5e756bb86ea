#include "services/ShareDir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// A home of the test program's own: nothing a test does (the trash, the
// documents and data folders, the single-instance socket) reaches the
// user's folders, and programs the tests start inherit it.
bool sealFolders(const QTemporaryDir &home)
{
    if (!home.isValid())
        return false;
    const QString root = home.path();
    const QString runtime = root + QStringLiteral("/run");
    for (const QString &dir : {root + QStringLiteral("/.local/share"), root + QStringLiteral("/.config"),
                               root + QStringLiteral("/.cache"), root + QStringLiteral("/.local/state"), runtime})
        if (!QDir().mkpath(dir))
            return false;
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", QFile::encodeName(root));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/.local/share")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("/.config")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(root + QStringLiteral("/.cache")));
    qputenv("XDG_STATE_HOME", QFile::encodeName(root + QStringLiteral("/.local/state")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("MIREVO_SHARE_DIR"))
        qputenv("MIREVO_SHARE_DIR", MIREVO_SHARE_BUILD_DIR);
    // the program's rule checks stop a test that breaks one
    if (qEnvironmentVariableIsEmpty("MIREVO_VERIFY"))
        qputenv("MIREVO_VERIFY", "1");
    // before the first font lookup: the tests' own font set
    qputenv("FONTCONFIG_FILE", MIREVO_TEST_FONTCONFIG);
    const QTemporaryDir home(QDir::tempPath() + QStringLiteral("/mirevo-test-home-XXXXXX"));
    if (!sealFolders(home)) {
        std::fprintf(stderr, "no home folder of the tests' own could be made in %s\n", qPrintable(QDir::tempPath()));
        return 2;
    }
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    mirevo::registerThaanaFonts();
    return RUN_ALL_TESTS();
}
