#pragma once

#include <stingray.h>

#include "WorksheetWindow.h"

namespace Mdx {

// A framework worksheet in an MDI child of the workbook frame (a tab in workbook mode): it tells
// the frame when it becomes active or inactive, and shows its worksheet's icon on its tab.
class MDIChildWorksheet : public WorksheetWindow<SECWorksheetWnd> {
public:
    MDIChildWorksheet(Zfw::Mfc::Worksheet* worksheet, bool reinitializing);
    ~MDIChildWorksheet() override;

    void setTitle(const ztk::string& title) override;
    // The workbook frame enters or leaves full screen; this child shows maximised or restored.
    void setFullScreen(bool on) override;
    // A changed worksheet icon becomes the tab's and the window's small icon.
    void onTitleUpdated() override;
    bool create(const CreateArgs& args) override;

protected:
    void OnMDIActivate(BOOL activate, CWnd* activated, CWnd* deactivated) override;
    afx_msg void OnDestroy();
    afx_msg int OnMouseActivate(CWnd* topParent, UINT hitTest, UINT message);
    afx_msg void OnChildActivate();
    afx_msg void OnWindowPosChanging(WINDOWPOS* position);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
    DECLARE_MESSAGE_MAP()

private:
    SECWorkbookWnd* workbookFrame() const;
};

} // namespace Mdx
