/*
 * Hosts one editor view inside a document frame and links it to the framework. onCreateClient
 * makes the view and records its pointer and window handle; the status panes, resizing and command
 * routing then reach it through getView, which gives null when the window is gone. Find-next and
 * find-previous commands that the view does not handle are answered here with the shared search
 * text.
 */
#include "EditorFrame.h"

#include "EditorIds.h"
#include "EditorStatusItems.h"

#include "Zfw/Interfaces.h"
#include "Zfw/Mfc/DockState.h"

namespace EditPanes {

EditorFrame::EditorFrame(Zfw::Mfc::Document& document) : DocumentFrame(document) {}

EditorFrame::~EditorFrame() = default;

EditorView* EditorFrame::getView() const
{
    // The handle is tested instead of m_view because an MFC view deletes itself along with its
    // window, which would leave the pointer dangling.
    return m_viewWindow && ::IsWindow(m_viewWindow) ? m_view : nullptr;
}

void EditorFrame::getStatusBarItemList(Zfw::Mfc::StatusBarItem::ItemSet& items, CWnd*)
{
    EditorView* view = getView();
    if (!view)
        return;
    items.insert(ztk::auto_ptr<Zfw::Mfc::StatusBarItem>(new StatusBarItemLinePos(*view, lineBase())));
    items.insert(ztk::auto_ptr<Zfw::Mfc::StatusBarItem>(new StatusBarItemOvr(*view)));
}

void EditorFrame::getDockState(Zfw::Mfc::DockState& state)
{
    // The default toolbar is added only when no saved layout could be loaded.
    if (!state.load(layoutName()))
        state.addToolbar(toolbarName());
}

void EditorFrame::setDockState(Zfw::Mfc::DockState& state)
{
    state.save(layoutName());
}

bool EditorFrame::onCreateClient(CREATESTRUCT*, CCreateContext* context)
{
    CFrameWnd* frame = getFrame();
    if (!frame)
        return false;
    EditorView* view = createView();
    if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 0, 0), frame,
                      AFX_IDW_PANE_FIRST, context)) {
        delete view;
        return false;
    }
    // Both members are set only after Create has succeeded, so getView stays null until there is a
    // window.
    m_view = view;
    m_viewWindow = view->GetSafeHwnd();
    frame->ModifyStyleEx(WS_EX_CLIENTEDGE, 0, SWP_FRAMECHANGED);
    // The view is created directly here, so the message that makes an MFC view run its initial
    // update is sent by hand.
    view->SendMessage(WM_INITIALUPDATE, 0, 0);
    return true;
}

void EditorFrame::onSize(UINT type, int cx, int cy)
{
    DocumentFrame::onSize(type, cx, cy);
    if (EditorView* view = getView()) {
        CRect client;
        ::GetClientRect(::GetParent(m_viewWindow), &client);
        // The view fills the client area of its parent window, which is measured afresh; cx and cy
        // go only to the base class.
        view->MoveWindow(&client);
    }
}

BOOL EditorFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    EditorView* view = getView();
    if (view && view->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (nID == MID_FIND_NEXT || nID == MID_FIND_PREV) {
        if (nCode == static_cast<int>(CN_UPDATE_COMMAND_UI)) {
            static_cast<CCmdUI*>(pExtra)->Enable(view != nullptr);
            return TRUE;
        }
        if (nCode == CN_COMMAND) {
            // A non-null pHandlerInfo means that MFC is only asking whether a handler exists, so
            // the answer is TRUE and no search runs.
            if (!pHandlerInfo && view)
                findNextOrPrevious(*view->GetSECEditController(), componentManager(), nID == MID_FIND_NEXT);
            return TRUE;
        }
    }
    return DocumentFrame::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void findNextOrPrevious(SECEditController& controller, const ztk::auto_ptr<Zcm::CompMgrImp>& manager, bool next)
{
    const ztk::auto_ptr<Zcm::Interface> found = manager ? manager->createInterface(Zfw::ISearchManager::ID)
                                                        : ztk::auto_ptr<Zcm::Interface>();
    auto* search = dynamic_cast<Zfw::ISearchManager*>(found.get());
    if (!search)
        return;
    const ztk::string text = search->getSearchState().text;
    ISECEditPresentationState* state = controller.GetPresentationState();
    // The flags are saved before the search and put back after it, so changes that the calls in
    // between make to them do not last.
    const DWORD flags = state->GetFlags();
    state->SetFindText(text.c_str());
    if (next)
        controller.FindNext();
    else
        controller.FindPrev();
    controller.SetShowSelAlways(TRUE);
    state->SetFlags(flags);
    state->AddFindHistory(text.c_str());
}

} // namespace EditPanes
