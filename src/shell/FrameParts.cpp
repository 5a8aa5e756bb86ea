#include "shell/FrameParts.h"

#include "docframe/TQWDocFrm.h"
#include "docframe/ViewModules.h"
#include "docframe/binder/Tqwfile_embed.h"
#include "docframe/compose/ComposeEditor.h"
#include "docframe/lifecycle/DocumentLifecycle.h"
#include "exchange/clipboard/ClipboardPart.h"
#include "exchange/export/Export.h"
#include "exchange/import/Import.h"
#include "exchange/send/SendTo.h"
#include "exchange/printing/Printing.h"
#include "format/FormatCommands.h"
#include "format/LayoutEditDesigner.h"
#include "format/palettes/FormatPalettes.h"
#include "format/selection/SelectionFormat.h"
#include "format/stylesheets/StylePageSwitch.h"
#include "language/typeassist/TypeAssist.h"
#include "layoutpage/LayoutDesk.h"
#include "layoutpage/LayoutEvents.h"
#include "layoutpage/LayoutView.h"
#include "ocr/Tqwfile_ocr.h"
#include "panels/hilite/TQWHilitePanel.h"
#include "shell/ProgramWorkers.h"
#include "writing/lists/ListsPart.h"
#include "writing/table/TablePaneFactory.h"
#include "writing/compose/ComposeObjectPanes.h"
#include "writing/compose/ComposeObjects.h"
#include "writing/panes/ComposeToolPanes.h"
#include "language/info/Tqwcomtool_info.h"
#include "language/pane/Tqwcomtool_language.h"
#include "language/tools/LanguageTools.h"
#include "language/spelling/LiveSpelling.h"
#include "language/spelling/Tqwcomtool_spellcheck.h"
#include "shell/InstallLanguageHooks.h"
#include "writing/fullscreen/FullScreenPart.h"
#include "writing/helpbox/HelpBoxPart.h"
#include "writing/ocrbuttons/OcrButtonsPart.h"
#include "writing/splitview/SplitViewPart.h"
#include "writing/wordcount/WordCountPart.h"
#include "shell/TQWHost.h"

#include <QPointer>

