#pragma once
// Format commands on the layout document, without a frame: the text-format
// applier (spans), the block, list, picture and table appliers (StyleRules)
// and the lookups they share. Everything is written as StyleRules in the
// layout sheet ("masterlayoutsheet") or, in style-page mode, in the style
// page's "templatesheet"; elements only get class names, spans and layers.
//
//   LayoutFormatter f;
//   f.SetDocuments({layoutDoc, layoutSheet});
//   f.CurrentFormat.CommandKind = KindText;
//   f.CurrentFormat.CommandCode = "xilsob";
//   f.CurrentFormat.ApplyFlag = true;
//   QString caption = f.ApplyFormatCommand(); // "Text Format"
//
// The selection is the layout document's own (MarkupServices' anchor and
// caret, which a view of it shows); a command leaves it over the text it
// formatted. A failing engine call throws FormatError: the command stops,
// what it changed stays (the caller closes it as one undo step).

#include "format/FormatRecord.h"
#include "format/StyleClassNames.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>

namespace mirevo {

namespace engine {
class Document;
class Element;
class MarkupPointer;
class RenderedDocument;
class StyleRule;
class StyleSheet;
} // namespace engine

// An engine call refused its work, or a value was refused; the text is for
// the user.
class FormatError : public std::runtime_error {
public:
    explicit FormatError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString &Message() const { return m_message; }

private:
    QString m_message;
};

// The documents and facts the commands work on.
struct FormatDocuments {
    engine::Document *layout = nullptr;
    engine::StyleSheet *layoutSheet = nullptr; // LayoutStyleSheet
    engine::Document *stylePage = nullptr;     // the style page, when there is one
    // Geometry of the layout document (fitting a table to its cover).
    engine::RenderedDocument *layoutGeometry = nullptr;
    bool isRtl = false;
    // Top of the page on view, in layout pixels (absolute positioning).
    double pageTopPx = 0;
};

// The range and span of the last font-name, font-size or font-colour
// command, for the font preview's repeat path.
struct tqstylecommand {
    QString Code;
    QString ClassName;
    std::unique_ptr<engine::MarkupPointer> RangeStart, RangeEnd;
};

class LayoutFormatter {
public:
    LayoutFormatter();
    explicit LayoutFormatter(quint64 classNameSeed);
    ~LayoutFormatter();
    LayoutFormatter(const LayoutFormatter &) = delete;
    LayoutFormatter &operator=(const LayoutFormatter &) = delete;

    // Points the commands at a (newly loaded) layout document: the class
    // names are seeded from its "masterlayoutsheet" and from `marginSheets`
    // (the four margin documents' sheets); the kept range is forgotten.
    void SetDocuments(const FormatDocuments &docs, const QList<engine::StyleSheet *> &marginSheets = {});
    const FormatDocuments &Documents() const { return m_docs; }
    // Page on view and direction change while a document is open.
    void SetPageTop(double px) { m_docs.pageTopPx = px; }
    void SetRtl(bool rtl) { m_docs.isRtl = rtl; }
    void SetLayoutGeometry(engine::RenderedDocument *geometry) { m_docs.layoutGeometry = geometry; }
    void SetStylePage(engine::Document *stylePage);

    // Sets the layout selection (a view's, which then repaints and tells
    // its listeners); unset, the document's selection pointers move.
    std::function<void(const engine::MarkupPointer &start, const engine::MarkupPointer &end)> SetSelection;
    // Forgets the documents (the layout editor is loading another one).
    void ForgetDocuments() { SetDocuments({}); }

    ttrvstylerec CurrentFormat;
    tqstylecommand LastTextCommand;
    QList<hicell> HighlightedCells;
    engine::StyleSheet *TemplateSheet = nullptr;
    StyleClassNames &UsedClassNames() { return m_names; }

    // Steps 2 to 4 of applying the pending command: the applier of its kind
    // (on the style page, or on several targets). Returns the undo caption,
    // empty when the command goes to the style page or its kind is unknown.
    // A refused value throws FormatError before anything changed.
    QString ApplyFormatCommand();
    // The value check alone: the message for a value that the command
    // would refuse, empty when it can run.
    QString CheckCommandValues() const;

    // ---- the appliers
    void ApplyTextFormat(const QString &code, bool flag);
    void ApplyStylePageTextFormat();
    void ApplyToSeveralTargets();
    void ApplyBlockLayout();
    void ApplyListLayout();
    void ApplyStylePageListLayout();
    void ApplyPictureLayout();
    void ApplyTableLayout();

    // ---- rules
    QString MakeUniqueClassName() { return m_names.MakeUniqueClassName(); }
    engine::StyleRule *FindStyleRule(const QString &selector) const;
    engine::StyleRule *FindStylePageRule(const QString &className);
    engine::StyleRule *FindElementClassRule(const QString &id);
    void RemoveMarkerElement(const QString &id);
    void LoadStylePageFromDocument();
    void SaveStylePageToDocument();
    void RefreshTemplateSheet();
    // Gives `element` a class of its own with a new rule; returns the rule.
    engine::StyleRule *GiveClass(engine::Element *element);

    // Test seam: the n-th checked engine call from now (1 = the next) fails
    // as if the engine had refused it; 0 switches it off.
    void FailEngineCallAt(int n) { m_failAt = n; }

private:
    engine::StyleSheet *qwdefaultsSheet() const;
    void check(bool ok, const char *what);
    void setSelection(const engine::MarkupPointer &start, const engine::MarkupPointer &end);
    void setTextFormatRule(engine::StyleRule *rule, const QString &code) const;
    void reconcileSpan(engine::Element *span, const engine::MarkupPointer &start,
                       const engine::MarkupPointer &end);
    void splitOff(engine::Element *span, const engine::MarkupPointer &from, const engine::MarkupPointer &to);
    void applyBackground(engine::StyleRule *rule, engine::StyleRule *layer);
    void applyAlphaLayer(engine::StyleRule *rule, engine::StyleRule *&layer);
    void takeBackLayer(engine::StyleRule *rule, engine::StyleRule *&layer);
    QString pictureUrl();

    FormatDocuments m_docs;
    StyleClassNames m_names;
    int m_failAt = 0;
};

// The declaration text with the value of `property` replaced in every
// declaration named exactly so; semicolons inside quotes or parentheses
// do not split declarations.
QString ReplaceCssValue(const QString &cssText, const QString &property, const QString &value);

// The declaration text a text-format span's rule gets for `code` (empty for
// a code that is no text code). Values are checked by CheckCommandValues.
QString TextFormatDeclaration(const QString &code, const ttrvstylerec &rec);

} // namespace mirevo
