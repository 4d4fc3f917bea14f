/*
 * Implements the owning list used both for the panel's groups and for a group's items. Each item's
 * back pointer names the list that holds it, and insertion keeps the two in step, so an item is in
 * one list at a time. Before deleting an item the list tells the panel, which drops its pointers
 * to it; afterwards a change notification triggers a new layout.
 */
#include <taskpanel/TaskPanel.h>

#include <algorithm>

CXTPTaskPanelItems::CXTPTaskPanelItems(CXTPTaskPanel* pPanel, CXTPTaskPanelGroup* pOwner)
    : m_pPanel(pPanel), m_pOwner(pOwner)
{
}

CXTPTaskPanelItems::~CXTPTaskPanelItems() { Clear(FALSE); }

CXTPTaskPanel* CXTPTaskPanelItems::GetTaskPanel() const { return m_pOwner ? m_pOwner->GetTaskPanel() : m_pPanel; }

void CXTPTaskPanelItems::notifyChanged()
{
    if (CXTPTaskPanel* panel = GetTaskPanel())
        panel->OnItemsChanged();
}

CXTPTaskPanelItem* CXTPTaskPanelItems::InsertAt(int nIndex, CXTPTaskPanelItem* pItem)
{
    if (!pItem)
        return nullptr;
    if (CXTPTaskPanelItems* previous = pItem->m_pParentItems)
    {
        auto& items = previous->m_items;
        // The item leaves its old place before the index is checked, so within one list the index
        // counts without it: in A, B, C, inserting A at 2 gives B, C, A.
        items.erase(std::remove(items.begin(), items.end(), pItem), items.end());
        if (previous != this)
            previous->notifyChanged();
    }
    if (nIndex < 0 || nIndex > GetCount())
        nIndex = GetCount();
    m_items.insert(m_items.begin() + nIndex, pItem);
    pItem->m_pParentItems = this;
    notifyChanged();
    return pItem;
}

CXTPTaskPanelItem* CXTPTaskPanelItems::Add(CXTPTaskPanelItem* pItem) { return InsertAt(GetCount(), pItem); }

CXTPTaskPanelItem* CXTPTaskPanelItems::GetAt(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_items[static_cast<size_t>(nIndex)] : nullptr;
}

int CXTPTaskPanelItems::GetIndex(const CXTPTaskPanelItem* pItem) const
{
    auto found = std::find(m_items.begin(), m_items.end(), pItem);
    return found == m_items.end() ? -1 : static_cast<int>(found - m_items.begin());
}

CXTPTaskPanelItem* CXTPTaskPanelItems::Find(UINT nID) const
{
    auto found = std::find_if(m_items.begin(), m_items.end(), [nID](const CXTPTaskPanelItem* item) {
        return item->GetID() == nID;
    });
    return found == m_items.end() ? nullptr : *found;
}

void CXTPTaskPanelItems::Move(CXTPTaskPanelItem* pItem, int nIndex)
{
    int from = GetIndex(pItem);
    if (from < 0)
        return;
    // The item was found, so the list has at least one entry and the upper bound is not below 0.
    nIndex = std::clamp(nIndex, 0, GetCount() - 1);
    if (from == nIndex)
        return;
    m_items.erase(m_items.begin() + from);
    // The index is the final position: moving A to 2 in A, B, C leaves B, C, and inserting at 2
    // gives B, C, A.
    m_items.insert(m_items.begin() + nIndex, pItem);
    notifyChanged();
}

// An item not in the list gives index -1, which RemoveAt ignores.
void CXTPTaskPanelItems::Remove(CXTPTaskPanelItem* pItem) { RemoveAt(GetIndex(pItem)); }

void CXTPTaskPanelItems::RemoveAt(int nIndex)
{
    CXTPTaskPanelItem* item = GetAt(nIndex);
    if (!item)
        return;
    // The panel must forget the item while it still exists. Deleting a group repeats this for its
    // items through the group's own list.
    if (CXTPTaskPanel* panel = GetTaskPanel())
        panel->OnItemRemoving(item);
    m_items.erase(m_items.begin() + nIndex);
    delete item;
    notifyChanged();
}

void CXTPTaskPanelItems::Clear(BOOL bNotify)
{
    CXTPTaskPanel* panel = GetTaskPanel();
    std::vector<CXTPTaskPanelItem*> items;
    // The list is already empty while the items are deleted, so nothing can reach a half-deleted
    // entry through it.
    items.swap(m_items);
    for (CXTPTaskPanelItem* item : items)
    {
        if (panel)
            panel->OnItemRemoving(item);
        delete item;
    }
    if (bNotify && !items.empty())
        notifyChanged();
}
