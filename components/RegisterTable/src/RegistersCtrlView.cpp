/*
 * Hosts the register grid in a form with four text boxes and a check box, and turns what is typed
 * into search and filter calls on the grid. A change in a box restarts that box's timer; when it
 * fires, the texts are read back from the edit controls, m_boxes decides what follows and apply()
 * carries out the plan it returns. The check box takes the same path without the delay.
 * createView() has a fixed order of form, grid, initial update and layout, and OnDestroy() ends
 * the grid before the form.
 */
#include "RegistersCtrlView.h"

#include "RegisterTableResources.h"

#include "Zfw/Mfc/ResSwitcher.h"

namespace RegisterTable {

namespace {

constexpr int kRowLeft = 5;
constexpr int kRowTop = 6;
// The least height of the row; layout() starts from it and only ever raises it.
constexpr int kFirstRowHeight = 21;
constexpr int kGap = 5;
constexpr int kMinimumBoxWidth = 85;
constexpr int kGridGap = 10;

const SearchBox kAllBoxes[] = {SearchBox::RegistersSearch, SearchBox::RegistersFilter, SearchBox::CategoriesSearch,
                               SearchBox::CategoriesFilter};

UINT controlOf(SearchBox box)
{
    switch (box) {
    case SearchBox::RegistersSearch: return IDC_REGISTERS_SEARCH;
    case SearchBox::RegistersFilter: return IDC_REGISTERS_FILTER;
    case SearchBox::CategoriesSearch: return IDC_CATEGORIES_SEARCH;
    default: return IDC_CATEGORIES_FILTER;
    }
}

std::string windowText(const CWnd& window)
{
    CString text;
    window.GetWindowText(text);
    return static_cast<const char*>(text);
}

// A copy of the font's description, italic or not.
void copyFont(CFont& target, CFont& source, bool italic)
{
    LOGFONTA description{};
    source.GetLogFont(&description);
    description.lfItalic = italic ? TRUE : FALSE;
    // A CFont must be empty before a new font is created in it; on one that is already empty,
    // DeleteObject does nothing.
    target.DeleteObject();
    target.CreateFontIndirect(&description);
}

} // namespace

IMPLEMENT_DYNCREATE(RegistersCtrlView, CFormView)

BEGIN_MESSAGE_MAP(RegistersCtrlView, CFormView)
    ON_WM_SIZE()
    ON_WM_TIMER()
    ON_WM_MOUSEACTIVATE()
    ON_WM_DESTROY()
    ON_BN_CLICKED(IDC_EXPANDED_ONLY, OnExpandedOnlyClicked)
    ON_CONTROL_RANGE(EN_CHANGE, IDC_REGISTERS_SEARCH, IDC_CATEGORIES_FILTER, OnBoxChanged)
    ON_CONTROL_RANGE(EN_SETFOCUS, IDC_REGISTERS_SEARCH, IDC_CATEGORIES_FILTER, OnBoxFocus)
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_REGISTERS_SEARCH, IDC_CATEGORIES_FILTER, OnBoxKillFocus)
END_MESSAGE_MAP()

RegistersCtrlView::RegistersCtrlView() : CFormView(IDD_REGISTERS_VIEW) {}

RegistersCtrlView::RegistersCtrlView(IKV_ElectronicComponentPtr component)
    : CFormView(IDD_REGISTERS_VIEW), m_control(std::make_unique<RegistersCtrl>(component))
{
}

// The extra true picks the grid constructor that loads no registers. Collection and headers are
// set here, before createView() makes the grid's window.
RegistersCtrlView::RegistersCtrlView(IKV_ElectronicComponentPtr component,
                                     const KavrelCtrls::RegistersCtrl::Headers& headers,
                                     const KavrelCtrls::RegisterEntryCollection& collection)
    : CFormView(IDD_REGISTERS_VIEW), m_control(std::make_unique<RegistersCtrl>(component, true))
{
    m_control->setRegisters(collection);
    m_control->setColumnHeaders(headers);
}

