#pragma once

#include <afxcmn.h>

#include "zfw/graph/GraphCtrlApi.h"

namespace Zfw::Graph {

// The diagram's tracked tooltip window. A wheel turned over the tip is swallowed there and
// scroll-bar input gets the window's default processing; neither reaches the diagram.
class ZFW_GRAPHCTRL_API TCToolTip : public CToolTipCtrl {
public:
    TCToolTip() = default;
    ~TCToolTip() override;

    CWnd* owner = nullptr; // the diagram window
    bool hidden = true;    // parked off screen

protected:
    afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    DECLARE_MESSAGE_MAP()
};

} // namespace Zfw::Graph
