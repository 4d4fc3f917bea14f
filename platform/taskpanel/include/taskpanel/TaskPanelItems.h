#pragma once

#include <afxwin.h>

#include <taskpanel/TaskPanelExport.h>

#include <vector>

class CXTPTaskPanel;
class CXTPTaskPanelGroup;
class CXTPTaskPanelItems;

enum XTPTaskPanelItemType
{
    xtpTaskItemTypeGroup = 0,
    xtpTaskItemTypeLink = 1,
    xtpTaskItemTypeText = 2,
};

// What a group or an item of the panel has in common. Items are made with new; a list owns
// what is inserted into it and deletes it when it is removed, cleared or destroyed.
class KV_XTP_API CXTPTaskPanelItem
{
public:
    virtual ~CXTPTaskPanelItem();
    CXTPTaskPanelItem(const CXTPTaskPanelItem&) = delete;
    CXTPTaskPanelItem& operator=(const CXTPTaskPanelItem&) = delete;

    void SetID(UINT nID);
    UINT GetID() const { return m_nID; }
    // Line breaks ("\n") give text items several lines.
    void SetCaption(LPCSTR lpszCaption);
    CString GetCaption() const { return m_strCaption; }
    void SetTooltip(LPCSTR lpszTooltip);
    CString GetTooltip() const { return m_strTooltip; }
    // The id of an icon of the panel's image manager; -1: none.
    void SetIconIndex(int nIndex);
    int GetIconIndex() const { return m_nIconIndex; }
    void SetItemData(DWORD_PTR dwData) { m_dwData = dwData; }
    DWORD_PTR GetItemData() const { return m_dwData; }
    XTPTaskPanelItemType GetType() const { return m_type; }
    BOOL IsGroup() const { return m_type == xtpTaskItemTypeGroup; }

    // The list holding the item and the panel above it; null while the item is in none.
    CXTPTaskPanelItems* GetParentItems() const { return m_pParentItems; }
    CXTPTaskPanel* GetTaskPanel() const;
    // Takes the item out of its list, which deletes it.
    void Remove();

    // Where the panel's last layout put the item (a group: its caption), in content
    // coordinates (client coordinates at scroll position 0); empty while not shown.
    CRect GetItemRect() const { return m_rcItem; }

protected:
    explicit CXTPTaskPanelItem(XTPTaskPanelItemType type);
    // Tells the panel that what it shows changed.
    void notifyChanged();

    XTPTaskPanelItemType m_type;

private:
    friend class CXTPTaskPanelItems;
    friend class CXTPTaskPanel;

    UINT m_nID;
    CString m_strCaption;
    CString m_strTooltip;
    int m_nIconIndex;
    DWORD_PTR m_dwData;
    CXTPTaskPanelItems* m_pParentItems;
    CRect m_rcItem;
};

// An ordered list of groups (the panel's) or of a group's items; insertion order is kept.
class KV_XTP_API CXTPTaskPanelItems
{
public:
    // The panel's own list of groups (pPanel), or a group's list of items (pOwner).
    CXTPTaskPanelItems(CXTPTaskPanel* pPanel, CXTPTaskPanelGroup* pOwner);
    ~CXTPTaskPanelItems();
    CXTPTaskPanelItems(const CXTPTaskPanelItems&) = delete;
    CXTPTaskPanelItems& operator=(const CXTPTaskPanelItems&) = delete;

    // The list owns the item from here on; an index outside the list appends. An item held by
    // another list leaves that one first. Returns the item.
    CXTPTaskPanelItem* InsertAt(int nIndex, CXTPTaskPanelItem* pItem);
    CXTPTaskPanelItem* Add(CXTPTaskPanelItem* pItem);
    // Null outside the list.
    CXTPTaskPanelItem* GetAt(int nIndex) const;
    int GetCount() const { return static_cast<int>(m_items.size()); }
    // -1 when the item is not in the list.
    int GetIndex(const CXTPTaskPanelItem* pItem) const;
    // The first item with the id, or null.
    CXTPTaskPanelItem* Find(UINT nID) const;
    // Puts the item at the index (clamped to the list); an item of another list stays there.
    void Move(CXTPTaskPanelItem* pItem, int nIndex);
    // Deletes the item when it is in the list.
    void Remove(CXTPTaskPanelItem* pItem);
    void RemoveAt(int nIndex);
    // Deletes every item; bNotify FALSE leaves the panel's layout as it was.
    void Clear(BOOL bNotify = TRUE);

    CXTPTaskPanelGroup* GetOwner() const { return m_pOwner; }
    CXTPTaskPanel* GetTaskPanel() const;

private:
    void notifyChanged();

    CXTPTaskPanel* m_pPanel;
    CXTPTaskPanelGroup* m_pOwner;
    std::vector<CXTPTaskPanelItem*> m_items;
};

// A captioned group of items; a special group is drawn marked.
class KV_XTP_API CXTPTaskPanelGroup : public CXTPTaskPanelItem
{
public:
    CXTPTaskPanelGroup();
    ~CXTPTaskPanelGroup() override;

    CXTPTaskPanelItems* GetItems() const { return m_pItems; }
    void SetSpecialGroup(BOOL bSpecial = TRUE);
    BOOL IsSpecialGroup() const { return m_bSpecial; }
    // A collapsed group shows only its caption.
    void SetExpanded(BOOL bExpanded = TRUE);
    BOOL IsExpanded() const { return m_bExpanded; }

private:
    CXTPTaskPanelItems* m_pItems;
    BOOL m_bSpecial;
    BOOL m_bExpanded;
};

// An item of a group: a link (the default), which reports clicks, or a text.
class KV_XTP_API CXTPTaskPanelGroupItem : public CXTPTaskPanelItem
{
public:
    CXTPTaskPanelGroupItem();
    ~CXTPTaskPanelGroupItem() override;

    // xtpTaskItemTypeLink or xtpTaskItemTypeText.
    void SetType(XTPTaskPanelItemType type);
    // Null while the item is in no group.
    CXTPTaskPanelGroup* GetParentGroup() const;
};
