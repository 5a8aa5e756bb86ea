#pragma once
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

namespace mirevo {

// One keyboard layout the user can switch to.
struct KeyboardLayout {
    QString name;     // display name ("English (US)", "Dhivehi (phonetic)")
    QString id;       // Windows-style identifier, 8 hexadecimal digits ("00000465")
    QString language; // English name of its language ("English", "Divehi")
    // High word: the variant's, low word: the language identifier (as the
    // identifier is made from it, see KeyboardLayoutId).
    quint32 handle = 0;
    int group = -1;        // the X keyboard group; -1 for a layout of the program's own
    bool phonetic = false; // the program's own Dhivehi phonetic layout
    bool operator==(const KeyboardLayout &) const = default;
};

// "0000" + the language identifier for a plain layout, "0001" + it for a
// variant, in upper-case hexadecimal ("00000465", "00010409").
QString KeyboardLayoutId(quint16 lcid, bool variant);
// A handle whose identifier is KeyboardLayoutId(lcid, variant); index keeps
// the handles of several variants apart.
quint32 KeyboardLayoutHandle(quint16 lcid, bool variant, int index);

// The layouts a windowing system offers and switches between.
class KeyboardBackend {
public:
    virtual ~KeyboardBackend() = default;
    // In group order; group holds each one's group number.
    virtual QList<KeyboardLayout> groups() = 0;
    // The group in use now; -1 when it can't be read.
    virtual int currentGroup() = 0;
    virtual bool lockGroup(int group) = 0;
};

// The keyboard layouts of the program: the X server's groups when it runs on
// X11, and the program's own layouts where X11 can't switch: "Dhivehi
// (phonetic)" when no group is Dhivehi, and "English" beside it when there
// is no X server. While "Dhivehi (phonetic)" is active, text typed into the
// compose editor goes through TypedText, which turns the letters of the
// Dhivehi phonetic keyboard into Thaana.
class KeyboardLayouts : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 DhivehiLcid = 0x0465;
    static constexpr quint16 EnglishLcid = 0x0409;

    // system: the windowing system's layouts; null where there is none to
    // switch (Wayland, offscreen).
    explicit KeyboardLayouts(std::unique_ptr<KeyboardBackend> system = nullptr, QObject *parent = nullptr);
    ~KeyboardLayouts() override;

    // The layouts of this session: the X server's when the program runs on
    // X11 and its keyboard extension answers; the program's own otherwise.
    static std::unique_ptr<KeyboardLayouts> ForThisSession(QObject *parent = nullptr);

    // In the system's order, the program's own after the system's.
    QList<KeyboardLayout> layouts() const;
    // The layout in use; a layout without name and identifier when unknown.
    KeyboardLayout active() const;
    QString activeId() const { return active().id; }
    bool activate(const KeyboardLayout &layout);
    // The first layout with this identifier (SwitchKeyboardLayout). A
    // request for any other layout turns the phonetic one off. False when no
    // layout has the identifier.
    bool activateId(const QString &id);
    bool phoneticActive() const { return m_phonetic; }
    // The display name of the first layout with this identifier; empty when none.
    QString displayName(const QString &id) const;

    // What text typed into the compose editor becomes under the active layout.
    QString TypedText(const QString &typed) const;

    KeyboardBackend *system() const { return m_system.get(); }

signals:
    // A layout was activated through this object.
    void activeChanged();

private:
    std::unique_ptr<KeyboardBackend> m_system;
    bool m_phonetic = false;
};

// Starts the desktop's keyboard settings: the first found of GNOME's
// keyboard panel, KDE's keyboard module and the input-method set-up. False
// when none is installed or it could not be started.
bool StartDesktopKeyboardSettings();

} // namespace mirevo
