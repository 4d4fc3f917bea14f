/*
 * Manages the custom toolbars of one frame: it creates them, finds them by id or position, and
 * passes messages to their buttons and to listening windows. DefineDefaultToolBar only records
 * definitions; SetDefaultDockState later builds the bars from them, and ResetToolBar uses them
 * again to restore the buttons. Bars can be created only once the frame has its window. The list
 * of toolbars is shared by nearly every operation, and loops that call out to other code work on a
 * copy of it.
 */
#include <stingray/BtnGroup.h>
#include <stingray/ControlBarInfo.h>
#include <stingray/CustomToolBar.h>
#include <stingray/FrameWnd.h>
#include <stingray/ToolBarInfoEx.h>
#include <stingray/ToolBarManager.h>

#include <algorithm>

IMPLEMENT_DYNAMIC(SECToolBarManager, SECControlBarManager)

SECToolBarManager::SECToolBarManager(CFrameWnd* pFrameWnd)
    : SECControlBarManager(pFrameWnd), m_dwDefaultStyle(WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY),
      m_dwDefaultExStyle(CBRS_EX_COOL), m_pToolBarClass(RUNTIME_CLASS(SECCustomToolBar)), m_pBtnMap(nullptr),
      m_bConfigMode(FALSE)
{
}

SECToolBarManager::~SECToolBarManager()
{
    // The bars are not deleted here; they only lose their pointer to the manager, which they may
    // outlive.
    for (SECCustomToolBar* toolBar : m_toolBars)
        toolBar->SetManager(nullptr);
}

UINT SECToolBarManager::BarNotifyMessage()
{
    // Windows gives the same number for the same name throughout a session, so one registration is
    // enough.
    static const UINT message = ::RegisterWindowMessageA("WM_BARNOTIFY");
    return message;
}

// Default toolbars -------------------------------------------------------------------------------

void SECToolBarManager::DefineDefaultToolBar(UINT nID, LPCSTR lpszTitle, UINT nBtnCount, const UINT* lpBtnIDs,
                                             DWORD dwAlignment, UINT nDockBarID, UINT nDockNextToID, BOOL bDocked,
                                             BOOL bVisible)
{
    SECDefaultToolBar definition{nID, lpszTitle, {}, dwAlignment, nDockBarID, nDockNextToID, bDocked, bVisible};
    // The ids are copied, so the caller's array need not last. A null array defines a bar without
    // buttons.
    if (lpBtnIDs)
        definition.m_btnIDs.assign(lpBtnIDs, lpBtnIDs + nBtnCount);
    m_defaults.push_back(std::move(definition));
}

BOOL SECToolBarManager::SetDefaultDockState()
{
    auto* frame = m_pFrameWnd;
    if (!frame || !frame->m_hWnd || !m_pToolBarClass)
        return FALSE;
    for (const SECDefaultToolBar& definition : m_defaults)
    {
        // Bars that already exist are left as they are, so a second call adds only the missing
        // ones. If one cannot be created, those made before it remain.
        if (GetToolBar(definition.m_nID))
            continue;
        SECCustomToolBar* toolBar = createToolBar(definition.m_nID, definition.m_strTitle, definition.m_dwAlignment);
        if (!toolBar)
            return FALSE;
        toolBar->SetButtons(definition.m_btnIDs.data(), static_cast<int>(definition.m_btnIDs.size()));
        if (definition.m_bDocked)
        {
            // Next to a bar already docked: in its row, after it; else a new row.
            CControlBar* neighbour = definition.m_nDockNextToID ? frame->GetControlBar(definition.m_nDockNextToID) : nullptr;
            // The neighbour must exist by now, so its definition has to come earlier in the list.
            // If it is missing or floating, the definition's own dock bar is used.
            CDockBar* dock = neighbour && neighbour->m_pDockBar ? neighbour->m_pDockBar : frame->GetDockBar(definition.m_nDockBarID);
            if (dock && neighbour && neighbour->m_pDockBar == dock)
            {
                CRect rect;
                neighbour->GetWindowRect(&rect);
                // A neighbour spanning 100 to 300 gives a rectangle from 300 to 500 at the same
                // height, which makes the frame dock the new bar in that row, after it.
                rect.OffsetRect(rect.Width(), 0);
                frame->DockControlBar(toolBar, dock, &rect);
            }
            else if (dock)
            {
                frame->DockControlBar(toolBar, dock);
            }
        }
        else
        {
            CRect frameRect;
            frame->GetWindowRect(&frameRect);
            frame->FloatControlBar(toolBar, frameRect.CenterPoint());
        }
        // The bars are created hidden and shown only when in place, so they are not seen jumping
        // there.
        frame->ShowControlBar(toolBar, definition.m_bVisible, FALSE);
    }
    // One layout after the loop serves all the new bars.
    frame->RecalcLayout();
    return TRUE;
}

