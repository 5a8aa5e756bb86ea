#include "services/ShareDir.h"

#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("MIREVO_SHARE_DIR"))
        qputenv("MIREVO_SHARE_DIR", MIREVO_SHARE_BUILD_DIR);
    // before the first font lookup: the tests' own font set
    qputenv("FONTCONFIG_FILE", MIREVO_TEST_FONTCONFIG);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    mirevo::registerThaanaFonts();
    return RUN_ALL_TESTS();
}
