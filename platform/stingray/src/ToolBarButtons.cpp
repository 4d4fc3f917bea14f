/*
 * Implements toolbar buttons that size, place and draw themselves: a standard one painted from the
 * toolbar's images, and one that stands for a child control. Init ties a button to its toolbar and
 * measures it, SetMode measures it again for the bar's direction, and SetPos places it, moving the
 * control along for a window button. In the toolbar's config mode a press starts a drag instead of
 * a command. Window buttons can also pack their settings into bytes and take them back through
 * Init.
 */
#include <stingray/AuxData.h>
#include <stingray/CustomToolBar.h>
#include <stingray/ToolBarButtons.h>
#include <stingray/ToolBarManager.h>

#include <algorithm>
#include <cstring>

namespace {

// A separator's width along the row.
constexpr int separatorWidth = 8;
// The length of the array that GetDataWords fills; saved data of another length is refused.
constexpr size_t dataWords = 5;

} // namespace

// Standard buttons --------------------------------------------------------------------------------

SECButtonClass SECStdBtn::classSECStdBtn = {"SECStdBtn", &SECStdBtn::CreateButton};

SECStdBtn::SECStdBtn()
    : m_nID(0), m_nStyle(TBBS_BUTTON), m_nImage(-1), m_nType(typeStd), m_x(0), m_y(0), m_cx(0), m_cy(0),
      m_bVertical(FALSE), m_pToolBar(nullptr)
{
}

SECStdBtn::~SECStdBtn() = default;

SECStdBtn* SECStdBtn::CreateButton() { return new SECStdBtn; }

SECButtonClass* SECStdBtn::GetButtonClass() const { return &classSECStdBtn; }

void SECStdBtn::Init(SECCustomToolBar* pToolBar, const UINT_PTR*)
{
    // The toolbar is set first, because AdjustSize asks it for the sizes. The data words mean
    // nothing to a standard button.
    m_pToolBar = pToolBar;
    AdjustSize();
}

void SECStdBtn::SetMode(BOOL bVertical)
{
    m_bVertical = bVertical;
    AdjustSize();
}

void SECStdBtn::AdjustSize()
{
    // Without a toolbar a button measures 23 by 22. A separator is then 8 by 22 on a horizontal
    // bar and 23 by 8 on a vertical one.
    CSize button = m_pToolBar ? m_pToolBar->GetButtonSize() : CSize(23, 22);
    if (IsSeparator())
    {
        // Across a vertical bar a separator is a short strip the bar's width.
        m_cx = m_bVertical ? button.cx : separatorWidth;
        m_cy = m_bVertical ? separatorWidth : button.cy;
        return;
    }
    m_cx = button.cx;
    m_cy = m_pToolBar ? m_pToolBar->GetStdBtnHeight() : button.cy;
}

void SECStdBtn::SetPos(int x, int y)
{
    m_x = x;
    m_y = y;
}

void SECStdBtn::Show(BOOL bShow)
{
    UINT style = bShow ? (m_nStyle & ~TBBS_HIDDEN) : (m_nStyle | TBBS_HIDDEN);
    // Showing a visible button or hiding a hidden one causes no repaint. Only the flag changes
    // here; the neighbours are not moved.
    if (style == m_nStyle)
        return;
    Invalidate();
    m_nStyle = style;
    Invalidate();
}

void SECStdBtn::Invalidate() const
{
    if (m_pToolBar && m_pToolBar->m_hWnd)
    {
        CRect rect = GetRect();
        m_pToolBar->InvalidateRect(&rect, FALSE);
    }
}

void SECStdBtn::drawImage(CDC& dc, const CRect& face, BOOL bDisabled) const
{
    SECBmpMgr* images = m_pToolBar ? m_pToolBar->GetBmpMgr() : nullptr;
    if (!images)
        return;
    CSize size = images->GetImageSize();
    // Centres the image: one of 16 by 15 on a face of 23 by 22 starts 3 pixels in and 3 down. It
    // is looked up by command id, not by m_nImage.
    CPoint origin(face.left + (face.Width() - size.cx) / 2, face.top + (face.Height() - size.cy) / 2);
    images->Draw(dc, m_nID, origin, bDisabled);
}

