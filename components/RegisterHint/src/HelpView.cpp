/*
 * Shows the help page of the latest reported object once the reports have paused. showHelp stores
 * the object under the lock and restarts a timer on the window's thread; when the timer fires,
 * OnTimer works out an address, generating the page if there is an object, and navigates to it.
 * m_redirect separates the view's own navigation from later ones, which are sent to a new window.
 * m_lock covers the stored object and the timer id, which other threads may reach through
 * showHelp.
 */
#include "HelpView.h"

#include "HelpGenerator.h"
#include "ModuleState.h"

#include "ztk/single_lock.h"

namespace RegisterHint {

namespace {

// Posted to the view by showHelp on another thread: timers belong to the window's thread.
const UINT kMsgRestartTimer = ::RegisterWindowMessageA("RegisterHint.HelpView.RestartTimer");

bool onWindowThread(HWND window)
{
    return ::GetWindowThreadProcessId(window, nullptr) == ::GetCurrentThreadId();
}

} // namespace

IMPLEMENT_DYNCREATE(HelpView, CHtmlView)

BEGIN_MESSAGE_MAP(HelpView, CHtmlView)
    ON_WM_TIMER()
    ON_REGISTERED_MESSAGE(kMsgRestartTimer, OnRestartTimer)
END_MESSAGE_MAP()

HelpView::HelpView() = default;

HelpView::~HelpView()
{
    const ztk::single_lock guard(m_lock, true);
    const std::string page = HelpGenerator::pagePath();
    if (!page.empty())
        ::DeleteFileA(page.c_str());
}

void HelpView::showHelp(kcl::GIT_Ptr<IUnknown> object)
{
    const ztk::single_lock guard(m_lock, true);
    m_object = object;
    // Without a window there is no timer to start; the object is just kept.
    if (!m_hWnd)
        return;
    if (onWindowThread(m_hWnd))
        restartTimer();
    else
        PostMessage(kMsgRestartTimer);
}

void HelpView::restartTimer()
{
    // Killing the running timer makes the period start over: reports at 0, 100 and 150 ms lead to
    // one page, at about 350 ms.
    if (m_pendingTimer)
        KillTimer(m_pendingTimer);
    m_pendingTimer = SetTimer(kTimerId, kQuietPeriod, nullptr);
}

LRESULT HelpView::OnRestartTimer(WPARAM, LPARAM)
{
    const ztk::single_lock guard(m_lock, true);
    restartTimer();
    return 0;
}

std::string HelpView::defaultPageAddress()
{
    bool suppressed = false;
    std::string server = kDefaultNewsServer;
    try {
        const ztk::auto_ptr<FrameCommon::IAppSettings> settings = appSettings();
        if (settings) {
            suppressed = settings->hasValue("DontShowNews") && settings->getValue("DontShowNews") == "true";
            if (settings->hasValue(kNewsServerSetting) && !settings->getValue(kNewsServerSetting).empty())
                server = settings->getValue(kNewsServerSetting);
        }
    } catch (...) {
        // Without settings the news page is shown.
    }
    if (suppressed)
        return kBlankPage;
    // All trailing slashes go, so the address has exactly one slash before the page name, however
    // the setting was written.
    while (!server.empty() && server.back() == '/')
        server.pop_back();
    return server + "/" + kNewsPageName;
}

std::string HelpView::addressOfObject()
{
    IUnknown* fetched = m_object.get();
    if (!fetched)
        return generateHelpPage(IKV_DatabaseObjectPtr());
    const IKV_DatabaseObjectPtr object(fetched);
    // Gives back the reference that get() handed out; the smart pointer holds its own by now.
    fetched->Release();
    return generateHelpPage(object);
}

void HelpView::OnTimer(UINT_PTR nIDEvent)
{
    std::string address;
    {
        ztk::single_lock guard(m_lock, true);
        // Other timers' messages, and one left in the queue after its timer was cancelled, get the
        // default handling.
        if (nIDEvent != m_pendingTimer || m_pendingTimer == 0) {
            guard.unlock();
            Default();
            return;
        }
        // A window timer repeats until it is killed, and each quiet period should load one page.
        KillTimer(m_pendingTimer);
        m_pendingTimer = 0;
        address = m_object.empty() ? defaultPageAddress() : addressOfObject();
    }
    ::OutputDebugStringA("HelpView::Navigate2\n");
    // Lets the next navigation load in this view; OnBeforeNavigate2 sets the flag again, so
    // navigations after it are redirected. The lock is already released here.
    m_redirect = false;
    Navigate2(address.c_str(), 0);
}

void HelpView::OnBeforeNavigate2(LPCSTR lpszURL, DWORD nFlags, LPCSTR, CByteArray&, LPCSTR, BOOL* pbCancel)
{
    // A navigation for a new window is the redirect itself: it leaves this view's page alone.
    if (m_redirect && !(nFlags & navOpenInNewWindow) && _stricmp(lpszURL, kBlankPage) != 0) {
        *pbCancel = TRUE;
        // The cancelled address is opened again with the new-window flag, which keeps this handler
        // from redirecting it a second time.
        Navigate2(lpszURL, navOpenInNewWindow);
    }
    m_redirect = true;
}

void HelpView::OnNavigateError(LPCSTR, LPCSTR, DWORD, BOOL* pbCancel)
{
    // Cancelled, so the blank page stays instead of the error page.
    *pbCancel = TRUE;
    // The redirect check exempts the blank page, so this loads in the view although m_redirect is
    // set.
    Navigate2(kBlankPage, 0);
}

void HelpView::BeginModalState()
{
    EnableWindow(FALSE);
}

void HelpView::EndModalState()
{
    EnableWindow(TRUE);
}

void HelpView::PostNcDestroy()
{
    auto* mainFrame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    // The base class deletes the view, so the main frame must drop its pointer to it first.
    if (mainFrame && mainFrame->GetActiveView() == this)
        mainFrame->SetActiveView(nullptr, FALSE);
    CHtmlView::PostNcDestroy();
}

} // namespace RegisterHint
