/*
 * Carries one control bar's docking record to and from the application profile, one section per
 * bar. LoadState and SaveState build the section name, then pass it through two pairs of helpers
 * that must agree on key names: one for the fields inherited from MFC's record, one for the fields
 * added here. Extra data, such as a toolbar's buttons, lives in an owned object that the manager
 * creates during loading and that uses the same section. Without a CWinApp, reads give their
 * fallbacks and writes are dropped.
 */
#include <stingray/ControlBarInfo.h>
#include <stingray/ToolBarInfoEx.h>
#include <stingray/ControlBarManager.h>
#include <stingray/DockState.h>

#include <cstdlib>

namespace {

// The width share is stored as an integer of millionths.
constexpr float pctWidthUnit = 1e-6f;

// The fallback serves two cases, a missing key and a process without a CWinApp, so callers need no
// check of their own.
int profileInt(LPCSTR section, LPCSTR key, int fallback)
{
    CWinApp* app = AfxGetApp();
    return app ? static_cast<int>(app->GetProfileInt(section, key, fallback)) : fallback;
}

void writeProfileInt(LPCSTR section, LPCSTR key, int value)
{
    if (CWinApp* app = AfxGetApp())
        app->WriteProfileInt(section, key, value);
}

CString profileString(LPCSTR section, LPCSTR key)
{
    CWinApp* app = AfxGetApp();
    return app ? app->GetProfileString(section, key, "") : CString();
}

void writeProfileString(LPCSTR section, LPCSTR key, LPCSTR value)
{
    if (CWinApp* app = AfxGetApp())
        app->WriteProfileString(section, key, value);
}

void writeSize(LPCSTR section, LPCSTR keyCX, LPCSTR keyCY, CSize size)
{
    writeProfileInt(section, keyCX, size.cx);
    writeProfileInt(section, keyCY, size.cy);
}

CSize profileSize(LPCSTR section, LPCSTR keyCX, LPCSTR keyCY)
{
    return CSize(profileInt(section, keyCX, 0), profileInt(section, keyCY, 0));
}

} // namespace

// The manager is only borrowed and, if given, must still exist when LoadState runs, while
// m_pBarInfoEx is owned and deleted by the destructor.
SECControlBarInfo::SECControlBarInfo(SECControlBarManager* pManager)
    : m_szMRUFloat(0, 0), m_szDockHorz(0, 0), m_szDockVert(0, 0), m_dwMRUDockingState(0), m_dwDockingStyle(0),
      m_dwTypeID(0), m_nResourceID(0), m_dwStyle(0), m_dwExStyle(0), m_bPrevFloating(FALSE), m_bMDIChild(FALSE),
      m_wpMDIChild{}, m_fPctWidth(1.0f), m_pBarInfoEx(nullptr), m_pManager(pManager)
{
    m_wpMDIChild.length = sizeof(WINDOWPLACEMENT);
}

SECControlBarInfo::~SECControlBarInfo() { delete m_pBarInfoEx; }

BOOL SECControlBarInfo::LoadState(SECPersistentTreeNode*, SECDockState*) { return FALSE; }

BOOL SECControlBarInfo::SaveState(SECPTNFactory&, SECPersistentTreeNode*, int) { return FALSE; }

// Profile name Main and index 2 give Main-Bar2; loading and saving must use the same pair to meet
// in one section.
CString SECControlBarInfo::BarSection(LPCSTR lpszProfileName, int nIndex)
{
    CString section;
    section.Format("%s-Bar%d", lpszProfileName, nIndex);
    return section;
}

// A visible, docked dock bar at (-1, -1), the position LoadMFCState assumes for missing keys, with
// at most one entry in its list has nothing worth storing. One entry counts as empty because MFC
// dock bars keep a leading null entry.
BOOL SECControlBarInfo::IsEmptyDockBar() const
{
    return m_bDockBar && m_bVisible && !m_bFloating && m_pointPos == CPoint(-1, -1) && m_arrBarID.GetSize() <= 1;
}

