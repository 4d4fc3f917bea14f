#pragma once

#include <stingray/SecApi.h>

class SECControlBarManager;
class SECDockState;
class SECPersistentTreeNode;
class SECPTNFactory;

// A kit bar's place in the dock state: the MFC record and the kit's sizes, styles, type and
// the names to re-create the bar with. Owns its extended record (toolbar buttons).
class SEC_API SECControlBarInfo : public CControlBarInfo
{
public:
    explicit SECControlBarInfo(SECControlBarManager* pManager = nullptr);

    // Tree-node forms: the kit stores nothing through them here.
    virtual BOOL LoadState(SECPersistentTreeNode* pNode, SECDockState* pDockState);
    // Reads bar nIndex under the prefix from the application profile; TRUE when it names a bar.
    virtual BOOL LoadState(LPCSTR lpszProfileName, int nIndex, SECDockState* pDockState);
    virtual BOOL SaveState(SECPTNFactory& factory, SECPersistentTreeNode* pParent, int nIndex);
    // Writes bar nIndex under the prefix; FALSE (nothing written) for an empty docked dock bar.
    virtual BOOL SaveState(LPCSTR lpszProfileName, int nIndex);
    ~SECControlBarInfo() override;

    // An empty, visible, docked dock bar that needs no record.
    BOOL IsEmptyDockBar() const;
    static CString BarSection(LPCSTR lpszProfileName, int nIndex);

    CSize m_szMRUFloat;
    CSize m_szDockHorz;
    CSize m_szDockVert;
    DWORD m_dwMRUDockingState;
    DWORD m_dwDockingStyle;
    DWORD m_dwTypeID;
    CString m_strClassName;
    CString m_strWindowName;
    UINT m_nResourceID;
    DWORD m_dwStyle;
    DWORD m_dwExStyle;
    BOOL m_bPrevFloating;
    BOOL m_bMDIChild;
    WINDOWPLACEMENT m_wpMDIChild;
    float m_fPctWidth;    // share of its dock row
    CObject* m_pBarInfoEx;  // the extended record, owned; null for plain bars
    SECControlBarManager* m_pManager;

protected:
    void LoadMFCState(LPCSTR lpszSection, SECDockState* pDockState);
    void LoadKitState(LPCSTR lpszSection);
    void SaveMFCState(LPCSTR lpszSection);
    void SaveKitState(LPCSTR lpszSection);

private:
    SECControlBarInfo(const SECControlBarInfo&) = delete;
    SECControlBarInfo& operator=(const SECControlBarInfo&) = delete;
};
