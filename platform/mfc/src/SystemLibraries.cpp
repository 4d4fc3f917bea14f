// OLE start-up, the control container, the rich-edit and common-control libraries.
#include "ThreadState.h"

#include <afxole.h>

#include <memory>

namespace mfc_internal {

HMODULE loadSystemLibrary(LPCSTR fileName)
{
    char folder[MAX_PATH] = {};
    UINT length = GetSystemDirectoryA(folder, MAX_PATH);
    // If the buffer is too small the call returns the size it needs, so a length of MAX_PATH or
    // more means there is no usable path.
    if (length == 0 || length >= MAX_PATH)
        return nullptr;
    CString path = CString(folder) + "\\" + fileName;
    return LoadLibraryA(path);
}

void initCommonControls()
{
    // The static's initializer runs once, even when several threads arrive together.
    static const BOOL done = [] {
        INITCOMMONCONTROLSEX init{sizeof init, ICC_WIN95_CLASSES | ICC_USEREX_CLASSES | ICC_BAR_CLASSES |
                                                   ICC_PROGRESS_CLASS | ICC_UPDOWN_CLASS | ICC_TAB_CLASSES};
        return InitCommonControlsEx(&init);
    }();
    (void)done;
}

} // namespace mfc_internal

BOOL AFXAPI AfxOleInit()
{
    // S_FALSE, for a thread already initialized, passes as success.
    if (FAILED(OleInitialize(nullptr)))
        return FALSE;
    auto& filter = mfc_internal::threadState().messageFilter;
    // The filter belongs to the thread, so a repeated call keeps the one already registered.
    if (!filter)
    {
        filter = std::make_unique<COleMessageFilter>();
        filter->Register();
    }
    return TRUE;
}

void AFXAPI AfxEnableControlContainer() {}

BOOL AFXAPI AfxInitRichEdit2()
{
    // Loaded on the first call and kept; a failure is kept too and not tried again.
    static HMODULE library = mfc_internal::loadSystemLibrary("riched20.dll");
    return library != nullptr;
}

BOOL AFXAPI AfxInitRichEdit() { return AfxInitRichEdit2(); }

BOOL AFXAPI AfxInitRichEdit5()
{
    static HMODULE library = mfc_internal::loadSystemLibrary("msftedit.dll");
    return library != nullptr;
}
