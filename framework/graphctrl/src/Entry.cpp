/*
 * Holds one node of a tree of entries: its geometry, its hit tests and its place among its
 * siblings. Place, size and handles are asked from the client on first use and then cached, and
 * the setters that store a new rectangle report it to the change sink, so even a getter can raise
 * a notification. Right and bottom edges are inclusive. Collecting, hit testing and edge searches
 * walk the node first and then its children, while insertChild and removeChild keep the parent
 * pointer, list position and positioned flag in step.
 */
#include "zfw/graph/Entry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "zfw/graph/Geom.h"
#include "zfw/graph/MainModel.h"

namespace Zfw::Graph {

// Only the back pointer to the parent is set here; the entry joins the parent's list through
// insertChild.
Entry::Entry(Ptr parent, IEntryChangeSink* viewPort, ztk::auto_ptr<IEntry> client, MainModel* model)
    : m_client(std::move(client)), m_model(model), m_viewPort(viewPort), m_parent(parent.get())
{
    if (m_model) {
        m_model->attach(this);
        m_model->onEntryCreated(this);
    }
}

Entry::~Entry()
{
    if (m_model) {
        m_model->onEntryDestroyed(this);
        m_model->detach(this);
    }
    // Children held elsewhere outlive their parent as loose entries.
    for (const Ptr& child : m_children) {
        // The stored position points into the list cleared below, so the flag must go down with
        // it, or a later call would use a dead iterator.
        child->m_parent = nullptr;
        child->m_positioned = false;
    }
    m_children.clear();
    m_client.reset();
}

// ---- geometry

MainEntryParameters Entry::ask(EntryQueryFlag query)
{
    MainEntryParameters params;
    m_client->getMainEntryParameters(query, params, getState());
    return params;
}

CPoint Entry::getPlace()
{
    // The first call goes through setPlace, which also tells the sink. The known flag is raised
    // before that, so a sink calling back here gets the cached place and does not ask the client
    // again.
    if (!m_placeKnown) {
        MainEntryParameters params = ask(QueryPlace);
        setPlace(params.place.x, params.place.y);
    }
    return CPoint(m_left, m_top);
}

CSize Entry::getSize()
{
    if (!m_sizeKnown) {
        MainEntryParameters params = ask(QuerySize);
        setSize(params.size.cx, params.size.cy);
    }
    // Edges are inclusive: left 5 and right 14 give a width of 10.
    return CSize(m_right - m_left + 1, m_bottom - m_top + 1);
}

void Entry::getHandles(ConstEntryParameters& handles)
{
    if (!m_handlesKnown)
        setHandles(ask(QueryHandles).handles);
    handles = m_handles;
}

CRect Entry::getRect()
{
    getPlace();
    getSize();
    return CRect(m_left, m_top, m_right, m_bottom);
}

CRect Entry::getOuterRect()
{
    CRect r = getRect();
    return CRect(r.left - 1, r.top - 1, r.right + 1, r.bottom + 1);
}

long Entry::getRightEdge() { return getRect().right; }

long Entry::getBottomEdge() { return getRect().bottom; }

// Handles run clockwise from 0 at the top left corner to 7 in the middle of the left side, each a
// box 4 units wide centred on the outer rectangle. With outer edges 9 and 30, handle 0 starts at 9
// - 2 = 7 and handle 1 at 21 / 2 + 9 - 2 = 17.
CRect Entry::getHandleRect(int handle)
{
    CRect o = getOuterRect();
    long x = (o.right - o.left) / 2 + o.left - 2;
    if (handle == 0 || handle == 6 || handle == 7)
        x = o.left - 2;
    else if (handle == 2 || handle == 3 || handle == 4)
        x = o.right - 2;
    long y = (o.bottom - o.top) / 2 + o.top - 2;
    if (handle == 0 || handle == 1 || handle == 2)
        y = o.top - 2;
    else if (handle == 4 || handle == 5 || handle == 6)
        y = o.bottom - 2;
    return CRect(x, y, x + 4, y + 4);
}

CPoint Entry::toEntryCoords(long x, long y)
{
    CPoint place = getPlace();
    return CPoint(x - place.x, y - place.y);
}

// Uses the stored corner as it is and never asks the client, unlike toEntryCoords, so the place
// must be known already.
CPoint Entry::toClientPoint(CPoint point) const { return CPoint(point.x - m_left, point.y - m_top); }

// Sends the current edges as the new ones, so the fields have to be updated before this is called.
void Entry::changed(EntryChangeKind kind, long oldRight, long oldBottom)
{
    if (m_viewPort)
        m_viewPort->onEntryChanged(this, kind, oldRight, oldBottom, m_right, m_bottom);
}

void Entry::storeRect(long left, long top, long right, long bottom, EntryChangeKind kind)
{
    long oldRight = m_right, oldBottom = m_bottom;
    m_left = left;
    m_top = top;
    m_right = right;
    m_bottom = bottom;
    changed(kind, oldRight, oldBottom);
}

void Entry::setSize(long width, long height)
{
    m_sizeKnown = true;
    storeRect(m_left, m_top, m_left + width - 1, m_top + height - 1, EntrySized);
}

void Entry::setPlace(long x, long y)
{
    // The size is carried over from the stored edges, so it survives a move whether it was set
    // before or not: edges 0 and 9 moved to x = 5 become 5 and 14.
    long width = m_right - m_left + 1, height = m_bottom - m_top + 1;
    m_placeKnown = true;
    m_left = x;
    m_top = y;
    m_right = x + width - 1;
    m_bottom = y + height - 1;
    // Every entry starts at (0, 0): its old edges are those it had there.
    changed(EntryMoved, width - 1, height - 1);
}

void Entry::setPlaceAndSize(long width, long height, long x, long y)
{
    bool known = m_placeKnown && m_sizeKnown;
    // Until both place and size are known there is no earlier rectangle to report, and the old
    // edges go out as 0.
    long oldRight = known ? m_right : 0, oldBottom = known ? m_bottom : 0;
    m_placeKnown = m_sizeKnown = true;
    m_left = x;
    m_top = y;
    m_right = x + width - 1;
    m_bottom = y + height - 1;
    changed(EntryPlacedAndSized, oldRight, oldBottom);
}

void Entry::setHandles(const ConstEntryParameters& handles)
{
    m_handles = handles;
    m_handlesKnown = true;
}

void Entry::applyGeometry(const MainEntryParameters& params)
{
    // Handles are stored first because the next call notifies the sink, which may then read them.
    setHandles(params.handles);
    setPlaceAndSize(params.size.cx, params.size.cy, params.place.x, params.place.y);
}

void Entry::refreshFromClient() { applyGeometry(ask(QueryAll)); }

void Entry::refreshGeometry() { applyGeometry(ask(QueryAllButChildren)); }

void Entry::notifyRemoved() { changed(EntryRemoved, m_right, m_bottom); }

// ---- queries

template <class Test>
void Entry::collect(List& list, Test test)
{
    // A child is tested even when its parent fails, as it need not lie within the parent. Parents
    // come before their children in the list.
    if (test(getRect()))
        list.push_back(Ptr(this));
    for (const Ptr& child : m_children)
        child->collect(list, test);
}

void Entry::collectAtPoint(long x, long y, List& list)
{
    collect(list, [&](const CRect& r) { return Geom::isPointInRect(CPoint(x, y), r); });
}

void Entry::collectTouching(long left, long top, long right, long bottom, List& list)
{
    collect(list, [&](const CRect& r) {
        return Geom::areTwoSegmentsIntersected_HV(r.left, r.right, left, right) &&
               Geom::areTwoSegmentsIntersected_HV(r.top, r.bottom, top, bottom);
    });
}

void Entry::collectInside(long left, long top, long right, long bottom, List& list)
{
    collect(list, [&](const CRect& r) { return left < r.left && r.right < right && top < r.top && r.bottom < bottom; });
}

void Entry::hitTest(long x, long y, List& list, HitMap& map)
{
    bool ignored = false;
    hitTestMarkSelected(x, y, list, map, ignored);
}

// Adds each entry hit, parents first. The hitSelected flag is only ever raised here, so the caller
// must start it at false.
void Entry::hitTestMarkSelected(long x, long y, List& list, HitMap& map, bool& hitSelected)
{
    CPoint p(x, y);
    EntryHit hit;
    hit.selected = isSelected();
    hit.inside = Geom::isPointInRect(p, getOuterRect());
    if (hit.selected) {
        ConstEntryParameters handles;
        getHandles(handles);
        // Only a selected entry is tested for handles, and where boxes overlap the lowest number
        // wins.
        for (int handle = 0; handle < 8; ++handle) {
            if (handles.handles[handle] &&
                Geom::isPointNearPoint_HV(p, getHandleRect(handle).CenterPoint(), IEntry::ms_HANDLE_BOX_HALF_SIZE_2)) {
                hit.onHandle = true;
                hit.handle = static_cast<unsigned long>(handle);
                break;
            }
        }
    }
    if (hit.inside || hit.onHandle) {
        Ptr self(this);
        list.push_back(self);
        map[self] = hit;
        if (hit.selected)
            hitSelected = true;
    }
    for (const Ptr& child : m_children)
        child->hitTestMarkSelected(x, y, list, map, hitSelected);
}

// Gives the distance to the nearest edge, from within or from outside. With insideOnly an outside
// point gives 0, so the inside flag tells it from a point on the edge. Beyond a corner the
// straight distance is cut to a whole number: 3 across and 4 down give 5.
unsigned long Entry::distanceToPoint(long x, long y, bool insideOnly, bool& inside)
{
    CRect r = getRect();
    inside = Geom::isPointInRect(CPoint(x, y), r);
    if (inside)
        return static_cast<unsigned long>(std::min({x - r.left, r.right - x, y - r.top, r.bottom - y}));
    if (insideOnly)
        return 0;
    auto nearer = [](long v, long a, long b) { return std::min(std::labs(v - a), std::labs(v - b)); };
    if (r.left <= x && x <= r.right)
        return static_cast<unsigned long>(nearer(y, r.top, r.bottom));
    if (r.top <= y && y <= r.bottom)
        return static_cast<unsigned long>(nearer(x, r.left, r.right));
    double dx = static_cast<double>(nearer(x, r.left, r.right)), dy = static_cast<double>(nearer(y, r.top, r.bottom));
    return static_cast<unsigned long>(std::sqrt(dx * dx + dy * dy));
}

template <class Edge>
bool Entry::hasOtherWithEdge(const Entry* excluded, long value, long& max, Edge edge)
{
    // The excluded entry is skipped but its children are not. The search stops at the first match,
    // so max covers the whole subtree only when the result is false.
    if (this != excluded) {
        long own = edge(*this);
        if (own == value)
            return true;
        max = std::max(max, own);
    }
    for (const Ptr& child : m_children)
        if (child->hasOtherWithEdge(excluded, value, max, edge))
            return true;
    return false;
}

bool Entry::hasOtherWithRightEdge(const Entry* excluded, long value, long& max)
{
    return hasOtherWithEdge(excluded, value, max, [](Entry& e) { return e.getRightEdge(); });
}

bool Entry::hasOtherWithBottomEdge(const Entry* excluded, long value, long& max)
{
    return hasOtherWithEdge(excluded, value, max, [](Entry& e) { return e.getBottomEdge(); });
}

// ---- the tree

void Entry::insertChild(Ptr child, Ptr before)
{
    if (!child)
        return;
    // A null, foreign or unplaced `before` means the child goes to the end.
    bool sibling = before && before->m_parent == this && before->m_positioned;
    child->m_position = m_children.insert(sibling ? before->m_position : m_children.end(), child);
    child->m_positioned = true;
    child->m_parent = this;
}

// The order matters: descendants leave first, then the sink and the model hear of the removal
// while the child is still linked, and only then is it unlinked. The child comes by value, so
// erasing the list element does not touch the pointer in use here.
void Entry::removeChild(Ptr child)
{
    if (!child || child->m_parent != this || !child->m_positioned)
        return;
    child->removeAllChildren();
    child->notifyRemoved();
    if (m_model) {
        m_model->forgetEntry(child);
        m_model->entryLeft(child.get());
    }
    m_children.erase(child->m_position);
    child->m_positioned = false;
    child->m_parent = nullptr;
}

void Entry::removeAllChildren()
{
    // Ends only because each listed child has this parent and is positioned, as insertChild leaves
    // it; a child that removeChild turned down would keep the loop running for ever.
    while (!m_children.empty())
        removeChild(m_children.front());
}

long Entry::indexAmongSiblings() const
{
    if (!m_positioned)
        return -1;
    if (m_parent)
        return static_cast<long>(std::distance(m_parent->m_children.begin(), m_position));
    return m_model ? m_model->indexOfTopEntry(this) : -1;
}

// The path runs from the top entry down: the third child of the second top entry gives 1, 2. An
// unplaced entry contributes -1.
void Entry::getIndexPath(std::list<long>& path) const
{
    path.clear();
    for (const Entry* e = this; e; e = e->m_parent)
        path.push_front(e->indexAmongSiblings());
}

} // namespace Zfw::Graph
