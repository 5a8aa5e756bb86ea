/*
 * Fills the global folder paths at start-up and fills the user data folder from the shared data
 * folder. SetUpAppFolders works out each path, then runs ProvisionUserFolder only when the version
 * stamp in the user folder is missing or holds another version, and writes the stamp only after
 * every copy succeeded. Every file copy goes through CopyFileWhole, which writes into a
 * FileReplacement and commits only after the whole source was read, and provisioning copies only
 * files the user lacks. InstallLanguagePacks reads CommonDataFolder and UserDataFolder, so it
 * needs SetUpAppFolders to have run first; a record file makes each pack go to each user once.
 */
#include "services/AppFolders.h"

#include "services/FileReplacement.h"
#include "services/ShareDir.h"
#include "services/SqliteDb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <memory>

namespace mirevo {

QString TempFolder;
QString ExeFolder;
QString DocumentsFolder;
QString PicturesFolder;
QString CommonDataFolder;
QString CommonAppDataRoot;
QString CommonDocsFolder;
QString UserDataFolder;
QString RecoveredDocsFolder;
QString CommonDictFolder;
QString UserDictFolder;
QString UserTypeAssistFolder;
QString UserConverterFolder;
QString SettingsFile = QString::fromLatin1(SettingsFileName);

// Lives in the user data folder and lists, one file name per line, the language packs this user
// has already received.
static const char LanguagePackRecord[] = "langpacks.txt";

// Leaves an empty path empty instead of making it "/", so callers can still test the result with
// isEmpty.
static QString withSlash(const QString &p)
{
    if (p.isEmpty() || p.endsWith(u'/'))
        return p;
    return p + u'/';
}

// Returns an empty string when the file can't be opened; the text is read as UTF-8 and trimmed, so
// the newline written after the stamp's version doesn't spoil the comparison.
static QString readTrimmed(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).trimmed();
}

// Writes the file whole or not at all.
static bool writeText(const QString &path, const QString &text)
{
    return ReplaceFileContents(path, text.toUtf8());
}

// Fails before touching the target when the source is not a regular file, the target's folder
// can't be made or the source can't be opened.
bool CopyFileWhole(const QString &source, const QString &target, QFileDevice::Permissions permissions)
{
    QFile in(source);
    if (!QFileInfo(source).isFile() || !QDir().mkpath(QFileInfo(target).absolutePath()) || !in.open(QIODevice::ReadOnly))
        return false;
    FileReplacement out(target);
    // QFileDevice's permission bits: owner 0x4000.. (rwx), group 0x0040.., others 0x0004..
    const uint bits = uint(permissions);
    // For ReadOwner|WriteOwner|ReadGroup|ReadOther the bits are 0x6044: (0x6044 >> 12) & 7 = 6,
    // (0x6044 >> 4) & 7 = 4 and 0x6044 & 7 = 4, giving mode 0644; Qt's separate user bits
    // (0x0400..0x0100) fall outside all three masks.
    out.setNewFileMode(mode_t(((bits >> 12) & 07) << 6 | ((bits >> 4) & 07) << 3 | (bits & 07)));
    if (!out.create())
        return false;
    while (!in.atEnd()) {
        // Reads in chunks of 1 MiB (1 << 20 bytes); an empty chunk before the end counts as a read
        // error, and any failed write returns before commit, so the replacement is never
        // committed.
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() || !out.write(chunk))
            return false;
    }
    return out.commit();
}

// The user's own copy of a shipped file.
static bool copyWhole(const QString &source, const QString &target)
{
    // A new copy gets mode 0644 before the umask: the owner may read and write, everyone else may
    // only read.
    return CopyFileWhole(source, target,
                         QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                             | QFileDevice::ReadOther);
}

// Copies source to target unless target exists. A missing source counts as
// a failure so that provisioning runs again at the next start.
static bool copyIfMissing(const QString &source, const QString &target)
{
    // An existing target counts as success even when it differs from the source; it is never
    // opened.
    return QFileInfo::exists(target) || copyWhole(source, target);
}

