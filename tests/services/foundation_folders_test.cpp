/*
 * Tests the provisioning of the per-user folders at start. SetUpAppFolders fills the global folder
 * paths, copies the shipped files from the shared folder into the user folder, merges new default
 * settings into the user's settings database, and writes the version stamp only after every copy
 * succeeded; a stamp equal to the running version makes it copy nothing. The FoundationFolders
 * fixture gives each test a shared folder, a user folder and the stamp path, and
 * InstallLanguagePacks copies the type-assist files listed by the shared folder's pack files.
 */
#include "FoundationFixture.h"

#include "services/AppFolders.h"

#include <gtest/gtest.h>

#include <QFileInfo>

using namespace mirevo;
using namespace mirevo::test;

TEST(ProvisionFolders, FirstStartCopiesSharedFilesAndStampsTheVersion)
{
    FoundationFolders f;
    ASSERT_TRUE(SetUpAppFolders());

    EXPECT_EQ(UserDataFolder, f.user());
    EXPECT_EQ(SettingsFile, f.user() + QStringLiteral("qwdefault.set"));
    EXPECT_EQ(CommonDataFolder, f.share);
    EXPECT_EQ(CommonDocsFolder, f.share + QStringLiteral("Templates/"));
    EXPECT_EQ(UserTypeAssistFolder, f.user() + QStringLiteral("typeassist/"));
    // Every folder path ends in a slash, so callers can append file names to it directly.
    for (const QString *folder : {&TempFolder, &ExeFolder, &DocumentsFolder, &PicturesFolder, &RecoveredDocsFolder,
                                  &UserDictFolder, &UserConverterFolder, &CommonDictFolder})
        EXPECT_TRUE(folder->endsWith(u'/')) << folder->toStdString();
    EXPECT_TRUE(QFileInfo(TempFolder).isDir());
    EXPECT_TRUE(QFileInfo(RecoveredDocsFolder).isDir());
    EXPECT_TRUE(QFileInfo(UserConverterFolder).isDir());

    // Shipped files arrive with their content, those in subfolders included.
    EXPECT_EQ(readFile(f.user() + QStringLiteral("clippings.xdb")), "shipped clips");
    EXPECT_EQ(readFile(f.user() + QStringLiteral("dictionaries/user.tmd")), "shipped words");
    EXPECT_EQ(readFile(f.user() + QStringLiteral("typeassist/dv.words")), "shipped dv words");
    EXPECT_EQ(readFile(f.user() + QStringLiteral("wmp/map.html")), "<html></html>");
    // On a first start setting 100 reads 1 in the user's settings database.
    EXPECT_EQ(readSettingsDb(SettingsFile).value(100), QStringLiteral("1"));
    // The stamp keeps the dots so that 4.1.11.29 and 4.11.1.29 differ.
    EXPECT_EQ(readFile(f.stamp()).trimmed(), QByteArray(MIREVO_VERSION));
    EXPECT_TRUE(QByteArray(MIREVO_VERSION).contains('.'));
    // Without a welcome program there is no welcome switch.
    EXPECT_FALSE(QFileInfo::exists(f.user() + QStringLiteral("wc.txt")));
}

TEST(ProvisionFolders, SameVersionCopiesNothing)
{
    FoundationFolders f;
    ASSERT_TRUE(SetUpAppFolders());
    // With the stamp equal to the running version a second start copies nothing, so the removed
    // file stays missing.
    QFile::remove(f.user() + QStringLiteral("clippings.xdb"));
    ASSERT_TRUE(SetUpAppFolders());
    EXPECT_FALSE(QFileInfo::exists(f.user() + QStringLiteral("clippings.xdb")));
}

TEST(ProvisionFolders, NewVersionKeepsUserDataAndAddsWhatIsMissing)
{
    FoundationFolders f;
    ASSERT_TRUE(SetUpAppFolders());
    // The user's own data.
    writeFile(f.user() + QStringLiteral("clippings.xdb"), "my clips");
    writeFile(f.user() + QStringLiteral("dictionaries/user.tmd"), "my words");
    writeFile(f.user() + QStringLiteral("typeassist/dv.words"), "learned dv words");
    // The user has changed setting 100 and added a setting of their own.
    writeSettingsDb(SettingsFile, {{100, QStringLiteral("0")}, {116, QStringLiteral("Aisha")}});
    // An older stamp makes the next start count as a new version.
    writeFile(f.stamp(), "4.1.11.28\n");
    // The new version ships another type-assist file and another setting.
    writeFile(f.share + QStringLiteral("typeassist/en.words"), "shipped en words");
    // The new shipped defaults repeat setting 100, add 105 with an empty value and add 112.
    writeSettingsDb(f.share + QStringLiteral("qwdefault.set"),
                    {{100, QStringLiteral("1")}, {105, QString()}, {112, QStringLiteral("80")}});

    ASSERT_TRUE(SetUpAppFolders());

    EXPECT_EQ(readFile(f.user() + QStringLiteral("clippings.xdb")), "my clips");
    EXPECT_EQ(readFile(f.user() + QStringLiteral("dictionaries/user.tmd")), "my words");
    EXPECT_EQ(readFile(f.user() + QStringLiteral("typeassist/dv.words")), "learned dv words");
    // A file missing from the user folder is copied in, while files the user changed keep their
    // content.
    EXPECT_EQ(readFile(f.user() + QStringLiteral("typeassist/en.words")), "shipped en words");
    const auto rows = readSettingsDb(SettingsFile);
    // User values win over shipped defaults, new settings are added even when empty, and nothing
    // else appears: 100, 116, 105 and 112 make four rows.
    EXPECT_EQ(rows.value(100), QStringLiteral("0"));
    EXPECT_EQ(rows.value(116), QStringLiteral("Aisha"));
    EXPECT_EQ(rows.value(112), QStringLiteral("80"));
    EXPECT_TRUE(rows.contains(105));
    EXPECT_EQ(rows.size(), 4);
    EXPECT_EQ(readFile(f.stamp()).trimmed(), QByteArray(MIREVO_VERSION));
}

