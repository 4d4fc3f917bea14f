/*
 * A tool tip control that swallows mouse wheel messages and destroys its window along with the
 * object.
 */
#include "zfw/graph/TCToolTip.h"

namespace Zfw::Graph {

BEGIN_MESSAGE_MAP(TCToolTip, CToolTipCtrl)
    ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

TCToolTip::~TCToolTip()
{
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL TCToolTip::OnMouseWheel(UINT, short, CPoint) { return TRUE; }

} // namespace Zfw::Graph
