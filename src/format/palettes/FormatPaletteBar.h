#pragma once
// The palette bar `forpal` of the Layout page: a column of ten captioned
// items beside the desk, each holding one format palette.
//
// An item's frame is made by its CreateFrame maker the first time the item
// opens (FormatPalettes installs the makers forpalItems0CreateFrame ...),
// parented into the item, and kept until the bar goes: closing an item only
// hides its frame. Items without a maker are not shown; an item can also be
// hidden (Styles, until the style page shows).
//
// Tag: while non-zero the frame is writing the palettes' controls from the
// selection (the refill) and the palettes' change handlers send nothing.
// Raise it with a TagRaised guard so that it drops on every path.
#include <QPointer>
#include <QScrollArea>
#include <QString>

#include <array>
#include <functional>

class QToolButton;
class QVBoxLayout;

namespace mirevo {

class FormatPaletteBar : public QScrollArea {
    Q_OBJECT
public:
    enum Item {
        Font = 0, List = 1, Size = 2, Align = 3, Border = 4, Background = 5, Picture = 6, Table = 7,
        Page = 8, Styles = 9, ItemCount = 10
    };
    // Makes the frame of one item, parented to `parent`.
    using CreateFrame = std::function<QWidget *(QWidget *parent)>;

    explicit FormatPaletteBar(QWidget *parent = nullptr);
    ~FormatPaletteBar() override;

    static QString Caption(int item);

    void SetCreateFrame(int item, CreateFrame maker);
    bool HasCreateFrame(int item) const;
    void SetItemHidden(int item, bool hidden);
    bool IsItemHidden(int item) const;
    // Shown in the bar: has a maker and is not hidden.
    bool IsItemVisible(int item) const;

    // Opens the item, making its frame on the first opening; false for an
    // item without a maker or whose maker made nothing.
    bool OpenItem(int item);
    void CloseItem(int item);
    bool IsOpen(int item) const;
    // The item's frame, null until its first opening.
    QWidget *ItemFrame(int item) const;
    QToolButton *Header(int item) const;

    int Tag = 0;

    // Raises the Tag for a scope (nesting keeps it up until the outer ends).
    class TagRaised {
    public:
        explicit TagRaised(FormatPaletteBar &bar) : m_bar(bar), m_old(bar.Tag) { bar.Tag = 1; }
        ~TagRaised() { m_bar.Tag = m_old; }
        TagRaised(const TagRaised &) = delete;
        TagRaised &operator=(const TagRaised &) = delete;

    private:
        FormatPaletteBar &m_bar;
        int m_old;
    };

signals:
    // After an item's frame was made (its first opening).
    void ItemCreated(int item, QWidget *frame);

private:
    struct Slot {
        CreateFrame maker;
        bool hidden = false;
        bool open = false;
        QToolButton *header = nullptr;
        QWidget *body = nullptr;
        QPointer<QWidget> frame;
    };
    void updateHeader(int item);

    QVBoxLayout *m_column = nullptr;
    std::array<Slot, ItemCount> m_slots;
};

} // namespace mirevo
