#pragma once

#include <list>
#include <memory>

#include <afxwin.h>
#include <commctrl.h>

#include "zfw/graph/GraphCtrlState.h"
#include "zfw/graph/MainModel.h"
#include "zfw/graph/Ruler.h"
#include "zfw/graph/String.h"

namespace Zfw::Graph {

class GraphCtrlController;
class GraphCtrlImp;
class TCToolTip;

// The repaint the window asks for: paint-now copies the new image to the screen at once.
struct RepaintControlParams {
    void requestPaint(bool now)
    {
        if (now)
            paintNow = true;
    }
    void reset() { paintNow = false; }

    bool paintNow = false;
};

// The drawing half of the diagram window: coordinates (document units, zoom, scroll position,
// the rulers' strip), the document extent and the scroll bars, the off-screen image and its
// painting, and the queries of the window's hit tests. View coordinates are pixels from the
// work area's origin: view = document * zoom / 100 - scroll; client coordinates add the
// rulers' thickness. Conversions are signed, so points in the ruler strip and left of or above
// the scroll origin come out right.
class ZFW_GRAPHCTRL_API GraphCtrlViewPort : public IEntryChangeSink {
public:
    GraphCtrlViewPort(GraphCtrlImp& window, RealGraphCtrlModel& model, PointerState& pointer);
    GraphCtrlViewPort(const GraphCtrlViewPort&) = delete;
    GraphCtrlViewPort& operator=(const GraphCtrlViewPort&) = delete;
    ~GraphCtrlViewPort();

    void create();
    void destroyBuffers();
    void setController(GraphCtrlController* controller) { m_controller = controller; }

    // ---- coordinates
    CPoint docToView(long x, long y) const;
    CSize scaleToView(long w, long h) const;
    CPoint docToClient(long x, long y) const;
    CPoint clientToScrolled(long x, long y) const;
    CPoint clientToDoc(long x, long y) const;
    long viewToDoc(long v, bool horizontal) const;
    CPoint clientToWork(long x, long y) const;
    CPoint getScrollPos() const { return CPoint(m_hScroll, m_vScroll); }
    CRect getClientRect() const { return m_clientRect; }
    CRect getWorkRect() const { return m_workRect; }
    long getRulerSize() const { return m_rulerSize; }
    unsigned long getZoom() const { return m_zoom; }
    void setZoom(unsigned long percent);
    void setGridSettings(const GridSettings& settings);
    const GridSettings& getGridSettings() const { return m_grid; }
    void showRulers(bool show);
    void setBackgroundColor(COLORREF colour) { m_background = colour; }
    COLORREF getBackgroundColor() const { return m_background; }
    RulersPair& rulers() { return m_rulers; }
    RepaintControlParams& repaintParams() { return m_repaint; }

    // ---- the rubber band (view coordinates, with their document equivalents)
    void setRubberBandX(long x1, long x2);
    void setRubberBandY(long y1, long y2);
    void setRubberBandShown(bool shown) { m_bandShown = shown; }
    bool isRubberBandShown() const { return m_bandShown; }
    CRect getRubberBandRect() const { return m_bandView; }
    CRect getRubberBandDocRect() const { return m_bandDocument; }
    void setMouseTracking(bool tracking) { m_tracking = tracking; }
    bool isMouseTracking() const { return m_tracking; }

    // ---- painting and sizing
    void repaint();
    void onPaint(CDC* windowDC = nullptr);
    void onSize(UINT type, int cx, int cy);
    void onEntryChanged(Entry* entry, EntryChangeKind kind, long oldRight, long oldBottom, long newRight,
                        long newBottom) override;
    void refreshEntry(const ztk::auto_ptr<IEntry>& client);
    void onEntryInserted(Entry* entry);
    void itemHook(const ztk::auto_ptr<IEntry>&, const ztk::auto_ptr<IEntry>&, const ztk::auto_ptr<IConnection>&) {}
    // The extent back to nothing, when the window let go of every entry at once.
    void resetExtent();
    CSize getDocumentExtent() const { return CSize(m_extentWidth, m_extentHeight); }
    HDC backBuffer() const { return m_backDC.GetSafeHdc(); }
    bool isRepaintPending() const { return m_repaintPending; }

