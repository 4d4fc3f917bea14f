/*
 * Puts a RegistersCtrlView, held in a view wrapper, into the worksheet's frame window and keeps it
 * filling the client area. onCreateClient calls buildClient and turns its exceptions into a false
 * result. onCreate and onClose add the frame to and take it from the shell project, and a failure
 * there stops neither. Commands are offered to the wrapper before the base class.
 */
#include "RegisterSheetFrame.h"

#include "ModuleState.h"
#include "RegisterSheetIds.h"
#include "RegisterSheetMenus.h"

#include "Zfw/Mfc/WrappedViewFrame.h"

namespace RegisterDocument {

RegisterSheetFrame::RegisterSheetFrame(Zfw::Mfc::Document& document)
    : DocumentFrame(document)
{
}

// Keeps the headers and registers as members because the view that needs them is built later, in
// buildClient.
RegisterSheetFrame::RegisterSheetFrame(RegisterSheet& document, const RegisterSheet::Headers& headers,
                                       const KavrelCtrls::RegisterEntryCollection& registers)
    : DocumentFrame(document), m_selectionFrame(true), m_headers(headers),
      m_registers(registers)
{
}

RegisterSheet& RegisterSheetFrame::registerDocument() const
{
    // Throws std::bad_cast when the frame's document is not a RegisterSheet; buildClient's caller
    // catches that.
    return dynamic_cast<RegisterSheet&>(getMfcDocument());
}

void RegisterSheetFrame::getMenuItemList(Zfw::Mfc::MenuItemList& list, const char* popupName)
{
    // A null name is stopped here, before the conversion to the string that appendFrameMenuItems
    // takes.
    if (popupName)
        appendFrameMenuItems(list, popupName);
}

int RegisterSheetFrame::onCreate(CREATESTRUCT* createStruct)
{
    try {
        shellProject()->registerFrame(ztk::auto_ptr<ztk::ref_obj>(this));
    } catch (...) {
        // The frame opens without the shell's close walk.
    }
    return Zfw::Mfc::Worksheet::onCreate(createStruct);
}

void RegisterSheetFrame::buildClient()
{
    CFrameWnd* frame = getFrame();
    if (!frame)
        throw std::runtime_error("no frame window");
    RegisterSheet& document = registerDocument();
    // The selection form of the constructor overwrites the headers and registers of the document
    // it is given, so that document must be the selection's own.
    auto* view = m_selectionFrame ? new RegistersCtrlView(document, m_headers, m_registers)
                                  : new RegistersCtrlView(document);
    m_viewWrapper = new ViewWrapper(view);
    CRect client;
    frame->GetClientRect(&client);
    if (!m_viewWrapper->create(frame, client, kWrapperId))
        throw std::runtime_error("no register view");
    // Without a named group the window keeps the title it already has.
    if (m_selectionFrame)
        if (const ztk::string title = selectionTitle(m_registers); !title.empty())
            frame->SetWindowText(title.c_str());
    // SWP_FRAMECHANGED makes Windows recalculate the frame, so the removed edge disappears at
    // once.
    frame->ModifyStyleEx(WS_EX_CLIENTEDGE, 0, SWP_FRAMECHANGED);
}

ztk::string selectionTitle(const KavrelCtrls::RegisterEntryCollection& registers)
{
    std::vector<ztk::string> names;
    registers.getGroupNames(names);
    // With the group names "" and "Timer" the result is "Timer Registers"; later groups do not
    // count.
    for (const ztk::string& name : names)
        if (!name.empty())
            return name + " Registers";
    return {};
}

bool RegisterSheetFrame::onCreateClient(CREATESTRUCT*, CCreateContext*)
{
    const CWaitCursor wait;
    try {
        buildClient();
        return true;
    } catch (...) {
        return false;
    }
}

void RegisterSheetFrame::onSize(UINT type, int cx, int cy)
{
    Zfw::Mfc::Worksheet::onSize(type, cx, cy);
    CFrameWnd* frame = getFrame();
    // A size message can arrive before the wrapper has a window; then the base class's handling is
    // all that happens.
    if (!frame || !m_viewWrapper || !m_viewWrapper->GetSafeHwnd())
        return;
    CRect client;
    // Uses the frame window's client area, as buildClient does, and not the sizes passed in.
    frame->GetClientRect(&client);
    m_viewWrapper->MoveWindow(&client, TRUE);
}

bool RegisterSheetFrame::onClose()
{
    // A refused close returns before unregistering, so a frame that stays open also stays
    // registered with the shell.
    if (!DocumentFrame::onClose())
        return false;
    try {
        shellProject()->unregisterFrame(ztk::auto_ptr<ztk::ref_obj>(this));
    } catch (...) {
        // Closing goes on.
    }
    return true;
}

BOOL RegisterSheetFrame::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    if (Zfw::Mfc::wrapperTakesCommand(m_viewWrapper, id, code, extra, handlerInfo))
        return TRUE;
    return Zfw::Mfc::DocumentFrame::OnCmdMsg(id, code, extra, handlerInfo);
}

} // namespace RegisterDocument
