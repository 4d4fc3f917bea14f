#pragma once

#include <afxwin.h>

#include "ztk/auto_ptr.h"
#include "ztk/string.h"
#include "ztk/thread_obj.h"

namespace Zfw {
namespace Mfc {

// The small modal dialog of one long action: it names the action and the file and runs the
// action on a worker thread; the worker ends the dialog when the action is done. A subclass
// holds the object, the action and its result.
class ThreadActionDlg : public CDialog {
public:
    ThreadActionDlg(UINT templateId, const char* threadName, const ztk::string& actionText, const ztk::string& shownPath);
    ~ThreadActionDlg() override;

    // The action on the calling thread under the wait cursor; its exceptions reach the caller.
    void runDirect();
    // The action on the worker while the dialog shows. Returns only after the worker ended, also
    // when the dialog was closed early.
    void runThreaded();

protected:
    // Performs the action and keeps its result.
    virtual void perform() = 0;
    // Keeps the failure result of an action that threw.
    virtual void fail() = 0;

    BOOL OnInitDialog() override;

private:
    class Worker;

    // On the worker: the action, its exception shown or swallowed, then the dialog ended.
    void performOnWorker(HWND dialog);
    void waitForWorker();

    ztk::string threadName;
    ztk::string actionText;
    ztk::string shownPath;
    ztk::auto_ptr<Worker> worker;
};

} // namespace Mfc
} // namespace Zfw
