/*
 * Shows the hex editor below a row of controls and turns their events into calls on one data
 * cache, which the editor and the transfer dialogs share. createView makes the windows, after
 * which setMemoryAccessor can read the address range and pass it to the cache and the editor.
 * Edits are either written at once or held as pending bytes until they are written or discarded,
 * and the cache's own mode, not the check box, decides which.
 */
#include "MemoryView.h"

#include "AddressText.h"
#include "FileBufferDlg.h"
#include "MemoryPaneIds.h"
#include "MemoryPaneResources.h"

#include <afx/EnterIdle.h>

namespace MemoryPane {

namespace {

constexpr DWORD kLabelStyle = 0x50000001;
constexpr DWORD kAddressBoxStyle = 0x50210102;
constexpr DWORD kRefreshStyle = 0x50010F01;
constexpr DWORD kWriteImmediatelyStyle = 0x50010F03;
constexpr DWORD kWriteDataStyle = 0x50010C00;
constexpr int kLabelGap = 4;
constexpr int kButtonGap = 5;
constexpr int kEditorGap = 12;
constexpr LONG kMinimumWidth = 500;
constexpr LONG kMinimumHeight = 200;

CSize windowSize(const CWnd& window)
{
    CRect rect;
    window.GetWindowRect(&rect);
    return rect.Size();
}

} // namespace

// ---- CTabComboBox ----

BOOL CTabComboBox::PreTranslateMessage(MSG* message)
{
    // MFC offers a key message to the parents of the focused window too, so the combo box sees
    // keys typed into its edit field. Returning TRUE consumes the key before the windows further
    // up can treat it as a shortcut.
    if (message->message == WM_KEYDOWN) {
        if (message->wParam == VK_RETURN) {
            if (onEnter)
                onEnter();
            return TRUE;
        }
        // A negative value means that the key is down. Control with any other letter goes on to
        // the base class.
        if (::GetKeyState(VK_CONTROL) < 0) {
            UINT clipboardMessage = 0;
            switch (message->wParam) {
            case 'C': clipboardMessage = WM_COPY; break;
            case 'V': clipboardMessage = WM_PASTE; break;
            case 'X': clipboardMessage = WM_CUT; break;
            case 'Z': clipboardMessage = WM_UNDO; break;
            default: break;
            }
            if (clipboardMessage) {
                PostMessage(clipboardMessage);
                return TRUE;
            }
        }
    }
    return CComboBox::PreTranslateMessage(message);
}

// ---- MemoryView ----

BEGIN_MESSAGE_MAP(MemoryView, CFormView)
    ON_WM_SIZE()
    ON_WM_GETMINMAXINFO()
    ON_WM_ENTERIDLE()
    ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
    ON_COMMAND(kRefreshId, OnRefresh)
    ON_COMMAND(kWriteImmediatelyId, OnWriteImmediately)
    ON_COMMAND(kWriteDataId, OnWriteData)
    ON_UPDATE_COMMAND_UI(kWriteDataId, OnUpdateWriteData)
    ON_COMMAND(MID_ACTIVE_TASK_CANCEL_CANCEL, OnCancelTasks)
    ON_UPDATE_COMMAND_UI(MID_ACTIVE_TASK_CANCEL_CANCEL, OnUpdateCancelTasks)
    ON_COMMAND(MID_MEMORY_UPLOAD, OnUpload)
    ON_UPDATE_COMMAND_UI(MID_MEMORY_UPLOAD, OnUpdateTransfer)
    ON_COMMAND(MID_MEMORY_DOWNLOAD, OnDownload)
    ON_UPDATE_COMMAND_UI(MID_MEMORY_DOWNLOAD, OnUpdateTransfer)
END_MESSAGE_MAP()

MemoryView::MemoryView() : CFormView(IDD_MEMORY_VIEW)
{
    m_addressBox.onEnter = [this] { goToTypedAddress(); };
}

MemoryView::~MemoryView()
{
    // Detached before the members are destroyed, so that a late change in the data does not call
    // into a view being torn down.
    m_data.SetChangeNotification(nullptr);
}

bool MemoryView::createView(CWnd* parent)
{
    if (!Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), parent, kViewId, nullptr))
        return false;
    // The sizes given here are kept, while the positions are replaced: layOut measures each
    // control and moves it. The chain stops at the first control that cannot be created.
    return m_label.Create("Address:", kLabelStyle, CRect(0, 0, 60, 24), this, kLabelId) &&
           m_addressBox.Create(kAddressBoxStyle, CRect(0, 0, 150, 300), this, kAddressBoxId) &&
           m_refresh.Create("Refresh", kRefreshStyle, CRect(0, 0, 110, 24), this, kRefreshId) &&
           m_writeImmediately.Create("Write Immediately", kWriteImmediatelyStyle, CRect(0, 0, 150, 24), this,
                                     kWriteImmediatelyId) &&
           m_writeData.Create("Write Data", kWriteDataStyle, CRect(0, 0, 110, 24), this, kWriteDataId) &&
           m_editor.Create(CRect(0, 0, 0, 0), this);
}

