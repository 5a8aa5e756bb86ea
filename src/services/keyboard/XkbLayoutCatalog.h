#pragma once
#include <QHash>
#include <QString>
#include <QStringList>

namespace mirevo {

// What xkb-data says of one layout or one variant of it (rules/evdev.xml).
struct XkbLayoutInfo {
    QString layout;           // "us", "mv"
    QString variant;          // empty for the layout itself
    QString description;      // "English (US)", "Dhivehi"
    QString shortDescription; // "en", "dv"
    QStringList languages;    // ISO 639-2/3 codes, the variant's own or else its layout's
    QStringList countries;    // ISO 3166 codes of the layout
};

// The layouts and variants xkb-data describes, read once from its rules
// file. A missing or unreadable file gives an empty catalog.
class XkbLayoutCatalog {
public:
    XkbLayoutCatalog() = default;
    static XkbLayoutCatalog load(const QString &rulesFile);
    // evdev.xml of the xkb configuration the X server uses ($XKB_CONFIG_ROOT,
    // else /usr/share/X11/xkb).
    static QString defaultRulesFile();

    bool isEmpty() const { return m_entries.isEmpty(); }
    // The variant's entry, else the layout's; nullptr when neither is known.
    const XkbLayoutInfo *find(const QString &layout, const QString &variant = {}) const;

private:
    QHash<QString, XkbLayoutInfo> m_entries; // "layout" or "layout(variant)"
};

// The Windows language identifier of a layout: its language (and country)
// put through LocaleToLcid; 0 when the language has no identifier there.
// languageName gets the language's English name ("English", "Divehi").
quint16 XkbLayoutLcid(const XkbLayoutInfo &info, QString *languageName = nullptr);

} // namespace mirevo