RegistersCtrlView::~RegistersCtrlView() = default;

bool RegistersCtrlView::createView(CWnd* parent)
{
    const Zfw::Mfc::ResSwitcher resources;
    CRect client;
    parent->GetClientRect(&client);
    if (!Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, client, parent, IDD_REGISTERS_VIEW, nullptr))
        return false;
    // The grid needs its window before OnInitialUpdate(), which skips fonts and prompts when the
    // grid is not valid.
    if (m_control && !m_control->create(this))
        return false;
    OnInitialUpdate();
    // A size message that arrives during Create finds no valid grid and places nothing, so the
    // first placement is made here.
    layout(client.Width(), client.Height());
    return true;
}

void RegistersCtrlView::DoDataExchange(CDataExchange* pDX)
{
    CFormView::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_REGISTERS_FILTER, m_registersFilter);
    DDX_Control(pDX, IDC_REGISTERS_SEARCH, m_registersSearch);
    DDX_Control(pDX, IDC_CATEGORIES_FILTER, m_categoriesFilter);
    DDX_Control(pDX, IDC_CATEGORIES_SEARCH, m_categoriesSearch);
    DDX_Control(pDX, IDC_EXPANDED_ONLY, m_expandedOnly);
}

CEdit& RegistersCtrlView::editOf(SearchBox box)
{
    switch (box) {
    case SearchBox::RegistersSearch: return m_registersSearch;
    case SearchBox::RegistersFilter: return m_registersFilter;
    case SearchBox::CategoriesSearch: return m_categoriesSearch;
    default: return m_categoriesFilter;
    }
}

// The message map covers a whole range of control ids, so an id inside the range that is none of
// the four boxes is turned away here.
bool RegistersCtrlView::boxOfControl(UINT id, SearchBox& box)
{
    for (SearchBox candidate : kAllBoxes) {
        if (controlOf(candidate) == id) {
            box = candidate;
            return true;
        }
    }
    return false;
}

void RegistersCtrlView::OnInitialUpdate()
{
    // A scroll size of zero keeps the form from showing scroll bars; layout() fits the controls to
    // the client area instead.
    SetScrollSizes(MM_TEXT, CSize(0, 0));
    UpdateData(FALSE); // binds the boxes
    if (!m_control || !m_control->isValid()) {
        CFormView::OnInitialUpdate();
        return;
    }
    CFont gridFont;
    m_control->getTreeCtrl().createFont(gridFont);
    // The copies are members because a window keeps only the handle of the font it is given; the
    // local fonts are deleted on return.
    copyFont(m_textFont, gridFont, false);
    copyFont(m_promptFont, gridFont, true);
    for (SearchBox box : kAllBoxes)
        showPrompt(box);
    // Without categories in the grid, only the two register boxes stay usable.
    if (!m_control->isShowCategories()) {
        m_expandedOnly.EnableWindow(FALSE);
        m_categoriesSearch.EnableWindow(FALSE);
        m_categoriesFilter.EnableWindow(FALSE);
    }
    CFont headerFont;
    m_control->getTreeCtrl().createHeaderFont(headerFont);
    copyFont(m_labelFont, headerFont, false);
    for (UINT label : {IDC_CATEGORIES_LABEL, IDC_REGISTERS_LABEL, IDC_EXPANDED_ONLY}) {
        if (CWnd* window = GetDlgItem(label))
            window->SetFont(&m_labelFont);
    }
    CFormView::OnInitialUpdate();
}

void RegistersCtrlView::showPrompt(SearchBox box)
{
    CEdit& edit = editOf(box);
    edit.SetFont(&m_promptFont);
    m_boxes.setText(box, SearchBoxes::promptOf(box));
    // Announced before the text is set, because the edit control can send its change notification
    // from within SetWindowText, and OnBoxChanged then asks m_boxes whether to start a timer.
    m_boxes.programmaticChange();
    edit.SetWindowText(SearchBoxes::promptOf(box));
}

