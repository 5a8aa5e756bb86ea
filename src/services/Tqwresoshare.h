#pragma once
#include <QObject>
#include <QString>
#include <QStringList>

namespace mirevo {

class ConnectivityProbe;

// Setting rows of the shared services (table settings of SettingsFile).
inline constexpr int SettingCipherPassPhrase = 121; // default "Tarvol"
inline constexpr int SettingProbeHost = 122;        // "host" or "host:port"
inline constexpr int SettingTranslationService = 124; // base address; empty: none set up
inline constexpr int SettingAnalysisService = 125;    // text-analysis base address
inline constexpr int SettingAnalysisKey = 126;        // its API key
inline constexpr int SettingDictionaryPage = 127;     // the online dictionary's start page
inline constexpr int SettingTranslationReferer = 128; // Referer sent with translations

// The Information pane's services, read from the settings at start-up.
// MIREVO_ANALYSIS_ADDRESS and MIREVO_DICTIONARY_PAGE override the addresses
// (an uninstalled build, tests). The key is never logged or shown.
struct InformationServices {
    QString analysisAddress;
    QString apiKey = QStringLiteral("q3mw7tz0rf5xkd2hs9ln4pc1gj8ve6ua");
    QString dictionaryPage = QStringLiteral("https://en.wiktionary.org/");
    QString referer;
};
InformationServices &InformationServiceSettings();

// Why an address can't be used by a web client: empty when it is https, or
// http to this machine.
QString WebAddressProblem(const QString &address);

// The shared data module: the connectivity probe, the stored page texts and
// the lists every document frame shares. One instance, qwresoshare, created
// right after the main window.
class Tqwresoshare : public QObject {
    Q_OBJECT
public:
    explicit Tqwresoshare(QObject *parent = nullptr);
    ~Tqwresoshare() override;

    ConnectivityProbe *probe() const { return m_probe; }

    // Characters the document frame keeps for its accent list.
    QStringList accentchars;

    // The page-margin editor block of the layout page (qwdocmarginrtlcode
    // and qwdocmarginltrcode).
    static QString qwdocmarginrtlcode();
    static QString qwdocmarginltrcode();

private:
    ConnectivityProbe *m_probe = nullptr;
};

extern Tqwresoshare *qwresoshare;

// Written by the document frame's word count, read by the Information pane
// after the word count reports that it is done.
extern QString WordFrequencyText;

// Reads the pass phrase of the text cipher, the probe host and the
// translation service from the settings database; rows that are missing
// keep the defaults.
void ApplyServiceSettings(const QString &settingsFile);
// The environment's overrides of the Information pane's addresses (also
// applied by ApplyServiceSettings).
void ApplyServiceOverrides();

} // namespace mirevo
