/*
 * Builds the format palette bar into the frame's layout row and gives it ten maker callbacks, one
 * per item index, so the bar builds each palette widget on demand rather than up front. Each maker
 * goes through make, which constructs the palette and narrows its plain combos, and then wires the
 * palette to the frame. The accessors find made palettes by asking the bar for an item's frame, so
 * they stay null until the bar has built one. Refills read the current format from the frame's
 * FormatCommands part and run with the bar's Tag raised, both when a palette is created and, for
 * the Page rows alone, when the page layout changes.
 */
#include "format/palettes/FormatPalettes.h"

#include "docframe/TQWDocFrm.h"
#include "docframe/state/PageLayoutState.h"
#include "format/FormatCommands.h"
#include "format/palettes/PaletteRefill.h"
#include "format/palettes/Tqwformat_align.h"
#include "format/palettes/Tqwformat_background.h"
#include "format/palettes/Tqwformat_border.h"
#include "format/palettes/Tqwformat_font.h"
#include "format/palettes/Tqwformat_list.h"
#include "format/palettes/Tqwformat_page.h"
#include "format/palettes/Tqwformat_style.h"
#include "format/palettes/Tqwformat_picture.h"
#include "format/palettes/Tqwformat_size.h"
#include "format/palettes/Tqwformat_table.h"
#include "panels/controls/QWNDCombo.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFontComboBox>
#include <QTabWidget>
#include <QToolButton>

#include <iterator>

