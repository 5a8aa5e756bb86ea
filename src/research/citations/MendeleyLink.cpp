/*
 * Loads the reference manager's link library with dlopen and calls its C exports by name. Each
 * export is looked up with dlsym at the time of the call and cast to the signature its wrapper
 * assumes. A wrapper answers NotLoaded before a load and NoExport when the name is missing, both
 * negative, so callers take n <= 0 as no result. A text result takes two calls: an export answers
 * a length, then TextResult fetches that many bytes through getStringResult.
 */
#include "research/citations/MendeleyLink.h"

#include "services/AppFolders.h"
#include "services/SqliteDb.h"

#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

namespace mirevo {

namespace {

using Fn0 = std::int32_t (*)();
using FnText = std::int32_t (*)(const char *);
using FnBuffer = std::int32_t (*)(char *);
using FnIndex = std::int32_t (*)(std::int32_t);

} // namespace

MendeleyLink &MendeleyLink::Process()
{
    // A function-local static: made on first use and shared by every caller, so a library loaded
    // once stays loaded for all of them.
    static MendeleyLink link;
    return link;
}

QString MendeleyLink::GetMendeleyFolder()
{
    QString folder;
    // When the variable is set, even to an empty value, it wins and the settings file is not read;
    // an empty value names no folder.
    if (qEnvironmentVariableIsSet("MIREVO_REFERENCE_MANAGER_FOLDER")) {
        folder = qEnvironmentVariable("MIREVO_REFERENCE_MANAGER_FOLDER");
    } else if (!SettingsFile.isEmpty() && QFileInfo(SettingsFile).isFile()) {
        try {
            SqliteDatabase db(SettingsFile, SqliteDatabase::ReadOnly);
            SqliteStatement q(db, QStringLiteral("select value from settings where name = ?;"));
            q.bind(1, SettingReferenceManagerFolder);
            if (q.step())
                folder = q.text(0);
        } catch (const SqliteError &) {
            // An unreadable settings file names no folder.
        }
    }
    folder = folder.trimmed();
    // Ends in a slash so the library name can be appended: "/opt/m" gives "/opt/m/".
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

std::int16_t MendeleyLink::LoadMendeleyLink()
{
    return LoadFrom(GetMendeleyFolder());
}

std::int16_t MendeleyLink::LoadFrom(const QString &folder)
{
    // Once loaded, the folder argument is ignored and no reference manager is started again.
    if (m_handle)
        return Linked;
    m_loadError.clear();
    QString dir = folder;
    if (!dir.isEmpty() && !dir.endsWith(u'/'))
        dir += u'/';
    // Set before the checks below, so LibraryPath names the path tried even when nothing was
    // loaded.
    m_path = dir + QLatin1String(LibraryName);
    // Without a folder there is nothing to load: a library is never looked
    // for in the current folder.
    if (dir.isEmpty() || !QFileInfo(dir).isAbsolute())
        return NoFolder;
    const bool fileThere = QFileInfo(m_path).isFile();
    // RTLD_NOW resolves all the library's symbols now, so a missing dependency fails here and not
    // at a later call; RTLD_LOCAL keeps its symbols out of the global namespace.
    void *handle = dlopen(QFile::encodeName(m_path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        if (const char *e = dlerror())
            m_loadError = QString::fromLocal8Bit(e);
        return NotLoadable;
    }
    m_handle = handle;
    // The handle is kept even then, so later exports can be called, but the reference manager is
    // not started.
    if (!fileThere)
        return LoadedWithoutFile;
    // Zero from isMendeleyRunning is taken to mean not running.
    if (isMendeleyRunning() == 0)
        launchMendeley();
    return Linked;
}

void *MendeleyLink::symbol(const char *name) const
{
    return m_handle ? dlsym(m_handle, name) : nullptr;
}

int MendeleyLink::call0(const char *name)
{
    if (!m_handle)
        return NotLoaded;
    auto fn = reinterpret_cast<Fn0>(symbol(name));
    return fn ? fn() : NoExport;
}

int MendeleyLink::callText(const char *name, const QByteArray &text)
{
    if (!m_handle)
        return NotLoaded;
    auto fn = reinterpret_cast<FnText>(symbol(name));
    return fn ? fn(text.constData()) : NoExport;
}

int MendeleyLink::getStringResult(char *buffer)
{
    if (!m_handle)
        return NotLoaded;
    auto fn = reinterpret_cast<FnBuffer>(symbol("getStringResult"));
    return fn ? fn(buffer) : NoExport;
}

int MendeleyLink::getCitationStyleNames() { return call0("getCitationStyleNames"); }
int MendeleyLink::getCitationStyleIds() { return call0("getCitationStyleIds"); }
int MendeleyLink::isMendeleyRunning() { return call0("isMendeleyRunning"); }
int MendeleyLink::launchMendeley() { return call0("launchMendeley"); }
int MendeleyLink::getFieldCodeFromCitationEditor(const QByteArray &text)
{
    return callText("getFieldCodeFromCitationEditor", text);
}
int MendeleyLink::setCitationStyle(const QByteArray &styleId) { return callText("setCitationStyle", styleId); }
int MendeleyLink::resetCitations() { return call0("resetCitations"); }
int MendeleyLink::addCitation(const QByteArray &fieldCode) { return callText("addCitation", fieldCode); }
int MendeleyLink::addFormattedCitation(const QByteArray &fieldCode)
{
    return callText("addFormattedCitation", fieldCode);
}
int MendeleyLink::formatCitationsAndBibliography() { return call0("formatCitationsAndBibliography"); }
int MendeleyLink::getFormattedCitation(std::int32_t index)
{
    if (!m_handle)
        return NotLoaded;
    auto fn = reinterpret_cast<FnIndex>(symbol("getFormattedCitation"));
    return fn ? fn(index) : NoExport;
}
int MendeleyLink::getFormattedBibliography() { return call0("getFormattedBibliography"); }

QByteArray MendeleyLink::TextResult(int n)
{
    if (n <= 0)
        return {};
    // Room for n bytes and a terminating zero, all zero-filled beforehand.
    QByteArray buffer(n + 1, '\0');
    const int r = getStringResult(buffer.data());
    if (r == NotLoaded || r == NoExport)
        return {};
    // The library writes n bytes and a zero; anything it left short ends
    // at its zero.
    buffer.truncate(qstrnlen(buffer.constData(), size_t(n)));
    return buffer;
}

} // namespace mirevo