TEST(ProvisionFolders, FailedCopyIsRetriedAtTheNextStart)
{
    FoundationFolders f;
    // Without one shipped file its copy fails; setup still reports success and copies the other
    // files, but writes no stamp, so the next start tries again.
    QFile::remove(f.share + QStringLiteral("clippings.xdb"));
    ASSERT_TRUE(SetUpAppFolders());
    EXPECT_FALSE(QFileInfo::exists(f.stamp()));
    EXPECT_EQ(readFile(f.user() + QStringLiteral("dictionaries/user.tmd")), "shipped words");

    writeFile(f.share + QStringLiteral("clippings.xdb"), "shipped clips");
    // Once the file is back, the next start copies it and only then writes the stamp.
    ASSERT_TRUE(SetUpAppFolders());
    EXPECT_EQ(readFile(f.user() + QStringLiteral("clippings.xdb")), "shipped clips");
    EXPECT_EQ(readFile(f.stamp()).trimmed(), QByteArray(MIREVO_VERSION));
}

TEST(ProvisionFolders, MissingSharedFolderIsReported)
{
    FoundationFolders f;
    // Pointing the shared folder at a path that does not exist makes setup return false.
    f.env.set("MIREVO_SHARE_DIR", f.scratch.path() + QStringLiteral("/nowhere"));
    EXPECT_FALSE(SetUpAppFolders());
}

TEST(ProvisionFolders, WelcomeSwitchIsWrittenOnceWhenTheWelcomeProgramIsInstalled)
{
    FoundationFolders f;
    writeFile(f.share + QStringLiteral("mirevowelcome"), "#!/bin/sh\n");
    // The welcome program is given owner read, write and execute permission before setup looks for
    // it.
    QFile::setPermissions(f.share + QStringLiteral("mirevowelcome"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_TRUE(SetUpAppFolders());
    EXPECT_EQ(readFile(f.user() + QStringLiteral("wc.txt")).trimmed(), "WC on");

    // The user switched it off; a new version leaves that alone.
    writeFile(f.user() + QStringLiteral("wc.txt"), "WC off");
    // An older stamp makes this a new-version start, but the switch file already there is not
    // rewritten.
    writeFile(f.stamp(), "4.0.0.1");
    ASSERT_TRUE(SetUpAppFolders());
    EXPECT_EQ(readFile(f.user() + QStringLiteral("wc.txt")), "WC off");
}

TEST(LanguagePacks, EachPackIsInstalledOncePerUserAndStaysInTheSharedFolder)
{
    FoundationFolders f;
    writeFile(f.share + QStringLiteral("typeassist/dv.ngrams"), "dv ngrams");
    writeFile(f.share + QStringLiteral("typeassist/ar.words"), "ar words");
    writeFile(f.share + QStringLiteral("secret.txt"), "not for packs");
    // A pack file starts with its display name and then lists file names; the parent-folder and
    // absolute entries do not land in the user folder, as the checks below show.
    writeFile(f.share + QStringLiteral("dhivehi.lang"),
              "Dhivehi\ndv.ngrams\n../secret.txt\n/etc/passwd\nsub/dv.ngrams\n\n");
    writeFile(f.share + QStringLiteral("arabic.lang"), "Arabic\nar.words\n");
    ASSERT_TRUE(SetUpAppFolders());
    // An older copy in the user folder is replaced by the shipped file when the pack installs.
    writeFile(f.user() + QStringLiteral("typeassist/dv.ngrams"), "old dv ngrams");

    // Installed packs are reported by the name on their first line, here Arabic before Dhivehi.
    EXPECT_EQ(InstallLanguagePacks(), (QStringList{QStringLiteral("Arabic"), QStringLiteral("Dhivehi")}));
    EXPECT_EQ(readFile(f.user() + QStringLiteral("typeassist/dv.ngrams")), "dv ngrams");
    EXPECT_EQ(readFile(f.user() + QStringLiteral("typeassist/ar.words")), "ar words");
    EXPECT_FALSE(QFileInfo::exists(f.user() + QStringLiteral("secret.txt")));
    EXPECT_FALSE(QFileInfo::exists(f.user() + QStringLiteral("typeassist/passwd")));
    // The pack file itself stays in the shared folder.
    EXPECT_TRUE(QFileInfo::exists(f.share + QStringLiteral("dhivehi.lang")));

    // Each pack installs once per user, so a second call reports nothing, while a newly added pack
    // is picked up even when it lists no files.
    EXPECT_TRUE(InstallLanguagePacks().isEmpty());
    writeFile(f.share + QStringLiteral("english.lang"), "English\n");
    EXPECT_EQ(InstallLanguagePacks(), QStringList{QStringLiteral("English")});
}