namespace mirevo {

FormatPalettes::FormatPalettes(TQWDocFrm &frame) : QObject(&frame), FramePart(frame)
{
    // The bar is parented to layoutrow, so Qt deletes it with that widget; m_forpal is a QPointer
    // and turns null then, which every later null check relies on.
    m_forpal = new FormatPaletteBar(frame.layoutrow);
    // The bar may grow from 230 to 300 pixels but no further, which keeps it within the side
    // column.
    m_forpal->setMinimumWidth(230);
    m_forpal->setMaximumWidth(300);
    // Only a box layout takes the bar here; with any other layout, or none, the bar stays a child
    // of layoutrow without being placed.
    if (auto *row = qobject_cast<QBoxLayout *>(frame.layoutrow->layout()))
        row->addWidget(m_forpal, 0);
    using Maker = QWidget *(FormatPalettes::*)(QWidget *);
    // An entry's position is its item index: makers[i] is registered for item i, so reordering the
    // entries changes which palette an item builds.
    const Maker makers[] = {
        &FormatPalettes::forpalItems0CreateFrame, &FormatPalettes::forpalItems1CreateFrame,
        &FormatPalettes::forpalItems2CreateFrame, &FormatPalettes::forpalItems3CreateFrame,
        &FormatPalettes::forpalItems4CreateFrame, &FormatPalettes::forpalItems5CreateFrame,
        &FormatPalettes::forpalItems6CreateFrame, &FormatPalettes::forpalItems7CreateFrame,
        &FormatPalettes::forpalItems8CreateFrame, &FormatPalettes::forpalItems9CreateFrame,
    };
    // Each callback captures this and the member pointer by value, so the bar must not call it
    // after this object is gone.
    for (int i = 0; i < int(std::size(makers)); ++i)
        m_forpal->SetCreateFrame(i, [this, m = makers[i]](QWidget *parent) { return (this->*m)(parent); });
    // Only the Styles item is hidden here; its maker is registered like the rest, so showing the
    // item later needs no other set-up.
    m_forpal->SetItemHidden(FormatPaletteBar::Styles, true);
    // A new palette shows the current format at once.
    connect(m_forpal, &FormatPaletteBar::ItemCreated, this, [this] { UpdateFormatPalettes(); });
    // A document loaded or a set-up applied: the Page palette shows it.
    connect(&frame.LayoutState(), &PageLayoutState::changed, this, [this] {
        // The connection belongs to this object, but the bar can already be gone when the layout
        // state changes, hence the check.
        if (!m_forpal)
            return;
        // The guard keeps the Tag raised until the lambda returns, covering every Page control
        // that showPageTemplate writes.
        FormatPaletteBar::TagRaised refilling(*m_forpal);
        showPageTemplate();
    });
}

FormatPalettes::~FormatPalettes() = default;

void FormatPalettes::BeforeDestruction() {}

template <class P> P *FormatPalettes::made(int item) const
{
    // Null when the bar is gone, when the item has no frame yet, or when its frame is not a P,
    // since qobject_cast yields null for a mismatched type.
    return m_forpal ? qobject_cast<P *>(m_forpal->ItemFrame(item)) : nullptr;
}

// Each accessor pairs a palette type with its bar item; a mismatch between them returns null
// instead of a wrong cast.
Tqwformat_font *FormatPalettes::FontPalette() const { return made<Tqwformat_font>(FormatPaletteBar::Font); }
Tqwformat_list *FormatPalettes::ListPalette() const { return made<Tqwformat_list>(FormatPaletteBar::List); }
Tqwformat_size *FormatPalettes::SizePalette() const { return made<Tqwformat_size>(FormatPaletteBar::Size); }
Tqwformat_align *FormatPalettes::AlignPalette() const { return made<Tqwformat_align>(FormatPaletteBar::Align); }
Tqwformat_border *FormatPalettes::BorderPalette() const
{
    return made<Tqwformat_border>(FormatPaletteBar::Border);
}
Tqwformat_background *FormatPalettes::BackgroundPalette() const
{
    return made<Tqwformat_background>(FormatPaletteBar::Background);
}
Tqwformat_picture *FormatPalettes::PicturePalette() const
{
    return made<Tqwformat_picture>(FormatPaletteBar::Picture);
}
Tqwformat_table *FormatPalettes::TablePalette() const { return made<Tqwformat_table>(FormatPaletteBar::Table); }
Tqwformat_page *FormatPalettes::PagePalette() const { return made<Tqwformat_page>(FormatPaletteBar::Page); }
Tqwformat_style *FormatPalettes::StylePalette() const { return made<Tqwformat_style>(FormatPaletteBar::Styles); }

template <class P> P *FormatPalettes::make(QWidget *parent)
{
    // The palette gets the bar as well as its parent, and the combos it built in its constructor
    // are adjusted right after.
    auto *palette = new P(m_forpal, parent);
    // Lists size to a few letters, not to their longest item: the palettes
    // fit the side column.
    for (QComboBox *c : palette->template findChildren<QComboBox *>()) {
        // Font combos and colour combos keep their own sizing: TQWFontCombo sets ten characters
        // itself, and TQWNDCombo is left as built.
        if (qobject_cast<QFontComboBox *>(c) || qobject_cast<TQWNDCombo *>(c))
            continue;
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        // A narrowed combo asks for six characters plus its icon, so a long item no longer widens
        // the palette.
        c->setMinimumContentsLength(6);
    }
    return palette;
}

QWidget *FormatPalettes::forpalItems0CreateFrame(QWidget *parent)
{
    auto *p = make<Tqwformat_font>(parent);
    // The colour combo starts on its first item; the refill that follows leaves it there when the
    // record's colour field is empty.
    p->fmtforecolor->setCurrentIndex(0);
    // DocFrame is set only after construction, so the palette's constructor cannot reach the frame
    // through it.
    p->DocFrame = &Frame();
    return p;
}

QWidget *FormatPalettes::forpalItems1CreateFrame(QWidget *parent)
{
    auto *p = make<Tqwformat_list>(parent);
    p->fmtlistbulletcolor->setCurrentIndex(0);
    p->DocFrame = &Frame();
    return p;
}

QWidget *FormatPalettes::forpalItems2CreateFrame(QWidget *parent)
{
    auto *p = make<Tqwformat_size>(parent);
    p->DocFrame = &Frame();
    return p;
}

QWidget *FormatPalettes::forpalItems3CreateFrame(QWidget *parent)
{
    auto *p = make<Tqwformat_align>(parent);
    p->DocFrame = &Frame();
    return p;
}

QWidget *FormatPalettes::forpalItems4CreateFrame(QWidget *parent)
{
    auto *p = make<Tqwformat_border>(parent);
    // Every side's colour combo is reset and the first tab is shown before the refill fills all
    // five sides.
    for (TQWNDCombo *c : p->bordcolor)
        c->setCurrentIndex(0);
    p->tabborders->setCurrentIndex(0);
    p->DocFrame = &Frame();
    return p;
}

QWidget *FormatPalettes::forpalItems5CreateFrame(QWidget *parent)
{
    auto *p = make<Tqwformat_background>(parent);
    p->fmtbackcolor->setCurrentIndex(0);
    p->DocFrame = &Frame();
    return p;
}

QWidget *FormatPalettes::forpalItems6CreateFrame(QWidget *parent)
{
    auto *p = make<Tqwformat_picture>(parent);
    p->DocFrame = &Frame();
    return p;
}

QWidget *FormatPalettes::forpalItems7CreateFrame(QWidget *parent)
{
    auto *p = make<Tqwformat_table>(parent);
    p->DocFrame = &Frame();
    return p;
}

QWidget *FormatPalettes::forpalItems8CreateFrame(QWidget *parent)
{
    auto *p = make<Tqwformat_page>(parent);
    p->DocFrame = &Frame();
    // A signal-to-signal connection: a chosen set-up leaves as this object's PageSetupChosen,
    // which others can connect to before the Page palette exists.
    connect(p, &Tqwformat_page::PageSetupChosen, this, &FormatPalettes::PageSetupChosen);
    return p;
}

QWidget *FormatPalettes::forpalItems9CreateFrame(QWidget *parent)
{
    auto *p = make<Tqwformat_style>(parent);
    p->DocFrame = &Frame();
    // The style list is loaded when the palette is made; UpdateFormatPalettes does not touch this
    // palette.
    p->ReloadStyleSheetList();
    return p;
}

void FormatPalettes::UpdateFormatPalettes()
{
    TQWDocFrm &f = Frame();
    FormatCommands *commands = f.Part<FormatCommands>();
    // With no bar or no FormatCommands part there is nothing to read or write, and the whole
    // refill is skipped.
    if (!m_forpal || !commands)
        return;
    const ttrvstylerec &r = commands->CurrentFormat();
    // Writing a control never pumps events: its change handlers run while
    // the Tag is up and send nothing.
    FormatPaletteBar::TagRaised refilling(*m_forpal);
    // Each palette is refilled only if its item has been made; the others get the format when
    // ItemCreated fires for them.
    if (Tqwformat_font *p = FontPalette())
        RefillFontPalette(*p, r);
    if (Tqwformat_align *p = AlignPalette())
        RefillAlignPalette(*p, r);
    if (Tqwformat_size *p = SizePalette())
        RefillSizePalette(*p, r);
    if (Tqwformat_border *p = BorderPalette())
        RefillBorderPalette(*p, r);
    if (Tqwformat_background *p = BackgroundPalette())
        RefillBackgroundPalette(*p, r);
    if (Tqwformat_list *p = ListPalette())
        RefillListPalette(*p, r);
    if (Tqwformat_picture *p = PicturePalette())
        RefillPicturePalette(*p, r);
    if (Tqwformat_table *p = TablePalette())
        RefillTablePalette(*p, r);
    // The Page palette takes no record fields; it shows the page template instead, still under the
    // same Tag guard.
    showPageTemplate();
}

void FormatPalettes::showPageTemplate()
{
    Tqwformat_page *page = PagePalette();
    if (!page)
        return;
    // The template is turned into a paper dimension and compared with the palette's last good
    // set-up, so an unchanged template leaves the Page controls untouched.
    const tqwpaperdimension now = PaperDimensionOf(Frame().LayoutState().PageTemplate());
    if (!(now == page->LastGoodSetup()))
        page->ShowPageSetup(now);
}

void FormatPalettes::LayoutFirstBuilt()
{
    // The flag lets only the first call open the Font item; later layout builds leave the items as
    // they are.
    if (m_firstBuildSeen || !m_forpal)
        return;
    m_firstBuildSeen = true;
    m_forpal->OpenItem(FormatPaletteBar::Font);
}

} // namespace mirevo
