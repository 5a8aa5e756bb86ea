#pragma once
#include <QString>

#include <functional>

namespace mirevo {

namespace engine {
class Element;
class RenderedDocument;
} // namespace engine

// What the Table pane needs of its document frame. The frame's own
// implementation lives with the pane's installation; tests give their own.
class TablePaneHost {
public:
    virtual ~TablePaneHost() = default;

    // The compose document is right to left.
    virtual bool IsRtl() const = 0;
    // The table the caret was last in (SelTableElement); null when there
    // is none or it has left the compose document.
    virtual engine::Element *SelTableElement() const = 0;
    // The layout the compose document is shown with (sizes of cells).
    virtual engine::RenderedDocument *ComposeLayout() const = 0;
    virtual void ShowDocMessage(const QString &text) = 0;
    // Inserts a new table's markup at the compose caret as the undo step
    // "Insert Table".
    virtual void InsertTable(const QString &html) = 0;
    // Runs `write` on the compose document as the undo step "Update
    // Table"; false when it wrote nothing.
    virtual bool UpdateTable(const std::function<bool()> &write) = 0;
};

} // namespace mirevo
