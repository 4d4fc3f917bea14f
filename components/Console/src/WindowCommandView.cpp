/*
 * Carries a command's output and end report to a window, and works out how many characters fit one
 * line of the output pane. Output is offered to the current print filter first and goes to the
 * window when there is none or its Print fails; the end report goes straight to the window. Each
 * message hands over a BSTR, which a receiver answering nonzero must free.
 */
#include "CommandView.h"

#include "ConsoleIds.h"

namespace Console {

namespace {

constexpr int kFallbackLineWidth = 80;

// Sends a message that carries a new BSTR; frees it when no window took it.
void sendText(HWND window, unsigned int message, WPARAM wParam, BSTR text)
{
    if (!SendMessageW(window, message, wParam, reinterpret_cast<LPARAM>(text)))
        SysFreeString(text);
}

} // namespace

WindowCommandView::WindowCommandView(TerminalData& data, HWND window, HWND outputPane)
    : m_data(data), m_window(window), m_outputPane(outputPane)
{
}

int WindowCommandView::lineWidth()
{
    RECT client{};
    if (!m_outputPane || !GetClientRect(m_outputPane, &client))
        return kFallbackLineWidth;
    const HDC dc = GetDC(m_outputPane);
    if (!dc)
        return kFallbackLineWidth;
    // A DC from GetDC starts with the system font, so the pane's own is selected for measuring and
    // put back before release.
    const HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageW(m_outputPane, WM_GETFONT, 0, 0));
    const HGDIOBJ previous = font ? SelectObject(dc, font) : nullptr;
    SIZE zero{};
    const BOOL measured = GetTextExtentPoint32W(dc, L"0", 1, &zero);
    if (previous)
        SelectObject(dc, previous);
    ReleaseDC(m_outputPane, dc);
    if (!measured || zero.cx <= 0)
        return kFallbackLineWidth;
    // Whole characters only: 805 pixels at 8 per zero give 100.
    return static_cast<int>((client.right - client.left) / zero.cx);
}

void WindowCommandView::sendCommandOutput(const std::string& text)
{
    const _bstr_t wide(text.c_str());
    // A filter that refuses the text leaves it to the window.
    if (const IKV_PrintFilterPtr filter = m_data.currentPrintFilter(); filter && SUCCEEDED(filter->Print(wide)))
        return;
    sendText(m_window, MID_EXECUTE_COMMAND_OUTPUT, 1, SysAllocStringLen(wide, wide.length()));
}

void WindowCommandView::sendCommandFinished(bool succeeded, const _bstr_t& errorText)
{
    sendText(m_window, MID_EXECUTE_COMMAND_FINISHED, succeeded ? 1 : 0,
             errorText.length() > 0 ? SysAllocStringLen(errorText, errorText.length()) : nullptr);
}

} // namespace Console
