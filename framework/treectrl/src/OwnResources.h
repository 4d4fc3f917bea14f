#pragma once

#include <afxwin.h>

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace Zfw::Ctrl {

// Makes this library the resource module for the scope.
class OwnResources {
public:
    OwnResources() : m_saved(AfxGetResourceHandle()) { AfxSetResourceHandle(reinterpret_cast<HINSTANCE>(&__ImageBase)); }
    OwnResources(const OwnResources&) = delete;
    OwnResources& operator=(const OwnResources&) = delete;
    ~OwnResources() { AfxSetResourceHandle(m_saved); }

private:
    HINSTANCE m_saved;
};

} // namespace Zfw::Ctrl