void MemoryView::setMemoryAccessor(const kcl::GIT_Ptr<IKV_MemoryAccessor>& accessor)
{
    m_accessor = accessor;
    const IKV_MemoryAccessorPtr memory(accessor.get(), false);
    if (!memory)
        _com_issue_error(E_NOINTERFACE);
    long start = 0;
    long end = 0;
    // Both ends are read before anything is passed on, so a failure raises with the cache, the
    // range and the editor unchanged.
    HRESULT hr = memory->get_StartMemory(&start);
    if (SUCCEEDED(hr))
        hr = memory->get_EndMemory(&end);
    if (FAILED(hr))
        _com_issue_errorex(hr, memory, IID_IKV_MemoryAccessor);
    m_data.SetAccessor(memory);
    // COM delivers the addresses as signed longs. The cast restores the upper half of the address
    // space: -2147483648 becomes 0x80000000.
    m_start = static_cast<uint32_t>(start);
    m_end = static_cast<uint32_t>(end);
    m_editor.SetAddressRange(m_start, m_end);
    m_editor.GoToAddress(m_start);
}

void MemoryView::OnInitialUpdate()
{
    CFont* font = CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)));
    for (CWnd* control : {static_cast<CWnd*>(&m_label), static_cast<CWnd*>(&m_addressBox),
                          static_cast<CWnd*>(&m_refresh), static_cast<CWnd*>(&m_writeImmediately),
                          static_cast<CWnd*>(&m_writeData)})
        control->SetFont(font);
    // OnWriteImmediately flips the mode of m_data without looking at the check mark, so the two
    // have to start out in agreement.
    m_writeImmediately.SetCheck(BST_CHECKED);
    m_editor.SetData(&m_data);
    if (m_editor.GetParent() != this)
        m_editor.SetParent(this);
    m_writeData.EnableWindow(!m_data.IsWriteImmediately());
    CFormView::OnInitialUpdate();
    // Posted, so the layout runs after the initial update has finished. The message carries no
    // size, which does no harm because layOut reads the client area itself.
    PostMessage(WM_SIZE);
}

void MemoryView::OnSize(UINT type, int cx, int cy)
{
    CFormView::OnSize(type, cx, cy);
    // An empty scroll size keeps the form view from showing scroll bars of its own; the editor
    // takes up the remaining space instead.
    SetScrollSizes(MM_TEXT, CSize(0, 0));
    layOut();
}

