/*
 * Completes the command word in place whenever the field's text changes. OnKeyDown runs before the
 * update its key causes and decides whether OnTextUpdate may complete.
 */
#include "CACEdit.h"

#include "CommandCompletion.h"

namespace Console {

BEGIN_MESSAGE_MAP(CACEdit, CEdit)
    ON_CONTROL_REFLECT_EX(EN_UPDATE, OnTextUpdate)
    ON_WM_KEYDOWN()
END_MESSAGE_MAP()

BOOL CACEdit::OnTextUpdate()
{
    if (!m_complete || !m_owner || m_writing)
        return TRUE;
    CComboBox& combo = m_owner->commandCombo();
    CString typed;
    combo.GetWindowText(typed);
    if (typed.IsEmpty())
        return TRUE;
    // Read before SetWindowText, which resets the selection. The added tail ends up selected, so
    // the next character typed replaces it: "re" with the caret at 2, completed to "reset",
    // selects 2 to 5.
    DWORD start = 0;
    DWORD end = 0;
    const bool selectionKnown =
        combo.SendMessage(CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end)) != CB_ERR;
    const CompletedText completed = completeCommandText(static_cast<const char*>(typed), m_owner->completionWords());
    m_writing = true;
    SetWindowText(completed.text.c_str());
    m_writing = false;
    if (completed.matched)
        SetSel(static_cast<int>(start), static_cast<int>(completed.text.size()));
    else if (selectionKnown)
        SetSel(static_cast<int>(start), static_cast<int>(end));
    else
        return TRUE;
    SendMessage(EM_SCROLLCARET);
    return TRUE;
}

void CACEdit::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    m_complete = !(key == VK_BACK || key == VK_TAB || key == VK_RETURN || key == VK_DELETE);
    CEdit::OnKeyDown(key, repeat, flags);
}

} // namespace Console
