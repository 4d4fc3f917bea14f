#pragma once

#include "zfw/ctrl/MfcTypes.h"
#include "zfw/ctrl/TreeCtrlApi.h"

namespace Zfw::Ctrl {

// The pixels under the drag-and-drop insertion mark, saved before it is drawn so that the
// next pass can erase it.
class ZFW_TREECTRL_API InsertionMarkUnderground {
public:
    InsertionMarkUnderground() = default;
    InsertionMarkUnderground(const InsertionMarkUnderground&) = delete;
    InsertionMarkUnderground& operator=(const InsertionMarkUnderground&) = delete;
    virtual ~InsertionMarkUnderground();

    void attach(CWnd* window);
    // Inclusive coordinates.
    void save(CDC* dc, int left, int top, int right, int bottom);
    void restore(CDC* dc);
    RECT savedRect() const { return {m_left, m_top, m_right, m_bottom}; }

private:
    void dropSaved();

    CDC m_dc;
    HGDIOBJ m_firstBitmap = nullptr;
    CBitmap m_saved;
    int m_left = 0;
    int m_right = 1;
    int m_top = 0;
    int m_bottom = 1;
};

} // namespace Zfw::Ctrl