void MemoryView::layOut()
{
    CRect client;
    GetClientRect(&client);
    // Size messages already arrive while createView is running. The editor is created last, so its
    // handle shows that the other controls exist too.
    if (!m_editor.m_hWnd || client.IsRectEmpty())
        return;
    int x = 0;
    int gap = 0;
    // The gap is added before a control, and only the one after the label is narrower. With the
    // widths from createView, the controls start at 0, 64, 219, 334 and 489.
    for (CWnd* control : {static_cast<CWnd*>(&m_label), static_cast<CWnd*>(&m_addressBox),
                          static_cast<CWnd*>(&m_refresh), static_cast<CWnd*>(&m_writeImmediately),
                          static_cast<CWnd*>(&m_writeData)}) {
        const CSize size = windowSize(*control);
        x += gap;
        control->MoveWindow(x, kRowTop, size.cx, size.cy);
        x += size.cx;
        gap = control == &m_label ? kLabelGap : kButtonGap;
    }
    // A button height of 24 puts the editor at 36. In a client area lower than that its height
    // becomes 0, not negative.
    const int top = windowSize(m_refresh).cy + kEditorGap;
    m_editor.MoveWindow(0, top, client.Width(), std::max(0, client.Height() - top));
}

void MemoryView::OnGetMinMaxInfo(MINMAXINFO* info)
{
    info->ptMinTrackSize.x = kMinimumWidth;
    info->ptMinTrackSize.y = kMinimumHeight;
}

// Windows sends this while a modal dialog or a menu waits for input, so the buttons stay current
// then too.
void MemoryView::OnEnterIdle(UINT, CWnd*)
{
    UpdateDialogControls(this, FALSE);
}

LRESULT MemoryView::OnIdleUpdateCmdUI(WPARAM, LPARAM)
{
    // TRUE lets MFC disable controls that have no command handler; the pass in OnEnterIdle leaves
    // those alone.
    UpdateDialogControls(this, TRUE);
    return 0;
}

void MemoryView::goToTypedAddress()
{
    CString text;
    m_addressBox.GetWindowText(text);
    const std::optional<uint32_t> typed = parseAddressText(text);
    if (!typed)
        return;
    // An address outside the range moves to the nearest end and is not added to the list. For a
    // range of 0x100 to 0x1FF, 0x50 goes to 0x100 and 0x300 to 0x1FF.
    uint32_t address = *typed;
    if (address < m_start) {
        address = m_start;
    } else if (address > m_end) {
        address = m_end;
    } else if (m_addressBox.FindString(-1, text) == CB_ERR) {
        m_addressBox.AddString(text);
    }
    m_editor.GoToAddress(address);
}

void MemoryView::OnRefresh()
{
    // Edits not yet written are given up before the refresh.
    m_data.DiscardPending();
    m_data.Refresh();
}

void MemoryView::writePendingQuietly()
{
    try {
        m_data.WritePending();
    } catch (...) {
        // The pending bytes stay in the cache.
    }
}

void MemoryView::OnWriteImmediately()
{
    // The new mode is the opposite of the current one. Pending bytes are written before the
    // switch, which goes ahead even if that write fails, and the editor's open edit is committed
    // afterwards, under the new mode.
    const bool immediately = !m_data.IsWriteImmediately();
    if (immediately)
        writePendingQuietly();
    m_writeData.EnableWindow(!immediately);
    m_data.SetWriteImmediately(immediately);
    m_editor.CommitEdit();
}

void MemoryView::OnWriteData()
{
    if (!m_data.IsWriteImmediately())
        writePendingQuietly();
}

void MemoryView::OnUpdateWriteData(CCmdUI* cmdUI)
{
    cmdUI->Enable(!m_data.IsWriteImmediately());
}

void MemoryView::OnCancelTasks()
{
    m_data.Cancel();
}

void MemoryView::OnUpdateCancelTasks(CCmdUI* cmdUI)
{
    cmdUI->Enable(m_data.IsBusy());
}

void MemoryView::runTransferDialog(int mode)
{
    // The dialog works on the view's own cache, which outlives it because DoModal returns only
    // once the dialog has closed.
    FileBufferDlg dialog(&m_data, mode, this);
    dialog.DoModal();
}

void MemoryView::OnUpload()
{
    runTransferDialog(FileBufferDlg::kUpload);
}

void MemoryView::OnDownload()
{
    runTransferDialog(FileBufferDlg::kDownload);
}

void MemoryView::OnUpdateTransfer(CCmdUI* cmdUI)
{
    cmdUI->Enable(!m_accessor.empty());
}

} // namespace MemoryPane
