/*
 * Holds the one ProgramWorkers in a file-level pointer for Current(). Its learner queue is a child
 * object, and the destructor clears the pointer before waiting for the learner.
 */
#include "shell/ProgramWorkers.h"

#include "language/typeassist/NgramLearnerQueue.h"

namespace mirevo {

namespace {
ProgramWorkers *current = nullptr;
} // namespace

ProgramWorkers::ProgramWorkers(QObject *parent) : QObject(parent), m_learner(new NgramLearnerQueue(this))
{
    Q_ASSERT(!current);
    current = this;
}

ProgramWorkers::~ProgramWorkers()
{
    current = nullptr;
    m_learner->WaitForDone();
}

ProgramWorkers *ProgramWorkers::Current()
{
    return current;
}

} // namespace mirevo
