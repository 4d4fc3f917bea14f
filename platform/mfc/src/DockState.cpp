/*
 * Turns the frame's live control bars into plain records and puts them back later. GetDockState
 * empties the CDockState and adds one heap-allocated CControlBarInfo per bar that has a window,
 * filled by GetBarInfo. SetDockState replays the records in two passes: ordinary bars get their
 * own settings first, then the dock bar records rebuild rows or float their bars. CDockState owns
 * the records and also holds two screen sizes, so that floating positions saved on another screen
 * size can be scaled to the present one.
 */
#include <afxwin.h>

CControlBarInfo::CControlBarInfo()
    : m_nBarID(0), m_bVisible(FALSE), m_bFloating(FALSE), m_bHorz(FALSE), m_bDockBar(FALSE), m_pointPos(-1, -1),
      m_nMRUWidth(32767), m_bDocking(FALSE), m_uMRUDockID(0), m_dwMRUFloatStyle(0), m_ptMRUFloatPos(0, 0),
      m_pBar(nullptr)
{
}

CControlBarInfo::~CControlBarInfo() = default;

// Bars ---------------------------------------------------------------------------------------------

void CControlBar::GetBarInfo(CControlBarInfo* pInfo)
{
    pInfo->m_pBar = this;
    pInfo->m_nBarID = static_cast<UINT>(GetDlgCtrlID());
    pInfo->m_bVisible = IsVisible();
    pInfo->m_bFloating = IsFloating();
    pInfo->m_bHorz = (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
    pInfo->m_bDockBar = IsDockBar();
    pInfo->m_nMRUWidth = static_cast<UINT>(m_nMRUWidth);
    CRect rect;
    // A floating bar is recorded by the screen position of its docking frame. A docked bar is
    // recorded in the client coordinates of its parent, so the two kinds of point can't be mixed.
    if (IsFloating() && GetDockingFrame())
        GetDockingFrame()->GetWindowRect(&rect);
    else
    {
        GetWindowRect(&rect);
        if (CWnd* parent = GetParent())
            parent->ScreenToClient(&rect);
    }
    pInfo->m_pointPos = rect.TopLeft();
    // This flag says whether the MRU fields below were filled. SetBarInfo copies them back only if
    // it is set and the target bar has a dock context too.
    pInfo->m_bDocking = m_pDockContext != nullptr;
    if (m_pDockContext)
    {
        pInfo->m_uMRUDockID = m_pDockContext->m_uMRUDockID;
        pInfo->m_rectMRUDockPos = m_pDockContext->m_rectMRUDockPos;
        pInfo->m_dwMRUFloatStyle = m_pDockContext->m_dwMRUFloatStyle;
        pInfo->m_ptMRUFloatPos = m_pDockContext->m_ptMRUFloatPos;
    }
}

void CControlBar::SetBarInfo(CControlBarInfo* pInfo, CFrameWnd*)
{
    m_nMRUWidth = static_cast<int>(pInfo->m_nMRUWidth);
    if (m_pDockContext && pInfo->m_bDocking)
    {
        m_pDockContext->m_uMRUDockID = pInfo->m_uMRUDockID;
        m_pDockContext->m_rectMRUDockPos = pInfo->m_rectMRUDockPos;
        m_pDockContext->m_dwMRUFloatStyle = pInfo->m_dwMRUFloatStyle;
        m_pDockContext->m_ptMRUFloatPos = pInfo->m_ptMRUFloatPos;
    }
    // A dock bar's visibility is left alone here; only ordinary bars are shown or hidden, and that
    // through DelayShow.
    if (!pInfo->m_bDockBar)
        DelayShow(pInfo->m_bVisible);
}

// Runs the base version first, then overwrites the floating flag and, when floating, the position,
// because a floating dock bar is placed by its parent frame's screen rectangle. Last it lists the
// IDs of the bars it holds.
void CDockBar::GetBarInfo(CControlBarInfo* pInfo)
{
    CControlBar::GetBarInfo(pInfo);
    pInfo->m_bFloating = m_bFloating;
    if (CWnd* frame = m_bFloating ? GetParent() : nullptr)
    {
        CRect rect;
        frame->GetWindowRect(&rect);
        pInfo->m_pointPos = rect.TopLeft();
    }
    // Emptied first so that a record filled twice doesn't list its bars twice.
    pInfo->m_arrBarID.RemoveAll();
    for (int i = 0; i < m_arrBars.GetSize(); ++i)
    {
        CControlBar* bar = m_arrBars[i];
        // A null entry marks the end of a row and is stored as ID 0, as is a bar without a window.
        // Bars 1 and 2 in one row and 3 in the next give 1, 2, 0, 3.
        pInfo->m_arrBarID.Add(bar && bar->m_hWnd ? static_cast<UINT>(bar->GetDlgCtrlID()) : 0u);
    }
}

// The state ----------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDockState, CObject)

CDockState::CDockState() : m_bScaling(FALSE)
{
    // Both sizes start as the current primary screen, so nothing is scaled until SetScreenSize
    // supplies a different one.
    m_sizeDevice = CSize(::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
    m_sizeLogical = m_sizeDevice;
}

CDockState::~CDockState() { Clear(); }

// Deletes the records before dropping the pointers, since the array holds raw pointers that the
// state owns.
void CDockState::Clear()
{
    for (int i = 0; i < m_arrBarInfo.GetSize(); ++i)
        delete m_arrBarInfo[i];
    m_arrBarInfo.RemoveAll();
}

CSize CDockState::GetScreenSize() const { return m_sizeDevice; }

// Takes the size of the screen the positions were saved on. Scaling stays off for a zero or
// negative size, which keeps ScalePoint from dividing by zero, and for a size equal to the present
// screen.
void CDockState::SetScreenSize(CSize& size)
{
    m_sizeLogical = size;
    m_bScaling = size.cx > 0 && size.cy > 0 && size != m_sizeDevice;
}

void CDockState::ScalePoint(CPoint& pt) const
{
    if (!m_bScaling)
        return;
    // Converts from the saved size to the present one. With 960x540 saved and 1920x1080 now, (100,
    // 50) becomes (200, 100).
    pt.x = ::MulDiv(pt.x, m_sizeDevice.cx, m_sizeLogical.cx);
    pt.y = ::MulDiv(pt.y, m_sizeDevice.cy, m_sizeLogical.cy);
}

void CDockState::ScaleRectPos(CRect& rect) const
{
    // The position scales; the size stays.
    CPoint topLeft = rect.TopLeft();
    ScalePoint(topLeft);
    rect.OffsetRect(topLeft - rect.TopLeft());
}

// Frames --------------------------------------------------------------------------------------------

void CFrameWnd::GetDockState(CDockState& state) const
{
    state.Clear();
    for (POSITION pos = m_listControlBars.GetHeadPosition(); pos;)
    {
        auto* bar = static_cast<CControlBar*>(m_listControlBars.GetNext(pos));
        // Without a window there is no control ID or rectangle to record.
        if (!bar->m_hWnd)
            continue;
        auto* info = new CControlBarInfo;
        bar->GetBarInfo(info);
        // Ownership of the record passes to the state here; Clear deletes it.
        state.m_arrBarInfo.Add(info);
    }
}

void CFrameWnd::SetDockState(const CDockState& state)
{
    // Bars first (their places and visibility), then the dock bars' rows.
    for (int i = 0; i < state.m_arrBarInfo.GetSize(); ++i)
    {
        CControlBarInfo* info = state.m_arrBarInfo[i];
        if (info->m_bDockBar)
            continue;
        // A saved ID that no longer matches a bar in this frame is skipped.
        if (CControlBar* bar = GetControlBar(info->m_nBarID))
            bar->SetBarInfo(info, this);
    }
    for (int i = 0; i < state.m_arrBarInfo.GetSize(); ++i)
    {
        CControlBarInfo* info = state.m_arrBarInfo[i];
        if (!info->m_bDockBar)
            continue;
        // A null dock means the listed bars are floated at the record's point instead of being put
        // into rows.
        CDockBar* dock = info->m_bFloating ? nullptr : GetDockBar(info->m_nBarID);
        bool rowOpen = false;
        for (int k = 0; k < info->m_arrBarID.GetSize(); ++k)
        {
            UINT id = info->m_arrBarID[k];
            CControlBar* bar = id ? GetControlBar(id) : nullptr;
            if (!bar || bar->IsDockBar())
            {
                if (!id && dock && rowOpen)
                    dock->m_arrBars.Add(nullptr);
                rowOpen = false;
                continue;
            }
            if (!dock)
            {
                // Works on a copy, as ScalePoint changes its argument and the record must keep the
                // saved value.
                CPoint point = info->m_pointPos;
                state.ScalePoint(point);
                FloatControlBar(bar, point);
                continue;
            }
            // The bar leaves its old dock bar before it joins the new one, so it is never listed
            // in both.
            if (bar->m_pDockBar)
                bar->m_pDockBar->RemoveControlBar(bar);
            if (::GetParent(bar->m_hWnd) != dock->m_hWnd)
                bar->SetParent(dock);
            bar->m_pDockBar = dock;
            // The bar takes over the side its new dock bar is aligned to and stops counting as
            // floating.
            bar->m_dwStyle = (bar->m_dwStyle & ~(CBRS_ALIGN_ANY | CBRS_FLOATING)) | (dock->m_dwStyle & CBRS_ALIGN_ANY);
            // A new row must follow a null entry, so one is added if the last entry is a bar. The
            // array must already hold an entry, since GetUpperBound gives -1 for an empty one.
            // Starting from a single null, the IDs 1, 2, 0, 3 give null, 1, 2, null, 3, null.
            if (!rowOpen && dock->m_arrBars[dock->m_arrBars.GetUpperBound()])
                dock->m_arrBars.Add(nullptr);
            dock->m_arrBars.Add(bar);
            rowOpen = true;
        }
        // Closes a last row whose ID list didn't end in 0.
        if (dock && rowOpen)
            dock->m_arrBars.Add(nullptr);
    }
    // One layout at the end serves both passes, after the rows are complete.
    RecalcLayout();
}
