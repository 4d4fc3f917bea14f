/*
 * Filters typed characters so that they cannot take the number past its maximum, and tells the
 * parent how the edit ended. An accepted digit is added at the end of the text, wherever the caret
 * is, and the whole text is then replaced. Enter, Escape, Up, Down and focus loss all go through
 * one report to the parent; the edit does not destroy its own window.
 */
#include "editors/CustomEdit.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "ControlsIds.h"

namespace KavrelCtrls {

CUSTOMEDITINFO::CUSTOMEDITINFO() : accepted(0), rowStep(0) {}
CUSTOMEDITINFO::CUSTOMEDITINFO(const CUSTOMEDITINFO& other) = default;
CUSTOMEDITINFO& CUSTOMEDITINFO::operator=(const CUSTOMEDITINFO& other) = default;
CUSTOMEDITINFO::~CUSTOMEDITINFO() = default;

BEGIN_MESSAGE_MAP(CCustomEdit, CEdit)
    ON_WM_KILLFOCUS()
    ON_WM_CHAR()
END_MESSAGE_MAP()

CCustomEdit::CCustomEdit() = default;
CCustomEdit::~CCustomEdit() = default;

int CCustomEdit::Create(CWnd* parent, CRect rect, int value, int maximum, int hexadecimal, int caretAtEnd)
{
    if (!parent)
        return 0;
    if (!CEdit::Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, rect, parent, 0))
        return 0;
    m_maximum = static_cast<unsigned int>(maximum);
    m_hexadecimal = hexadecimal;
    CString text = prefix();
    // Compared as unsigned, so a maximum of -1 means 0xFFFFFFFF. A value above the maximum leaves
    // just the prefix.
    if (static_cast<unsigned int>(value) <= m_maximum)
        text.Format(hexadecimal ? "0x%X" : "%d", value);
    SetWindowText(text);
    SetFocus();
    // On a first Create this is still null during SetFocus, so a focus loss at that point reports
    // nothing.
    m_parent = parent;
    int length = text.GetLength();
    // Without caretAtEnd the digits are selected but the "0x" is not, so the first key replaces
    // the number and keeps the prefix.
    if (caretAtEnd)
        SetSel(length, length);
    else
        SetSel(hexadecimal ? 2 : 0, length);
    LOGFONTA font{};
    font.lfHeight = 14;
    std::strcpy(font.lfFaceName, "Microsoft Sans Serif");
    m_font.DeleteObject();
    m_font.CreateFontIndirect(&font);
    SetFont(&m_font);
    return 1;
}

// Catches the keys before they are dispatched to the edit. Up and Down accept the text as Enter
// does and also ask for the neighbouring row.
BOOL CCustomEdit::PreTranslateMessage(MSG* message)
{
    if (message->message == WM_KEYDOWN && message->hwnd == m_hWnd) {
        switch (message->wParam) {
        case VK_RETURN: report(1, 0); return TRUE;
        case VK_ESCAPE: report(0, 0); return TRUE;
        case VK_UP: report(1, -1); return TRUE;
        case VK_DOWN: report(1, 1); return TRUE;
        default: break;
        }
    }
    return CEdit::PreTranslateMessage(message);
}

void CCustomEdit::OnKillFocus(CWnd* next)
{
    CEdit::OnKillFocus(next);
    report(0, 0);
}

void CCustomEdit::OnChar(UINT character, UINT repeat, UINT flags)
{
    CString text;
    GetWindowText(text);
    if (character == VK_BACK) {
        // Backspace stops at length 2 in hexadecimal, which protects the "0x".
        if (!m_hexadecimal || text.GetLength() > 2)
            CEdit::OnChar(character, repeat, flags);
        return;
    }
    bool digit = character >= '0' && character <= '9';
    bool hexLetter = (character >= 'A' && character <= 'F') || (character >= 'a' && character <= 'f');
    if (!digit && !(m_hexadecimal && hexLetter))
        return;
    int start = 0, end = 0;
    GetSel(start, end);
    CString working = text;
    // A selection reaching the end starts the number afresh: "0x1F" with its digits selected
    // becomes "0xA" when "a" is typed. With no selection it would become "0x1FA", which a maximum
    // of 0xFF refuses.
    if (start < end && end == text.GetLength() && (m_hexadecimal || start == 0))
        working = prefix();
    working += static_cast<char>(std::toupper(static_cast<unsigned char>(character)));
    if (!withinMaximum(working))
        return;
    SetSel(0, -1);
    ReplaceSel(working);
}

// Read as 64 bits, so that a text beyond 32 bits is refused rather than wrapped.
bool CCustomEdit::withinMaximum(const CString& text) const
{
    const char* digits = text;
    if (m_hexadecimal && (std::strncmp(digits, "0x", 2) == 0 || std::strncmp(digits, "0X", 2) == 0))
        digits += 2;
    if (!*digits)
        return false;
    // strtoull sets errno on overflow but never clears it, so an older error would otherwise
    // refuse a good number.
    errno = 0;
    char* stop = nullptr;
    unsigned long long value = std::strtoull(digits, &stop, m_hexadecimal ? 16 : 10);
    return errno == 0 && stop && *stop == '\0' && value <= m_maximum;
}

void CCustomEdit::report(int accepted, int rowStep)
{
    if (!m_parent || !m_parent->GetSafeHwnd())
        return;
    CUSTOMEDITINFO info;
    info.accepted = accepted;
    GetWindowText(info.text);
    info.rowStep = rowStep;
    // SendMessage waits for the parent, which is why a local info can be passed by address.
    m_parent->SendMessage(MSG_ENDCUSTOMEDIT, reinterpret_cast<WPARAM>(this), reinterpret_cast<LPARAM>(&info));
}

} // namespace KavrelCtrls