    // ---- scrolling
    bool updateHorzScrollBar();
    bool updateVertScrollBar();
    bool isHorzScrollShown() const { return m_hShown; }
    bool isVertScrollShown() const { return m_vShown; }
    void onHScroll(UINT code, UINT position, bool notify);
    void onVScroll(UINT code, UINT position, bool notify);
    void scrollByWheel(UINT code);
    bool needsAutoScroll(long x, long y, bool& horizontal, bool& toLeft, bool& vertical, bool& toTop) const;
    long scrollRangeEnd(bool horizontal) const { return horizontal ? m_hMax : m_vMax; }

    // ---- queries for the window
    void hitTestEntries(long x, long y, Entry::List& list, Entry::HitMap& map, bool& anySelected);
    void hitTestConnections(long x, long y, Connection::HitList& list, Connection::HitMap& map, bool& anySelected);
    void collectAtPoint(long x, long y, Entry::List& list);
    void collectTouching(const CRect& rect, Entry::List& list);
    void collectInside(const CRect& rect, Entry::List& list);
    Entry::Ptr findClosestSelected(long x, long y);
    void makePointPair(const CPoint& from, const CPoint& to, std::list<CPoint>& way) const;

    // ---- the tooltip
    void showToolTip(bool show, long x, long y, const string& text);
    TCToolTip* toolTip() const { return m_tip.get(); }

private:
    void updateWorkRect();
    void updateExtent(long& extent, long oldEdge, long newEdge, EntryChangeKind kind, Entry* entry, bool horizontal);
    bool updateScrollBar(bool horizontal);
    void extentChanged();
    void scrolled(bool horizontal, UINT code, long position, bool notify);
    void paintEntries(HDC dc);
    void paintEntry(HDC dc, Entry& entry);
    void paintHandles(HDC dc, Entry& entry);
    void paintConnections(HDC dc);
    void drawGrid(HDC dc);
    void ensureImage();
    void createToolTip();

    GraphCtrlImp& m_window;
    RealGraphCtrlModel& m_model;
    PointerState& m_pointer;
    GraphCtrlController* m_controller = nullptr;

    RulersPair m_rulers;
    long m_rulerSize = 0;
    CRect m_clientRect;
    CRect m_workRect{0, 0, 1, 1};
    unsigned long m_zoom = 100;
    long m_hScroll = 0, m_vScroll = 0;
    long m_hMax = 0, m_vMax = 0;
    bool m_hShown = false, m_vShown = false;
    bool m_scrollingEnabled = true;
    SCROLLINFO m_hInfo{}, m_vInfo{}; // as last set, so unchanged bars are not set again
    long m_extentWidth = 0, m_extentHeight = 0;
    GridSettings m_grid;
    COLORREF m_background;
    bool m_bandShown = false;
    CRect m_bandView, m_bandDocument;
    bool m_tracking = false;
    RepaintControlParams m_repaint;
    bool m_repaintPending = false;
    bool m_repainting = false; // bars shown or hidden during a repaint resize the window

    CDC m_referenceDC;
    CBitmap m_referenceBitmap;
    CDC m_backDC;
    CBitmap m_backBitmap;
    CDC m_resizeDC;
    CBitmap m_placeholder;
    HGDIOBJ m_firstReferenceBitmap = nullptr, m_firstBackBitmap = nullptr, m_firstResizeBitmap = nullptr;
    bool m_firstFill = true;
    CDC m_imageDC; // the repaint's own image of the client's size
    CBitmap m_imageBitmap;
    HGDIOBJ m_firstImageBitmap = nullptr;
    CSize m_imageSize;

    std::unique_ptr<TCToolTip> m_tip;
    TOOLINFOA m_tool{};
    bool m_created = false;
};

} // namespace Zfw::Graph
