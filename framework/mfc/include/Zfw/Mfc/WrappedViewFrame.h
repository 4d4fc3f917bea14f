// A document frame whose client is one wrapper window hosting the frame's view (a view wrapper:
// a CWnd that takes the view's commands): the wrapper covers the client area after every size
// change and is asked for commands first. The frame registers with the shell while its window
// lives, through the module's registerWithShell; it has no icon and no dock state of its own.
#pragma once

#include <afxwin.h>

#include "Zfw/Mfc/DockState.h"
#include "Zfw/Mfc/DocumentFrame.h"

namespace Zfw {
namespace Mfc {

// Offers a frame's command to its view wrapper (may be null or not yet a window): true when the
// wrapper took it. A frame that hosts its view in a wrapper asks this before its own routing, so
// the main frame's menus and toolbars reach the view through the active worksheet.
inline bool wrapperTakesCommand(CWnd* wrapper, UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    return wrapper && ::IsWindow(wrapper->m_hWnd) && wrapper->OnCmdMsg(id, code, extra, handlerInfo);
}

template <class Wrapper>
class WrappedViewFrame : public DocumentFrame {
public:
    using DocumentFrame::DocumentFrame;

    HICON onGetIcon() override { return nullptr; }
    void setDockState(DockState&) override {}

    int onCreate(CREATESTRUCT* createStruct) override
    {
        registerWithShell(true);
        return DocumentFrame::onCreate(createStruct);
    }

    bool onClose() override
    {
        const bool closing = DocumentFrame::onClose();
        if (closing)
            registerWithShell(false);
        return closing;
    }

    void onSize(UINT type, int cx, int cy) override
    {
        DocumentFrame::onSize(type, cx, cy);
        if (m_wrapper && ::IsWindow(m_wrapper->m_hWnd)) {
            CRect client;
            ::GetClientRect(m_wrapper->GetParent()->GetSafeHwnd(), &client);
            m_wrapper->MoveWindow(&client);
        }
    }

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override
    {
        if (wrapperTakesCommand(m_wrapper, nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
        return DocumentFrame::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    }

protected:
    // Adds the frame to the shell's registry (or takes it out); never throws.
    virtual void registerWithShell(bool add) = 0;

    // Made in the module's onCreateClient; the window owns it.
    Wrapper* m_wrapper = nullptr;
};

} // namespace Mfc
} // namespace Zfw
