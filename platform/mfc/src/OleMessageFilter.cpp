// The OLE message filter of the GUI thread.
#include "ThreadState.h"

#include <afxole.h>

namespace {

const char* const kBusyText =
    "This action cannot be completed because the other program is busy.\n\n"
    "Choose Retry to try again, or Cancel to stop waiting.";
const char* const kNotRespondingText =
    "The other program is not responding. This program goes on waiting for it to finish.";
const char* const kCaption = "Server Busy";

} // namespace

// Both dialogs start out enabled. The filter has no effect on calls until Register hands it to
// COM.
COleMessageFilter::COleMessageFilter()
    : m_xMessageFilter(*this), m_bEnableBusy(TRUE), m_bEnableNotResponding(TRUE), m_bRegistered(FALSE),
      m_registeredThread(0), m_bShowingDialog(FALSE)
{
}

COleMessageFilter::~COleMessageFilter()
{
    Revoke();
}

BOOL COleMessageFilter::Register()
{
    IMessageFilter* previous = nullptr;
    // COM hands over the replaced filter with a reference, which is released below. It is not
    // remembered, so Revoke leaves the thread without a filter instead of restoring the earlier
    // one.
    if (FAILED(CoRegisterMessageFilter(&m_xMessageFilter, &previous)))
        return FALSE;
    if (previous)
        previous->Release();
    m_bRegistered = TRUE;
    m_registeredThread = GetCurrentThreadId();
    return TRUE;
}

void COleMessageFilter::Revoke()
{
    // COM keeps one filter per thread: only the thread that registered this one may take it away.
    if (!m_bRegistered || m_registeredThread != GetCurrentThreadId())
        return;
    IMessageFilter* previous = nullptr;
    if (SUCCEEDED(CoRegisterMessageFilter(nullptr, &previous)) && previous)
        previous->Release();
    m_bRegistered = FALSE;
}

// Any answer except Retry counts as cancel, and so does a box that could not be shown, since
// MessageBoxA then returns 0.
int COleMessageFilter::OnBusyDialog(HTASK)
{
    return MessageBoxA(GetActiveWindow(), kBusyText, kCaption, MB_RETRYCANCEL | MB_ICONEXCLAMATION | MB_TASKMODAL) ==
                   IDRETRY
               ? retry
               : cancel;
}

void COleMessageFilter::OnNotRespondingDialog(HTASK)
{
    MessageBoxA(GetActiveWindow(), kNotRespondingText, kCaption, MB_OK | MB_ICONINFORMATION | MB_TASKMODAL);
}

STDMETHODIMP COleMessageFilter::XMessageFilter::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IMessageFilter))
    {
        *ppv = static_cast<IMessageFilter*>(this);
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(DWORD) COleMessageFilter::XMessageFilter::HandleInComingCall(DWORD, HTASK, DWORD, LPINTERFACEINFO)
{
    // Incoming calls are accepted without looking at the caller or at whether this thread is
    // itself waiting for a call.
    return SERVERCALL_ISHANDLED;
}

// COM acts on the result: -1 gives the call up, 0 to 99 repeats it at once, and 100 or more waits
// that many milliseconds first.
STDMETHODIMP_(DWORD) COleMessageFilter::XMessageFilter::RetryRejectedCall(HTASK hTaskCallee, DWORD dwTickCount,
                                                                           DWORD dwRejectType)
{
    // A server that refuses the call outright will not take it later either.
    if (dwRejectType == SERVERCALL_REJECTED)
        return static_cast<DWORD>(-1);
    // The retry is silent before busyDelay is reached, with the dialog turned off, or while a
    // dialog is open. The last test matters because a message box runs its own message loop, in
    // which this method can be entered again.
    if (dwTickCount < busyDelay || !m_owner.m_bEnableBusy || m_owner.m_bShowingDialog)
        return retryDelay;
    m_owner.m_bShowingDialog = TRUE;
    const int choice = m_owner.OnBusyDialog(hTaskCallee);
    m_owner.m_bShowingDialog = FALSE;
    // After Retry the 0 repeats the call at once, without the retryDelay pause.
    return choice == cancel ? static_cast<DWORD>(-1) : 0;
}

STDMETHODIMP_(DWORD) COleMessageFilter::XMessageFilter::MessagePending(HTASK hTaskCallee, DWORD dwTickCount, DWORD)
{
    // The dialog only informs, and the call goes on waiting whatever happens here. The flag keeps
    // messages that arrive while the box is open from opening another.
    if (dwTickCount >= notRespondingDelay && m_owner.m_bEnableNotResponding && !m_owner.m_bShowingDialog)
    {
        m_owner.m_bShowingDialog = TRUE;
        m_owner.OnNotRespondingDialog(hTaskCallee);
        m_owner.m_bShowingDialog = FALSE;
    }
    return PENDINGMSG_WAITDEFPROCESS;
}

// The pointer is borrowed from the thread state, which keeps ownership. It is null if that state
// holds no filter.
COleMessageFilter* AFXAPI AfxOleGetMessageFilter()
{
    return mfc_internal::threadState().messageFilter.get();
}