SECCustomToolBar* SECToolBarManager::createToolBar(UINT nID, LPCSTR lpszTitle, DWORD dwAlignment)
{
    // The class is chosen at run time; one that is not derived from SECCustomToolBar gives null.
    auto* toolBar = dynamic_cast<SECCustomToolBar*>(m_pToolBarClass->CreateObject());
    if (!toolBar)
        return nullptr;
    // The bar deletes itself when its window is destroyed, so the manager's list does not have to
    // own it.
    toolBar->m_bAutoDelete = TRUE;
    // Set before the window is created, so that the bar can already reach its manager during
    // creation.
    toolBar->SetManager(this);
    // Visibility and side are taken out of the default style, and every bar starts at the top. The
    // allowed sides go to EnableDocking instead.
    DWORD style = (m_dwDefaultStyle & ~(WS_VISIBLE | CBRS_ALIGN_ANY)) | CBRS_ALIGN_TOP;
    if (!toolBar->CreateEx(m_dwDefaultExStyle, m_pFrameWnd, style, nID, lpszTitle))
    {
        delete toolBar;
        return nullptr;
    }
    toolBar->EnableDocking(dwAlignment);
    return toolBar;
}

// The menu bar's id lies above the first user id, so it has to be excepted.
BOOL SECToolBarManager::IsUserToolBarID(UINT nID) { return nID >= firstUserToolBarID && nID != AFX_IDW_MENUBAR; }

SECCustomToolBar* SECToolBarManager::CreateUserToolBar(LPCSTR lpszTitle)
{
    auto* frame = m_pFrameWnd;
    if (!frame || !frame->m_hWnd || !m_pToolBarClass)
        return nullptr;
    // Takes the lowest free id, so one given up by a deleted bar is used again. The frame is asked
    // as well, since it may hold control bars that this manager does not list.
    UINT nID = firstUserToolBarID;
    while (nID < AFX_IDW_MENUBAR && (GetToolBar(nID) || frame->GetControlBar(nID)))
        ++nID;
    if (nID >= AFX_IDW_MENUBAR)
        return nullptr;  // every user id is taken
    SECCustomToolBar* toolBar = createToolBar(nID, lpszTitle, CBRS_ALIGN_ANY);
    if (!toolBar)
        return nullptr;
    CRect frameRect;
    frame->GetWindowRect(&frameRect);
    frame->FloatControlBar(toolBar, frameRect.CenterPoint());
    frame->ShowControlBar(toolBar, TRUE, FALSE);
    return toolBar;
}

BOOL SECToolBarManager::ResetToolBar(UINT nID)
{
    SECCustomToolBar* toolBar = GetToolBar(nID);
    if (!toolBar)
        return FALSE;
    // Only the buttons are restored, not the position or visibility. A bar made by the user has no
    // definition, so it stays unchanged and the result is FALSE.
    for (const SECDefaultToolBar& definition : m_defaults)
        if (definition.m_nID == nID)
        {
            toolBar->SetButtons(definition.m_btnIDs.data(), static_cast<int>(definition.m_btnIDs.size()));
            notifyFrameLayout();
            return TRUE;
        }
    return FALSE;
}

void SECToolBarManager::ResetAllToolBars()
{
    // Definitions whose bar does not exist are passed over.
    for (const SECDefaultToolBar& definition : m_defaults)
        ResetToolBar(definition.m_nID);
}

void SECToolBarManager::notifyFrameLayout() const
{
    if (m_pFrameWnd && m_pFrameWnd->m_hWnd)
        m_pFrameWnd->RecalcLayout();
}

// Images and the button map -------------------------------------------------------------------------

BOOL SECToolBarManager::LoadToolBar(LPCSTR lpszResourceName)
{
    // The toolbar resource and the bitmap must carry the same name; if either is missing, nothing
    // is added.
    CToolBarResource resource;
    if (!resource.Load(lpszResourceName))
        return FALSE;
    CBitmap bitmap;
    if (!stingray::foundation::SECLoadSysColorBitmap(bitmap, lpszResourceName))
        return FALSE;
    // Detach keeps the local CBitmap from deleting the image at the end of the function, while the
    // image manager still needs it.
    m_bmpMgr.AddBitmap(static_cast<HBITMAP>(bitmap.Detach()), resource.m_sizeImage, resource.m_ids);
    m_loadedIDs.insert(m_loadedIDs.end(), resource.m_ids.begin(), resource.m_ids.end());
    return TRUE;
}

const SECBtnMapEntry* SECToolBarManager::FindBtnMapEntry(UINT nID) const
{
    // The map has no count: an entry without a button class ends it. The first match wins, and a
    // null map has no entries.
    for (const SECBtnMapEntry* entry = m_pBtnMap; entry && entry->m_pBtnClass; ++entry)
        if (entry->m_nID == nID)
            return entry;
    return nullptr;
}

