/*
 * Registers itself as the layout editor's hook object at construction and forwards the editor's
 * pre-handle, accelerator and post-notify calls to the handler lists that parts add. It
 * unregisters itself from the editor both on destruction and in BeforeDestruction, and
 * BeforeDestruction also empties all three lists.
 */
#include "format/LayoutEditDesigner.h"

#include "docframe/TQWDocFrm.h"
#include "engine/view/HtmlView.h"

namespace mirevo {

LayoutEditDesigner::LayoutEditDesigner(TQWDocFrm &frame) : QObject(&frame), FramePart(frame)
{
    frame.lay_le->setEditorHooks(this);
}

LayoutEditDesigner::~LayoutEditDesigner() { detach(); }

void LayoutEditDesigner::BeforeDestruction()
{
    detach();
    m_pre.clear();
    m_accelerators.clear();
    m_post.clear();
}

void LayoutEditDesigner::detach()
{
    // Unregisters only while the editor still points at this object, so hooks installed later by
    // something else stay in place.
    if (engine::HtmlView *le = Frame().lay_le; le && le->editorHooks() == this)
        le->setEditorHooks(nullptr);
}

int LayoutEditDesigner::lay_le_emPreHandle(engine::EditorEvent &event)
{
    // A handler may add another while it runs: walk by index.
    for (size_t i = 0; i < m_pre.size(); ++i)
        if (!m_pre[i](event))
            return 0;
    return 1;
}

int LayoutEditDesigner::lay_le_emTranslateAccelerator(engine::EditorEvent &event)
{
    for (size_t i = 0; i < m_accelerators.size(); ++i)
        if (!m_accelerators[i](event))
            return 0;
    return 1;
}

int LayoutEditDesigner::lay_le_emPostEditorNotify(const engine::EditorEvent &event)
{
    for (size_t i = 0; i < m_post.size(); ++i)
        m_post[i](event);
    return 1;
}

} // namespace mirevo
