/*
 * Declares the diagram window together with three small helpers it holds as members: the focus,
 * the selection rule deferred to the mouse release, and the rectangle queries of the rubber band.
 * Mouse messages work on two records kept between calls, one for the pointer and what lies under
 * it, one for the drag in progress; the private step methods advance that drag. Selection and
 * focus changes end up in the model and in flags on its entries, while coordinates and drawing
 * belong to the view port, which refers back to the same window, model and pointer record. The
 * order of the data members therefore matters at destruction.
 */
#pragma once

#include <memory>

#include <afxwin.h>

#include "zfw/graph/EntryPair.h"
#include "zfw/graph/GraphCtrl.h"
#include "zfw/graph/GraphCtrlController.h"
#include "zfw/graph/GraphCtrlState.h"
#include "zfw/graph/GraphCtrlViewPort.h"
#include "zfw/graph/MainModel.h"

namespace Zfw::Graph {

// FocusPair and CorrectRectSelection refer to the window before its class is complete; a reference
// or pointer needs only this name.
class GraphCtrlImp;

// The focus: every change of its entry or value is reported to the window before it is made.
class ZFW_GRAPHCTRL_API FocusPair : public EntryPair {
public:
    // Only binds the reference, so it can run while the window that contains this object is still
    // being constructed.
    explicit FocusPair(GraphCtrlImp& window) : EntryPair(FlagFocused), m_window(window) {}
    // All three setters are overridden so that a change made through any of them, even by way of
    // an EntryPair reference, reaches the report.
    void setEntryAndValue(Entry::Ptr entry, long value) override;
    void setEntry(Entry::Ptr entry) override;
    void setValue(long value) override;

private:
    GraphCtrlImp& m_window;
};

// Armed by a press over a selected item; the release then applies the click rules again.
class ZFW_GRAPHCTRL_API UpSelection : public EntryPair {
public:
    UpSelection() : EntryPair(FlagUpSelection) {}
    // Sets both flags, but isArmedForRelease() reads only the second.
    void arm() { m_armed = m_armedForRelease = true; }
    void reset();
    bool isArmedForRelease() const { return m_armedForRelease; }

private:
    bool m_armed = false;
    bool m_armedForRelease = false;
};

// Answers the rubber band's two rectangle queries.
class ZFW_GRAPHCTRL_API CorrectRectSelection {
public:
    virtual ~CorrectRectSelection();
    // The three pointers are null until this has run, so it has to come before either query.
    void setUp(GraphCtrlImp* window, GraphCtrlViewPort* viewPort, RealGraphCtrlModel* model);
    void touching(const CRect& rect, Entry::List& list);
    void inside(const CRect& rect, Entry::List& list);

private:
    GraphCtrlImp* m_window = nullptr;
    GraphCtrlViewPort* m_viewPort = nullptr;
    RealGraphCtrlModel* m_model = nullptr;
};

// The diagram control's window: it owns the model and the view port, keeps the focus, the
// grabbed entry and the selection bookkeeping, turns messages into item and controller
// callbacks, and coalesces repaints and selection reports into one posted message per burst.
class ZFW_GRAPHCTRL_API GraphCtrlImp : public CWnd, public GraphCtrl {
public:
    // PtInRect counts the left and top edges but not the right and bottom ones: an offset of 5 to
    // the left is still inside, 4 to the right is inside, 5 to the right is outside.
    static const CRect ms_DEAD_ZONE;       // (-5, -3, 5, 3) round the press, PtInRect's edges
    static constexpr UINT ms_AUTO_SCROLL_PERIOD_50 = 50;

    GraphCtrlImp();
    ~GraphCtrlImp() override;

