#pragma once
#include <QPalette>
#include <QString>
#include <QStringList>

#include <optional>

namespace mirevo {

// The program's themes: each skin name stands for a Fusion palette of its
// own, tinted by a hue offset (degrees) and a saturation offset, both from
// -255 to 255. Changes apply to the whole application at once.
class SkinManager {
public:
    // The internal skins, in the order the settings page lists them.
    static const QStringList &internalSkins();

    // The palette of a skin after the offsets; nothing for an unknown name.
    static std::optional<QPalette> paletteFor(const QString &skinName, int hue, int saturation);

    // Switches the application to the Fusion style with the skin's palette.
    // An unknown or empty name leaves the look as it is and returns false.
    bool setSkin(const QString &skinName, int hue, int saturation);
    bool setSkinName(const QString &skinName) { return setSkin(skinName, m_hue, m_saturation); }
    bool setHueOffset(int hue) { return setSkin(m_skin, hue, m_saturation); }
    bool setSaturation(int saturation) { return setSkin(m_skin, m_hue, saturation); }

    QString skinName() const { return m_skin; }
    int hueOffset() const { return m_hue; }
    int saturation() const { return m_saturation; }

private:
    QString m_skin;
    int m_hue = 0;
    int m_saturation = 0;
};

// The application's one skin manager.
SkinManager &skinManager();

} // namespace mirevo
