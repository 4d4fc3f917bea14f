// Running a script view's text as a VBScript program on a worker thread of the view: one worker
// in a single-threaded apartment, one program at a time, its end reported to the view window by
// MID_EXECUTE_FINISHED.
#pragma once

#include <windows.h>

#include <atomic>
#include <memory>
#include <string>

#include "kcl/TaskGroup.h"

namespace ScriptPad {

class AsyncExecuteTask : public kcl::Task {
public:
    explicit AsyncExecuteTask(std::shared_ptr<const std::wstring> program);

    bool succeeded() const { return m_succeeded; }
    const std::wstring& errorText() const { return m_errorText; }

protected:
    std::shared_ptr<const std::wstring> m_program;
    bool m_succeeded = false;
    std::wstring m_errorText;
};

class AsyncExecuteCodeTask : public AsyncExecuteTask {
public:
    using AsyncExecuteTask::AsyncExecuteTask;
    // Create "VBScript", ExecuteCode, Close; a failure leaves its text in errorText.
    void run() override;
};

class AsyncExecuteTaskGroup : public kcl::TaskGroup {
public:
    // The view window that receives MID_EXECUTE_FINISHED.
    explicit AsyncExecuteTaskGroup(HWND view);
    ~AsyncExecuteTaskGroup() override;

    // The view is going: no further report is sent to it.
    void detachView();

protected:
    // Sends MID_EXECUTE_FINISHED and waits until the view has handled it.
    void taskFinished(ztk::auto_ptr<kcl::Task> task) override;

private:
    std::atomic<HWND> m_view;
};

// The text of a failed run for its message box: ANSI, "Script execution failed. Unknown error."
// without a text.
std::string failureText(const wchar_t* errorText);

} // namespace ScriptPad
