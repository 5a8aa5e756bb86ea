/*
 * Maps the locale texts of dictionary packages to numeric language identifiers, and those
 * identifiers to display names. Both directions use one fixed table whose entries hold a key, an
 * identifier and a Qt locale name. LocaleToLcid takes the first locale of the text, normalizes it,
 * and looks it up by key, first exactly and then by its language part. LcidLanguageName searches
 * the same table by identifier and builds the name through QLocale. Both searches are linear and
 * take the first match, so the table's order decides between repeated keys and repeated
 * identifiers.
 */
#include "services/spell/LocaleTable.h"

#include <QLocale>
#include <QStringList>

#include <iterator>

namespace mirevo {

namespace {

// key is lowercase, with '-' between the language and country parts. It is the form LocaleToLcid
// compares against.
struct LocaleKey {
    const char *key;
    quint16 lcid;
    const char *qtName; // the locale this identifier stands for, for its name
};

// Keys repeat ("sr", "es"): the first entry of a key wins.
const LocaleKey Table[] = {
    {"af", 0x0436, "af_ZA"},    {"sq", 0x041C, "sq_AL"},    {"ar-sa", 0x0401, "ar_SA"}, {"ar-iq", 0x0801, "ar_IQ"},
    {"ar-eg", 0x0C01, "ar_EG"}, {"ar-ly", 0x1001, "ar_LY"}, {"ar-dz", 0x1401, "ar_DZ"}, {"ar-ma", 0x1801, "ar_MA"},
    {"ar-tn", 0x1C01, "ar_TN"}, {"ar-om", 0x2001, "ar_OM"}, {"ar-ye", 0x2401, "ar_YE"}, {"ar-sy", 0x2801, "ar_SY"},
    {"ar-jo", 0x2C01, "ar_JO"}, {"ar-lb", 0x3001, "ar_LB"}, {"ar-kw", 0x3401, "ar_KW"}, {"ar-ae", 0x3801, "ar_AE"},
    {"ar-bh", 0x3C01, "ar_BH"}, {"ar-qa", 0x4001, "ar_QA"}, {"eu", 0x042D, "eu_ES"},    {"be", 0x0423, "be_BY"},
    {"bg", 0x0402, "bg_BG"},    {"ca", 0x0403, "ca_ES"},    {"zh", 0x0404, "zh_TW"},    {"zh-tw", 0x0404, "zh_TW"},
    {"zh-cn", 0x0804, "zh_CN"}, {"zh-hk", 0x0C04, "zh_HK"}, {"zh-sg", 0x1004, "zh_SG"}, {"hr", 0x041A, "hr_HR"},
    {"cs", 0x0405, "cs_CZ"},    {"da", 0x0406, "da_DK"},    {"dv", 0x0465, "dv_MV"},    {"nl-nl", 0x0413, "nl_NL"},
    {"nl-be", 0x0813, "nl_BE"}, {"en-us", 0x0409, "en_US"}, {"en-uk", 0x0809, "en_GB"}, {"en-au", 0x0C09, "en_AU"},
    {"en-ca", 0x1009, "en_CA"}, {"en-nz", 0x1409, "en_NZ"}, {"en-ie", 0x1809, "en_IE"}, {"en-za", 0x1C09, "en_ZA"},
    {"en-jm", 0x2009, "en_JM"}, {"en-cb", 0x2409, "en_029"}, {"en-bz", 0x2809, "en_BZ"}, {"en-tt", 0x2C09, "en_TT"},
    {"et", 0x0425, "et_EE"},    {"fo", 0x0438, "fo_FO"},    {"fa", 0x0429, "fa_IR"},    {"fi", 0x040B, "fi_FI"},
    {"fr-fr", 0x040C, "fr_FR"}, {"fr-be", 0x080C, "fr_BE"}, {"fr-ca", 0x0C0C, "fr_CA"}, {"fr-ch", 0x100C, "fr_CH"},
    {"fr-lu", 0x140C, "fr_LU"}, {"de-de", 0x0407, "de_DE"}, {"de-ch", 0x0807, "de_CH"}, {"de-at", 0x0C07, "de_AT"},
    {"de-lu", 0x1007, "de_LU"}, {"de-li", 0x1407, "de_LI"}, {"el", 0x0408, "el_GR"},    {"he", 0x040D, "he_IL"},
    {"hu", 0x040E, "hu_HU"},    {"is", 0x040F, "is_IS"},    {"id", 0x0421, "id_ID"},    {"it-it", 0x0410, "it_IT"},
    {"it-ch", 0x0810, "it_CH"}, {"ja", 0x0411, "ja_JP"},    {"ko", 0x0412, "ko_KR"},    {"ko-ko", 0x0412, "ko_KR"},
    {"ko-kp", 0x0812, "ko_KP"}, {"lv", 0x0426, "lv_LV"},    {"lt", 0x0427, "lt_LT"},    {"no", 0x0414, "nb_NO"},
    {"no-no", 0x0814, "nn_NO"}, {"pl", 0x0415, "pl_PL"},    {"pt-pt", 0x0816, "pt_PT"}, {"pt-br", 0x0416, "pt_BR"},
    {"ro", 0x0418, "ro_RO"},    {"ru", 0x0419, "ru_RU"},    {"sr", 0x041A, "hr_HR"},    {"sr", 0x081A, "sr_Latn_RS"},
    {"sr", 0x0C1A, "sr_Cyrl_RS"}, {"sk", 0x041B, "sk_SK"},  {"sl", 0x0424, "sl_SI"},    {"es", 0x040A, "es_ES"},
    {"es-mx", 0x080A, "es_MX"}, {"es", 0x0C0A, "es_ES"},    {"es-gt", 0x100A, "es_GT"}, {"es-cr", 0x140A, "es_CR"},
    {"es-pa", 0x180A, "es_PA"}, {"es-do", 0x1C0A, "es_DO"}, {"es-ve", 0x200A, "es_VE"}, {"es-co", 0x240A, "es_CO"},
    {"es-pe", 0x280A, "es_PE"}, {"es-ar", 0x2C0A, "es_AR"}, {"es-ec", 0x300A, "es_EC"}, {"es-cl", 0x340A, "es_CL"},
    {"es-uy", 0x380A, "es_UY"}, {"es-py", 0x3C0A, "es_PY"}, {"es-bo", 0x400A, "es_BO"}, {"es-sv", 0x440A, "es_SV"},
    {"es-hn", 0x480A, "es_HN"}, {"es-ni", 0x4C0A, "es_NI"}, {"es-pr", 0x500A, "es_PR"}, {"sv", 0x041D, "sv_SE"},
    {"sv-fi", 0x081D, "sv_FI"}, {"th", 0x041E, "th_TH"},    {"tr", 0x041F, "tr_TR"},    {"uk", 0x0422, "uk_UA"},
    {"vi", 0x042A, "vi_VN"},
};
// Adding or dropping an entry without updating this count stops the build.
static_assert(std::size(Table) == 109);

// This is the same identifier as the table's "en-us" entry.
constexpr quint16 FallbackLcid = 0x0409;

// The comparison is exact apart from case, and -1 means no entry. For a repeated key such as "es",
// the earlier entry is always the one returned.
int findKey(const QString &key)
{
    for (size_t i = 0; i < std::size(Table); ++i)
        if (key.compare(QLatin1String(Table[i].key), Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

} // namespace

quint16 LocaleToLcid(const QString &locale)
{
    // Several locales separated by blanks: the first one speaks for the list.
    const QStringList parts = locale.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Empty or blank-only text gives the fallback.
    if (parts.isEmpty())
        return FallbackLcid;
    // "en_GB de_DE" splits into "en_GB" and "de_DE". The first becomes "en_gb", then "en-gb", then
    // "en-uk", which has an exact entry.
    QString code = parts.first().toLower();
    code.replace(QLatin1Char('_'), QLatin1Char('-'));
    // The table writes the United Kingdom as "uk"; packages write "GB".
    if (code == QLatin1String("en-gb"))
        code = QStringLiteral("en-uk");
    int i = findKey(code);
    if (i < 0) {
        // Unknown country part (or none): the first key of the same language.
        const QString language = code.section(QLatin1Char('-'), 0, 0);
        // The i < 0 condition ends the loop at the first entry of that language.
        for (size_t k = 0; k < std::size(Table) && i < 0; ++k)
            if (QString::fromLatin1(Table[k].key).section(QLatin1Char('-'), 0, 0) == language)
                i = int(k);
    }
    return i < 0 ? FallbackLcid : Table[i].lcid;
}

QString LcidLanguageName(quint16 lcid)
{
    // LcidSystemDefault has no table entry, so it is named from the system locale instead.
    QLocale locale = QLocale::system();
    if (lcid != LcidSystemDefault) {
        const LocaleKey *hit = nullptr;
        // The first entry with the identifier wins. "zh" and "zh-tw" share one identifier and the
        // same Qt name, as do "hr" and the first "sr".
        for (const LocaleKey &k : Table)
            if (k.lcid == lcid) {
                hit = &k;
                break;
            }
        // An identifier missing from the table gets an empty name, not a fallback.
        if (!hit)
            return {};
        locale = QLocale(QLatin1String(hit->qtName));
    }
    // The territory is added only when the locale has one, so "en_US" gives "English (United
    // States)".
    QString name = QLocale::languageToString(locale.language());
    if (locale.territory() != QLocale::AnyTerritory)
        name += QStringLiteral(" (") + QLocale::territoryToString(locale.territory()) + QLatin1Char(')');
    // The name is cut to at most 79 UTF-16 units.
    return name.left(79);
}

} // namespace mirevo
