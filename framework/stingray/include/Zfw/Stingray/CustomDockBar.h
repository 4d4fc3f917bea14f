#pragma once

#include <stingray.h>

#include "Zfw/Stingray/ZfwStingrayExport.h"

namespace Zfw {
namespace Stingray {

// The framework's dock bar: a dropped bar goes before the bar whose near half it covers, after
// a row's bar whose far half it covers, or, below (right of) every row, into a new last row.
class ZFWSTINGRAY_API CustomDockBar : public SECDockBar {
    DECLARE_DYNCREATE(CustomDockBar)
public:
    // rect: the dropped bar, point: the drop point, both in client coordinates.
    int Insert(CControlBar* bar, CRect rect, CPoint point) override;

private:
    int insertAt(int position, CControlBar* bar);
    int nextVisibleBar(int after, CControlBar* bar) const;
    CRect barRect(CControlBar* bar) const;
};

} // namespace Stingray
} // namespace Zfw
