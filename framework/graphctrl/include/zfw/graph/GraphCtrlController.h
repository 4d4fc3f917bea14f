#pragma once

#include <list>

#include <afxwin.h>

#include "ztk/iprofile.h"
#include "zfw/graph/GraphCtrl.h"

namespace Zfw::Graph {

// The client side of a diagram control: its constructor creates the control and its destructor
// destroys it, so it outlives every use of the control and goes before the control's parent
// window. The control calls back through the virtual operations; the defaults do nothing.
class ZFW_GRAPHCTRL_API GraphCtrlController {
public:
    GraphCtrlController();
    GraphCtrlController(const GraphCtrlController&) = delete; // a copy would destroy the control again
    GraphCtrlController& operator=(const GraphCtrlController&) = delete;
    virtual ~GraphCtrlController();

    GraphCtrl& getGraphCtrl() const { return *m_control; }

    virtual bool preTranslateMessage(MSG* message);
    virtual void onContextMenu(CWnd* window, CPoint point);
    // Timers of the window other than its auto-scroll timer.
    virtual void onTimer(UINT_PTR id);
    virtual void onSelChanged();
    virtual void onFocusChanged(EntryRef previous, EntryRef current);
    virtual void onOpenChanged(EntryRef entry, bool open);
    virtual void onMouseMove(UINT keyFlags, CPoint point);
    virtual void onMouseBDown(ENUMButton button, UINT keyFlags, CPoint point);
    virtual void onMouseBUp(ENUMButton button, UINT keyFlags, CPoint point);
    virtual void onMouseClicked(ENUMButton button, UINT keyFlags, CPoint point);
    virtual void onMouseDoubleClicked(ENUMButton button, UINT keyFlags, CPoint point);
    // True: the controller has set the cursor itself.
    virtual bool onSetCursor(CWnd* window, UINT hitTest, UINT message);
    virtual void onVScroll(UINT code, UINT position);
    virtual void onHScroll(UINT code, UINT position);
    virtual void beginDrag(ENUMButton button);
    virtual void onSetFocus(CWnd* other);
    virtual void onKillFocus(CWnd* other);
    virtual ztk::auto_ptr<ztk::iprofile> onGetCtrlProfile();
    // Fill the list the pointer designates: the top entries in paint order, all connections.
    virtual void onGetListOfTopEntries(std::list<EntryRef>*& entries) = 0;
    virtual void onGetListOfDocsConnections(std::list<ConnectionRef>*& connections) = 0;
    virtual void getConnectionsOfPoint(CPoint point, std::list<ConnectionRef>*& connections) = 0;
    // May reorder the entries, topmost first, and say so; by default a list of two or more is
    // left to the control.
    virtual void onResortZOrder(std::list<EntryRef>& entries, bool& resorted);
    virtual void onDrawToolTip(CDC* dc);
    virtual bool isPointOnConnection(CPoint point);
    virtual BOOL onCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo);

private:
    friend class GraphCtrl;
    void setGraphCtrl(GraphCtrl* control) { m_control = control; }

    GraphCtrl* m_control = nullptr;
};

// A controller that takes MFC command routing: commands that reach it go on to the control's
// window; a host routes commands to the controller's own map through onCmdMsg.
class ZFW_GRAPHCTRL_API GraphCtrlControllerCmd : public CCmdTarget, public GraphCtrlController {
public:
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
    BOOL onCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;

protected:
    GraphCtrlControllerCmd() = default;
    ~GraphCtrlControllerCmd() override;
    DECLARE_MESSAGE_MAP()
};

} // namespace Zfw::Graph
