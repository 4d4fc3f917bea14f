// The samples' top-level frame: one child covers its client area, as a worksheet's view does.
#pragma once

#include <afxwin.h>

namespace fcsample {

class ClientFrame : public CFrameWnd
{
public:
    void RecalcLayout(BOOL bNotify = TRUE) override;

protected:
    // The child that covers the client area; null until it is made.
    virtual CWnd* clientWindow() const = 0;
};

} // namespace fcsample
