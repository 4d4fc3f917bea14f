/*
 * Wraps CComboBox calls so that the combo editors needn't handle the list's negative error codes
 * themselves: a missing selection becomes 0 or an empty string.
 */
#include "ComboSupport.h"

namespace Zfw {
namespace Ctrl {
namespace InlineEditors {
namespace combo {

long addString(CComboBox& box, const ztk::string& text, unsigned long data)
{
    long index = box.AddString(text.c_str());
    // AddString reports failure with a negative value; the data goes only to an item that exists,
    // and the caller still gets the code.
    if (index >= 0)
        box.SetItemData(index, data);
    return index;
}

long findExact(CComboBox& box, const ztk::string& text)
{
    return box.FindStringExact(0, text.c_str());
}

unsigned long curSelData(const CComboBox& box)
{
    int index = box.GetCurSel();
    // An item that stores 0 gives the same answer as no selection.
    return index < 0 ? 0 : static_cast<unsigned long>(box.GetItemData(index));
}

ztk::string curSelString(CComboBox& box)
{
    int index = box.GetCurSel();
    if (index < 0)
        return ztk::string();
    CString text;
    box.GetLBText(index, text);
    return ztk::string(static_cast<LPCSTR>(text));
}

void show(CComboBox& box, unsigned long x, unsigned long y, unsigned long width, unsigned long height, bool dropDown)
{
    box.SetWindowPos(&CWnd::wndTop, static_cast<int>(x), static_cast<int>(y), static_cast<int>(width),
                     static_cast<int>(height), SWP_SHOWWINDOW);
    if (dropDown)
        box.ShowDropDown(TRUE);
    box.SetFocus();
}

bool focusStaysInside(const CComboBox& box, CWnd* newFocus)
{
    if (!(box.GetStyle() & (CBS_DROPDOWN | CBS_DROPDOWNLIST)) || !newFocus || !newFocus->m_hWnd)
        return false;
    // A child window such as the edit field has no owner, so its parent is compared with the box
    // instead.
    HWND owner = ::GetWindow(newFocus->m_hWnd, GW_OWNER);
    if (!owner)
        owner = ::GetParent(newFocus->m_hWnd);
    return owner == box.m_hWnd;
}

} // namespace combo
} // namespace InlineEditors
} // namespace Ctrl
} // namespace Zfw
