#pragma once

#include <list>

#include <afxwin.h>

#include "zfw/graph/Items.h"
#include "zfw/graph/Ruler.h"
#include "zfw/graph/String.h"

namespace Zfw::Graph {

class GraphCtrlController;

using EntryRef = ztk::auto_ptr<IEntry>;
using ConnectionRef = ztk::auto_ptr<IConnection>;

// The diagram control as its client sees it. A controller creates it (GraphCtrlController's
// constructor) and destroys it (its destructor, through destroy); the client talks to it only
// here and hears back through the controller's callbacks. Items the control does not hold are
// ignored. Document coordinates are the items' own units; redraw now paints synchronously,
// otherwise a change shows at the next posted repaint.
class ZFW_GRAPHCTRL_API GraphCtrl {
public:
    static GraphCtrl* createObject(GraphCtrlController& controller);

    virtual void addEntry(EntryRef entry, EntryRef parent, EntryRef before, bool redrawNow) = 0;
    virtual void removeEntry(EntryRef entry, bool redrawNow) = 0;
    virtual void addConnection(ConnectionRef connection, bool redrawNow) = 0;
    virtual void removeConnection(ConnectionRef connection, bool redrawNow) = 0;
    virtual void removeAll(bool repaint) = 0;
    virtual void getEntrySelection(std::list<EntryRef>& entries) = 0;
    virtual void getConnectionSelection(std::list<ConnectionRef>& connections) = 0;
    virtual unsigned long getSelectedEntryCount() = 0;
    virtual unsigned long getSelectedConnectionCount() = 0;
    virtual EntryRef getGrabbedEntry() = 0;
    virtual void getItemsAtPoint(CPoint point, std::list<EntryRef>& entries, std::list<ConnectionRef>& connections) = 0;
    virtual void setFocusEntry(EntryRef entry) = 0;
    virtual EntryRef getFocusEntry() = 0;
    virtual void showToolTip(bool show, long x, long y, string text) = 0;
    virtual void destroy() = 0;
    virtual CWnd* getWnd() = 0;
    virtual GraphCtrlController* getController() = 0;
    virtual void setController(GraphCtrlController* controller) = 0;
    virtual bool create(DWORD style, const RECT& rect, CWnd* parent, UINT id) = 0;
    virtual bool createEx(DWORD style, DWORD exStyle, const RECT& rect, CWnd* parent, UINT id) = 0;
    virtual void setBackgroundColor(COLORREF colour) = 0;
    virtual void setZoom(unsigned long percent) = 0;
    // Styles 0 lines, 1 crosses, 2 dots, 3 none; steps in document units.
    virtual void setGrid(bool shown, long style, unsigned long stepX, unsigned long stepY, COLORREF colour,
                         bool overEntries) = 0;
    virtual void setSnapToGrid(bool snap) = 0;
    virtual void showRulers(bool show, const RulerSettings* top, const RulerSettings* left) = 0;
    virtual void refreshAll() = 0;
    virtual void refreshChangedItem(EntryRef entry) = 0;
    virtual void refreshConnection(ConnectionRef connection) = 0;
    virtual CPoint clientToDoc(long x, long y) = 0;
    virtual CPoint docToClient(long x, long y) = 0;
    virtual CRect getWorkRect() = 0;
    virtual CPoint docToView(long x, long y) = 0;
    // The way is from, then to; the three numbers are ignored.
    virtual void getConnectionWay(CPoint from, long fromPort, CPoint to, long toPort, long kind,
                                  std::list<CPoint>& way) = 0;
    virtual void forwardItemHook(EntryRef first, EntryRef second, ConnectionRef connection, long a, long b, long c,
                                 long d, long e) = 0;
    virtual void setConnectionPoints(ConnectionRef connection, const std::list<CPoint>& points) = 0;
    virtual void enableMouseCapture(bool on, EntryRef entry, ConnectionRef connection, bool isEntry) = 0;

protected:
    ~GraphCtrl() = default; // destroyed only through destroy
};

} // namespace Zfw::Graph
