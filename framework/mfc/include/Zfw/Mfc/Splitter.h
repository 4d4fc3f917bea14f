#pragma once

#include <afxwin.h>

#include "Zfw/Mfc/ZfwMfcExport.h"
#include "ztk/smart_ptr.h"

// A pair of positions: x then y.
struct t_point {
    long first;
    long second;
};

namespace Zfw {
namespace Mfc {

// A window parted into rows and columns of panes by bars the user drags. It holds no window
// code: its proxy, made by the docking binding, tells it when a bar was moved.
class ZFWMFC_API Splitter : public CCmdTarget {
public:
    // The window side. Header-only: the docking binding implements it without linking this
    // library.
    class Proxy {
    public:
        virtual bool create(CWnd* parent, const CRect& rect, DWORD style) = 0;
        virtual bool addPane(WORD row, WORD col, CWnd* pane) = 0;
        virtual bool removePane(WORD row, WORD col) = 0;
        virtual void setSplitterPositions(long x, long y) = 0;
        virtual t_point getSplitterPositions() = 0;
        virtual void moveWindow(const CRect& rect) = 0;
        virtual CWnd* getWnd() = 0;
        virtual ~Proxy() = default;
        // A dragged row bar stops at y, a column bar at x; negative: no limit.
        virtual void setTrackLimit(long y, long x) = 0;
    };

    Splitter();
    ~Splitter() override;

    virtual bool create(CWnd* parent, const CRect& rect, DWORD style) { return proxy->create(parent, rect, style); }
    virtual bool addPane(WORD row, WORD col, CWnd* pane) { return proxy->addPane(row, col, pane); }
    virtual bool removePane(WORD row, WORD col) { return proxy->removePane(row, col); }
    virtual void setSplitterPositions(long x, long y) { proxy->setSplitterPositions(x, y); }
    virtual t_point getSplitterPositions() { return proxy->getSplitterPositions(); }
    virtual void moveWindow(const CRect& rect) { proxy->moveWindow(rect); }
    virtual CWnd* getWnd() { return proxy->getWnd(); }
    virtual void setTrackLimit(long y, long x) { proxy->setTrackLimit(y, x); }
    // The user moved a bar; the new positions.
    virtual void onSplitterMoved(long x, long y);

private:
    ztk::smart_ptr<Proxy> proxy;
};

} // namespace Mfc
} // namespace Zfw
