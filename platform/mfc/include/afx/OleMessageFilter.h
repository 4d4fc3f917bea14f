#pragma once

#include <afx/AfxApi.h>

#include <objbase.h>

// The GUI thread's OLE message filter: it answers COM's questions while the thread waits for an
// outgoing call. A call that a busy server keeps rejecting is retried; once it has waited
// longer than the busy delay, the busy dialog (when enabled) lets the user retry or cancel it.
// While a call waits longer than the not-responding delay and input arrives, the
// not-responding dialog (when enabled) tells the user. Both dialogs are enabled at first; with
// both disabled the thread simply waits for the server.
class AFX_API COleMessageFilter
{
public:
    // What OnBusyDialog answers.
    enum BusyChoice { retry = 0, cancel = -1 };

    static constexpr DWORD busyDelay = 8000;          // ms a rejected call waits before the busy dialog
    static constexpr DWORD retryDelay = 100;          // ms between the retries of a rejected call
    static constexpr DWORD notRespondingDelay = 8000; // ms a call waits before the not-responding dialog

    COleMessageFilter();
    virtual ~COleMessageFilter();
    COleMessageFilter(const COleMessageFilter&) = delete;
    COleMessageFilter& operator=(const COleMessageFilter&) = delete;

    // Becomes the calling thread's filter (COM initialised on it); FALSE when COM refuses.
    BOOL Register();
    // Stops being the filter of the thread that registered it.
    void Revoke();

    void EnableBusyDialog(BOOL bEnableBusy = TRUE) { m_bEnableBusy = bEnableBusy; }
    void EnableNotRespondingDialog(BOOL bEnableNotResponding = TRUE) { m_bEnableNotResponding = bEnableNotResponding; }
    BOOL IsBusyDialogEnabled() const { return m_bEnableBusy; }
    BOOL IsNotRespondingDialogEnabled() const { return m_bEnableNotResponding; }

    // The filter as COM sees it (no reference is added; it lives as long as this object).
    IMessageFilter* GetMessageFilter() { return &m_xMessageFilter; }

protected:
    // A box with Retry and Cancel; retry or cancel.
    virtual int OnBusyDialog(HTASK hTaskBusy);
    // A box telling that the server does not respond; the call goes on waiting.
    virtual void OnNotRespondingDialog(HTASK hTaskBusy);

private:
    class XMessageFilter : public IMessageFilter
    {
    public:
        explicit XMessageFilter(COleMessageFilter& owner) : m_owner(owner) {}
        STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
        STDMETHODIMP_(ULONG) AddRef() override { return 2; }
        STDMETHODIMP_(ULONG) Release() override { return 1; }
        STDMETHODIMP_(DWORD) HandleInComingCall(DWORD dwCallType, HTASK hTaskCaller, DWORD dwTickCount,
                                                LPINTERFACEINFO lpInterfaceInfo) override;
        STDMETHODIMP_(DWORD) RetryRejectedCall(HTASK hTaskCallee, DWORD dwTickCount, DWORD dwRejectType) override;
        STDMETHODIMP_(DWORD) MessagePending(HTASK hTaskCallee, DWORD dwTickCount, DWORD dwPendingType) override;

    private:
        COleMessageFilter& m_owner;
    };

    XMessageFilter m_xMessageFilter;
    BOOL m_bEnableBusy;
    BOOL m_bEnableNotResponding;
    BOOL m_bRegistered;
    DWORD m_registeredThread;
    BOOL m_bShowingDialog;
};

// The filter that AfxOleInit registered on the calling thread; null before (or on a thread that
// never called it).
AFX_API COleMessageFilter* AFXAPI AfxOleGetMessageFilter();
