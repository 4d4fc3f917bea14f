// A unit of background work, run once by a task group's worker (or by anyone through
// execute) and cancellable without blocking.
#pragma once

#include <ztk/crit_sect.h>
#include <ztk/event.h>
#include <ztk/ref_obj.h>

namespace kcl {

class Task : public ztk::ref_obj {
public:
    Task();
    ~Task() override;

    // The work. Learns of a cancel only by testing isCancelled.
    virtual void run() = 0;
    // Told of a cancel: wasRunning when run was under way at that moment.
    virtual void onCancel(bool wasRunning);

    // Runs the task on the calling thread unless it was cancelled; exceptions are dropped.
    void execute();
    void cancel();
    bool isCancelled() const;
    // The finished signal is auto-reset: each completion satisfies exactly one wait,
    // isFinished included.
    void wait();
    bool isFinished();
    bool isCompleted() const { return m_completed; }

private:
    ztk::event m_finished;
    mutable ztk::event m_cancel;
    bool m_completed;
    ztk::crit_sect m_runLock;
};

} // namespace kcl
