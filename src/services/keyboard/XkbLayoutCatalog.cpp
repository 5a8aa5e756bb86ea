/*
 * Builds an in-memory index of xkb-data's evdev.xml and maps an entry to a Windows language
 * identifier. load streams the XML once, keying each layout by its name and each variant by
 * "layout(variant)". A variant copies its layout's fields and replaces those it gives itself. find
 * looks up a variant and falls back to its layout. XkbLayoutLcid turns an entry's language codes
 * (or its short description) and first country into a locale string for LocaleToLcid.
 */
#include "services/keyboard/XkbLayoutCatalog.h"

#include "services/spell/LocaleTable.h"

#include <QFile>
#include <QLocale>
#include <QXmlStreamReader>

namespace mirevo {

namespace {

// The fields of one configItem as read, before they are merged into a catalog entry.
struct ConfigItem {
    QString name, description, shortDescription;
    QStringList languages, countries;
};

// Reads one <configItem> (the reader stands on its start element).
ConfigItem readConfigItem(QXmlStreamReader &xml)
{
    ConfigItem item;
    // readNextStartElement returns false at the configItem's end element, which ends the loop.
    // Unknown children are skipped whole, so the reader never stops inside one.
    while (xml.readNextStartElement()) {
        const auto tag = xml.name();
        if (tag == u"name")
            item.name = xml.readElementText().trimmed();
        else if (tag == u"description")
            item.description = xml.readElementText().trimmed();
        else if (tag == u"shortDescription")
            item.shortDescription = xml.readElementText().trimmed();
        else if (tag == u"languageList" || tag == u"countryList") {
            const bool languages = tag == u"languageList";
            while (xml.readNextStartElement()) {
                // Each child of the list holds one code, lower-cased here: "ENG" becomes "eng".
                // Countries are upper-cased again in XkbLayoutLcid.
                const QString code = xml.readElementText().trimmed().toLower();
                if (!code.isEmpty())
                    (languages ? item.languages : item.countries) << code;
            }
        } else
            xml.skipCurrentElement();
    }
    return item;
}

QString key(const QString &layout, const QString &variant)
{
    // ("us","intl") gives "us(intl)" and ("us","") gives "us"; this is the same key shape load
    // stores and find looks up.
    return variant.isEmpty() ? layout : layout + u'(' + variant + u')';
}

} // namespace

QString XkbLayoutCatalog::defaultRulesFile()
{
    // XKB_CONFIG_ROOT replaces the standard xkb directory when it is set and not empty.
    QString root = qEnvironmentVariable("XKB_CONFIG_ROOT");
    if (root.isEmpty())
        root = QStringLiteral("/usr/share/X11/xkb");
    return root + QStringLiteral("/rules/evdev.xml");
}

XkbLayoutCatalog XkbLayoutCatalog::load(const QString &rulesFile)
{
    XkbLayoutCatalog catalog;
    QFile file(rulesFile);
    if (!file.open(QIODevice::ReadOnly))
        return catalog;
    QXmlStreamReader xml(&file);
    // <xkbConfigRegistry><layoutList><layout><configItem/><variantList>...
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != u"layout")
            continue;
        XkbLayoutInfo base;
        while (xml.readNextStartElement()) {
            if (xml.name() == u"configItem") {
                const ConfigItem item = readConfigItem(xml);
                // base is reset for each layout, so variants only ever copy from their own layout.
                // A configItem without a name leaves base.layout empty, and the check below then
                // drops that layout's variants.
                base = {item.name, {}, item.description, item.shortDescription, item.languages, item.countries};
                if (!base.layout.isEmpty())
                    catalog.m_entries.insert(base.layout, base);
            } else if (xml.name() == u"variantList") {
                while (xml.readNextStartElement()) {
                    if (xml.name() != u"variant") {
                        xml.skipCurrentElement();
                        continue;
                    }
                    while (xml.readNextStartElement()) {
                        if (xml.name() != u"configItem") {
                            xml.skipCurrentElement();
                            continue;
                        }
                        const ConfigItem item = readConfigItem(xml);
                        // A variant is kept only after its layout's configItem has been read, and
                        // only when it has a name.
                        if (item.name.isEmpty() || base.layout.isEmpty())
                            continue;
                        // countries always come from the layout; description, short description
                        // and languages are replaced only when the variant gives them. A variant
                        // with its own languageList but no shortDescription keeps the layout's
                        // short description.
                        XkbLayoutInfo v = base;
                        v.variant = item.name;
                        if (!item.description.isEmpty())
                            v.description = item.description;
                        if (!item.shortDescription.isEmpty())
                            v.shortDescription = item.shortDescription;
                        if (!item.languages.isEmpty())
                            v.languages = item.languages;
                        catalog.m_entries.insert(key(v.layout, v.variant), v);
                    }
                }
            } else
                xml.skipCurrentElement();
        }
    }
    // Any XML error other than a truncated end empties the catalog. A file cut off midway keeps
    // the entries read before the cut.
    if (xml.hasError() && xml.error() != QXmlStreamReader::PrematureEndOfDocumentError)
        catalog.m_entries.clear();
    return catalog;
}

const XkbLayoutInfo *XkbLayoutCatalog::find(const QString &layout, const QString &variant) const
{
    // The exact "layout(variant)" key is tried first, and an unknown or empty variant falls back
    // to the layout key. The pointer returned points into the hash and lasts only while the
    // catalog is unchanged.
    auto it = m_entries.constFind(key(layout, variant));
    if (it == m_entries.cend())
        it = m_entries.constFind(layout);
    return it == m_entries.cend() ? nullptr : &*it;
}

quint16 XkbLayoutLcid(const XkbLayoutInfo &info, QString *languageName)
{
    QLocale::Language language = QLocale::AnyLanguage;
    // The first code Qt recognises wins, so {"xyz","eng"} gives English.
    for (const QString &code : info.languages) {
        language = QLocale::codeToLanguage(code);
        if (language != QLocale::AnyLanguage)
            break;
    }
    // Fallback to the short description as a two-letter code, such as "dv".
    if (language == QLocale::AnyLanguage && !info.shortDescription.isEmpty())
        language = QLocale::codeToLanguage(info.shortDescription, QLocale::ISO639Part1);
    // QLocale::C also counts as no language; the description then stands in as the language name
    // and the identifier is 0.
    if (language == QLocale::AnyLanguage || language == QLocale::C) {
        if (languageName)
            *languageName = info.description;
        return 0;
    }
    if (languageName)
        *languageName = QLocale::languageToString(language);
    const QString two = QLocale::languageToCode(language, QLocale::ISO639Part1);
    if (two.isEmpty())
        return 0;
    // languages {"eng"} with countries {"us"} gives "en-US"; with no countries it gives just "en".
    QString locale = two;
    if (!info.countries.isEmpty())
        locale += u'-' + info.countries.first().toUpper();
    const quint16 lcid = LocaleToLcid(locale);
    // LocaleToLcid answers English for a language it does not know.
    if (lcid == 0x0409 && two != QLatin1String("en"))
        return 0;
    return lcid;
}

} // namespace mirevo
