#pragma once

#include <stingray.h>

#include "Zfw/Stingray/ZfwStingrayExport.h"
#include "ztk/string.h"

namespace Zfw {
namespace Stingray {

// A framework button of a toolbar: the program reaches its window through informBtn.
class ZFWSTINGRAY_API CustomToolbarBtn {
public:
    // Inform code 257: send the carried message to the button's window.
    static constexpr unsigned sendMessageCode = 257;

    // The block handed through informBtns. Every word is pointer-sized: the message parameters
    // may carry pointers.
    struct InformData {
        UINT_PTR reserved;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };

    virtual ~CustomToolbarBtn() = default;

    // Code 257 sends data's message to getWindow() and stores the result: true. Other codes, or
    // no window: false.
    virtual bool informBtn(unsigned code, InformData* data, LRESULT* result);
    virtual CWnd* getWindow() = 0;
};

// The framework's customisable toolbar: reports its changes on the post office's bars channel,
// hands messages to its buttons by command id and can be kept from having its buttons dragged.
class ZFWSTINGRAY_API CustomToolBar : public SECCustomToolBar {
    DECLARE_DYNCREATE(CustomToolBar)
public:
    CustomToolBar();

    BOOL CreateEx(DWORD exStyle, CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT id = AFX_IDW_TOOLBAR,
                  LPCSTR title = nullptr) override;

    // An unmovable toolbar keeps its tooltips but lets no button be dragged off it.
    void setUnmovable(bool value) { unmovable = value; }
    bool isUnmovable() const { return unmovable; }
    bool isVisible() const { return m_hWnd && ::IsWindowVisible(m_hWnd); }
    unsigned long getWidth() const;
    ztk::string getTitle() const;

    // The manager's toolbar under the rectangle (screen) when it is a framework toolbar.
    CustomToolBar* findToolBar(const CRect& rect) const;

    // The buttons of command id: framework buttons through informBtn, the others (and those that
    // refuse) through the kit's InformBtn. broadcast: every toolbar of the manager, the kit's way.
    virtual void informBtns(UINT id, UINT code, CustomToolbarBtn::InformData* data, LRESULT* result, bool broadcast);

    // The record holds the title and each button's id (0 for a separator) and own data.
    void GetBarInfoEx(SECControlBarInfo* info) override;
    // Buttons rebuilt from the record keep the checked and disabled states they had by id.
    void SetBarInfoEx(SECControlBarInfo* info, CFrameWnd* frame) override;
    BOOL AddButton(int pos, UINT id, BOOL standard = TRUE, BOOL noUpdate = FALSE) override;
    BOOL RemoveButton(int pos, BOOL noUpdate = FALSE) override;
    void RemoveBtns() override;
    // Unmovable: no tool for a drag (no TOOLINFO), so the kit drags nothing; tooltips still come.
    INT_PTR OnToolHitTest(CPoint point, TOOLINFO* toolInfo) const override;

protected:
    afx_msg void OnWindowPosChanged(WINDOWPOS* position);
    afx_msg void OnShowWindow(BOOL show, UINT status);
    DECLARE_MESSAGE_MAP()

private:
    bool unmovable;
};

} // namespace Stingray
} // namespace Zfw
