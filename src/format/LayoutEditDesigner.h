#pragma once
// The layout editor's edit designer: the one engine::EditorHooks of lay_le.
// It sees every key and mouse event of the layout editor before and after
// the editor acts on it.
//
// Parts plug their handlers in instead of installing hooks of their own
// (a view has one designer):
//
//   auto *d = frame.Part<LayoutEditDesigner>();
//   d->AddPostNotify([](const engine::EditorEvent &ev) { ... });
//   d->AddPreHandle([](engine::EditorEvent &ev) { return true; });   // false swallows
//   d->AddTranslateAccelerator([](engine::EditorEvent &ev) { return true; });
//
// Pre-handle and accelerator handlers run in the order they were added; the
// first that answers false swallows the event and the rest don't run.
// After-event handlers all run. Installed from src/shell before the parts
// that plug in.
#include "docframe/FramePart.h"
#include "engine/editing/EditorEvent.h"

#include <QObject>

#include <functional>
#include <vector>

namespace mirevo {

class LayoutEditDesigner : public QObject, public FramePart, public engine::EditorHooks {
    Q_OBJECT
public:
    using Handler = std::function<bool(engine::EditorEvent &)>;
    using PostHandler = std::function<void(const engine::EditorEvent &)>;

    explicit LayoutEditDesigner(TQWDocFrm &frame);
    ~LayoutEditDesigner() override;

    void AddPreHandle(Handler handler) { m_pre.push_back(std::move(handler)); }
    void AddTranslateAccelerator(Handler handler) { m_accelerators.push_back(std::move(handler)); }
    void AddPostNotify(PostHandler handler) { m_post.push_back(std::move(handler)); }

    // The hooks by the names the layout page knows them by; each returns
    // 1 when the editor goes on with its own handling.
    int lay_le_emPreHandle(engine::EditorEvent &event);
    int lay_le_emTranslateAccelerator(engine::EditorEvent &event);
    int lay_le_emPostEditorNotify(const engine::EditorEvent &event);

    // EditorHooks
    bool preHandle(engine::EditorEvent &event) override { return lay_le_emPreHandle(event) != 0; }
    bool translateAccelerator(engine::EditorEvent &event) override
    {
        return lay_le_emTranslateAccelerator(event) != 0;
    }
    void postNotify(const engine::EditorEvent &event) override { lay_le_emPostEditorNotify(event); }

    // FramePart
    void BeforeDestruction() override;

private:
    void detach();

    std::vector<Handler> m_pre;
    std::vector<Handler> m_accelerators;
    std::vector<PostHandler> m_post;
};

} // namespace mirevo