// A missing section leaves the bar ID at its fallback 0, so the result is FALSE then, though other
// fields have already been overwritten with fallbacks.
BOOL SECControlBarInfo::LoadState(LPCSTR lpszProfileName, int nIndex, SECDockState* pDockState)
{
    CString section = BarSection(lpszProfileName, nIndex);
    LoadMFCState(section, pDockState);
    LoadKitState(section);
    // The old extra record goes first, since the factory result replaces it.
    // CreateControlBarInfoEx gets this object after both load helpers have run, so it can choose
    // by the restored type, class name or resource ID.
    delete m_pBarInfoEx;
    m_pBarInfoEx = m_pManager ? m_pManager->CreateControlBarInfoEx(this) : nullptr;
    if (auto* buttons = dynamic_cast<SECCustomToolBarInfoEx*>(m_pBarInfoEx))
        buttons->LoadState(section, pDockState);
    return m_nBarID != 0;
}

BOOL SECControlBarInfo::SaveState(LPCSTR lpszProfileName, int nIndex)
{
    if (IsEmptyDockBar())
        return FALSE;
    CString section = BarSection(lpszProfileName, nIndex);
    SaveMFCState(section);
    SaveKitState(section);
    if (auto* buttons = dynamic_cast<SECCustomToolBarInfoEx*>(m_pBarInfoEx))
        buttons->SaveState(section);
    return TRUE;
}

void SECControlBarInfo::LoadMFCState(LPCSTR section, SECDockState* pDockState)
{
    m_nBarID = static_cast<UINT>(profileInt(section, "BarID", 0));
    m_bVisible = profileInt(section, "Visible", 1);
    m_bHorz = profileInt(section, "Horz", 1);
    m_bFloating = profileInt(section, "Floating", 0);
    m_pointPos = CPoint(profileInt(section, "XPos", -1), profileInt(section, "YPos", -1));
    if (pDockState)
        pDockState->ScalePoint(m_pointPos);
    m_nMRUWidth = static_cast<UINT>(profileInt(section, "MRUWidth", 32767));
    m_bDocking = profileInt(section, "Docking", 0);
    // SaveMFCState writes these keys in any case, but they are read only for a bar with the
    // docking flag; otherwise the members keep what they held.
    if (m_bDocking)
    {
        m_uMRUDockID = static_cast<UINT>(profileInt(section, "MRUDockID", 0));
        m_rectMRUDockPos = CRect(profileInt(section, "MRUDockLeftPos", 0), profileInt(section, "MRUDockTopPos", 0),
                                 profileInt(section, "MRUDockRightPos", 0), profileInt(section, "MRUDockBottomPos", 0));
        m_dwMRUFloatStyle = static_cast<DWORD>(profileInt(section, "MRUFloatStyle", 0));
        m_ptMRUFloatPos = CPoint(profileInt(section, "MRUFloatXPos", 0), profileInt(section, "MRUFloatYPos", 0));
        if (pDockState)
        {
            pDockState->ScaleRectPos(m_rectMRUDockPos);
            pDockState->ScalePoint(m_ptMRUFloatPos);
        }
    }
    // The list is emptied first so that loading into a used object does not append to old IDs.
    // SaveMFCState writes no Bars key for a list of zero or one entries, and the fallback 0 leaves
    // the list empty when the key is missing.
    m_arrBarID.RemoveAll();
    int bars = profileInt(section, "Bars", 0);
    for (int k = 0; k < bars; ++k)
    {
        CString key;
        key.Format("Bar#%d", k);
        m_arrBarID.Add(static_cast<UINT>(profileInt(section, key, 0)));
    }
}

void SECControlBarInfo::SaveMFCState(LPCSTR section)
{
    writeProfileInt(section, "BarID", static_cast<int>(m_nBarID));
    writeProfileInt(section, "Visible", m_bVisible);
    writeProfileInt(section, "Horz", m_bHorz);
    writeProfileInt(section, "Floating", m_bFloating);
    writeProfileInt(section, "XPos", m_pointPos.x);
    writeProfileInt(section, "YPos", m_pointPos.y);
    writeProfileInt(section, "MRUWidth", static_cast<int>(m_nMRUWidth));
    writeProfileInt(section, "Docking", m_bDocking);
    writeProfileInt(section, "MRUDockID", static_cast<int>(m_uMRUDockID));
    writeProfileInt(section, "MRUDockLeftPos", m_rectMRUDockPos.left);
    writeProfileInt(section, "MRUDockTopPos", m_rectMRUDockPos.top);
    writeProfileInt(section, "MRUDockRightPos", m_rectMRUDockPos.right);
    writeProfileInt(section, "MRUDockBottomPos", m_rectMRUDockPos.bottom);
    writeProfileInt(section, "MRUFloatStyle", static_cast<int>(m_dwMRUFloatStyle));
    writeProfileInt(section, "MRUFloatXPos", m_ptMRUFloatPos.x);
    writeProfileInt(section, "MRUFloatYPos", m_ptMRUFloatPos.y);
    if (m_arrBarID.GetSize() > 1)
    {
        writeProfileInt(section, "Bars", static_cast<int>(m_arrBarID.GetSize()));
        for (int k = 0; k < m_arrBarID.GetSize(); ++k)
        {
            CString key;
            key.Format("Bar#%d", k);
            writeProfileInt(section, key, static_cast<int>(m_arrBarID[k]));
        }
    }
}

