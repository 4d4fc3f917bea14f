#pragma once

#include "zfw/ctrl/MfcTypes.h"
#include "ztk/ref_obj.h"

namespace Zfw::Ctrl {

enum ENUMButton { ButtonLeft = 0, ButtonRight = 1 };

// A cell drawn by a client object instead of a text.
class ICellDrawer : public ztk::ref_obj {
public:
    ~ICellDrawer() override = default;
    virtual void drawCell(CDC* dc, CRect* cell, CSize* offset) = 0;
    virtual unsigned long getMinCellHeightLines() = 0;
    virtual unsigned long getMinCellWidthPixels() = 0;
    virtual void onSetFocus() = 0;
    virtual void onKillFocus() = 0;
};

// A cell widget that also takes the mouse and the keyboard; true means handled.
class ICellHandler : public ICellDrawer {
public:
    virtual void onMouseEnter() = 0;
    virtual void onMouseLeave() = 0;
    virtual bool onMouseMove(UINT keys, CPoint point) = 0;
    virtual bool onMouseWheel(UINT keys, short delta, CPoint point) = 0;
    virtual bool onMouseClicked(ENUMButton button) = 0;
    virtual bool onMouseDoubleClicked(ENUMButton button) = 0;
    virtual bool onKeyDown(UINT key, UINT repeat, UINT flags) = 0;
};

} // namespace Zfw::Ctrl
