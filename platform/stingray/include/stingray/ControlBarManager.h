#pragma once

#include <stingray/SecApi.h>

class SECControlBarInfo;

// What a kit frame knows of its bars beyond MFC: the extra records the dock state keeps.
class SEC_API SECControlBarManager : public CCmdTarget
{
    DECLARE_DYNAMIC(SECControlBarManager)
public:
    explicit SECControlBarManager(CFrameWnd* pFrameWnd = nullptr);
    ~SECControlBarManager() override;

    CFrameWnd* GetFrameWnd() const { return m_pFrameWnd; }
    void SetFrameWnd(CFrameWnd* pFrameWnd) { m_pFrameWnd = pFrameWnd; }
    // The extended record of a bar's record (toolbars); none here.
    virtual CObject* CreateControlBarInfoEx(SECControlBarInfo* pInfo);

protected:
    CFrameWnd* m_pFrameWnd;
};