void SECControlBarInfo::LoadKitState(LPCSTR section)
{
    m_dwStyle = static_cast<DWORD>(profileInt(section, "Style", 0));
    m_dwExStyle = static_cast<DWORD>(profileInt(section, "ExStyle", 0));
    m_bPrevFloating = profileInt(section, "PrevFloating", 0);
    m_bMDIChild = profileInt(section, "MDIChild", 0);
    // PctWidth is text holding whole millionths, so 500000 loads as 0.5. A missing key gives an
    // empty string, which atoi turns into 0, and negative values are raised to 0.
    float share = static_cast<float>(std::atoi(profileString(section, "PctWidth"))) * pctWidthUnit;
    m_fPctWidth = share < 0.0f ? 0.0f : share;
    m_szMRUFloat = profileSize(section, "MRUFloatCX", "MRUFloatCY");
    m_szDockHorz = profileSize(section, "MRUHorzDockCX", "MRUHorzDockCY");
    m_szDockVert = profileSize(section, "MRUVertDockCX", "MRUVertDockCY");
    // The member's present value is the fallback here, as for DockingStyle and ResourceID, so a
    // missing key leaves it unchanged.
    m_dwMRUDockingState =
        static_cast<DWORD>(profileInt(section, "MRUDockingState", static_cast<int>(m_dwMRUDockingState)));
    m_dwDockingStyle = static_cast<DWORD>(profileInt(section, "DockingStyle", static_cast<int>(m_dwDockingStyle)));
    m_dwTypeID = static_cast<DWORD>(profileInt(section, "TypeID", 0));
    m_strClassName = profileString(section, "ClassName");
    m_strWindowName = profileString(section, "WindowName");
    m_nResourceID = static_cast<UINT>(profileInt(section, "ResourceID", static_cast<int>(m_nResourceID)));
}

void SECControlBarInfo::SaveKitState(LPCSTR section)
{
    // The cast to int keeps the bits and LoadKitState casts back: 0x80000000 is passed as
    // -2147483648 and turns into 0x80000000 again.
    writeProfileInt(section, "Style", static_cast<int>(m_dwStyle));
    writeProfileInt(section, "ExStyle", static_cast<int>(m_dwExStyle));
    writeProfileInt(section, "PrevFloating", m_bPrevFloating);
    writeProfileInt(section, "MDIChild", m_bMDIChild);
    CString share;
    // The cast cuts off any fraction of a millionth; a share of 1.0 is stored as 1000000.
    share.Format("%d", static_cast<int>(m_fPctWidth / pctWidthUnit));
    writeProfileString(section, "PctWidth", share);
    writeSize(section, "MRUFloatCX", "MRUFloatCY", m_szMRUFloat);
    writeSize(section, "MRUHorzDockCX", "MRUHorzDockCY", m_szDockHorz);
    writeSize(section, "MRUVertDockCX", "MRUVertDockCY", m_szDockVert);
    writeProfileInt(section, "MRUDockingState", static_cast<int>(m_dwMRUDockingState));
    writeProfileInt(section, "DockingStyle", static_cast<int>(m_dwDockingStyle));
    writeProfileInt(section, "TypeID", static_cast<int>(m_dwTypeID));
    writeProfileString(section, "ClassName", m_strClassName);
    writeProfileString(section, "WindowName", m_strWindowName);
    writeProfileInt(section, "ResourceID", static_cast<int>(m_nResourceID));
}
