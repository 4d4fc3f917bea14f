/*
 * Builds a frame whose client area is a task panel and records what comes back from it. The
 * constructor makes the panel object with the frame as its sink, and CreateSample then creates the
 * frame window, the panel window inside it and last the content. The two sink methods and the
 * frame's own context menu handler append to one log, so its order is the order of the calls.
 */
#include "PanelSample.h"

namespace fcsample {

namespace {

// A link or text item appended to its group, as the shell's items are.
CXTPTaskPanelGroupItem* addItem(CXTPTaskPanelGroup* group, UINT id, const char* caption, XTPTaskPanelItemType type,
                                int icon)
{
    auto* item = new CXTPTaskPanelGroupItem;
    item->SetID(id);
    item->SetType(type);
    item->SetCaption(caption);
    item->SetTooltip(caption);
    item->SetIconIndex(icon);
    group->GetItems()->Add(item);
    return item;
}

CXTPTaskPanelGroup* addGroup(CXTPTaskPanel& panel, int position, UINT id, const char* caption)
{
    auto* group = new CXTPTaskPanelGroup;
    group->SetID(id);
    group->SetCaption(caption);
    // The group id doubles as its icon index, so fillPanel registers each group's icon under that
    // id.
    group->SetIconIndex(static_cast<int>(id));
    panel.GetGroups()->InsertAt(position, group);
    return group;
}

} // namespace

BEGIN_MESSAGE_MAP(PanelFrame, ClientFrame)
    ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

PanelFrame::PanelFrame() : panel(new CountingTaskPanel(this)) {}

// The panel is allocated in the constructor and freed here, so it must not also delete itself when
// its window goes.
PanelFrame::~PanelFrame() { delete panel; }

BOOL PanelFrame::CreateSample()
{
    if (!Create(nullptr, "Task panel sample", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(60, 60, 340, 460)))
        return FALSE;
    CRect client;
    GetClientRect(&client);
    if (!panel->Create(0x56010000, client, this, IdPanel))
        return FALSE;
    fillPanel();
    return TRUE;
}

void PanelFrame::fillPanel()
{
    // Redraw stays locked until the last line, so a return added in between would leave the panel
    // locked.
    panel->SetLockRedraw(TRUE);
    CXTPImageManager* images = panel->GetImageManager();
    images->SetIcon(::LoadIcon(nullptr, IDI_APPLICATION), IdConnectionGroup, CSize(32, 32));
    images->SetIcon(::LoadIcon(nullptr, IDI_INFORMATION), IdDocumentsGroup, CSize(32, 32));
    images->SetIcon(::LoadIcon(nullptr, IDI_WARNING), IdSettingsLink, CSize(16, 16));
    images->SetIcon(::LoadIcon(nullptr, IDI_QUESTION), IdConnectLink, CSize(16, 16));
    images->SetIcon(::LoadIcon(nullptr, IDI_WINLOGO), IdFirstDocument, CSize(16, 16));

    CXTPTaskPanelGroup* connection = addGroup(*panel, 0, IdConnectionGroup, "Connection (connected)");
    connection->SetTooltip("Make a connection to the board");
    connection->SetSpecialGroup();
    addItem(connection, IdConnectLink, "Disconnect", xtpTaskItemTypeLink, IdConnectLink);
    addItem(connection, IdSettingsLink, "Connection Settings", xtpTaskItemTypeLink, IdSettingsLink);
    addItem(connection, IdSaveLink, "Save Settings", xtpTaskItemTypeLink, -1);
    addItem(connection, IdConnectionText, "Connections:\n - PC USB to Chip SDA", xtpTaskItemTypeText, -1);

    CXTPTaskPanelGroup* documents = addGroup(*panel, 1, IdDocumentsGroup, "Recent Documents");
    addItem(documents, IdFirstDocument, "board.csv", xtpTaskItemTypeLink, IdFirstDocument);
    // Item 30001 reuses icon 30000, the only document icon registered above.
    addItem(documents, IdFirstDocument + 1, "registers.kvd", xtpTaskItemTypeLink, IdFirstDocument);

    panel->SetLockRedraw(FALSE);
}

bool PanelFrame::onItemNotify(UINT code, CXTPTaskPanelItem* item)
{
    // A null item is logged as id 0; code 1 for the connect link gives "notify 1 3". Only a
    // non-null item that is not a group returns true.
    log.push_back("notify " + std::to_string(code) + " " + std::to_string(item ? item->GetID() : 0));
    return item && !item->IsGroup();
}

bool PanelFrame::isMessageHandled(UINT message, WPARAM, LPARAM, LRESULT*)
{
    if (message != WM_CONTEXTMENU)
        return false;
    // Logged before the answer, so the offer shows even when takeContextMenu is false.
    log.push_back("offered WM_CONTEXTMENU");
    return takeContextMenu;
}

void PanelFrame::OnContextMenu(CWnd*, CPoint) { log.push_back("frame WM_CONTEXTMENU"); }

} // namespace fcsample