namespace mirevo {

InformationHooks InformationPaneHooks(TQWDocFrm &frame)
{
    InformationHooks hooks;
    QPointer<ComposeObjects> objects = frame.Part<ComposeObjects>();
    hooks.highlight = [objects](const QString &word, bool wholeWords, bool highlight) {
        if (objects)
            objects->HighlightFindMatches(word, wholeWords, highlight);
    };
    QPointer<WordCountPart> counts = frame.Part<WordCountPart>();
    hooks.lastCount = [counts] { return counts ? counts->WordCountValue() : -1; };
    hooks.lastFrequentWords = [counts] { return counts ? counts->WordFrequencyText() : QString(); };
    QPointer<TQWDocFrm> owner(&frame);
    hooks.makeLookupView = [owner](QWidget *parent, const QString &address) -> QWidget * {
        QString error;
        if (const WebViewsModule *views = LoadWebViewsModule(&error))
            return views->makeLookupView(parent, address);
        if (owner)
            owner->ShowDocMessage(error);
        return nullptr;
    };
    return hooks;
}

namespace {

ComposePane *MakeInfoPane(TQWDocFrm &frame, QWidget *parent)
{
    return MakeInformationPane(frame, parent, InformationPaneHooks(frame));
}

// The Plan and Research views live in the web views module, loaded on the
// first visit of either page.
TQWDocFrm::ViewFactory ViewFromModule(DocPageView *(*WebViewsModule::*maker)(TQWDocFrm &, QWidget *),
                                      const QString &cantShow)
{
    return [maker, cantShow](TQWDocFrm &frame, QWidget *parent) -> DocPageView * {
        QString error;
        const WebViewsModule *views = LoadWebViewsModule(&error);
        if (views && views->*maker)
            return (views->*maker)(frame, parent);
        frame.ShowDocMessage(error.isEmpty() ? cantShow : error);
        return nullptr;
    };
}

} // namespace

void InstallFrameParts(TQWDocFrm &frame)
{
    // One line per part or factory, in the order they should hear the
    // frame's events, e.g.:
    //   frame.AddPart<DocumentLifecycle>();
    //   frame.compal->SetFactory(ComposePaneBar::Table, MakeTablePane);
    //   frame.SetViewFactory(TQWDocFrm::PagePlan, MakePlanView);
    frame.AddPart<DocumentLifecycle>();
    frame.SetBinderFactory(MakeFileBinder);
    frame.AddPart<ComposeEditor>();
    frame.AddPart<ClipboardPart>();
    LayoutView &layout = frame.AddPart<LayoutView>();
    // lay_le's one edit designer: the layout parts plug their hooks into it.
    LayoutEditDesigner &designer = frame.AddPart<LayoutEditDesigner>();
    FormatCommands &format = frame.AddPart<FormatCommands>();
    // A format command is one step of the layout's undo and changes the
    // layout: its pages are cut again.
    QObject::connect(&format, &FormatCommands::LayoutFormatApplied, &layout, [&layout, &format] {
        layout.RecordLayoutUndoStep(format.LayoutUndoCaption());
        layout.PaginateLayout();
        layout.BuildPageNavigator();
    });
    FormatPalettes &palettes = frame.AddPart<FormatPalettes>();
    QObject::connect(&palettes, &FormatPalettes::PageSetupChosen, &layout, &LayoutView::ApplyPageSetup);
    // Undo and redo change the selection's format.
    QObject::connect(&layout, &LayoutView::layoutUndoPlayed, &palettes, [&palettes] { palettes.UpdateFormatPalettes(); });
    // What is clicked or selected on the Layout page is read into the
    // palettes; the highlight panel lies around the selected block.
    SelectionFormat &selection = frame.AddPart<SelectionFormat>();
    QObject::connect(&layout, &LayoutView::layoutUndoPlayed, &selection, [&selection] {
        selection.ReadSelectionFormat();
        if (selection.Hilitep() && selection.Hilitep()->isVisible())
            selection.PlaceHighlightPanel();
    });
    QObject::connect(layout.Desk(), &LayoutDesk::deskClicked, &selection, &SelectionFormat::HideHighlightPanel);
    // Where the program places the caret, the palettes read what it is in.
    QObject::connect(&layout, &LayoutView::layoutPageEntered, &selection, &SelectionFormat::ReadCaretFormat);
    QObject::connect(&layout, &LayoutView::marginEditorToggled, &selection, &SelectionFormat::ReadCaretFormat);
    // A new page set-up moves the page (connected after ApplyPageSetup).
    QObject::connect(&palettes, &FormatPalettes::PageSetupChosen, &selection, [&selection] {
        if (selection.Hilitep() && selection.Hilitep()->isVisible())
            selection.PlaceHighlightPanel();
    });
    QObject::connect(&layout, &LayoutView::pageShown, &selection, [&selection] {
        if (selection.Hilitep() && selection.Hilitep()->isVisible())
            selection.PlaceHighlightPanel();
    });
    QObject::connect(&layout, &LayoutView::frameResized, &selection, [&selection] {
        if (selection.Hilitep() && selection.Hilitep()->isVisible())
            selection.PlaceHighlightPanel();
    });
    // The first build of the layout opens the Font palette.
    QObject::connect(&layout, &LayoutView::paginated, &palettes, [&palettes] { palettes.LayoutFirstBuilt(); });
    StylePageSwitch &stylePage = frame.AddPart<StylePageSwitch>();
    // The style page's rules went into the document's defaults: new pages.
    QObject::connect(&stylePage, &StylePageSwitch::StylePageClosed, &layout, [&layout] {
        layout.EnterLayoutView(3);
        layout.PaginateLayout();
        layout.BuildPageNavigator();
        // The recorded steps were made under the old defaults.
        layout.ResetLayoutUndo();
    });
    // The layout editor's own events go through its one designer.
    LayoutEvents &layoutEvents = frame.AddPart<LayoutEvents>();
    designer.AddPreHandle([&layoutEvents](engine::EditorEvent &ev) { return layoutEvents.lay_le_emPreHandle(ev) != 0; });
    designer.AddTranslateAccelerator(
        [&layoutEvents](engine::EditorEvent &ev) { return layoutEvents.lay_le_emTranslateAccelerator(ev) != 0; });
    frame.AddPart<Printing>();
    frame.AddPart<Exporter>();
    frame.AddPart<Importer>();
    frame.AddPart<SendToPart>();
    frame.AddPart<TypeAssist>(ProgramWorkers::Current() ? &ProgramWorkers::Current()->Learner() : nullptr);
    // After type assist: autocorrect runs from its key hook.
    frame.AddPart<LiveSpelling>();
    frame.compal->SetFactory(ComposePaneBar::SpellCheck, MakeSpellCheckPane);
    frame.AddPart<ListsPart>();
    frame.compal->SetFactory(ComposePaneBar::Table, MakeTablePane);
    frame.AddPart<ComposeObjects>();
    frame.compal->SetFactory(ComposePaneBar::FindReplace, MakeFindPane);
    frame.compal->SetFactory(ComposePaneBar::QuickClips, MakeQuickClipsPane);
    frame.compal->SetFactory(ComposePaneBar::UndoHistory, MakeUndoHistoryPane);
    frame.compal->SetFactory(ComposePaneBar::Headings, MakeHeadingsPane);
    frame.compal->SetFactory(ComposePaneBar::Symbols, MakeSymbolsPane);
    frame.compal->SetFactory(ComposePaneBar::Picture, MakePicturePane);
    frame.compal->SetFactory(ComposePaneBar::Lists, MakeListsPane);
    frame.AddPart<LanguageTools>(ProgramKeyboardLayouts());
    frame.compal->SetFactory(ComposePaneBar::LanguageSettings, MakeLanguagePane);
    frame.AddPart<WordCountPart>();
    frame.compal->SetFactory(ComposePaneBar::Information, MakeInfoPane);
    frame.AddPart<FullScreenPart>();
    frame.AddPart<SplitViewPart>();
    frame.AddPart<HelpBoxPart>([](const QString &text) {
        if (QWHost)
            QWHost->ShowHelpIndex(text);
    });
    frame.AddPart<OcrButtonsPart>();
    frame.SetOcrPageFactory(MakeOcrPage);
    frame.SetViewFactory(TQWDocFrm::PagePlan,
                         ViewFromModule(&WebViewsModule::makePlanView, QObject::tr("The Plan page can't be shown")));
    frame.SetViewFactory(TQWDocFrm::PageResearch, ViewFromModule(&WebViewsModule::makeResearchView,
                                                                 QObject::tr("The Research page can't be shown")));
}

TQWDocFrm *BuildDocFrame(QWidget *parent)
{
    auto *frame = new TQWDocFrm(parent);
    InstallFrameParts(*frame);
    return frame;
}

} // namespace mirevo
