/*
 * Hosts the register grid in a form with a search and a filter box and passes input on to the
 * grid's control. createView makes the form, then the grid, then triggers the initial update,
 * which binds the boxes, copies the fonts and lays everything out. Edits restart a timer, and its
 * expiry hands the box's text to the control. The control is absent after dynamic creation and
 * after the window is destroyed, so the handlers test for it.
 */
#include "RegistersCtrlView.h"

#include "DocumentExport.h"
#include "RegisterSheetIds.h"
#include "RegisterSheetResources.h"

namespace RegisterDocument {

IMPLEMENT_DYNCREATE(RegistersCtrlView, CFormView)

BEGIN_MESSAGE_MAP(RegistersCtrlView, CFormView)
    ON_WM_SIZE()
    ON_WM_TIMER()
    ON_WM_MOUSEACTIVATE()
    ON_EN_CHANGE(IDC_REGISTERSHEET_SEARCH, OnSearchChanged)
    ON_EN_CHANGE(IDC_REGISTERSHEET_FILTER, OnFilterChanged)
    ON_COMMAND(MID_REGISTER_EXPORT_DOCUMENT, OnExportDocument)
    ON_UPDATE_COMMAND_UI(MID_REGISTER_EXPORT_DOCUMENT, OnUpdateExportDocument)
END_MESSAGE_MAP()

RegistersCtrlView::RegistersCtrlView() : CFormView(IDD_REGISTERSHEET_VIEW) {}

RegistersCtrlView::RegistersCtrlView(RegisterSheet& document)
    : CFormView(IDD_REGISTERSHEET_VIEW), m_control(std::make_unique<RegistersCtrl>(document))
{
}

RegistersCtrlView::RegistersCtrlView(RegisterSheet& document, const RegisterSheet::Headers& headers,
                                     const KavrelCtrls::RegisterEntryCollection& registers)
    : CFormView(IDD_REGISTERSHEET_VIEW),
      m_control(std::make_unique<RegistersCtrl>(document, RegistersCtrl::SelectionFrame{}))
{
    // The control was already constructed on this document in the initializer list; its window
    // follows later, in createView.
    document.registers() = registers;
    document.headers().clear();
    // Creates new header objects, so changes in this document do not reach the headers of the
    // source.
    for (const auto& header : headers)
        document.headers().emplace_back(new KavrelCtrls::ColumnHeader(header->name, header->width, header->columnId));
}

RegistersCtrlView::~RegistersCtrlView() = default;

bool RegistersCtrlView::createView(CWnd* parent)
{
    // The form starts with an empty rectangle, and layout does nothing until it has been given a
    // size.
    if (!Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), parent, IDD_REGISTERSHEET_VIEW, nullptr))
        return false;
    if (m_control && !m_control->create(this))
        return false;
    // Sent directly, so OnInitialUpdate has finished before this returns. It must follow the
    // control's creation, because copyFonts and layout use the grid.
    SendMessage(WM_INITIALUPDATE);
    return true;
}

void RegistersCtrlView::DoDataExchange(CDataExchange* exchange)
{
    CFormView::DoDataExchange(exchange);
    DDX_Control(exchange, IDC_REGISTERSHEET_FILTER, m_filterBox);
    DDX_Control(exchange, IDC_REGISTERSHEET_SEARCH, m_searchBox);
}

void RegistersCtrlView::PostNcDestroy()
{
    // The base version is left out on purpose: CView's would delete the view object here, while
    // the wrapper still owns it.
    m_control.reset();
}

BOOL RegistersCtrlView::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    // The control sees each command first; the form's own message map gets what it leaves.
    if (m_control && m_control->OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    return CFormView::OnCmdMsg(id, code, extra, handlerInfo);
}

// ---- layout and fonts ----

void RegistersCtrlView::OnInitialUpdate()
{
    // The default binds the boxes, which the fonts go to.
    CFormView::OnInitialUpdate();
    // A form view otherwise scrolls over the size of its template. Here layout fits the controls
    // to the window, so no scroll range is wanted.
    SetScrollSizes(MM_TEXT, CSize(0, 0));
    // Before layout, which measures the search box's font to find the row height.
    copyFonts();
    layout();
}

// Gives the boxes the grid's font and the labels its header font. The copies are members because a
// window does not own the font it is set to: the local fonts end with this function, while the
// windows go on drawing.
void RegistersCtrlView::copyFonts()
{
    if (!m_control)
        return;
    CFont gridFont;
    CFont headerFont;
    m_control->getTreeCtrl().createFont(gridFont);
    m_control->getTreeCtrl().createHeaderFont(headerFont);
    LOGFONTA description{};
    // The old font has to go first, since CreateFontIndirect needs a CFont that holds no handle.
    m_editFont.DeleteObject();
    if (gridFont.GetSafeHandle() && gridFont.GetLogFont(&description))
        m_editFont.CreateFontIndirect(&description);
    m_labelFont.DeleteObject();
    if (headerFont.GetSafeHandle() && headerFont.GetLogFont(&description))
        m_labelFont.CreateFontIndirect(&description);
    if (m_editFont.GetSafeHandle()) {
        m_searchBox.SetFont(&m_editFont);
        m_filterBox.SetFont(&m_editFont);
    }
    if (m_labelFont.GetSafeHandle()) {
        for (const int label : {IDC_REGISTERSHEET_SEARCH_LABEL, IDC_REGISTERSHEET_FILTER_LABEL})
            if (CWnd* window = GetDlgItem(label))
                window->SetFont(&m_labelFont);
    }
}

