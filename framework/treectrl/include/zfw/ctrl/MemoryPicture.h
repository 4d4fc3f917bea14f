#pragma once

#include "zfw/ctrl/MfcTypes.h"
#include "zfw/ctrl/TreeCtrlApi.h"

namespace Zfw::Ctrl {

// A memory DC with its own bitmap of the screen's colour format selected; the DC's first
// bitmap is put back before both go.
class ZFW_TREECTRL_API MemoryPicture {
public:
    MemoryPicture(int width, int height);
    MemoryPicture(const MemoryPicture&) = delete;
    MemoryPicture& operator=(const MemoryPicture&) = delete;
    virtual ~MemoryPicture();

    CDC* dc() { return &m_dc; }
    int width() const { return m_width; }
    int height() const { return m_height; }

private:
    int m_width;
    int m_height;
    CDC m_dc;
    CBitmap m_bitmap;
    HGDIOBJ m_previous = nullptr;
};

} // namespace Zfw::Ctrl
