/*
 * Shows the style page over the layout editor while the Style Page button is down. The constructor
 * wires the view, the button and an event filter on the editor. ltstylepageClick moves the format
 * commands into or out of style-page mode, loads or saves the rules, and opens or hides the Styles
 * palette. While m_shown is true, the filter keeps the page on the editor's geometry.
 */
#include "format/stylesheets/StylePageSwitch.h"

#include "docframe/TQWDocFrm.h"
#include "engine/view/HtmlView.h"
#include "format/FormatCommands.h"
#include "format/palettes/FormatPaletteBar.h"
#include "format/palettes/FormatPalettes.h"
#include "format/stylesheets/StylePageResources.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QToolBar>
#include <QToolButton>

namespace mirevo {

StylePageSwitch::StylePageSwitch(TQWDocFrm &frame) : QObject(&frame), FramePart(frame)
{
    // The provider is set before navigate, so the very first load is already limited to the page's
    // own resources.
    frame.style_le->setResourceProvider(std::make_shared<StylePageResources>());
    frame.style_le->navigate(DefaultStylePageUrl());
    for (QAction *a : frame.layouttools->actions())
        if (frame.layouttools->widgetForAction(a) == frame.ltstylepage)
            a->setVisible(true);
    TQWDocFrm::MarkButtonWired(frame.ltstylepage);
    frame.ltstylepage->setEnabled(true);
    connect(frame.ltstylepage, &QToolButton::toggled, this, &StylePageSwitch::ltstylepageClick);
    // The style page covers the layout editor wherever it goes.
    frame.lay_le->installEventFilter(this);
}

StylePageSwitch::~StylePageSwitch() = default;

void StylePageSwitch::placeOverLayout()
{
    TQWDocFrm &f = Frame();
    // Geometry is relative to the parent, so the page takes the editor's parent for the same
    // rectangle to cover it.
    if (f.style_le->parentWidget() != f.lay_le->parentWidget())
        f.style_le->setParent(f.lay_le->parentWidget());
    f.style_le->setGeometry(f.lay_le->geometry());
    f.style_le->raise();
}

bool StylePageSwitch::eventFilter(QObject *watched, QEvent *event)
{
    if (m_shown && watched == Frame().lay_le && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        placeOverLayout();
    // The event is not consumed, so the editor still gets its move or resize.
    return QObject::eventFilter(watched, event);
}

void StylePageSwitch::ltstylepageClick(bool down)
{
    // A toggle to the state already shown does nothing, so the rules are not loaded or saved
    // twice.
    if (down == m_shown)
        return;
    TQWDocFrm &f = Frame();
    FormatCommands *fc = f.Part<FormatCommands>();
    FormatPalettes *palettes = f.Part<FormatPalettes>();
    FormatPaletteBar *bar = palettes ? palettes->forpal() : nullptr;
    m_shown = down;
    if (down) {
        // Style-page mode is switched on before the rules are loaded, and the page is shown only
        // after they are.
        if (fc)
            fc->CurrentFormat().StylePageMode = true;
        placeOverLayout();
        if (bar) {
            bar->SetItemHidden(FormatPaletteBar::Styles, false);
            bar->OpenItem(FormatPaletteBar::Styles);
        }
        if (fc)
            fc->LoadStylePageFromDocument();
        f.style_le->show();
        return;
    }
    if (fc) {
        fc->CurrentFormat().StylePageMode = false;
        fc->CurrentFormat().StylePageElement = {};
    }
    if (bar) {
        bar->CloseItem(FormatPaletteBar::Styles);
        bar->SetItemHidden(FormatPaletteBar::Styles, true);
    }
    if (fc)
        fc->SaveStylePageToDocument();
    f.style_le->hide();
    // The focus was on the style page or its palette, now hidden: the
    // writer goes on in the page (and the frame's keys, Ctrl+S, work).
    if (QWidget *focus = QApplication::focusWidget(); !focus || !focus->isVisible() || !f.isAncestorOf(focus))
        if (f.lay_le->isVisible())
            f.lay_le->setFocus();
    // Sent last, after the rules were saved to the document and the page was hidden.
    emit StylePageClosed();
}

} // namespace mirevo