// Adds the shipped setting rows whose id the user's database lacks.
static bool addMissingSettingRows(const QString &userDb, const QString &sharedDb)
{
    // A missing shared database fails this step, so the version stamp is not written and the merge
    // is tried again at the next start.
    if (!QFileInfo(sharedDb).isFile())
        return false;
    try {
        SqliteDatabase db(userDb, SqliteDatabase::ReadWrite);
        // The shipped database is attached under the schema name shipped so one INSERT ... SELECT
        // can see both settings tables.
        SqliteStatement attach(db, QStringLiteral("ATTACH DATABASE ? AS shipped;"));
        attach.bind(1, sharedDb);
        attach.exec();
        // Ids are compared as integers, so a shipped row is skipped when its name casts to the
        // same integer as any user row, and the user's values are never replaced. Any SqliteError
        // from the open, attach, insert or detach becomes false.
        db.exec(QStringLiteral(
            "INSERT INTO main.settings (name, value) "
            "SELECT name, value FROM shipped.settings "
            "WHERE CAST(name AS INTEGER) NOT IN (SELECT CAST(name AS INTEGER) FROM main.settings);"));
        db.exec(QStringLiteral("DETACH DATABASE shipped;"));
        return true;
    } catch (const SqliteError &) {
        return false;
    }
}

// Recurses into subfolders and includes hidden and system entries. A failed entry makes the result
// false, but the loop goes on with the rest.
bool CopyFolderTree(const QString &source, const QString &target)
{
    const QDir src(source);
    if (!src.exists())
        return false;
    if (!QDir().mkpath(target))
        return false;
    bool ok = true;
    const auto entries = src.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &fi : entries) {
        const QString dest = withSlash(target) + fi.fileName();
        if (fi.isDir())
            ok = CopyFolderTree(fi.absoluteFilePath(), dest) && ok;
        else
            ok = copyIfMissing(fi.absoluteFilePath(), dest) && ok;
    }
    return ok;
}

QString GetFileVersionDigits()
{
    return QStringLiteral(MIREVO_VERSION);
}

QString WelcomeProgramPath()
{
    // Empty before SetUpAppFolders has set the shared data folder.
    if (CommonDataFolder.isEmpty())
        return {};
    // In the shared data folder, or in bin/ beside share/mirevo/ (the
    // installed and the build-tree layout).
    for (const QString &candidate : {CommonDataFolder + QStringLiteral("mirevowelcome"),
                                     CommonDataFolder + QStringLiteral("../../bin/mirevowelcome")}) {
        const QFileInfo fi(candidate);
        if (fi.isFile() && fi.isExecutable())
            return fi.absoluteFilePath();
    }
    return {};
}

bool ProvisionUserFolder()
{
    // Each step runs whatever earlier steps returned and is ANDed into ok, so one failure makes
    // the whole result false without stopping the rest.
    bool ok = QDir().mkpath(UserDataFolder);
    ok = CopyFolderTree(CommonDataFolder + QStringLiteral("typeassist"), UserDataFolder + QStringLiteral("typeassist"))
        && ok;
    ok = CopyFolderTree(CommonDataFolder + QStringLiteral("wmp"), UserDataFolder + QStringLiteral("wmp")) && ok;
    ok = QDir().mkpath(UserDataFolder + QStringLiteral("cvertworks")) && ok;
    ok = copyIfMissing(CommonDataFolder + QStringLiteral("clippings.xdb"), UserDataFolder + QStringLiteral("clippings.xdb"))
        && ok;

    const QString userSettings = UserDataFolder + QString::fromLatin1(SettingsFileName);
    const QString sharedSettings = CommonDataFolder + QString::fromLatin1(SettingsFileName);
    // A user who already has a settings database gets only the missing rows merged in; otherwise
    // the shipped database is copied whole.
    if (QFileInfo::exists(userSettings))
        ok = addMissingSettingRows(userSettings, sharedSettings) && ok;
    else
        ok = copyIfMissing(sharedSettings, userSettings) && ok;

    ok = copyIfMissing(CommonDataFolder + QStringLiteral("dictionaries/user.tmd"),
                       UserDataFolder + QStringLiteral("dictionaries/user.tmd"))
        && ok;

    const QString wc = UserDataFolder + QString::fromLatin1(WelcomeSwitchFileName);
    // The switch file is written only when the welcome program exists and the user has no switch
    // file yet, so a setting the user changed is kept.
    if (!WelcomeProgramPath().isEmpty() && !QFileInfo::exists(wc))
        ok = writeText(wc, QStringLiteral("WC on\n")) && ok;
    return ok;
}

QString UserDataFolderPath()
{
    const QString dataHome = withSlash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    // Without the isEmpty test an empty location would give a relative path made only of the
    // subfolder names.
    return dataHome.isEmpty() ? QString() : dataHome + QStringLiteral("Tarvol/Mirevo/");
}

