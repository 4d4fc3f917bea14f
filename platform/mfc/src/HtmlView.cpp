/*
 * Shows a text rendering of web pages in an owner-drawn list box that fills the view, one row per
 * line of page text. A navigation goes from Navigate2 to the navigator object, and showPage takes
 * a finished page, keeps it in m_page and rebuilds the rows from it. Row numbers and indexes into
 * m_page.lines must stay in step, because a click finds its link by row number. showPage may run
 * before the window exists; the page is then stored but no rows are filled.
 */
#include <afxwin.h>
#include <afx/HtmlView.h>

IMPLEMENT_DYNCREATE(CHtmlView, CFormView)

BEGIN_MESSAGE_MAP(CHtmlView, CFormView)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_SETFOCUS()
    ON_CONTROL(LBN_SELCHANGE, IdPage, OnPageClick)
END_MESSAGE_MAP()

namespace {

const char blankPage[] = "about:blank";

} // namespace

void CHtmlPageList::DrawItem(LPDRAWITEMSTRUCT item)
{
    // Windows sends -1 when an empty list box has only a focus to show, so there is no row text to
    // fetch.
    if (item->itemID == static_cast<UINT>(-1))
        return;
    CDC* dc = CDC::FromHandle(item->hDC);
    // The item data is the flag showPage sets: 1 for a line with a link, 0 for plain text.
    bool link = item->itemData != 0;
    dc->FillSolidRect(&item->rcItem, GetSysColor(COLOR_WINDOW));
    CString text;
    GetText(static_cast<int>(item->itemID), text);
    CFont* old = link && m_linkFont.GetSafeHandle() ? dc->SelectObject(&m_linkFont) : nullptr;
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(link ? RGB(0, 0, 0xEE) : GetSysColor(COLOR_WINDOWTEXT));
    CRect line = item->rcItem;
    line.left += 4;
    dc->DrawText(text, line, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_EXPANDTABS);
    // The link font must leave the device context before drawing ends; old stays null when it was
    // never selected.
    if (old)
        dc->SelectObject(old);
    if (item->itemState & ODS_FOCUS)
        dc->DrawFocusRect(&item->rcItem);
}

CHtmlView::CHtmlView()
    : CFormView(static_cast<LPCSTR>(nullptr)), m_pNavigator(std::make_unique<CHtmlNavigator>()),
      m_strLocation(blankPage)
{
}

CHtmlView::~CHtmlView() = default;

BOOL CHtmlView::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, UINT nID, CCreateContext* pContext)
{
    // A window of its own, not a dialog: the form's template is not needed.
    m_pCreateContext = pContext;
    BOOL created = CWnd::Create(lpszClassName, lpszWindowName, dwStyle | WS_CLIPCHILDREN, rect, pParentWnd, nID, pContext);
    m_pCreateContext = nullptr;
    return created;
}

int CHtmlView::OnCreate(LPCREATESTRUCTA lpcs)
{
    if (CFormView::OnCreate(lpcs) == -1)
        return -1;
    // LBS_HASSTRINGS makes the owner-drawn list keep the row texts, which DrawItem reads back with
    // GetText.
    if (!m_pageList.CreateEx(0, "LISTBOX", nullptr,
                             WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY | LBS_OWNERDRAWFIXED |
                                 LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT,
                             CRect(0, 0, lpcs->cx, lpcs->cy), this, IdPage))
        return -1;
    auto* font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    m_pageList.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    LOGFONTA logFont{};
    // The link font is the list's own font with underlining added, so linked and plain rows have
    // the same face and size.
    GetObjectA(font, sizeof(logFont), &logFont);
    logFont.lfUnderline = TRUE;
    m_pageList.m_linkFont.CreateFontIndirect(&logFont);
    CClientDC dc(&m_pageList);
    HGDIOBJ old = dc.SelectObject(font);
    TEXTMETRICA metrics;
    dc.GetTextMetrics(&metrics);
    dc.SelectObject(old);
    // An owner-drawn list does not take its row height from the font, so it is set here: a text
    // height of 13 gives rows of 15 pixels.
    m_pageList.SendMessage(LB_SETITEMHEIGHT, 0, metrics.tmHeight + 2);
    return 0;
}

