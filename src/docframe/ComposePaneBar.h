#pragma once
#include <QPointer>
#include <QScrollArea>
#include <QString>

#include <array>
#include <functional>

class QToolButton;
class QVBoxLayout;

namespace mirevo {

class ComposePane;
class TQWDocFrm;

// The compose tool-pane bar `compal`: a column of collapsible items, each
// opening its own pane below its caption. A pane is made by the item's
// factory when the item opens and freed when it closes, so a pane exists
// exactly while its item is open. Items without a factory are not shown;
// item 4 (Symbols) is never shown.
class ComposePaneBar : public QScrollArea {
    Q_OBJECT
public:
    enum Item {
        Headings = 0, FindReplace = 1, QuickClips = 2, UndoHistory = 3, Symbols = 4, Picture = 5,
        Lists = 6, Table = 7, SpellCheck = 8, LanguageSettings = 9, Information = 10, ItemCount = 11
    };
    // Makes the pane of one item, parented to `parent`.
    using Factory = std::function<ComposePane *(TQWDocFrm &frame, QWidget *parent)>;

    ComposePaneBar(TQWDocFrm &frame, QWidget *parent);
    ~ComposePaneBar() override;

    static QString Caption(int item);

    void SetFactory(int item, Factory factory);
    const Factory &ItemFactory(int item) const;
    bool HasFactory(int item) const;
    // Shown in the bar: has a factory and is not the Symbols item.
    bool IsItemVisible(int item) const;

    // Opening an open item, or one without a factory, does nothing;
    // returns whether the item is open afterwards.
    bool OpenItem(int item);
    void CloseItem(int item);
    // Closes every open item and frees the panes at once (frame teardown).
    void CloseAll();
    bool IsOpen(int item) const { return Pane(item) != nullptr; }
    ComposePane *Pane(int item) const;
    QToolButton *Header(int item) const;

    // Width remembered while the Table pane has widened the side panel.
    int Tag = 0;

signals:
    // Before the item's pane is made (the Table pane widens the side panel).
    void ItemOpening(int item);
    void ItemOpened(int item, mirevo::ComposePane *pane);
    // After the pane was told it closes and was taken away, or after an
    // opening whose factory made no pane.
    void ItemClosed(int item);

private:
    struct Slot {
        Factory factory;
        QToolButton *header = nullptr;
        QWidget *body = nullptr;
        QPointer<ComposePane> pane;
    };
    void closeItem(int item, bool freeAtOnce);
    void updateHeader(int item);

    TQWDocFrm &m_frame;
    QVBoxLayout *m_column = nullptr;
    std::array<Slot, ItemCount> m_slots;
};

} // namespace mirevo
