/*
 * Shows a modal message box whose buttons and icon are chosen by flag bits. OnInitDialog measures
 * the text, the icon and one button with the live controls, lets prompt::layout compute the
 * places, and then moves the controls there. A button press or a cancel stores the result in the
 * dialog, and messageBox reads it after DoModal returns.
 */
#include "Zfw/Mfc/MessageBoxDialog.h"

#include <algorithm>

#include "PromptLayout.h"
#include "Resource.h"
#include "Zfw/Mfc/ResSwitcher.h"

namespace Zfw {
namespace Mfc {

namespace {
const UINT kIconFrameId = 0xFFFF;
const DWORD kIconFrameStyle = 0x50000203;  // a visible child static with a centred icon
const int kIconPlace = 10;
} // namespace

// Flags that select no button give eNothingShown without opening a dialog that could not be
// answered. The resource switcher is declared before the dialog, so it is still in place while the
// dialog runs and is destroyed.
MessageBoxDialog::MessageBoxResult MessageBoxDialog::messageBox(const ztk::string& message, const ztk::string& caption,
                                                                unsigned long flags, HICON icon)
{
    ResSwitcher resources;
    PromptDlg dialog(message, caption, flags, icon);
    if (dialog.getShownButtons().empty())
        return eNothingShown;
    dialog.DoModal();
    return dialog.getResult();
}

BEGIN_MESSAGE_MAP(MessageBoxDialog::PromptDlg, CDialog)
    ON_COMMAND_RANGE(IDC_PROMPT_FIRST_BUTTON, IDC_PROMPT_LAST_BUTTON, OnButton)
END_MESSAGE_MAP()

MessageBoxDialog::PromptDlg::PromptDlg(const ztk::string& message, const ztk::string& caption, unsigned long flags,
                                       HICON icon)
    : CDialog(IDD), message(message), caption(caption), icon(icon ? ::CopyIcon(icon) : nullptr), result(eCancel),
      flags(flags), shownButtons(prompt::shownButtons(flags)), tabReplacement("    ")
{
}

// Destroys the copy made in the constructor; the caller keeps its own handle. The standard icon
// from OnInitDialog is not stored in this member, as a shared system icon must not be destroyed.
MessageBoxDialog::PromptDlg::~PromptDlg()
{
    if (icon)
        ::DestroyIcon(icon);
}

BOOL MessageBoxDialog::PromptDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(caption.size() ? caption.c_str() : AfxGetAppName());
    ztk::string text = prompt::expandTabs(message);
    CWnd* textControl = GetDlgItem(IDC_PROMPT_TEXT);
    textControl->SetWindowText(text.c_str());

    SIZE iconSize = {::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON)};
    iconFrame.Create("icon frame", kIconFrameStyle, CRect(CPoint(kIconPlace, kIconPlace), CSize(iconSize)), this,
                     kIconFrameId);
    // An icon given by the caller wins over the icon bits in the flags.
    HICON shown = icon;
    if (!shown)
        if (LPCSTR standard = prompt::standardIcon(flags))
            shown = ::LoadIcon(nullptr, standard);
    if (shown)
        iconFrame.SetIcon(shown);
    // The code below calls front(), which needs at least one button.
    if (shownButtons.empty())
        return FALSE;

    prompt::Measures measures{};
    if (shown) {
        CRect frame;
        iconFrame.GetClientRect(&frame);
        measures.icon = {frame.Width(), frame.Height()};
    }
    CClientDC dc(textControl);
    // A fresh device context has the system font. The control's own font is selected so that the
    // measured extents match what it will draw, and the old one goes back before the context is
    // released.
    HGDIOBJ oldFont = ::SelectObject(dc.m_hDC, reinterpret_cast<HFONT>(textControl->SendMessage(WM_GETFONT)));
    for (const ztk::string& line : prompt::measuredLines(text)) {
        SIZE size = {0, 0};
        // An empty string is left here just for an empty last line, which then adds neither width
        // nor height.
        if (line.size())
            ::GetTextExtentPoint32A(dc.m_hDC, line.c_str(), static_cast<int>(line.size()), &size);
        measures.text.cx = std::max(measures.text.cx, size.cx);
        measures.text.cy += size.cy;
    }
    ::SelectObject(dc.m_hDC, oldFont);
    CWnd* first = GetDlgItem(shownButtons.front());
    // The first button stands for the whole row: the layout takes one button size for them all.
    CRect buttonRect;
    first->GetClientRect(&buttonRect);
    measures.button = {buttonRect.Width(), buttonRect.Height()};
    measures.buttons = static_cast<int>(shownButtons.size());
    prompt::Layout place = prompt::layout(measures);

    if (shown)
        iconFrame.MoveWindow(kIconPlace, kIconPlace, measures.icon.cx, measures.icon.cy);
    textControl->MoveWindow(place.text.x, place.text.y, measures.text.cx, measures.text.cy);
    CRect window, client;
    GetWindowRect(&window);
    GetClientRect(&client);
    // The layout gives a client size, so the borders and title are added. With a client width of
    // 300 and a window 16 wider than its client area, the window becomes 316 wide.
    SetWindowPos(nullptr, 0, 0, place.clientWidth + window.Width() - client.Width(),
                 place.clientHeight + window.Height() - client.Height(), SWP_NOMOVE | SWP_NOZORDER);
    HWND previous = iconFrame.m_hWnd;
    for (size_t i = 0; i < shownButtons.size(); ++i) {
        CWnd* button = GetDlgItem(shownButtons[i]);
        // Each button goes directly behind the previous control in the z-order, which is also a
        // dialog's tab order, so the Tab key follows the row from left to right.
        button->SetWindowPos(CWnd::FromHandle(previous), place.buttons[i].x, place.buttons[i].y, 0, 0,
                             SWP_NOSIZE | SWP_SHOWWINDOW);
        previous = button->m_hWnd;
    }
    GetDlgItem(shownButtons.front())->SetFocus();
    // FALSE tells the dialog manager that the focus is already set; TRUE would let it choose a
    // control itself.
    return FALSE;
}

// The stored result is what messageBox returns; the code given to EndDialog just ends the modal
// loop.
void MessageBoxDialog::PromptDlg::OnButton(UINT nID)
{
    result = static_cast<MessageBoxResult>(prompt::resultOf(nID));
    EndDialog(static_cast<int>(nID));
}

// Reached by the Escape key and the close box, which bypass OnButton.
void MessageBoxDialog::PromptDlg::OnCancel()
{
    result = eCancel;
    CDialog::OnCancel();
}

} // namespace Mfc
} // namespace Zfw
