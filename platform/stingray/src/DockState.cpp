/*
 * Keeps a frame's control bar layout as an array of records and moves it between live bars, the
 * application profile and a frame. GetDockState fills the array from the frame's bars, and
 * LoadState fills it from what SaveState wrote. SetDockState goes the other way: it resolves each
 * record to a bar, creating missing ones by class name, and only then lets MFC place them. The
 * manager handed to each new record may be null at construction, in which case SetDockState takes
 * the frame's.
 */
#include <stingray/ControlBar.h>
#include <stingray/ControlBarInfo.h>
#include <stingray/ControlBarManager.h>
#include <stingray/DockState.h>
#include <stingray/FrameWnd.h>

IMPLEMENT_DYNAMIC(SECDockState, CDockState)

namespace {

// The two kit frames derive from different MFC classes, hence two casts. A plain MFC frame or a
// null pointer gives null.
SECControlBarManager* frameManager(CFrameWnd* frame)
{
    if (auto* sdi = dynamic_cast<SECFrameWnd*>(frame))
        return sdi->GetControlBarManager();
    if (auto* mdi = dynamic_cast<SECMDIFrameWnd*>(frame))
        return mdi->GetControlBarManager();
    return nullptr;
}

} // namespace

SECDockState::SECDockState(SECControlBarManager* pManager) : m_pManager(pManager) {}

SECDockState::~SECDockState() = default;

SECControlBarInfo* SECDockState::GetBarInfo(int nIndex) const
{
    // The downcast relies on the array holding only records made by CreateCBInfoObject, as the
    // code here adds them.
    return nIndex >= 0 && nIndex < m_arrBarInfo.GetSize() ? static_cast<SECControlBarInfo*>(m_arrBarInfo[nIndex])
                                                          : nullptr;
}

CString SECDockState::SummarySection(LPCSTR lpszProfileName)
{
    CString section;
    section.Format("%s-Summary", lpszProfileName);
    return section;
}

// Layouts live in profiles; an archive carries none.
void SECDockState::Serialize(CArchive&) {}

void SECDockState::SaveState(SECPTNFactory&, SECPersistentTreeNode*) {}

void SECDockState::LoadState(SECPersistentTreeNode*) {}

void SECDockState::SaveState(LPCSTR lpszProfileName)
{
    int saved = 0;
    // The index advances only on success, which keeps the saved numbers gapless: if the second of
    // three records is not saved, the third is written as number 1 and "Bars" is 2, matching the
    // loop in LoadState.
    for (int i = 0; i < m_arrBarInfo.GetSize(); ++i)
        if (GetBarInfo(i)->SaveState(lpszProfileName, saved))
            ++saved;
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    CString summary = SummarySection(lpszProfileName);
    CSize screen = GetScreenSize();
    app->WriteProfileInt(summary, "Bars", saved);
    app->WriteProfileInt(summary, "ScreenCX", screen.cx);
    app->WriteProfileInt(summary, "ScreenCY", screen.cy);
}

void SECDockState::LoadState(LPCSTR lpszProfileName)
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    CString summary = SummarySection(lpszProfileName);
    // A profile without a summary yields 0 bars and a 0 by 0 screen, so the loop adds nothing.
    int bars = static_cast<int>(app->GetProfileInt(summary, "Bars", 0));
    CSize screen(static_cast<int>(app->GetProfileInt(summary, "ScreenCX", 0)),
                 static_cast<int>(app->GetProfileInt(summary, "ScreenCY", 0)));
    SetScreenSize(screen);
    for (int i = 0; i < bars; ++i)
    {
        SECControlBarInfo* info = CreateCBInfoObject(m_pManager);
        // From here the array owns the record, and Clear deletes it.
        m_arrBarInfo.Add(info);
        info->LoadState(lpszProfileName, i, this);
    }
}

void SECDockState::GetDockState(const CFrameWnd* pFrameWnd)
{
    // Each take replaces the records: applying a state twice must not carry a bar twice.
    Clear();
    if (!pFrameWnd)
        return;
    for (POSITION pos = pFrameWnd->m_listControlBars.GetHeadPosition(); pos;)
    {
        auto* bar = static_cast<CControlBar*>(pFrameWnd->m_listControlBars.GetNext(pos));
        // A bar without a window has no position to record.
        if (!bar->m_hWnd)
            continue;
        SECControlBarInfo* info = CreateCBInfoObject(m_pManager);
        m_arrBarInfo.Add(info);
        bar->GetBarInfo(info);
        // The manager supplies the extended part only when the bar's own GetBarInfo left it unset.
        if (!info->m_pBarInfoEx && m_pManager)
            info->m_pBarInfoEx = m_pManager->CreateControlBarInfoEx(info);
    }
}