    // ---- GraphCtrl
    void addEntry(EntryRef entry, EntryRef parent, EntryRef before, bool redrawNow) override;
    void removeEntry(EntryRef entry, bool redrawNow) override;
    void addConnection(ConnectionRef connection, bool redrawNow) override;
    void removeConnection(ConnectionRef connection, bool redrawNow) override;
    void removeAll(bool repaint) override;
    void getEntrySelection(std::list<EntryRef>& entries) override;
    void getConnectionSelection(std::list<ConnectionRef>& connections) override;
    unsigned long getSelectedEntryCount() override;
    unsigned long getSelectedConnectionCount() override;
    EntryRef getGrabbedEntry() override;
    void getItemsAtPoint(CPoint point, std::list<EntryRef>& entries, std::list<ConnectionRef>& connections) override;
    void setFocusEntry(EntryRef entry) override;
    EntryRef getFocusEntry() override;
    void showToolTip(bool show, long x, long y, string text) override;
    void destroy() override;
    CWnd* getWnd() override { return this; }
    GraphCtrlController* getController() override { return m_controller; }
    // The view port keeps a controller pointer of its own, so the two have to be changed together.
    void setController(GraphCtrlController* controller) override;
    bool create(DWORD style, const RECT& rect, CWnd* parent, UINT id) override;
    bool createEx(DWORD style, DWORD exStyle, const RECT& rect, CWnd* parent, UINT id) override;
    void setBackgroundColor(COLORREF colour) override;
    // The zoom is also stored in the view port and in the grid settings, and the copies must
    // agree. At 150 percent with a scroll position of 40, document 200 lies at view 200 * 150 /
    // 100 - 40 = 260.
    void setZoom(unsigned long percent) override;
    void setGrid(bool shown, long style, unsigned long stepX, unsigned long stepY, COLORREF colour,
                 bool overEntries) override;
    void setSnapToGrid(bool snap) override { m_snapToGrid = snap; }
    void showRulers(bool show, const RulerSettings* top, const RulerSettings* left) override;
    void refreshAll() override;
    void refreshChangedItem(EntryRef entry) override;
    void refreshConnection(ConnectionRef connection) override;
    // The inline conversions dereference m_viewPort without a test, so they need it to exist. With
    // rulers 20 thick, view 260 is client 280.
    CPoint clientToDoc(long x, long y) override { return m_viewPort->clientToDoc(x, y); }
    CPoint docToClient(long x, long y) override { return m_viewPort->docToClient(x, y); }
    CRect getWorkRect() override { return m_viewPort->getWorkRect(); }
    CPoint docToView(long x, long y) override { return m_viewPort->docToView(x, y); }
    void getConnectionWay(CPoint from, long fromPort, CPoint to, long toPort, long kind,
                          std::list<CPoint>& way) override;
    void forwardItemHook(EntryRef first, EntryRef second, ConnectionRef connection, long, long, long, long,
                         long) override;
    void setConnectionPoints(ConnectionRef connection, const std::list<CPoint>& points) override;
    void enableMouseCapture(bool on, EntryRef entry, ConnectionRef connection, bool isEntry) override;

