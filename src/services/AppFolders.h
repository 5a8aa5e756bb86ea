#pragma once
#include <QFileDevice>
#include <QString>
#include <QStringList>

namespace mirevo {

// Application folders. Set once by SetUpAppFolders at start-up and only read
// afterwards; every value ends in '/'.
extern QString TempFolder;           // private to this process, removed at exit
extern QString ExeFolder;            // folder of the running program
extern QString DocumentsFolder;      // XDG documents folder
extern QString PicturesFolder;       // XDG pictures folder
extern QString CommonDataFolder;     // shared data folder (read-only)
extern QString CommonAppDataRoot;    // the folder that holds CommonDataFolder
extern QString CommonDocsFolder;     // CommonDataFolder + "Templates/"
extern QString UserDataFolder;       // $XDG_DATA_HOME/Tarvol/Mirevo/
extern QString RecoveredDocsFolder;  // DocumentsFolder + "Mirevo Recovered Documents/"
extern QString CommonDictFolder;     // CommonDataFolder + "dictionaries/"
extern QString UserDictFolder;       // UserDataFolder + "dictionaries/"
extern QString UserTypeAssistFolder; // UserDataFolder + "typeassist/"
extern QString UserConverterFolder;  // UserDataFolder + "cvertworks/"

// The settings database: the bare name until SetUpAppFolders makes it
// UserDataFolder + "qwdefault.set".
extern QString SettingsFile;

inline constexpr const char *SettingsFileName = "qwdefault.set";
inline constexpr const char *SettingsBackupFileName = "qwd.configbak";
inline constexpr const char *VersionStampFileName = "subsetver.txt";
inline constexpr const char *WelcomeSwitchFileName = "wc.txt";

// $XDG_DATA_HOME/Tarvol/Mirevo/ (ends in '/'), or empty when the system has
// no data folder for the user. The welcome centre and the update checker
// find the same folder through it.
QString UserDataFolderPath();

// Sets every folder above, provisions the user data folder when its version
// stamp is missing or differs from the program's version, and creates the
// recovered-documents and converter folders. Returns false when a folder
// the program needs can't be found; the caller reports it and ends.
bool SetUpAppFolders();

// Copies what the user data folder lacks from the shared data folder and
// adds missing rows to the user's settings database. Never replaces a file
// the user already has. True only when every copy succeeded.
bool ProvisionUserFolder();

// Copies source over target crash-safe (FileReplacement), so that a failed
// copy never leaves a partial target; a new target gets permissions (less
// the umask), one there already keeps its own. False when anything failed.
bool CopyFileWhole(const QString &source, const QString &target, QFileDevice::Permissions permissions);

// Copies the tree source into target, keeping files that already exist
// there. True when every missing file was copied.
bool CopyFolderTree(const QString &source, const QString &target);

// The program's version with its dots ("4.1.11.29"), written into the
// version stamp.
QString GetFileVersionDigits();

// Absolute path of the welcome centre program (in the shared data folder or
// in bin/ beside it), or empty when it is not installed.
QString WelcomeProgramPath();

// Copies the type-assist files of every language pack (*.lang in the shared
// data folder) that this user has not received yet, records each pack in the
// user data folder and returns the names of the new packs in listing order.
QStringList InstallLanguagePacks();

} // namespace mirevo