// The toolbars ---------------------------------------------------------------------------------------

void SECToolBarManager::AddToolBar(SECCustomToolBar* pToolBar)
{
    // Null and bars already listed are ignored, so each bar gets its messages once.
    if (pToolBar && std::find(m_toolBars.begin(), m_toolBars.end(), pToolBar) == m_toolBars.end())
        m_toolBars.push_back(pToolBar);
}

void SECToolBarManager::RemoveToolBar(SECCustomToolBar* pToolBar)
{
    m_toolBars.erase(std::remove(m_toolBars.begin(), m_toolBars.end(), pToolBar), m_toolBars.end());
}

SECCustomToolBar* SECToolBarManager::GetToolBar(UINT nID) const
{
    // A bar can be listed before its window is created, and without a window it has no id to
    // compare.
    for (SECCustomToolBar* toolBar : m_toolBars)
        if (toolBar->m_hWnd && static_cast<UINT>(toolBar->GetDlgCtrlID()) == nID)
            return toolBar;
    return nullptr;
}

SECCustomToolBar* SECToolBarManager::ToolBarUnderRect(const CRect& rect) const
{
    SECCustomToolBar* best = nullptr;
    // The rectangle is in screen coordinates, and the largest overlap wins: 23 by 12, or 276,
    // beats 23 by 10, or 230. On a tie the earlier bar stays, and without any overlap the result
    // is null.
    long bestArea = 0;
    for (SECCustomToolBar* toolBar : m_toolBars)
    {
        // A customisation sheet's group toolbars give buttons; they take none.
        if (!toolBar->m_hWnd || !toolBar->IsWindowVisible() || toolBar->IsKindOf(RUNTIME_CLASS(SECCustomizeToolBar)))
            continue;
        CRect bar, overlap;
        toolBar->GetWindowRect(&bar);
        if (!overlap.IntersectRect(&bar, &rect))
            continue;
        long area = static_cast<long>(overlap.Width()) * overlap.Height();
        if (area > bestArea)
        {
            best = toolBar;
            bestArea = area;
        }
    }
    return best;
}

void SECToolBarManager::InformBtns(UINT nID, UINT nCode, void* pData)
{
    // A copy, because a button's reaction may add or remove toolbars, which would upset a loop
    // over the list itself.
    for (SECCustomToolBar* toolBar : std::vector<SECCustomToolBar*>(m_toolBars))
        toolBar->InformBtn(nID, nCode, pData);
}

void SECToolBarManager::LockToolBar(BOOL bLock)
{
    for (SECCustomToolBar* toolBar : m_toolBars)
        toolBar->LockToolBar(bLock);
}

void SECToolBarManager::EnableConfigMode(BOOL bEnable)
{
    // The flag is set first, so that the repaint already shows the new mode, in which window
    // buttons draw a frame.
    m_bConfigMode = bEnable;
    for (SECCustomToolBar* toolBar : m_toolBars)
        if (toolBar->m_hWnd)
            toolBar->Invalidate();
}

// Notifications --------------------------------------------------------------------------------------

void SECToolBarManager::AddNotify(CWnd* pWnd)
{
    // The handle is stored, not the object, so that Notify can test whether the window still
    // exists. A window not yet created is ignored.
    HWND window = pWnd->GetSafeHwnd();
    if (window && std::find(m_notify.begin(), m_notify.end(), window) == m_notify.end())
        m_notify.push_back(window);
}

void SECToolBarManager::RemoveNotify(CWnd* pWnd)
{
    // To be called while the window still has its handle; after that the entry is no longer found.
    m_notify.erase(std::remove(m_notify.begin(), m_notify.end(), pWnd->GetSafeHwnd()), m_notify.end());
}

void SECToolBarManager::Notify(UINT nCode, SECCustomToolBar* pToolBar) const
{
    // A copy again, as a listener may sign on or off while handling the message. SendMessage
    // returns only when the listener is done, so the toolbar pointer need only last for the call.
    for (HWND window : std::vector<HWND>(m_notify))
        if (::IsWindow(window))
            ::SendMessageA(window, BarNotifyMessage(), nCode, reinterpret_cast<LPARAM>(pToolBar));
}

CObject* SECToolBarManager::CreateControlBarInfoEx(SECControlBarInfo* pInfo)
{
    // The menu bar's state is kept in the same form as a custom toolbar's; other types are left to
    // the base class.
    if (pInfo && (pInfo->m_dwTypeID == SEC_TYPEID_CUSTOMTOOLBAR || pInfo->m_dwTypeID == SEC_TYPEID_MENUBAR))
        return new SECCustomToolBarInfoEx;
    return SECControlBarManager::CreateControlBarInfoEx(pInfo);
}
