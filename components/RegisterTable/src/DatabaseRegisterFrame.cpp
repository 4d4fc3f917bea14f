/*
 * Hosts a register listing in a worksheet frame and adds the listing's commands to the shell's
 * menus. The constructors only record what to show; onCreateClient later builds the view from it,
 * either for the whole component or from the headers and registers of a selection. Menu entries
 * come from static tables, picked by the popup's name. The frame also takes itself out of the
 * module's set of open frames when it is destroyed.
 */
#include "DatabaseRegisterFrame.h"

#include "ModuleState.h"

#include "ControlsIds.h"
#include "Zfw/Mfc/ResSwitcher.h"

#include <string_view>

namespace RegisterTable {

namespace {

using namespace KavrelCtrls;

// The command is kept as the address of its id, so the id's value is read when a menu is built,
// not when the table is initialised. Separators have neither caption nor command.
struct MenuEntry {
    unsigned long order;
    const char* caption; // null: a separator
    const unsigned int* command;
};

const MenuEntry kRegistersEntries[] = {
    {9004, nullptr, nullptr},
    {9005, "Read Selected", &MID_REGISTER_READ_SELECTED},
    {9006, "Write Selected", &MID_REGISTER_WRITE_SELECTED},
    {9007, nullptr, nullptr},
    {9008, "Read All", &MID_REGISTER_READ_ALL},
    {9009, "Write All", &MID_REGISTER_WRITE_ALL},
    {9010, nullptr, nullptr},
    {9011, "Register Dump", &MID_REGISTER_DUMP},
};

const MenuEntry kViewEntries[] = {
    {9019, nullptr, nullptr},
    {9024, "Group Categories", &MID_REGISTER_GROUP_CATEGORIES},
    {9025, "Expand All Categories", &MID_REGISTER_EXPAND_ALL_CATEGORIES},
    {9026, "Collapse All Categories", &MID_REGISTER_COLLAPSE_ALL_CATEGORIES},
    {9027, "Grid View", &MID_REGISTER_GRID_VIEW},
    {9028, "Show Custom Control", &MID_REGISTER_CUSTOM_VIEW},
    {9029, "Arrange Columns...", &MID_REGISTER_ARRANGE_COLUMNS},
    {9030, nullptr, nullptr},
    {9031, "Decimal", &MID_REGISTER_NUMERIC_BASE_DEC},
    {9032, "Hexadecimal", &MID_REGISTER_NUMERIC_BASE_HEX},
};

const MenuEntry kEditEntries[] = {
    {9040, nullptr, nullptr},
    {9041, "Select All", &MID_REGISTER_SELECT_ALL},
    {9042, "Deselect All", &MID_REGISTER_DESELECT_ALL},
    {9043, "Invert Selection", &MID_REGISTER_INVERT_SELECTION},
    {9044, nullptr, nullptr},
    {9045, "Delete", &MID_REGISTER_DELETE},
};

// N is deduced from the table, so a row can be added without changing a count. The null caption
// must be tested first, because a separator's command pointer is null and must not be
// dereferenced.
template <size_t N>
void appendEntries(Zfw::Mfc::MenuItemList& list, const MenuEntry (&entries)[N])
{
    for (const MenuEntry& entry : entries) {
        if (entry.caption)
            list.emplace_back(new Zfw::Mfc::MenuItem::Button(*entry.command, entry.caption, entry.order));
        else
            list.emplace_back(new Zfw::Mfc::MenuItem::Separator(entry.order));
    }
}

} // namespace

DatabaseRegisterFrame::DatabaseRegisterFrame(Zfw::Mfc::Document& document) : WrappedViewFrame(document) {}

DatabaseRegisterFrame::DatabaseRegisterFrame(Zfw::Mfc::Document& document, IKV_ElectronicComponentPtr component)
    : WrappedViewFrame(document), m_component(component)
{
}

// Only this constructor sets m_fromSelection. onCreateClient goes by that flag and not by the
// contents, so an empty collection still opens as a selection listing.
DatabaseRegisterFrame::DatabaseRegisterFrame(Zfw::Mfc::Document& document, IKV_ElectronicComponentPtr component,
                                             const KavrelCtrls::RegistersCtrl::Headers& headers,
                                             const KavrelCtrls::RegisterEntryCollection& collection)
    : WrappedViewFrame(document), m_component(component), m_fromSelection(true), m_headers(headers),
      m_collection(collection)
{
}

DatabaseRegisterFrame::~DatabaseRegisterFrame()
{
    // The set holds plain pointers, so a frame that stayed in it would dangle. Erasing a frame
    // that was never entered does nothing.
    openListingFrames().erase(this);
}

RegistersCtrlView* DatabaseRegisterFrame::getView() const
{
    return m_wrapper ? m_wrapper->getView() : nullptr;
}

void DatabaseRegisterFrame::getMenuItemList(Zfw::Mfc::MenuItemList& list, const char* popupName)
{
    // A string_view must not be built from a null pointer, so this test has to come first.
    if (!popupName)
        return;
    const std::string_view name(popupName);
    // The names must match exactly, ampersand included: "&View" gets its entries, while "View"
    // leaves the list unchanged.
    if (name == "Registers")
        appendEntries(list, kRegistersEntries);
    else if (name == "&View")
        appendEntries(list, kViewEntries);
    else if (name == "&Edit")
        appendEntries(list, kEditEntries);
}

bool DatabaseRegisterFrame::onCreateClient(CREATESTRUCT*, CCreateContext*)
{
    CFrameWnd* frame = getFrame();
    // A frame made from the document alone has no component and ends here, before any view is
    // allocated.
    if (!m_component || !frame)
        return false;
    auto* view = m_fromSelection ? new RegistersCtrlView(m_component, m_headers, m_collection)
                                 : new RegistersCtrlView(m_component);
    // The wrapper is stored before its window is created, so getView can already reach the view
    // while create runs.
    m_wrapper = new KavrelCtrls::ViewWrapper_T<RegistersCtrlView>(view);
    if (!m_wrapper->create(frame, getClientRect(), kWrapperId))
        return false;
    // The group count guards names.front(), which needs at least one name. If the first group is
    // called "Timer", the title becomes "Timer Registers"; further groups do not show in it.
    if (m_fromSelection && m_collection.getGroupsNum() > 0) {
        KavrelCtrls::RegisterEntryCollection::Names names;
        m_collection.getGroupNames(names);
        frame->SetWindowText((names.front() + " Registers").c_str());
    }
    // SWP_FRAMECHANGED makes Windows recalculate the window's border; without it the removed
    // client edge could stay visible.
    frame->ModifyStyleEx(WS_EX_CLIENTEDGE, 0, SWP_FRAMECHANGED);
    return true;
}

void DatabaseRegisterFrame::registerWithShell(bool add)
{
    try {
        // The project is fetched anew for each call and may be null, in which case the frame is
        // neither registered nor unregistered.
        const ztk::auto_ptr<FrameCommon::IProject> project = shellProject();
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

} // namespace RegisterTable
