// The workspace task panel: the workspace bar's window, kept in step with the shell's events.
// Groups top to bottom: Connection, one per electronic component (newest first), Recent
// Documents. Component groups and their items take ids from 10000 below 20000, the project's
// commands from 20000, the recent documents from 30000.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "CKavrel7Pointers.h"
#include "FrameCommon/Event.h"
#include "FrameCommon/Project.h"
#include "FrameCommon/TaskPanel.h"
#include "TaskPanelItems.h"
#include "Zfw/Mfc/ControlBar.h"

class AppTaskBar : public Zfw::Mfc::BaseControlBar, public KavrelCtrls::TaskPanelNotify {
public:
    static constexpr UINT kPanelId = 1234;
    static constexpr DWORD kPanelStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP;

    AppTaskBar();
    ~AppTaskBar() override;

    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
    int onCreate(LPCREATESTRUCT createStruct) override;
    bool onSize(UINT type, int cx, int cy) override;

    bool onItemNotify(UINT code, CXTPTaskPanelItem* item) override;
    bool isMessageHandled(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    virtual void onEvent(const ztk::auto_ptr<FrameCommon::Event>& event);

    // The Connection and Recent Documents groups, made by onCreate once the window is there
    // (also without a window: the panel's model works alone).
    void createFixedGroups();
    KavrelCtrls::TaskPanel& getPanel() { return *panel; }
    // The connected state the Connection group's caption shows; empty without a core project.
    std::optional<bool> shownConnection() const { return shownConnected; }

private:
    void handleEvent(const FrameCommon::Event& event);
    void updateConnectionGroup();
    void updateRecentDocuments(unsigned long type);
    void updateComponentGroups(const FrameCommon::Event& event);

    void addProjectCommands(CXTPTaskPanelGroup& group);
    void removeItemsFrom(UINT firstId);
    void addAllComponentGroups();
    void addComponentGroup(const IKV_ElectronicComponentPtr& component);
    void removeComponentGroup(const IKV_ElectronicComponentPtr& component);
    void removeAllComponentGroups();
    void refreshComponentCommands();
    void addComponentCommands(ECGroup& group, const ztk::auto_ptr<FrameCommon::CommandTargetGIT>& target);
    // The next free id of the component range; wraps below 20000 to ids no group or item holds.
    UINT nextComponentId();

    std::unique_ptr<KavrelCtrls::TaskPanel> panel;
    std::vector<ECGroup*> componentGroups;
    UINT runningId;
    std::optional<bool> shownConnected;
};
