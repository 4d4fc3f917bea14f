// The list operations and key rules that the combo editors share.
#pragma once

#include <afxwin.h>

#include "ztk/string.h"

namespace Zfw {
namespace Ctrl {
namespace InlineEditors {
namespace combo {

long addString(CComboBox& box, const ztk::string& text, unsigned long data);
// CB_FINDSTRINGEXACT from item 0 on (it wraps to item 0 last), -1 when none matches.
long findExact(CComboBox& box, const ztk::string& text);
unsigned long curSelData(const CComboBox& box);
ztk::string curSelString(CComboBox& box);
// Places, shows and focuses the box, opening its list when asked.
void show(CComboBox& box, unsigned long x, unsigned long y, unsigned long width, unsigned long height, bool dropDown);
// The focus only moves into the box's own parts (its edit field or list).
bool focusStaysInside(const CComboBox& box, CWnd* newFocus);

} // namespace combo
} // namespace InlineEditors
} // namespace Ctrl
} // namespace Zfw