void CHtmlView::OnSize(UINT nType, int cx, int cy)
{
    CFormView::OnSize(nType, cx, cy);
    if (m_pageList.m_hWnd)
        m_pageList.MoveWindow(0, 0, cx, cy);
}

void CHtmlView::OnSetFocus(CWnd*)
{
    if (m_pageList.m_hWnd)
        m_pageList.SetFocus();
}

void CHtmlView::OnDraw(CDC*) {}

// Calls CView directly and passes over CFormView's step, since the constructor gives the form no
// dialog template.
void CHtmlView::OnInitialUpdate() { CView::OnInitialUpdate(); }

// Skips CFormView's dialog key handling, as the view holds a list and not a form.
BOOL CHtmlView::PreTranslateMessage(MSG* pMsg) { return CWnd::PreTranslateMessage(pMsg); }

// A null argument brings back a default navigator, so m_pNavigator is never null and Navigate2 can
// use it unchecked.
void CHtmlView::SetNavigator(std::unique_ptr<CHtmlNavigator> navigator)
{
    m_pNavigator = navigator ? std::move(navigator) : std::make_unique<CHtmlNavigator>();
}

void CHtmlView::Navigate2(LPCSTR lpszURL, DWORD dwFlags, LPCSTR lpszTargetFrameName, LPCSTR lpszHeaders,
                          LPVOID lpvPostData, DWORD dwPostDataLen)
{
    m_pNavigator->Navigate(*this, lpszURL ? lpszURL : "", dwFlags, lpszTargetFrameName, lpszHeaders, lpvPostData,
                           dwPostDataLen);
}

void CHtmlView::OnBeforeNavigate2(LPCSTR, DWORD, LPCSTR, CByteArray&, LPCSTR, BOOL*) {}

void CHtmlView::OnNavigateError(LPCSTR, LPCSTR, DWORD, BOOL*) {}

void CHtmlView::showPage(LPCSTR url, CHtmlTextPage page)
{
    m_strLocation = url;
    m_page = std::move(page);
    if (!m_pageList.m_hWnd)
        return;
    // Redrawing is off while rows are replaced, which avoids flicker and a repaint per row; it
    // must be turned on again before Invalidate.
    m_pageList.SendMessage(WM_SETREDRAW, FALSE, 0);
    m_pageList.ResetContent();
    CClientDC dc(&m_pageList);
    HGDIOBJ old = dc.SelectObject(GetStockObject(DEFAULT_GUI_FONT));
    int widest = 0;
    for (const CHtmlTextPage::Line& line : m_page.lines)
    {
        int index = m_pageList.AddString(line.text);
        m_pageList.SetItemData(index, line.link.IsEmpty() ? 0 : 1);
        widest = std::max(widest, static_cast<int>(dc.GetTextExtent(line.text).cx));
    }
    dc.SelectObject(old);
    // A list box does not work out its own horizontal range. Text starts 4 pixels in, so a widest
    // line of 300 gives 308 and leaves 4 pixels on the right.
    m_pageList.SendMessage(LB_SETHORIZONTALEXTENT, widest + 8, 0);
    m_pageList.SendMessage(WM_SETREDRAW, TRUE, 0);
    m_pageList.Invalidate();
}

void CHtmlView::showError(LPCSTR url, DWORD error)
{
    CHtmlTextPage page;
    page.title = "Navigation canceled";
    CString code;
    code.Format("The page cannot be displayed (error 0x%08lX).", static_cast<unsigned long>(error));
    page.lines.push_back({code, {}});
    page.lines.push_back({url, {}});
    showPage(url, std::move(page));
}

void CHtmlView::OnPageClick()
{
    int index = m_pageList.GetCurSel();
    if (index < 0 || static_cast<size_t>(index) >= m_page.lines.size())
        return;
    // The link is copied, not referenced, because the navigation may reach showPage, which
    // replaces m_page while the address is still in use.
    CString link = m_page.lines[static_cast<size_t>(index)].link;
    if (!link.IsEmpty())
        Navigate2(link);
}
