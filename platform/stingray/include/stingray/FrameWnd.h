#pragma once

#include <stingray/SecApi.h>

class SECControlBarManager;

// The kit's frames: MFC frames whose dock bars are the kit's, with a control-bar manager slot
// (not owned) and the extended dock.
class SEC_API SECFrameWnd : public CFrameWnd
{
    DECLARE_DYNCREATE(SECFrameWnd)
public:
    SECFrameWnd();

    SECControlBarManager* GetControlBarManager() const { return m_pControlBarManager; }
    void SetControlBarManager(SECControlBarManager* pManager) { m_pControlBarManager = pManager; }
    void SetDockBarClass(CRuntimeClass* pDockBarClass) { m_pDockBarClass = pDockBarClass; }
    // Docks the bar in the dock bar (0: the first side it allows), row nRow, position nCol,
    // with its share of the row and its thickness.
    void DockControlBarEx(CControlBar* pBar, UINT nDockBarID = 0, int nCol = 0, int nRow = 0,
                          float fPctWidth = 1.0f, int nHeight = 150);

protected:
    SECControlBarManager* m_pControlBarManager;
};

class SEC_API SECMDIFrameWnd : public CMDIFrameWnd
{
    DECLARE_DYNCREATE(SECMDIFrameWnd)
public:
    SECMDIFrameWnd();

    SECControlBarManager* GetControlBarManager() const { return m_pControlBarManager; }
    void SetControlBarManager(SECControlBarManager* pManager) { m_pControlBarManager = pManager; }
    void SetDockBarClass(CRuntimeClass* pDockBarClass) { m_pDockBarClass = pDockBarClass; }
    void DockControlBarEx(CControlBar* pBar, UINT nDockBarID = 0, int nCol = 0, int nRow = 0,
                          float fPctWidth = 1.0f, int nHeight = 150);

protected:
    SECControlBarManager* m_pControlBarManager;
};