void RegistersCtrlView::readTexts()
{
    for (SearchBox box : kAllBoxes) {
        // The handle check passes over boxes that are not bound yet or whose window is already
        // gone.
        if (::IsWindow(editOf(box).m_hWnd))
            m_boxes.setText(box, windowText(editOf(box)));
    }
}

bool RegistersCtrlView::expandedOnly() const
{
    return m_expandedOnly.GetCheck() == BST_CHECKED;
}

// Each accepted change starts the wait again, so several changes closer together than kDelay lead
// to one call on the grid, kDelay after the last. Each box has its own timer, so typing in one
// does not hold up another.
void RegistersCtrlView::OnBoxChanged(UINT id)
{
    SearchBox box;
    if (!boxOfControl(id, box) || !m_boxes.onTextChanged())
        return;
    KillTimer(SearchBoxes::timerOf(box));
    SetTimer(SearchBoxes::timerOf(box), SearchBoxes::kDelay, nullptr);
}

void RegistersCtrlView::OnBoxFocus(UINT id)
{
    SearchBox box;
    if (!boxOfControl(id, box))
        return;
    // m_boxes decides from its own copies of the texts, so they are brought up to date before it
    // is asked.
    readTexts();
    if (m_boxes.onFocusGained(box)) {
        editOf(box).SetFont(&m_textFont);
        editOf(box).SetWindowText("");
    }
}

void RegistersCtrlView::OnBoxKillFocus(UINT id)
{
    SearchBox box;
    if (!boxOfControl(id, box))
        return;
    readTexts();
    if (m_boxes.onFocusLost(box)) {
        editOf(box).SetFont(&m_promptFont);
        editOf(box).SetWindowText(SearchBoxes::promptOf(box));
    }
}

void RegistersCtrlView::OnTimer(UINT_PTR nIDEvent)
{
    SearchBox box;
    if (!SearchBoxes::boxOfTimer(static_cast<unsigned>(nIDEvent), box)) {
        CFormView::OnTimer(nIDEvent);
        return;
    }
    // Windows timers repeat until they are killed; this one is meant to fire once for each pause
    // in typing.
    KillTimer(nIDEvent);
    readTexts();
    apply(m_boxes.onTimer(box));
}

void RegistersCtrlView::OnExpandedOnlyClicked()
{
    readTexts();
    apply(m_boxes.onExpandedOnlyClicked());
}

void RegistersCtrlView::apply(const SearchPlan& plan)
{
    for (SearchBox box : plan.promptsRestored) {
        editOf(box).SetFont(&m_promptFont);
        editOf(box).SetWindowText(SearchBoxes::promptOf(box));
    }
    if (!m_control)
        return;
    const bool expanded = expandedOnly();
    for (const auto& [call, box] : plan.calls) {
        // Taken from m_boxes and not from the edit control, whose content the loop above may just
        // have replaced with the prompt.
        const ztk::string text = m_boxes.text(box);
        switch (call) {
        case GridCall::Search: m_control->on_edit_search(text, expanded); break;
        case GridCall::Filter: m_control->on_edit_filter(text, expanded); break;
        case GridCall::SearchCategory: m_control->on_edit_search_cat(text); break;
        case GridCall::FilterCategory: m_control->on_edit_filter_cat(text); break;
        }
    }
}

// Ctrl+C, Ctrl+V and Ctrl+X in the two register boxes are posted to the box as clipboard messages
// and stop here, before the frame windows can treat the keys as accelerators. Other keys, and the
// category boxes, take the usual path.
BOOL RegistersCtrlView::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && (GetKeyState(VK_CONTROL) & 0x8000)) {
        const HWND focus = ::GetFocus();
        const bool registerBox = focus && (focus == m_registersSearch.m_hWnd || focus == m_registersFilter.m_hWnd);
        const UINT clipboard = pMsg->wParam == 'C' ? WM_COPY : pMsg->wParam == 'V' ? WM_PASTE
                               : pMsg->wParam == 'X' ? WM_CUT : 0;
        if (registerBox && clipboard) {
            ::PostMessageA(focus, clipboard, 0, 0);
            return TRUE;
        }
    }
    return CFormView::PreTranslateMessage(pMsg);
}

