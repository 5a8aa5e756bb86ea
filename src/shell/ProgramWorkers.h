#pragma once
#include <QObject>

namespace mirevo {

class NgramLearnerQueue;

// The program's workers that outlive document frames: the type-assist
// learner, to which every frame hands its text after a save. One is made in
// main before the host window and goes after it; its destructor waits for
// the learner, so a document closed mid-learn is still learnt whole before
// the program ends. Frames built while none exists (tests of a frame alone)
// learn nothing.
class ProgramWorkers : public QObject {
    Q_OBJECT
public:
    explicit ProgramWorkers(QObject *parent = nullptr);
    ~ProgramWorkers() override;

    NgramLearnerQueue &Learner() const { return *m_learner; }

    // The one that exists, or nullptr.
    static ProgramWorkers *Current();

private:
    NgramLearnerQueue *m_learner;
};

} // namespace mirevo
