// OLE start-up, the control container, the rich-edit and common-control libraries.
#include "ThreadState.h"

namespace mfc_internal {

HMODULE loadSystemLibrary(LPCSTR fileName)
{
    char folder[MAX_PATH] = {};
    UINT length = GetSystemDirectoryA(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return nullptr;
    CString path = CString(folder) + "\\" + fileName;
    return LoadLibraryA(path);
}

void initCommonControls()
{
    static const BOOL done = [] {
        INITCOMMONCONTROLSEX init{sizeof init, ICC_WIN95_CLASSES | ICC_USEREX_CLASSES | ICC_BAR_CLASSES |
                                                   ICC_PROGRESS_CLASS | ICC_UPDOWN_CLASS | ICC_TAB_CLASSES};
        return InitCommonControlsEx(&init);
    }();
    (void)done;
}

} // namespace mfc_internal

namespace {

// Calls into a busy server wait and retry instead of showing the busy and not-responding boxes.
class QuietMessageFilter : public IMessageFilter
{
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IMessageFilter))
        {
            *ppv = static_cast<IMessageFilter*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }   // static object
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP_(DWORD) HandleInComingCall(DWORD, HTASK, DWORD, LPINTERFACEINFO) override { return SERVERCALL_ISHANDLED; }
    STDMETHODIMP_(DWORD) RetryRejectedCall(HTASK, DWORD dwTickCount, DWORD dwRejectType) override
    {
        // Retry a busy server for up to 30 s, never asking the user.
        return dwRejectType == SERVERCALL_RETRYLATER && dwTickCount < 30000 ? 100 : static_cast<DWORD>(-1);
    }
    STDMETHODIMP_(DWORD) MessagePending(HTASK, DWORD, DWORD) override { return PENDINGMSG_WAITDEFPROCESS; }
};

} // namespace

BOOL AFXAPI AfxOleInit()
{
    HRESULT hr = OleInitialize(nullptr);
    if (FAILED(hr))
        return FALSE;
    static QuietMessageFilter filter;
    IMessageFilter* previous = nullptr;
    CoRegisterMessageFilter(&filter, &previous);
    if (previous)
        previous->Release();
    return TRUE;
}

void AFXAPI AfxEnableControlContainer() {}

BOOL AFXAPI AfxInitRichEdit2()
{
    static HMODULE library = mfc_internal::loadSystemLibrary("riched20.dll");
    return library != nullptr;
}

BOOL AFXAPI AfxInitRichEdit()
{
    static HMODULE library = mfc_internal::loadSystemLibrary("riched32.dll");
    return AfxInitRichEdit2() && (library != nullptr || AfxInitRichEdit2());
}

BOOL AFXAPI AfxInitRichEdit5()
{
    static HMODULE library = mfc_internal::loadSystemLibrary("msftedit.dll");
    return library != nullptr;
}