    // ---- for the view port and the tests
    bool isCreated() const { return m_created; }
    RealGraphCtrlModel& model() { return m_model; }
    GraphCtrlViewPort& viewPort() { return *m_viewPort; }
    const PointerState& pointer() const { return m_pointer; }
    const DragState& drag() const { return m_drag; }
    const GridSettings& gridSettings() const { return m_grid; }
    // The object's own address serves as the id, so it differs between live windows and lets
    // OnTimer tell this timer from the ones meant for the controller.
    UINT_PTR autoScrollTimerId() const { return reinterpret_cast<UINT_PTR>(this); }
    void postRepaint();
    void postSelChanged();
    void orderEntries(Entry::List& entries);
    // Some window from this one up through its parents has an empty client area.
    bool hasEmptyArea() const;
    // The view port scrolled while the rubber band is tracked.
    void onScrolledWhileTracking(bool horizontal, long delta);
    // Runs before the focus changes, which is why both the old and the new pair are passed in. It
    // is public because FocusPair is a separate class without friend access.
    void focusReport(const Entry::Ptr& oldEntry, long oldValue, const Entry::Ptr& newEntry, long newValue);
    // Selection changes, reported to the controller by the next posted selection message.
    void selectEntry(const Entry::Ptr& entry, bool keepOthers, bool repaint);
    void unselectEntry(const Entry::Ptr& entry, bool repaint);
    void clearSelection(bool repaint);
    void setGrabbed(const Entry::Ptr& entry);

protected:
    afx_msg void OnPaint();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
    afx_msg void OnHScroll(UINT code, UINT position, CScrollBar* bar);
    afx_msg void OnVScroll(UINT code, UINT position, CScrollBar* bar);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnKillFocus(CWnd* other);
    afx_msg void OnSetFocus(CWnd* other);
    // Being posted, the message is handled only after the current handler returns, so three
    // changes made in one handler lead to one report; the model holds one pending record per entry
    // until then.
    afx_msg LRESULT OnSelChangedMessage(WPARAM, LPARAM);
    afx_msg LRESULT OnRepaintMessage(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    bool afterCreation(bool created);
    Entry::Ptr makeEntry(const EntryRef& client, const Entry::Ptr& parent);
    void buildSubtree(const Entry::Ptr& entry);
    void addConnectionWrapper(const ConnectionRef& client);
    void paintNow();
    void scrollAsWheel(UINT code);
    bool holds(const Entry::Ptr& entry) const;
    bool holds(const Connection::Ptr& connection) const;
    // m_grabbed, m_pointer and m_capture hold entry pointers outside the model, so taking an item
    // out of the model does not by itself clear them.
    void forgetRemovedItems();

    // ---- the mouse (GraphCtrlMouse.cpp)
    bool acquireCapture(CaptureReason reason);
    // Each reason is one bool in m_drag.capture, not a count: taking a reason twice needs one
    // release. With CaptureMove and CaptureHandleDrag both set, releasing the first leaves the
    // capture in place.
    void releaseCapture(CaptureReason reason);
    bool anyCaptureReason() const;
    void updatePointer(UINT flags, CPoint point);
    bool chooseCursor();
    void setCursorState(int state);
    void recomputeAfterClick();
    bool routeToCaptureHolder(UINT message, UINT flags, CPoint point);
    void startHandleDrag(bool& handled);
    void armMove();
    bool pressSelection(const Entry::List& list, bool& handled, bool onRelease);
    // The flag and origin come by reference so that one routine can serve both the move pair and
    // the handle pair of DragState.
    void stepped(bool& firstStep, CPoint& origin, bool moved);
    bool handleDragStep();
    bool entryMoveStep(CPoint client);
    bool connectionMoveStep();
    bool rubberBandStep(CPoint client, bool& moved);
    // The band's origin is kept in document units as well, because scrolling shifts its work
    // position: at zoom 100, document 100 moves from work 100 to work 70 after scrolling by 30.
    void setBandTo(CPoint work);
    void selectInsideBand();
    void bandAutoScroll();
    void autoScrollStep();
    void stopAutoScroll();
    void moveSelection(bool first, bool snap, long dx, long dy);
    void showSelectionBands();
    bool mouseQueued() const;

    bool m_created = false;
    // Not owned: the controller creates and destroys the control. Null until setController has
    // been called.
    GraphCtrlController* m_controller = nullptr;
    // Declared ahead of the members that hold entries, so those let go of them before the model is
    // destroyed.
    RealGraphCtrlModel m_model;
    FocusPair m_focus;
    Entry::Ptr m_grabbed;
    UpSelection m_upSelection;
    PointerState m_pointer;
    DragState m_drag;
    // The item that receives the mouse input; the reasons for which the window itself holds the
    // capture are in m_drag.
    MouseCapture m_capture;
    GridSettings m_grid;
    bool m_snapToGrid = false;
    unsigned long m_zoom = 100;
    bool m_clearOnEmptyClick = true;
    // This flag and the next mark a message already in the queue. Each must be cleared when its
    // message is handled, or later requests would be swallowed.
    bool m_selectionPosted = false;
    bool m_repaintPosted = false;
    int m_wheelStep = 40;
    CorrectRectSelection m_rectSelection;
    // Last on purpose: members are destroyed in reverse order, so the view port goes while the
    // model and pointer record it refers to still exist.
    std::unique_ptr<GraphCtrlViewPort> m_viewPort;
};

} // namespace Zfw::Graph
