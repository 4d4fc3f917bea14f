#pragma once

#include <stingray/SecApi.h>

class SECControlBarManager;

// Docks the bar in the frame's dock bar nDockBarID (0: the first side the bar allows), in row
// nRow at position nCol, with its share of the row and its thickness across it.
SEC_API void SECDockControlBarEx(CFrameWnd& frame, CControlBar* pBar, UINT nDockBarID, int nCol, int nRow,
                                 float fPctWidth, int nHeight);

// What the kit adds to an MFC frame class: the kit's dock bars, a control-bar manager slot
// (not owned) and the extended dock.
template <class TBase>
class SECFrameBase : public TBase
{
public:
    SECControlBarManager* GetControlBarManager() const { return m_pControlBarManager; }
    void SetControlBarManager(SECControlBarManager* pManager) { m_pControlBarManager = pManager; }
    void SetDockBarClass(CRuntimeClass* pDockBarClass) { this->m_pDockBarClass = pDockBarClass; }
    void DockControlBarEx(CControlBar* pBar, UINT nDockBarID = 0, int nCol = 0, int nRow = 0,
                          float fPctWidth = 1.0f, int nHeight = 150)
    {
        SECDockControlBarEx(*this, pBar, nDockBarID, nCol, nRow, fPctWidth, nHeight);
    }

protected:
    SECControlBarManager* m_pControlBarManager = nullptr;
};

class SEC_API SECFrameWnd : public SECFrameBase<CFrameWnd>
{
    DECLARE_DYNCREATE(SECFrameWnd)
public:
    SECFrameWnd();
};

class SEC_API SECMDIFrameWnd : public SECFrameBase<CMDIFrameWnd>
{
    DECLARE_DYNCREATE(SECMDIFrameWnd)
public:
    SECMDIFrameWnd();
};