void SECStdBtn::DrawButton(CDC& dc)
{
    CRect rect = GetRect();
    if (IsSeparator())
    {
        // Two pixels with shadow first and highlight second look like an engraved line. In a
        // separator 8 wide it starts at 8 / 2 - 1 = 3 and fills columns 3 and 4, which is the
        // middle.
        if (m_bVertical)
            dc.Draw3dRect(rect.left + 2, rect.top + rect.Height() / 2 - 1, rect.Width() - 4, 2, secData.clrBtnShadow,
                          secData.clrBtnHilite);
        else
            dc.Draw3dRect(rect.left + rect.Width() / 2 - 1, rect.top + 2, 2, rect.Height() - 4, secData.clrBtnShadow,
                          secData.clrBtnHilite);
        return;
    }
    const BOOL pushed = (m_nStyle & (TBBS_PRESSED | TBBS_CHECKED)) != 0;
    // The toolbar keeps the hot button as an index, negative for none, so the button there is
    // compared with this one.
    const BOOL hot = m_pToolBar && m_pToolBar->m_nHot >= 0 && m_pToolBar->GetBtn(m_pToolBar->m_nHot) == this;
    const BOOL flat = m_pToolBar && m_pToolBar->CoolLookEnabled();
    // Swapping the two colours makes the frame look sunken. A flat bar frames only its pushed and
    // hot buttons.
    if (pushed)
        dc.Draw3dRect(&rect, secData.clrBtnShadow, secData.clrBtnHilite);
    else if (!flat || hot)
        dc.Draw3dRect(&rect, secData.clrBtnHilite, secData.clrBtnShadow);
    CRect face(rect);
    // The image moves with the sunken face.
    if (pushed)
        face.OffsetRect(1, 1);
    drawImage(dc, face, (m_nStyle & TBBS_DISABLED) != 0);
}

BOOL SECStdBtn::InformBtn(UINT, void*) { return FALSE; }

// A standard button has no extra data, so whatever the caller's buffer held is dropped.
void SECStdBtn::GetBtnInfo(std::vector<BYTE>& data) const { data.clear(); }

void SECStdBtn::SetBtnInfo(const std::vector<BYTE>&) {}

BOOL SECStdBtn::LButtonDown(UINT, CPoint point)
{
    if (!m_pToolBar || !m_pToolBar->InConfigMode())
        return FALSE;
    // The command id alone is not enough, since several buttons can share one. The loop finds this
    // very object and overrides the first guess.
    int index = m_pToolBar->CommandToIndex(m_nID);
    for (int i = 0; i < m_pToolBar->GetBtnCount(); ++i)
        if (m_pToolBar->GetBtn(i) == this)
            index = i;
    return m_pToolBar->DragButton(index, point);
}

// Window buttons ----------------------------------------------------------------------------------

SECWndBtn::SECWndBtn() : m_nCtrlID(0), m_nCtrlStyle(0), m_cxHorz(0), m_cxVert(0), m_nHeight(0)
{
    m_nType = typeWnd;
}

void SECWndBtn::Init(SECCustomToolBar* pToolBar, const UINT_PTR* pData)
{
    // Without data the fields keep their values. They must be set before the base Init, whose
    // measuring depends on them.
    if (pData)
    {
        m_nCtrlID = static_cast<UINT>(pData[0]);
        m_nCtrlStyle = static_cast<DWORD>(pData[1]);
        // One word holds both widths, the horizontal one in the low half: 100 and 23 are packed as
        // 0x00170064.
        m_cxHorz = LOWORD(pData[2]);
        m_cxVert = HIWORD(pData[2]);
        m_nHeight = static_cast<int>(pData[3]);
    }
    SECStdBtn::Init(pToolBar, pData);
}

void SECWndBtn::GetDataWords(UINT_PTR words[5]) const
{
    // The reverse of Init, in the same order; each width keeps 16 bits, and the last word is
    // always 0.
    words[0] = m_nCtrlID;
    words[1] = m_nCtrlStyle;
    words[2] = MAKELONG(m_cxHorz, m_cxVert);
    words[3] = static_cast<UINT_PTR>(m_nHeight);
    words[4] = 0;
}