void RegistersCtrlView::OnSize(UINT type, int cx, int cy)
{
    CFormView::OnSize(type, cx, cy);
    layout();
}

void RegistersCtrlView::layout()
{
    // Size messages also arrive while the form is being created, before the boxes are bound to
    // their windows.
    if (!m_hWnd || !m_control || !m_searchBox.GetSafeHwnd())
        return;
    CWnd* grid = m_control->getTreeCtrl().getWnd();
    CRect client;
    GetClientRect(&client);
    if (!grid || !grid->GetSafeHwnd() || client.IsRectEmpty())
        return;
    TEXTMETRICA metrics{};
    {
        CClientDC dc(&m_searchBox);
        CFont* font = m_searchBox.GetFont();
        // The previous font is put back below, since a device context should not be released with
        // a foreign font selected.
        CFont* previous = font ? dc.SelectObject(font) : nullptr;
        dc.GetTextMetrics(&metrics);
        if (previous)
            dc.SelectObject(previous);
    }
    // The row follows the font height. With h = 13 the boxes cover 4 to 23, the labels 7 to 24 and
    // the grid starts at 27; a client 300 high leaves it 273.
    const int h = metrics.tmHeight;
    grid->MoveWindow(0, h + 14, client.Width(), client.Height() - h - 14);
    if (CWnd* label = GetDlgItem(IDC_REGISTERSHEET_SEARCH_LABEL))
        label->MoveWindow(4, 7, 50, h + 4);
    // Horizontal places are fixed pixels whatever the width: search label 4 to 54, its box 58 to
    // 188, filter label 212 to 250, its box 254 to 384.
    m_searchBox.MoveWindow(58, 4, 130, h + 6);
    if (CWnd* label = GetDlgItem(IDC_REGISTERSHEET_FILTER_LABEL))
        label->MoveWindow(212, 7, 38, h + 4);
    m_filterBox.MoveWindow(254, 4, 130, h + 6);
}

// ---- delayed search and filter ----

void RegistersCtrlView::OnSearchChanged()
{
    // Restarting the timer counts the delay from the last change: edits at 0, 200 and 400 ms give
    // one search at about 900 ms.
    KillTimer(kSearchTimer);
    SetTimer(kSearchTimer, kDelay, nullptr);
}

void RegistersCtrlView::OnFilterChanged()
{
    KillTimer(kFilterTimer);
    SetTimer(kFilterTimer, kDelay, nullptr);
}

ztk::string RegistersCtrlView::boxText(CEdit& box) const
{
    CString text;
    box.GetWindowText(text);
    return ztk::string(static_cast<const char*>(text));
}

void RegistersCtrlView::OnTimer(UINT_PTR id)
{
    if (id == kSearchTimer) {
        // Windows timers repeat until they are killed; stopping this one before the search makes
        // it fire once per pause.
        KillTimer(kSearchTimer);
        if (m_control)
            m_control->on_edit_search(boxText(m_searchBox), false);
        return;
    }
    if (id == kFilterTimer) {
        KillTimer(kFilterTimer);
        if (m_control)
            m_control->on_edit_filter(boxText(m_filterBox), false);
        return;
    }
    CFormView::OnTimer(id);
}

// ---- keys and activation ----

BOOL RegistersCtrlView::PreTranslateMessage(MSG* message)
{
    // The high bit of GetKeyState tells that Ctrl is down.
    if (message->message == WM_KEYDOWN && (GetKeyState(VK_CONTROL) & 0x8000)) {
        const HWND focus = ::GetFocus();
        const bool inBox = focus && (focus == m_searchBox.GetSafeHwnd() || focus == m_filterBox.GetSafeHwnd());
        UINT clipboard = 0;
        // For letter keys the virtual key code equals the capital letter, so the state of Shift or
        // Caps Lock makes no difference.
        switch (message->wParam) {
        case 'C':
            clipboard = WM_COPY;
            break;
        case 'V':
            clipboard = WM_PASTE;
            break;
        case 'X':
            clipboard = WM_CUT;
            break;
        default:
            break;
        }
        // Answering TRUE ends the handling of the key, so it cannot also act as an accelerator for
        // another command. With the focus elsewhere the key takes the normal way.
        if (inBox && clipboard) {
            ::PostMessageA(focus, clipboard, 0, 0);
            return TRUE;
        }
    }
    return CFormView::PreTranslateMessage(message);
}

int RegistersCtrlView::OnMouseActivate(CWnd* desktop, UINT hitTest, UINT message)
{
    // Activating the view would take the focus from the open inline editor. MA_NOACTIVATE prevents
    // that and still lets the click through.
    if (m_control && m_control->isInlineEditorActive())
        return MA_NOACTIVATE;
    return CView::OnMouseActivate(desktop, hitTest, message);
}

} // namespace RegisterDocument

namespace RegisterDocument {

// ---- export ----

void RegistersCtrlView::OnExportDocument()
{
    if (m_control)
        exportDocument(this, m_control->getCollection());
}

void RegistersCtrlView::OnUpdateExportDocument(CCmdUI* command)
{
    // Depends only on the control being there; an empty collection leaves the command enabled.
    command->Enable(m_control != nullptr);
}

} // namespace RegisterDocument
