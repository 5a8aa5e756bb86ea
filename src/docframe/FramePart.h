#pragma once

namespace mirevo {

class TQWDocFrm;

// A piece of the document frame that lives in its own files (document
// lifecycle, compose editor core, layout, ...). A part is made with the
// frame it belongs to, lives as long as the frame, and hears the frame's
// page changes and destruction through these hooks. Parts are destroyed in
// the reverse order of their installation, while all of the frame's
// widgets still exist.
//
// Install one with TQWDocFrm::AddPart<T>(args...) (T's constructor takes
// TQWDocFrm & first); find one with TQWDocFrm::Part<T>().
class FramePart {
public:
    explicit FramePart(TQWDocFrm &frame) : m_frame(frame) {}
    virtual ~FramePart() = default;
    FramePart(const FramePart &) = delete;
    FramePart &operator=(const FramePart &) = delete;

    TQWDocFrm &Frame() const { return m_frame; }

    // A page is about to be left; QWDocUI->Tag already holds its index.
    virtual void PageLeaving(int /*page*/) {}
    // A page has come on view; called first in the page-change sequence
    // (the margin editor closes here), before the frame's own steps.
    virtual void PageEntering(int /*page*/, int /*leftPage*/) {}
    // Called last in the page-change sequence, after the frame's own steps
    // (entering the layout, copying the layout back to compose, ...).
    virtual void PageEntered(int /*page*/, int /*leftPage*/) {}
    // What takes the document out of the editors.
    enum class Output { Save, Autosave, Print, Export };
    // The document is about to be saved, autosaved, printed or exported
    // (TQWDocFrm::PrepareOutput): bring what the part shows into the
    // documents first.
    virtual void BeforeOutput(Output /*what*/) {}
    // The frame is going: stop workers, close what holds the frame. The
    // compose view is still at home and every widget still exists.
    virtual void BeforeDestruction() {}

private:
    TQWDocFrm &m_frame;
};

} // namespace mirevo
