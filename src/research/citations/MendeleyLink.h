#pragma once
#include <QByteArray>
#include <QString>

#include <cstdint>

namespace mirevo {

// Settings row: the folder of the reference manager (Mendeley Desktop)
// whose word-processor link library the Research view uses; empty (the
// default) when none is installed. MIREVO_REFERENCE_MANAGER_FOLDER
// overrides it.
inline constexpr int SettingReferenceManagerFolder = 129;

// The link to the reference manager's word-processor link library
// (folder + "wordPlugin/LinkToMendeleyVba2.so"), loaded with dlopen on the
// first successful Start Link and kept until the process ends. Every call
// looks its export up by name; the exports take and give 8-bit
// (Windows-1252) texts, a text result in two calls: the export answers the
// length n, then getStringResult fills a buffer of n + 1 bytes.
class MendeleyLink {
public:
    // LoadMendeleyLink's results.
    static constexpr std::int16_t Linked = 0;
    static constexpr std::int16_t NoFolder = -3333;
    static constexpr std::int16_t LoadedWithoutFile = -1111;
    static constexpr std::int16_t NotLoadable = -2222;
    // A wrapper's results when it can't call its export.
    static constexpr int NotLoaded = -1111;
    static constexpr int NoExport = -2222;

    static constexpr const char *LibraryName = "wordPlugin/LinkToMendeleyVba2.so";

    // The one link of the program (the library, once loaded, stays).
    static MendeleyLink &Process();

    // The install folder from the settings (ending in '/'); empty when none
    // is set.
    static QString GetMendeleyFolder();

    // Loads the library from GetMendeleyFolder(); see LoadFrom.
    std::int16_t LoadMendeleyLink();
    // 0 when loaded (now or before); NoFolder for an empty folder (nothing
    // is loaded from elsewhere); NotLoadable when the library can't be
    // loaded. Once linked, a reference manager that is not running is
    // started.
    std::int16_t LoadFrom(const QString &folder);
    bool IsLoaded() const { return m_handle != nullptr; }
    // The path last tried or loaded.
    const QString &LibraryPath() const { return m_path; }
    // Why the last load failed (dlerror's text).
    const QString &LoadError() const { return m_loadError; }

    // ---- the exports ----
    int getStringResult(char *buffer);
    int getCitationStyleNames();
    int getCitationStyleIds();
    int isMendeleyRunning();
    int launchMendeley();
    int getFieldCodeFromCitationEditor(const QByteArray &text);
    int setCitationStyle(const QByteArray &styleId);
    int resetCitations();
    int addCitation(const QByteArray &fieldCode);
    int addFormattedCitation(const QByteArray &fieldCode);
    int formatCitationsAndBibliography();
    int getFormattedCitation(std::int32_t index);
    int getFormattedBibliography();

    // The text of n bytes the last call announced (getStringResult); empty
    // for n <= 0.
    QByteArray TextResult(int n);

private:
    void *symbol(const char *name) const;
    int call0(const char *name);
    int callText(const char *name, const QByteArray &text);

    void *m_handle = nullptr;
    QString m_path;
    QString m_loadError;
};

} // namespace mirevo
