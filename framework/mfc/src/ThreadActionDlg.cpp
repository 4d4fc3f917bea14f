/*
 * Runs one long action either directly under a wait cursor or on a worker thread behind a modal
 * dialog. In the threaded case runThreaded opens the dialog, OnInitDialog starts the worker, and
 * the worker performs the action and posts IDOK to end the dialog. The opening thread then waits
 * for the worker, because the worker uses the dialog object until its run is over.
 */
#include "ThreadActionDlg.h"

#include <shlwapi.h>

#include <algorithm>
#include <vector>

#include "Resource.h"
#include "ztk/exception.h"

namespace Zfw {
namespace Mfc {

namespace {

// The path shortened with an ellipsis to the control's width in the control's font.
ztk::string compactedToFit(CWnd& control, const ztk::string& path)
{
    // PathCompactPath shortens in place and expects room for MAX_PATH characters: a path of 10
    // gets 260, one of 300 gets 301. The zero fill supplies the terminator.
    std::vector<char> text(std::max<size_t>(MAX_PATH, path.size() + 1), '\0');
    std::copy(path.c_str(), path.c_str() + path.size(), text.begin());
    CRect area;
    control.GetClientRect(&area);
    HDC dc = ::GetDC(control.GetSafeHwnd());
    HGDIOBJ previousFont = ::SelectObject(dc, reinterpret_cast<HFONT>(control.SendMessage(WM_GETFONT)));
    ::PathCompactPathA(dc, text.data(), static_cast<UINT>(area.Width()));
    ::SelectObject(dc, previousFont);
    ::ReleaseDC(control.GetSafeHwnd(), dc);
    return ztk::string(text.data());
}
} // namespace

class ThreadActionDlg::Worker : public ztk::thread_obj {
public:
    Worker(ThreadActionDlg& dialog, const ztk::string& name)
        : ztk::thread_obj(ztk::auto_ptr<ztk::logger>(), name), dialog(dialog), window(dialog.GetSafeHwnd())
    {
    }

protected:
    unsigned int run() override
    {
        dialog.performOnWorker(window);
        return 0;
    }

private:
    ThreadActionDlg& dialog;
    // Taken on the dialog's thread while the window exists; the dialog object loses its handle
    // once Escape has destroyed the window.
    HWND window;
};

ThreadActionDlg::ThreadActionDlg(UINT templateId, const char* threadName, const ztk::string& actionText,
                                 const ztk::string& shownPath)
    : CDialog(templateId, AfxGetMainWnd()), threadName(threadName), actionText(actionText), shownPath(shownPath)
{
}

ThreadActionDlg::~ThreadActionDlg() = default;

void ThreadActionDlg::runDirect()
{
    CWaitCursor waiting;
    perform();
}

void ThreadActionDlg::runThreaded()
{
    DoModal();
    waitForWorker();
}

BOOL ThreadActionDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_THREAD_ACTION, actionText.c_str());
    if (CWnd* pathText = GetDlgItem(IDC_THREAD_PATH))
        pathText->SetWindowText(compactedToFit(*pathText, shownPath).c_str());
    // Worker reads the window handle in its constructor, so it can be made only after the window
    // has been created.
    worker = new Worker(*this, threadName);
    worker->start();
    return TRUE;
}

void ThreadActionDlg::performOnWorker(HWND dialog)
{
    try {
        perform();
    } catch (const ztk::exception& error) {
        fail();
        ::MessageBoxA(nullptr, error.get_message().c_str(), AfxGetAppName(), MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
    } catch (...) {
        fail();
    }
    ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
}

// A dialog closed early (Escape) leaves the worker running: its action may still send messages
// to this thread's windows, so they are delivered while waiting (nothing posted or typed is).
void ThreadActionDlg::waitForWorker()
{
    if (!worker || !worker->is_started())
        return;
    HANDLE thread = worker->get_handle();
    // The thread is handle 0, so a result of 1 means that a sent message is pending. The peek
    // delivers it; the end of the thread gives 0 and leaves the loop.
    while (::MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1) {
        MSG message;
        ::PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    worker->wait();
}

} // namespace Mfc
} // namespace Zfw
