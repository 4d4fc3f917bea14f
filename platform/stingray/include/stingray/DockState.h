#pragma once

#include <stingray/SecApi.h>

class SECControlBarInfo;
class SECControlBarManager;

// Tree-node persistence exists only as signatures: the kit's layouts go through profiles.
class SEC_API SECPersistentTreeNode
{
public:
    virtual ~SECPersistentTreeNode() = default;
};

class SEC_API SECPTNFactory
{
public:
    virtual ~SECPTNFactory() = default;
};

// A kit frame's docking layout: one SECControlBarInfo per bar, with the kit's sizes and
// styles, kept under a profile prefix ("<prefix>-Summary", "<prefix>-Bar<i>").
class SEC_API SECDockState : public CDockState
{
    DECLARE_DYNAMIC(SECDockState)
public:
    explicit SECDockState(SECControlBarManager* pManager = nullptr);
    ~SECDockState() override;

    virtual void Serialize(CArchive& ar);
    virtual void SaveState(SECPTNFactory& factory, SECPersistentTreeNode* pParent);
    virtual void SaveState(LPCSTR lpszProfileName);
    virtual void LoadState(SECPersistentTreeNode* pNode);
    // Appends the records stored under the prefix to the list.
    virtual void LoadState(LPCSTR lpszProfileName);
    // Replaces the list with the records of the frame's bars.
    virtual void GetDockState(const CFrameWnd* pFrameWnd);
    virtual int SetDockState(CFrameWnd* pFrameWnd);
    virtual SECControlBarInfo* CreateCBInfoObject(SECControlBarManager* pManager);
    // Binds each record to its bar, creating the bars that are missing from their class names.
    virtual void SetControlBarInfoObjects(CFrameWnd* pFrameWnd, BOOL bMDIFrame);
    virtual void ApplyControlBarExtendedStyles();
    virtual void ApplyControlBarInfoMDIChildren(CFrameWnd* pFrameWnd);
    virtual CControlBar* DynCreateControlBar(CFrameWnd* pFrameWnd, SECControlBarInfo* pInfo);
    virtual CRuntimeClass* LocateRuntimeClass(LPCSTR lpszClassName);

    SECControlBarManager* GetControlBarManager() const { return m_pManager; }
    void SetControlBarManager(SECControlBarManager* pManager) { m_pManager = pManager; }
    SECControlBarInfo* GetBarInfo(int nIndex) const;
    static CString SummarySection(LPCSTR lpszProfileName);

protected:
    SECControlBarManager* m_pManager;  // not owned
};
