#pragma once

#include <list>

#include <afxwin.h>

#include "zfw/graph/GraphCtrlApi.h"

namespace Zfw::Graph::Pens {

// A pen's description; the style is always solid.
struct ZFW_GRAPHCTRL_API LOGPen {
    LOGPen(int style, int width, COLORREF colour);
    bool operator==(const LOGPen& other) const;

    int style;
    int width;
    COLORREF colour;
};

class ZFW_GRAPHCTRL_API Pen : public CPen {
public:
    explicit Pen(const LOGPen& description);

    LOGPen logPen;
};

// The process-wide cache of pens by description, on the window's thread. Pens are never
// evicted; the caller never deletes one.
class ZFW_GRAPHCTRL_API PenFactory {
public:
    static CPen* getPen(const LOGPen& description);

    static std::list<Pen*> m_Pens; // in creation order

private:
    PenFactory() = default;
    ~PenFactory();
    static Pen* findPen(const LOGPen& description);
};

} // namespace Zfw::Graph::Pens
