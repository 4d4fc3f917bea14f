#pragma once

#include <stingray.h>

#include "HidableToolbarsWindow.h"
#include "ShellModule.h"
#include "ToolBarManager.h"
#include "WorksheetWindow.h"
#include "ztk/auto_ptr.h"
#include "ztk/iprofile.h"

namespace Mdx {

typedef HidableToolbarsWindow<WorksheetWindow<SECFrameWnd, Worksheet>> StandaloneWorksheetBase;

// A framework worksheet in a top-level window of its own beside the main frame: a complete frame
// with its own toolbars and layout from the shell's catalogue, full screen and hidable toolbars,
// and the commands of every component.
class StandaloneWorksheet : public StandaloneWorksheetBase, public ToolBarManager::FrameInterface {
public:
    static constexpr UINT_PTR kArrangeTimer = 461;
    static constexpr UINT_PTR kSaveTimer = 462;

    StandaloneWorksheet(Zfw::Mfc::Worksheet* worksheet, bool reinitializing);
    ~StandaloneWorksheet() override;

    bool create(const CreateArgs& args) override;
    void setFullScreen(bool on) override;
    void setToolbarsHidable(bool on) override { StandaloneWorksheetBase::setToolbarsHidable(on); }

    void scheduleArrange() override;
    void scheduleSave() override;
    ToolBarManager* getToolBarManager() const { return toolBarManager; }

    // The worksheet's routing, the frame's, then the components' in load order.
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;

protected:
    afx_msg int OnCreate(LPCREATESTRUCTA createStruct);
    afx_msg void OnDestroy();
    afx_msg void OnActivate(UINT state, CWnd* other, BOOL minimised);
    afx_msg int OnMouseActivate(CWnd* topParent, UINT hitTest, UINT message);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnBarsCustomize();
    DECLARE_MESSAGE_MAP()

private:
    ztk::auto_ptr<ztk::iprofile> profile;
    MenuHandlerList commandHandlers;
    ToolBarManager* toolBarManager;
};

} // namespace Mdx
