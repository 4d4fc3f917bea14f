/*
 * Stands in for the client's side of the diagram, so that wrappers can be tested without a real
 * model. A test sets the public fields of a node or line, drives the wrapper around it, and then
 * compares the recorded text, queries or changes with what it expects. The fields are read at each
 * callback, so changing one in mid-test affects the next answer. Nothing here empties the records,
 * so they run from construction unless the test clears them.
 */
#pragma once

// Scripted client items and a recording change sink for the control-side wrappers.
#include <string>
#include <tuple>
#include <vector>

#include "zfw/graph/Entry.h"
#include "zfw/graph/Items.h"

namespace fake {

using namespace Zfw::Graph;

// Remembers every callback as a line of text.
struct Calls {
    std::vector<std::string> lines;
    void add(const std::string& line) { lines.push_back(line); }
    // Matches a whole line exactly, wherever it stands in the record; it proves that a call came,
    // not when.
    bool has(const std::string& line) const
    {
        for (const auto& l : lines)
            if (l == line)
                return true;
        return false;
    }
    // Gives an empty string when nothing was recorded, so a comparison fails normally instead of
    // calling back() on an empty vector.
    std::string last() const { return lines.empty() ? std::string() : lines.back(); }
};

// The expected strings in the tests depend on this format: 5 and 7 give "5,7", without a blank.
inline std::string text(long a, long b) { return std::to_string(a) + "," + std::to_string(b); }

// The interface is a template parameter so that nodes and lines share one set of mouse callbacks.
// Only the kind of event and the point are kept; buttons, key flags and state are dropped.
template <class Item>
class MouseRecorder : public Item {
public:
    void onMouseMove(unsigned long, CPoint p, EntryConnectionState) override { calls.add("move " + text(p.x, p.y)); }
    void onMouseClicked(unsigned long, CPoint p, ENUMButton, EntryConnectionState) override
    {
        calls.add("click " + text(p.x, p.y));
    }
    void onMouseDoubleClicked(unsigned long, CPoint p, ENUMButton, EntryConnectionState) override
    {
        calls.add("double " + text(p.x, p.y));
    }
    void onMouseButtonDown(unsigned long, CPoint p, ENUMButton, EntryConnectionState) override
    {
        calls.add("down " + text(p.x, p.y));
    }
    void onMouseButtonUp(unsigned long, CPoint p, ENUMButton, EntryConnectionState) override
    {
        calls.add("up " + text(p.x, p.y));
    }
    void onMouseEnter() override { calls.add("enter"); }
    void onMouseLeave() override { calls.add("leave"); }

    Calls calls;
};

// A node with a place, a size, handles and children; it agrees to moves unless told not to.
class Node : public MouseRecorder<IEntry> {
public:
    Node(long x, long y, long w, long h) : place(x, y), size(w, h) {}

