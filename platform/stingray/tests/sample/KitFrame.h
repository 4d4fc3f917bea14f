// The docking kit's sample frame: two kit bars docked left and right, each hosting a list,
// around a view.
#pragma once

#include <stingray.h>

namespace kitsample {

enum BarIds : UINT
{
    IdProjectBar = 0xE8A0,
    IdOutputBar,
};

// A kit bar hosting a list box with a few lines.
class ListBar : public SECControlBar
{
public:
    BOOL CreateBar(CWnd* pParent, LPCSTR title, UINT nID, DWORD dwStyle, const char* const* lines, int count);
    CListBox list;
};

class KitFrame : public SECFrameWnd
{
public:
    BOOL CreateSample();
    ListBar projectBar;
    ListBar outputBar;

protected:
    afx_msg int OnCreate(LPCREATESTRUCTA lpcs);
    DECLARE_MESSAGE_MAP()
};

} // namespace kitsample
