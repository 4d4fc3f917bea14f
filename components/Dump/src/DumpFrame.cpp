/*
 * Hosts one DumpView as the client of a document frame and adds the view's commands to the
 * module's popup. setView must come before the window is made, because onCreateClient refuses to
 * go on without a view. Until the wrapper takes the view over, the frame's destructor deletes it.
 */
#include "DumpFrame.h"

#include "DumpIds.h"
#include "DumpResources.h"
#include "ModuleState.h"

#include "FrameCommon/Project.h"
#include "Zfw/Mfc/ResSwitcher.h"

namespace Dump {

namespace {

constexpr unsigned long kSeparatorOrder = 9001;
constexpr unsigned long kOptionsOrder = 6;
constexpr unsigned long kClearOrder = 7;

} // namespace

DumpFrame::DumpFrame(Zfw::Mfc::Document& document) : WrappedViewFrame(document) {}

DumpFrame::~DumpFrame()
{
    if (m_ownsView)
        delete m_view;
}

// Adds entries only to the popup whose name equals the module's own menu title; a null or
// different name leaves the list as it is.
void DumpFrame::getMenuItemList(Zfw::Mfc::MenuItemList& list, const char* popupName)
{
    if (!popupName || Zfw::Mfc::moduleString(IDS_DUMP_MENU) != popupName)
        return;
    const Zfw::Mfc::ResSwitcher resources;
    list.emplace_back(new Zfw::Mfc::MenuItem::Separator(kSeparatorOrder));
    list.emplace_back(new Zfw::Mfc::MenuItem::Button(MID_DUMP_OPTIONS, IDS_DUMP_OPTIONS, kOptionsOrder));
    list.emplace_back(new Zfw::Mfc::MenuItem::Button(MID_DUMP_CLEAR, IDS_DUMP_CLEAR, kClearOrder));
}

bool DumpFrame::onCreateClient(CREATESTRUCT*, CCreateContext*)
{
    CFrameWnd* frame = getFrame();
    if (!frame || !m_view)
        return false;
    m_wrapper = new KavrelCtrls::ViewWrapper_T<DumpView>(m_view);
    // Given up before create can fail: the wrapper already holds the view, and the destructor must
    // not delete it again.
    m_ownsView = false;
    const CRect client = getClientRect();
    if (!m_wrapper->create(frame, client, kWrapperId))
        return false;
    frame->ModifyStyleEx(WS_EX_CLIENTEDGE, 0, SWP_FRAMECHANGED);
    m_view->setFrame(this);
    return true;
}

void DumpFrame::registerWithShell(bool add)
{
    try {
        const ztk::auto_ptr<Zcm::Interface> found = componentManager()->createInterface(+FrameCommon::IProject::ID);
        auto* project = dynamic_cast<FrameCommon::IProject*>(found.get());
        // Nothing found, or an object of another type, casts to null, and the frame goes on
        // unregistered.
        if (!project)
            return;
        if (add)
            project->registerFrame(ztk::auto_ptr<ztk::ref_obj>(this));
        else
            project->unregisterFrame(ztk::auto_ptr<ztk::ref_obj>(this));
    } catch (...) {
        // The frame works without the shell's registry.
    }
}

} // namespace Dump
