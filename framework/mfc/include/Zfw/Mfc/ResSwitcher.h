#pragma once

#include <afxwin.h>

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace Zfw {
namespace Mfc {

// Makes the resources of the module whose code constructs it current for its lifetime (the
// inline constructor is compiled into each module that uses it, so __ImageBase is that
// module's instance handle), and puts the previous resource handle back at the end.
class ResSwitcher {
public:
    ResSwitcher() : saved(AfxGetResourceHandle()) { AfxSetResourceHandle(reinterpret_cast<HINSTANCE>(&__ImageBase)); }
    virtual ~ResSwitcher() { AfxSetResourceHandle(saved); }

    ResSwitcher(const ResSwitcher&) = delete;
    ResSwitcher& operator=(const ResSwitcher&) = delete;

private:
    HINSTANCE saved;
};

} // namespace Mfc
} // namespace Zfw
