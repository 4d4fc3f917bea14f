#pragma once

#include <stingray/ControlBarManager.h>
#include <stingray/ToolBarButtons.h>

#include <map>
#include <memory>
#include <vector>

class SECCustomToolBar;

// The button images of a frame's toolbars: bitmaps of equal cells, and for each command id the
// bitmap and cell that draw it.
class SEC_API SECBmpMgr
{
public:
    SECBmpMgr();
    ~SECBmpMgr();

    // A bitmap of one cell per id (0: a separator, no cell), as a toolbar resource lists them;
    // the manager owns it.
    void AddBitmap(HBITMAP hBitmap, CSize sizeImage, const std::vector<UINT>& ids);
    // The image of one command; a later image for the id replaces the earlier.
    void AddImage(UINT nID, HBITMAP hBitmap, CSize sizeImage);
    BOOL HasImage(UINT nID) const { return m_images.count(nID) != 0; }
    // Draws the image of the command at point; FALSE when it has none.
    BOOL Draw(CDC& dc, UINT nID, CPoint point, BOOL bDisabled) const;
    CSize GetImageSize() const { return m_sizeImage; }
    // A new bitmap of the command's image (the caller owns it), or null.
    HBITMAP CreateImageBitmap(UINT nID) const;

private:
    struct Cell
    {
        HBITMAP bitmap;
        CPoint origin;
        CSize size;
    };
    std::vector<HBITMAP> m_bitmaps;  // owned
    std::map<UINT, Cell> m_images;
    CSize m_sizeImage;
};

// A toolbar to make at the frame's default dock state.
struct SEC_API SECDefaultToolBar
{
    UINT m_nID;
    CString m_strTitle;
    std::vector<UINT> m_btnIDs;
    DWORD m_dwAlignment;
    UINT m_nDockBarID;
    UINT m_nDockNextToID;  // 0: a new row
    BOOL m_bDocked;
    BOOL m_bVisible;
};

// The toolbars of one frame: their class, the default ones, the images, the button map, the
// windows told about button changes (registered message "WM_BARNOTIFY", wParam a code, lParam
// the toolbar), and the records that carry a toolbar's buttons in the dock state.
class SEC_API SECToolBarManager : public SECControlBarManager
{
    DECLARE_DYNAMIC(SECToolBarManager)
public:
    explicit SECToolBarManager(CFrameWnd* pFrameWnd = nullptr);
    ~SECToolBarManager() override;

    // Notification codes of "WM_BARNOTIFY".
    enum NotifyCode : UINT
    {
        notifyBtnAdded = 1,
        notifyBtnRemoved = 2,
        notifyCurBtn = 4,  // the current button (customise mode) changed
    };
    static UINT BarNotifyMessage();

    void DefineDefaultToolBar(UINT nID, LPCSTR lpszTitle, UINT nBtnCount, const UINT* lpBtnIDs,
                              DWORD dwAlignment = CBRS_ALIGN_ANY, UINT nDockBarID = AFX_IDW_DOCKBAR_TOP,
                              UINT nDockNextToID = 0, BOOL bDocked = TRUE, BOOL bVisible = TRUE);
    const std::vector<SECDefaultToolBar>& GetDefaultToolBars() const { return m_defaults; }
    // Makes, docks and shows the default toolbars on the frame; FALSE when one failed.
    virtual BOOL SetDefaultDockState();
    // Toolbars the user makes get ids from firstUserToolBarID up, below the menu bar's.
    enum : UINT
    {
        firstUserToolBarID = 0xE820,
    };
    static BOOL IsUserToolBarID(UINT nID);
    // A new floating toolbar with the next free user id, no buttons; null when none is free.
    virtual SECCustomToolBar* CreateUserToolBar(LPCSTR lpszTitle);
    // The default toolbar of that id gets its defined buttons again; FALSE when it is none.
    virtual BOOL ResetToolBar(UINT nID);
    // Every default toolbar reset; user toolbars keep their buttons.
    virtual void ResetAllToolBars();
    void SetToolBarClass(CRuntimeClass* pClass) { m_pToolBarClass = pClass; }
    CRuntimeClass* GetToolBarClass() const { return m_pToolBarClass; }

    // The toolbar resource and the bitmap of the same id, colours mapped to the system's.
    BOOL LoadToolBar(UINT nIDResource) { return LoadToolBar(MAKEINTRESOURCEA(nIDResource)); }
    BOOL LoadToolBar(LPCSTR lpszResourceName);
    SECBmpMgr* GetBmpMgr() { return &m_bmpMgr; }
    // Ids of the loaded toolbar resources, in order (0: a separator).
    const std::vector<UINT>& GetLoadedButtons() const { return m_loadedIDs; }

    // The map is the caller's and must outlive the manager's toolbars.
    void SetButtonMap(const SECBtnMapEntry* pMap) { m_pBtnMap = pMap; }
    const SECBtnMapEntry* GetButtonMap() const { return m_pBtnMap; }
    const SECBtnMapEntry* FindBtnMapEntry(UINT nID) const;

    // The manager's toolbars (registered when made through it).
    void AddToolBar(SECCustomToolBar* pToolBar);
    void RemoveToolBar(SECCustomToolBar* pToolBar);
    SECCustomToolBar* GetToolBar(UINT nID) const;
    int GetToolBarCount() const { return static_cast<int>(m_toolBars.size()); }
    SECCustomToolBar* GetToolBarAt(int nIndex) const { return m_toolBars[static_cast<size_t>(nIndex)]; }
    // The visible toolbar that overlaps the rectangle (screen) most, or null.
    SECCustomToolBar* ToolBarUnderRect(const CRect& rect) const;
    // Every toolbar's buttons of the command get InformBtn.
    virtual void InformBtns(UINT nID, UINT nCode, void* pData);
    // Locks or unlocks every toolbar (no layout or repaint while locked).
    void LockToolBar(BOOL bLock);
    void EnableConfigMode(BOOL bEnable);
    BOOL InConfigMode() const { return m_bConfigMode; }

    void AddNotify(CWnd* pWnd);
    void RemoveNotify(CWnd* pWnd);
    void Notify(UINT nCode, SECCustomToolBar* pToolBar) const;

    // The extended record of bar records of the toolbar and menu-bar types.
    CObject* CreateControlBarInfoEx(SECControlBarInfo* pInfo) override;

    // Styles the manager makes its toolbars with.
    DWORD m_dwDefaultStyle;
    DWORD m_dwDefaultExStyle;

protected:
    SECCustomToolBar* createToolBar(UINT nID, LPCSTR lpszTitle, DWORD dwAlignment);
    void notifyFrameLayout() const;

    std::vector<SECDefaultToolBar> m_defaults;
    std::vector<SECCustomToolBar*> m_toolBars;  // not owned
    std::vector<HWND> m_notify;
    CRuntimeClass* m_pToolBarClass;
    SECBmpMgr m_bmpMgr;
    std::vector<UINT> m_loadedIDs;
    const SECBtnMapEntry* m_pBtnMap;
    BOOL m_bConfigMode;
};

namespace stingray::foundation {

// Loads the bitmap resource with black, dark grey, light grey and white mapped to the current
// button text, shadow, face and highlight colours.
SEC_API BOOL SECLoadSysColorBitmap(CBitmap& bitmap, LPCSTR lpszResourceName);
inline BOOL SECLoadSysColorBitmap(CBitmap& bitmap, UINT nIDResource)
{
    return SECLoadSysColorBitmap(bitmap, MAKEINTRESOURCEA(nIDResource));
}

} // namespace stingray::foundation
