// The worksheet of one editor document: it makes the component's view as the frame's pane,
// adds the line/column and overstrike panes, keeps its toolbar layout under the component's
// name, and forwards the framework's find-next and find-previous commands to the editor.
#pragma once

#include "EditorView.h"

#include "Zcm/CompMgrImp.h"
#include "Zfw/Mfc/DocumentFrame.h"

namespace EditPanes {

class EditorFrame : public Zfw::Mfc::DocumentFrame {
public:
    explicit EditorFrame(Zfw::Mfc::Document& document);
    ~EditorFrame() override;

    // Null until the client is made and after its window has gone.
    EditorView* getView() const;

    void getStatusBarItemList(Zfw::Mfc::StatusBarItem::ItemSet& items, CWnd* owner) override;
    // The layout saved under the component's name; without one, the component's toolbar.
    void getDockState(Zfw::Mfc::DockState& state) override;
    void setDockState(Zfw::Mfc::DockState& state) override;
    bool onCreateClient(CREATESTRUCT* createStruct, CCreateContext* context) override;
    void onSize(UINT type, int cx, int cy) override;
    // The view first, then MID_FIND_NEXT and MID_FIND_PREV.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

protected:
    // A new view of the component for this frame's document.
    virtual EditorView* createView() = 0;
    // The component's name (dock-state name) and its toolbar's name, from its resources.
    virtual ztk::string layoutName() const = 0;
    virtual ztk::string toolbarName() const = 0;
    // 0: the controller's numbering in the line pane; 1: one-based.
    virtual int lineBase() const = 0;
    virtual ztk::auto_ptr<Zcm::CompMgrImp> componentManager() const = 0;

private:
    HWND m_viewWindow = nullptr;
    EditorView* m_view = nullptr;
};

// Searches the editor for the shared search text of the search manager (0x9437AB0), forward or
// back, and puts the text at the head of its find history; nothing without a search manager.
void findNextOrPrevious(SECEditController& controller, const ztk::auto_ptr<Zcm::CompMgrImp>& manager, bool next);

} // namespace EditPanes