BOOL RegistersCtrlView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The grid is asked first because a child control is not on MFC's normal command route;
    // without this its menu commands, such as the register dump, would not reach it.
    if (m_control && m_control->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return CFormView::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

int RegistersCtrlView::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message)
{
    // Leaves out the base handling, which would make this view active and could take the focus
    // from the open editor. The click itself is still delivered.
    if (m_control && m_control->isInlineEditorActive())
        return MA_NOACTIVATE;
    return CFormView::OnMouseActivate(pDesktopWnd, nHitTest, message);
}

void RegistersCtrlView::OnDestroy()
{
    // Runs the grid's destructor, which unregisters it and may store its column layout, while the
    // form's window still exists. Messages that arrive later find m_control empty, hence the tests
    // for it elsewhere.
    m_control.reset();
    CFormView::OnDestroy();
}

void RegistersCtrlView::OnSize(UINT nType, int cx, int cy)
{
    CFormView::OnSize(nType, cx, cy);
    SetScrollSizes(MM_TEXT, CSize(0, 0));
    layout(cx, cy);
}

void RegistersCtrlView::layout(int cx, int cy)
{
    if (!::IsWindow(m_hWnd) || !m_control || !m_control->isValid() || cx <= 0 || cy <= 0)
        return;
    int x = kRowLeft;
    int rowHeight = kFirstRowHeight;
    // A label is as wide as its text; the check box adds its box.
    auto place = [&](UINT id, bool isLabel, int extra = 0) {
        CWnd* control = GetDlgItem(id);
        if (!control)
            return;
        CRect current;
        control->GetWindowRect(&current);
        int width = current.Width();
        // The row height carries over from control to control: starting at 21, controls 18, 24 and
        // 20 high become 21, 24 and 24. Earlier controls are not raised afterwards.
        int height = std::max(rowHeight, static_cast<int>(current.Height()));
        if (isLabel) {
            CClientDC dc(control);
            // The text has to be measured in the control's own font, and the old font must be back
            // in the device context before that is released.
            CFont* old = dc.SelectObject(control->GetFont());
            TEXTMETRICA metrics{};
            dc.GetTextMetrics(&metrics);
            const CSize extent = dc.GetTextExtent(CString(windowText(*control).c_str()));
            dc.SelectObject(old);
            width = extent.cx - metrics.tmOverhang + extra;
            height = std::max(height, static_cast<int>(extent.cy));
        } else {
            // A box 60 wide becomes 85, and one 120 wide stays as it is.
            width = std::max(width, kMinimumBoxWidth);
        }
        rowHeight = height;
        control->SetWindowPos(nullptr, x, kRowTop, width, height, SWP_NOZORDER | SWP_NOREDRAW);
        x += width;
    };
    place(IDC_CATEGORIES_LABEL, true);
    place(IDC_CATEGORIES_SEARCH, false);
    x += kGap;
    place(IDC_CATEGORIES_FILTER, false);
    x += kGap;
    place(IDC_REGISTERS_LABEL, true);
    place(IDC_REGISTERS_SEARCH, false);
    x += kGap;
    place(IDC_REGISTERS_FILTER, false);
    x += kGap;
    // The check mark's width and 4 more pixels are added, as the text extent does not include the
    // box.
    place(IDC_EXPANDED_ONLY, true, GetSystemMetrics(SM_CXMENUCHECK) + 4);
    // Width: the client width less the left margin; height: what the row and the gap leave.
    const CRect grid(kRowLeft, rowHeight + kGridGap, cx, cy);
    // The grid's top is counted from the row height alone, while the row itself starts at kRowTop.
    // With a height of 21 the row ends at 27 and the grid starts at 31, which leaves 4 pixels
    // between them.
    m_control->MoveWindow(&grid, TRUE);
}

} // namespace RegisterTable