bool SetUpAppFolders()
{
    bool found = true;

    // The temporary folder lives in a function-local static, so it lasts until the program ends; a
    // later call keeps it while it is valid and makes a new one otherwise.
    static std::unique_ptr<QTemporaryDir> temp;
    if (!temp || !temp->isValid())
        temp = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/mirevo-XXXXXX"));
    TempFolder = temp->isValid() ? withSlash(temp->path()) : QString();
    found = found && !TempFolder.isEmpty();
    ExeFolder = withSlash(QCoreApplication::applicationDirPath());

    DocumentsFolder = withSlash(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    PicturesFolder = withSlash(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
    CommonDataFolder = sharedDataFolder();
    // chopped(1) drops the trailing slash so that absolutePath gives the parent: "/a/b/data/"
    // becomes "/a/b/data", then "/a/b/".
    CommonAppDataRoot = withSlash(QFileInfo(CommonDataFolder.chopped(1)).absolutePath());
    CommonDocsFolder = CommonDataFolder + QStringLiteral("Templates/");
    const QString dataHome = withSlash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    UserDataFolder = UserDataFolderPath();
    // found covers only the temporary, documents, pictures and data-home locations and the shared
    // data folder; provisioning failures and the later mkpath calls don't change it.
    found = found && !DocumentsFolder.isEmpty() && !PicturesFolder.isEmpty() && !dataHome.isEmpty()
        && QFileInfo(CommonDataFolder).isDir();

    if (!UserDataFolder.isEmpty()) {
        // An older release kept the stamp one level up.
        QFile::remove(dataHome + QStringLiteral("Tarvol/") + QString::fromLatin1(VersionStampFileName));

        const QString stamp = UserDataFolder + QString::fromLatin1(VersionStampFileName);
        const QString version = GetFileVersionDigits();
        // The stamp is written as the version plus a newline and read back trimmed, so an
        // unchanged version compares equal at the next start.
        const bool current = QFileInfo::exists(stamp) && readTrimmed(stamp) == version;
        // The stamp is written only when every copy succeeded, so a failed
        // copy is tried again at the next start.
        if (!current && ProvisionUserFolder())
            writeText(stamp, version + u'\n');
    }

    // The recovered-documents folder is set and created only when the documents folder is known; a
    // failed mkpath is ignored.
    RecoveredDocsFolder = DocumentsFolder.isEmpty() ? QString()
                                                    : DocumentsFolder + QStringLiteral("Mirevo Recovered Documents/");
    if (!RecoveredDocsFolder.isEmpty())
        QDir().mkpath(RecoveredDocsFolder);
    CommonDictFolder = CommonDataFolder + QStringLiteral("dictionaries/");
    // With an empty UserDataFolder these become bare relative names such as "dictionaries/"; the
    // converter folder is created only when the user folder is known.
    UserDictFolder = UserDataFolder + QStringLiteral("dictionaries/");
    UserTypeAssistFolder = UserDataFolder + QStringLiteral("typeassist/");
    SettingsFile = UserDataFolder + QString::fromLatin1(SettingsFileName);
    UserConverterFolder = UserDataFolder + QStringLiteral("cvertworks/");
    if (!UserDataFolder.isEmpty())
        QDir().mkpath(UserConverterFolder);
    return found;
}

// In each .lang file the first line is the pack's name and every further line names a file in the
// shared typeassist/ folder. Packs are visited in file-name order; one that can't be opened is not
// recorded, so it is tried again on a later call.
QStringList InstallLanguagePacks()
{
    const QString recordPath = UserDataFolder + QString::fromLatin1(LanguagePackRecord);
    QStringList received;
    {
        QFile f(recordPath);
        if (f.open(QIODevice::ReadOnly))
            received = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    QStringList names;
    const QDir shared(CommonDataFolder);
    const auto packs = shared.entryInfoList({QStringLiteral("*.lang")}, QDir::Files, QDir::Name);
    for (const QFileInfo &pack : packs) {
        if (pack.fileName().size() < 3 || received.contains(pack.fileName()))
            continue;
        QFile f(pack.absoluteFilePath());
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        QTextStream in(&f);
        const QString name = in.readLine().trimmed();
        while (!in.atEnd()) {
            const QString file = in.readLine().trimmed();
            // Only bare file names: a pack must not reach outside typeassist/.
            if (file.isEmpty() || file.contains(u'/') || file.contains(u'\\') || file.contains(QStringLiteral("..")))
                continue;
            // The pack's files replace older copies; a failed copy is skipped.
            copyWhole(CommonDataFolder + QStringLiteral("typeassist/") + file, UserTypeAssistFolder + file);
        }
        // The pack is recorded even when some of its copies failed, so those files are not tried
        // again.
        received << pack.fileName();
        names << name;
    }
    // The record is rewritten only when at least one new pack was handled.
    if (!names.isEmpty())
        writeText(recordPath, received.join(u'\n') + u'\n');
    return names;
}

} // namespace mirevo
