/*
 * Holds the program-wide shared-services object and the service settings around it. The first
 * Tqwresoshare constructed becomes the global qwresoshare; it owns a ConnectivityProbe parented to
 * itself. ApplyServiceSettings copies chosen rows of a SQLite settings table into the text cipher,
 * the probe, the translation service and the InformationServices singleton. It then calls
 * ApplyServiceOverrides, so environment variables replace the two addresses. The file also builds
 * the HTML of the page-margin editor and checks whether a web address has a usable scheme and
 * host.
 */
#include "services/Tqwresoshare.h"

#include "services/ConnectivityProbe.h"
#include "services/LanguageService.h"
#include "services/SqliteDb.h"
#include "services/TextCipher.h"

#include <QFileInfo>
#include <QHostAddress>
#include <QUrl>

namespace mirevo {

Tqwresoshare *qwresoshare = nullptr;
QString WordFrequencyText;

Tqwresoshare::Tqwresoshare(QObject *parent) : QObject(parent), m_probe(new ConnectivityProbe(this))
{
    // Only the first instance registers itself; any later one leaves the global pointing at the
    // first.
    if (!qwresoshare)
        qwresoshare = this;
}

Tqwresoshare::~Tqwresoshare()
{
    // The global is cleared only when it still refers to this instance, so destroying a later
    // instance leaves the first one registered.
    if (qwresoshare == this)
        qwresoshare = nullptr;
}

// Produces two stacked blocks: a shadow table drawn behind at z-index -1, and the visible table
// whose four rows each hold a label and an empty edit-box div. rtl changes only the shadow's side
// margins and top offset: true gives right 5%, left 7%, top 28px; false gives right 7%, left 5%,
// top 13px.
static QString marginBlock(bool rtl)
{
    const QString margins = rtl ? QStringLiteral("margin-right:5%;margin-left:7%;margin-top:28px;")
                                : QStringLiteral("margin-right:7%;margin-left:5%;margin-top:13px;");
    const QStringList labels = {QStringLiteral("Top Margin:"), QStringLiteral("Left Margin:"),
                                QStringLiteral("Right Margin:"), QStringLiteral("Bottom Margin:")};
    const QStringList ids = {QStringLiteral("qwdtopmargin"), QStringLiteral("qwdleftmargin"),
                             QStringLiteral("qwdrightmargin"), QStringLiteral("qwdbottommargin")};
    // The shadow's labels are written in their cells' colour: the shadow
    // is as tall as a block of one-line notes is not, and its labels would
    // show under the block a second time.
    const QString labelCell = QStringLiteral(
        "<td style=\"width:80pt;background:#2A66C9;padding-left:3px;padding-right:3px;%1\">"
        "<font face=\"Lucida Sans Unicode\" size=\"2\" color=\"%4\"%2>%3</font></td>");

    QString html = QStringLiteral("<div id=\"xmbcshadow\" class=\"qwdropshadow\" "
                                  "style=\"position:absolute;z-index:-1;padding:3px;%1\">"
                                  "<table border=\"0\" style=\"width:100%;height:160px\">")
                       .arg(margins);
    // labelCell's placeholders are: %1 extra cell style, %2 extra font attributes, %3 the label,
    // %4 the font colour. The shadow rows leave %1 and %2 empty.
    for (const QString &label : labels)
        html += QStringLiteral("<tr>") + labelCell.arg(QString(), QString(), label, QStringLiteral("#2A66C9"))
            + QStringLiteral("<td style=\"background:#D8E9FD\"></td></tr>");
    html += QStringLiteral("</table></div>");

    html += QStringLiteral("<div id=\"qwdmarginblockcover\" style=\"padding:3px;background:#D8E9FD;z-index:2;"
                           "margin-top:0px;margin-right:5%;margin-left:5%\">"
                           "<table id=\"qwdmarginblock\" border=\"0\" style=\"width:100%\">");
    // labels and ids are parallel lists of four, paired by index; for example, row 0 is "Top
    // Margin:" with box qwdtopmargin.
    for (int i = 0; i < labels.size(); ++i)
        html += QStringLiteral("<tr>")
            + labelCell.arg(QStringLiteral("border-color:transparent"), QStringLiteral(" unselectable=\"on\""),
                            labels[i], QStringLiteral("white"))
            + QStringLiteral("<td style=\"border-color:transparent\"><div class=\"qwdmargineditbox\" id=\"%1\">"
                             "</div></td></tr>")
                  .arg(ids[i]);
    html += QStringLiteral("</table></div>");
    return html;
}

QString Tqwresoshare::qwdocmarginrtlcode()
{
    return marginBlock(true);
}

QString Tqwresoshare::qwdocmarginltrcode()
{
    return marginBlock(false);
}

void ApplyServiceSettings(const QString &settingsFile)
{
    // Without a settings file the environment overrides are still applied.
    if (!QFileInfo(settingsFile).isFile()) {
        ApplyServiceOverrides();
        return;
    }
    try {
        SqliteDatabase db(settingsFile, SqliteDatabase::ReadOnly);
        // Only these seven setting ids are fetched. A row that is missing leaves the current value
        // as it is.
        SqliteStatement q(db, QStringLiteral("select name, value from settings where name in (?, ?, ?, ?, ?, ?, ?);"));
        q.bind(1, SettingCipherPassPhrase);
        q.bind(2, SettingProbeHost);
        q.bind(3, SettingTranslationService);
        q.bind(4, SettingAnalysisService);
        q.bind(5, SettingAnalysisKey);
        q.bind(6, SettingDictionaryPage);
        q.bind(7, SettingTranslationReferer);
        InformationServices &info = InformationServiceSettings();
        // Rows arrive in any order. If two rows share an id, the later row overwrites the earlier
        // one. The four Information pane values are trimmed here; the other three go to their
        // setters as stored.
        while (q.step()) {
            const int id = q.int32(0);
            if (id == SettingCipherPassPhrase)
                SetTextCipherPassPhrase(q.text(1));
            else if (id == SettingProbeHost)
                ConnectivityProbe::setHost(q.text(1));
            else if (id == SettingTranslationService)
                LanguageService::setDefaultBaseAddress(q.text(1));
            else if (id == SettingAnalysisService)
                info.analysisAddress = q.text(1).trimmed();
            else if (id == SettingAnalysisKey)
                info.apiKey = q.text(1).trimmed();
            else if (id == SettingDictionaryPage)
                info.dictionaryPage = q.text(1).trimmed();
            else if (id == SettingTranslationReferer)
                info.referer = q.text(1).trimmed();
        }
    } catch (const SqliteError &) {
        // The settings loader reports an unreadable database.
    }
    // Applied after the database, and also after a failed read, so the environment always has the
    // last word.
    ApplyServiceOverrides();
}

void ApplyServiceOverrides()
{
    InformationServices &info = InformationServiceSettings();
    // The test is whether the variable is set, not whether it is non-empty: a variable set to an
    // empty string clears the address.
    if (qEnvironmentVariableIsSet("MIREVO_ANALYSIS_ADDRESS"))
        info.analysisAddress = qEnvironmentVariable("MIREVO_ANALYSIS_ADDRESS").trimmed();
    if (qEnvironmentVariableIsSet("MIREVO_DICTIONARY_PAGE"))
        info.dictionaryPage = qEnvironmentVariable("MIREVO_DICTIONARY_PAGE").trimmed();
}

InformationServices &InformationServiceSettings()
{
    // Function-local static: created on the first call and shared by every caller.
    static InformationServices settings;
    return settings;
}

QString WebAddressProblem(const QString &address)
{
    if (address.isEmpty())
        return QStringLiteral("no address is set up");
    // StrictMode rejects addresses that Qt would otherwise quietly repair, so those count as
    // invalid.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return QStringLiteral("the address is not valid: %1").arg(address);
    if (url.scheme() == QLatin1String("https"))
        return {};
    const QHostAddress host(url.host());
    // localhost is matched by name because QHostAddress does not parse host names; other hosts
    // count as loopback only when they are literal loopback IPs.
    const bool loopback = url.host() == QLatin1String("localhost") || (!host.isNull() && host.isLoopback());
    if (url.scheme() == QLatin1String("http") && loopback)
        return {};
    return QStringLiteral("the address must begin with https://: %1").arg(address);
}

} // namespace mirevo
