/*
 * Keeps the state of groups and items and passes changes that affect the display up to the panel.
 * An item knows its list, a list knows its owning group or the panel, and following these links
 * finds the panel to notify. An item outside such a chain can be set up freely, as its
 * notifications then go nowhere. Insertion and deletion are left to the list.
 */
#include <taskpanel/TaskPanel.h>

// Items and groups ----------------------------------------------------------------------------

CXTPTaskPanelItem::CXTPTaskPanelItem(XTPTaskPanelItemType type)
    : m_type(type), m_nID(0), m_nIconIndex(-1), m_dwData(0), m_pParentItems(nullptr), m_rcItem(0, 0, 0, 0)
{
}

CXTPTaskPanelItem::~CXTPTaskPanelItem() = default;

CXTPTaskPanel* CXTPTaskPanelItem::GetTaskPanel() const
{
    return m_pParentItems ? m_pParentItems->GetTaskPanel() : nullptr;
}

void CXTPTaskPanelItem::notifyChanged()
{
    if (CXTPTaskPanel* panel = GetTaskPanel())
        panel->OnItemsChanged();
}

// No notification, as layout and hit test do not depend on the id.
void CXTPTaskPanelItem::SetID(UINT nID) { m_nID = nID; }

void CXTPTaskPanelItem::SetCaption(LPCSTR lpszCaption)
{
    m_strCaption = lpszCaption ? lpszCaption : "";
    notifyChanged();
}

// The panel reads this text when it updates its tooltip, so no new layout is needed.
void CXTPTaskPanelItem::SetTooltip(LPCSTR lpszTooltip) { m_strTooltip = lpszTooltip ? lpszTooltip : ""; }

void CXTPTaskPanelItem::SetIconIndex(int nIndex)
{
    m_nIconIndex = nIndex;
    notifyChanged();
}

void CXTPTaskPanelItem::Remove()
{
    // The list deletes this object during the call, so nothing may touch it afterwards.
    if (m_pParentItems)
        m_pParentItems->Remove(this);
}

CXTPTaskPanelGroup::CXTPTaskPanelGroup()
    : CXTPTaskPanelItem(xtpTaskItemTypeGroup), m_pItems(nullptr), m_bSpecial(FALSE), m_bExpanded(TRUE)
{
    m_pItems = new CXTPTaskPanelItems(nullptr, this);
}

// The items go while the group still answers for its panel.
CXTPTaskPanelGroup::~CXTPTaskPanelGroup() { delete m_pItems; }

void CXTPTaskPanelGroup::SetSpecialGroup(BOOL bSpecial)
{
    m_bSpecial = bSpecial;
    notifyChanged();
}

void CXTPTaskPanelGroup::SetExpanded(BOOL bExpanded)
{
    if (m_bExpanded == bExpanded)
        return;
    m_bExpanded = bExpanded;
    notifyChanged();
}

CXTPTaskPanelGroupItem::CXTPTaskPanelGroupItem() : CXTPTaskPanelItem(xtpTaskItemTypeLink) {}

CXTPTaskPanelGroupItem::~CXTPTaskPanelGroupItem() = default;

void CXTPTaskPanelGroupItem::SetType(XTPTaskPanelItemType type)
{
    // The group type is refused because code that trusts IsGroup would take a plain item for a
    // group.
    if (type != xtpTaskItemTypeLink && type != xtpTaskItemTypeText)
        return;
    m_type = type;
    notifyChanged();
}

CXTPTaskPanelGroup* CXTPTaskPanelGroupItem::GetParentGroup() const
{
    return GetParentItems() ? GetParentItems()->GetOwner() : nullptr;
}