    // The request is recorded even when it is refused, so after a refusal the last line is the
    // "may move" one.
    bool mayShiftPlace(long dx, long dy, EntryConnectionState) override
    {
        this->calls.add("may move " + text(dx, dy));
        return allowMoves;
    }
    // The state bits go into the text so that a test can tell a move in progress from its end, as
    // in "move by 4,0 state 8". The place moves along, so a later query agrees with the wrapper.
    void shiftPlace(long dx, long dy, EntryConnectionState state) override
    {
        calls.add("move by " + text(dx, dy) + " state " + std::to_string(state.stateBits));
        place.Offset(dx, dy);
    }
    bool mayShiftPlaceAndSize(long dx, long dy, long dw, long dh, EntryConnectionState) override
    {
        calls.add("may resize " + text(dx, dy) + " " + text(dw, dh));
        return allowResizes;
    }
    // Records only: place and size keep their values, and a later query answers with those.
    void shiftPlaceAndSize(long dx, long dy, long dw, long dh, EntryConnectionState state) override
    {
        calls.add("resize by " + text(dx, dy) + " " + text(dw, dh) + " state " + std::to_string(state.stateBits));
    }
    bool maySelect() override { return selectable; }
    void getMainEntryParameters(EntryQueryFlag query, MainEntryParameters& params, EntryConnectionState) override
    {
        // The mask is logged as received, which lets a test count how often and for what the
        // wrapper asks. Parts whose bit is clear stay untouched in params.
        queries.push_back(query);
        if (query & QueryHandles)
            params.handles = handles;
        if (query & QuerySize)
            params.size = size;
        if (query & QueryPlace)
            params.place = place;
        if (query & QueryChildren)
            params.children = children;
    }
    // Fills its rectangle (both corners included) and frames it.
    void onDraw(CDC* dc, CPoint topLeft, CPoint bottomRight, unsigned long, EntryConnectionState) override
    {
        ++draws;
        // GDI leaves out the right and bottom edge of a rectangle, hence the 1: a corner at (39,
        // 59) gives 40 and 60, and pixel (39, 59) is painted.
        RECT rect{topLeft.x, topLeft.y, bottomRight.x + 1, bottomRight.y + 1};
        // Opaque output of an empty text fills the rectangle with the background colour, which
        // saves creating a brush.
        COLORREF previous = ::SetBkColor(*dc, colour);
        ::ExtTextOutA(*dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
        ::SetBkColor(*dc, previous);
        if (framed)
            ::FrameRect(*dc, &rect, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    }
    void onSetFocus(EntryConnectionState) override { calls.add("focus"); }
    void onKillFocus(EntryConnectionState) override { calls.add("unfocus"); }

    CPoint place;
    CSize size;
    ConstEntryParameters handles;
    std::list<ztk::auto_ptr<IEntry>> children;
    std::vector<unsigned long> queries;
    bool allowMoves = true;
    bool allowResizes = true;
    bool selectable = true;
    COLORREF colour = RGB(255, 200, 0);
    bool framed = false;
    int draws = 0;
};

// A line with a chain and optionally bound ends.
class Line : public MouseRecorder<IConnection> {
public:
    explicit Line(std::list<CPoint> points) : chain(std::move(points)) {}

    // Both ends are handed out whatever the query asks for; only the chain waits for its bit.
    void getConnectionParameters(ConnectionQueryFlag query, ConnectionParameters& params,
                                 EntryConnectionState) override
    {
        params.beginEntry = begin;
        params.endEntry = end;
        if (query & ConnectionParameters::QueryChain)
            params.chain = chain;
    }
    // Its chain at the zoom, moved by the offset; thicker while selected.
    void onDraw(CDC* dc, CSize offset, unsigned long zoom, const std::list<CPoint>&, EntryConnectionState state,
                CPoint*) override
    {
        ++draws;
        // Starts afresh, so after several drawings the points are those of the latest one.
        points.clear();
        // Multiplies before dividing to keep the fraction's effect: 50 at zoom 150 with offset 10
        // gives 7500 / 100 + 10 = 85. The zoom is cast to signed because a negative coordinate
        // would otherwise turn into a huge unsigned number.
        for (const CPoint& p : chain)
            points.push_back(POINT{static_cast<LONG>(p.x * static_cast<long>(zoom) / 100 + offset.cx),
                                   static_cast<LONG>(p.y * static_cast<long>(zoom) / 100 + offset.cy)});
        bool selected = state.stateBits & EntryConnectionState::StateSelected;
        HPEN pen = ::CreatePen(PS_SOLID, selected ? 3 : 1, colour);
        // The earlier pen is kept because it must be selected again before the new one can be
        // deleted.
        HGDIOBJ previous = ::SelectObject(*dc, pen);
        ::Polyline(*dc, points.data(), static_cast<int>(points.size()));
        ::SelectObject(*dc, previous);
        ::DeleteObject(pen);
    }
    void onSetFocus(EntryConnectionState) override {}
    void onKillFocus(EntryConnectionState) override {}
    // The shift is only noted; the chain stays where it is.
    void shiftPlace(long dx, long dy, EntryConnectionState) override { calls.add("shift " + text(dx, dy)); }
    void changeShape(bool, unsigned long, long, long, EntryConnectionState) override {}

    std::list<CPoint> chain;
    ztk::auto_ptr<IEntry> begin, end;
    COLORREF colour = RGB(0, 0, 200);
    std::vector<POINT> points;
    int draws = 0;
};

// Records what the view port would be told.
struct Sink : IEntryChangeSink {
    // The entry is a plain pointer that owns nothing, so it may be followed only while the entry
    // lives.
    struct Change {
        Entry* entry;
        EntryChangeKind kind;
        long oldRight, oldBottom, newRight, newBottom;
    };
    void onEntryChanged(Entry* entry, EntryChangeKind kind, long oldRight, long oldBottom, long newRight,
                        long newBottom) override
    {
        changes.push_back({entry, kind, oldRight, oldBottom, newRight, newBottom});
    }
    size_t count(EntryChangeKind kind) const
    {
        size_t n = 0;
        // The comparison counts as 1 or 0, which adds up the matching changes.
        for (const Change& c : changes)
            n += c.kind == kind;
        return n;
    }
    std::vector<Change> changes;
};

} // namespace fake