void SECWndBtn::SetMode(BOOL bVertical)
{
    SECStdBtn::SetMode(bVertical);
}

void SECWndBtn::AdjustSize()
{
    // A vertical width of 0 means that the horizontal one serves both directions. The stored
    // height counts only while there is no toolbar.
    m_cx = (m_bVertical && m_cxVert) ? m_cxVert : m_cxHorz;
    m_cy = m_pToolBar ? m_pToolBar->GetStdBtnHeight() : m_nHeight;
}

void SECWndBtn::SetPos(int x, int y)
{
    SECStdBtn::SetPos(x, y);
    if (CWnd* wnd = GetWnd(); wnd && wnd->m_hWnd)
    {
        // In a row of 22 a control 18 high is set 2 pixels down, while one of 120 is counted as 22
        // and starts at the top of the row.
        CRect rect;
        wnd->GetWindowRect(&rect);
        // The control keeps its own height (a combo box's includes its list) and is centred on
        // the button's row.
        int height = std::min(static_cast<int>(rect.Height()), m_cy);
        ::SetWindowPos(wnd->m_hWnd, nullptr, m_x, m_y + (m_cy - height) / 2, m_cx, rect.Height(),
                       SWP_NOZORDER | SWP_NOACTIVATE);
        ::ShowWindow(wnd->m_hWnd, IsHidden() ? SW_HIDE : SW_SHOWNA);
    }
}

// Nothing to paint: the control is a window and draws itself.
void SECWndBtn::DrawButton(CDC&) {}

void SECWndBtn::GetBtnInfo(std::vector<BYTE>& data) const
{
    UINT_PTR words[dataWords];
    GetDataWords(words);
    // Each word is saved as a 4-byte UINT, 20 bytes in all, so the length is the same in 32-bit
    // and 64-bit builds.
    data.resize(dataWords * sizeof(UINT));
    for (size_t i = 0; i < dataWords; ++i)
    {
        UINT word = static_cast<UINT>(words[i]);
        std::memcpy(data.data() + i * sizeof word, &word, sizeof word);
    }
}

void SECWndBtn::SetBtnInfo(const std::vector<BYTE>& data)
{
    // Data of any other length leaves the button as it was.
    if (data.size() != dataWords * sizeof(UINT))
        return;
    UINT_PTR words[dataWords];
    for (size_t i = 0; i < dataWords; ++i)
    {
        UINT word = 0;
        std::memcpy(&word, data.data() + i * sizeof word, sizeof word);
        words[i] = word;
    }
    // Going through Init with the same toolbar also measures the button again.
    Init(m_pToolBar, words);
}

BOOL SECWndBtn::LButtonDown(UINT nFlags, CPoint point)
{
    // The press arrives in the control's client coordinates; the toolbar drags in its own.
    CWnd* wnd = GetWnd();
    if (wnd && wnd->m_hWnd && m_pToolBar && m_pToolBar->m_hWnd)
        ::MapWindowPoints(wnd->m_hWnd, m_pToolBar->m_hWnd, &point, 1);
    return SECStdBtn::LButtonDown(nFlags, point);
}

void SECWndBtn::OnFontCreateAndSet()
{
    CWnd* wnd = GetWnd();
    // A stock font is never to be deleted, so nobody has to keep track of it.
    if (wnd && wnd->m_hWnd)
        wnd->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), TRUE);
}

void SECWndBtn::PrePaint(CDC*) {}

void SECWndBtn::PostPaint(CDC* pDC)
{
    // In customise mode the control shows a frame: it can be dragged.
    if (pDC && m_pToolBar && m_pToolBar->InConfigMode())
    {
        if (CWnd* wnd = GetWnd())
        {
            CRect client;
            wnd->GetClientRect(&client);
            pDC->Draw3dRect(&client, secData.clrWindowFrame, secData.clrWindowFrame);
        }
    }
}