int SECDockState::SetDockState(CFrameWnd* pFrameWnd)
{
    if (!pFrameWnd)
        return 0;
    if (!m_pManager)
        m_pManager = frameManager(pFrameWnd);
    BOOL mdi = dynamic_cast<SECMDIFrameWnd*>(pFrameWnd) != nullptr;
    // This has to come before the MFC call, which looks bars up by ID and needs the created ones
    // to exist.
    SetControlBarInfoObjects(pFrameWnd, mdi);
    // The frame applies each record through its bar's SetBarInfo, then the dock rows.
    pFrameWnd->CFrameWnd::SetDockState(*this);
    ApplyControlBarExtendedStyles();
    // The layout comes after the extended styles so that it is computed with them in force.
    pFrameWnd->RecalcLayout(TRUE);
    if (mdi)
    {
        ApplyControlBarInfoMDIChildren(pFrameWnd);
        pFrameWnd->DelayRecalcLayout(TRUE);
    }
    return 1;
}

SECControlBarInfo* SECDockState::CreateCBInfoObject(SECControlBarManager* pManager)
{
    return new SECControlBarInfo(pManager);
}

void SECDockState::SetControlBarInfoObjects(CFrameWnd* pFrameWnd, BOOL)
{
    for (int i = 0; i < m_arrBarInfo.GetSize(); ++i)
    {
        SECControlBarInfo* info = GetBarInfo(i);
        info->m_pBar = pFrameWnd->GetControlBar(info->m_nBarID);
        // Dock bars are not created from a record, and a record with no class name keeps a null
        // bar.
        if (!info->m_pBar && !info->m_bDockBar && !info->m_strClassName.IsEmpty())
            info->m_pBar = DynCreateControlBar(pFrameWnd, info);
    }
}

void SECDockState::ApplyControlBarExtendedStyles()
{
    for (int i = 0; i < m_arrBarInfo.GetSize(); ++i)
        if (auto* bar = dynamic_cast<SECControlBar*>(GetBarInfo(i)->m_pBar))
            bar->SetExBarStyle(GetBarInfo(i)->m_dwExStyle, FALSE);
}

// The kit's bars float in tool frames only; no bar lives as an MDI child.
void SECDockState::ApplyControlBarInfoMDIChildren(CFrameWnd*) {}

CControlBar* SECDockState::DynCreateControlBar(CFrameWnd* pFrameWnd, SECControlBarInfo* pInfo)
{
    CRuntimeClass* runtimeClass = LocateRuntimeClass(pInfo->m_strClassName);
    // The cast and the member accesses below are valid only for classes derived from
    // SECControlBar, and the name comes from stored data, so the class is checked first.
    if (!runtimeClass || !runtimeClass->IsDerivedFrom(RUNTIME_CLASS(SECControlBar)))
        return nullptr;
    auto* bar = static_cast<SECControlBar*>(runtimeClass->CreateObject());
    if (!bar)
        return nullptr;
    // MFC then deletes the bar together with its window, as no owner here keeps the pointer for
    // that.
    bar->m_bAutoDelete = TRUE;
    // WS_VISIBLE is dropped so the bar does not appear before its docking position has been
    // applied.
    DWORD style = (pInfo->m_dwStyle & ~WS_VISIBLE) | WS_CHILD;
    if (!bar->Create(pFrameWnd, pInfo->m_strWindowName, style, pInfo->m_dwExStyle, pInfo->m_nBarID))
    {
        delete bar;
        return nullptr;
    }
    // A record with docking style 0 gets a bar that may dock on any side.
    bar->EnableDocking(pInfo->m_dwDockingStyle ? pInfo->m_dwDockingStyle : CBRS_ALIGN_ANY);
    return bar;
}

CRuntimeClass* SECDockState::LocateRuntimeClass(LPCSTR lpszClassName) { return CRuntimeClass::FromName(lpszClassName); }
