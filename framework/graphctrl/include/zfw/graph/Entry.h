#pragma once

#include <list>
#include <map>

#include "zfw/graph/Items.h"

namespace Zfw::Graph {

class Entry;
class MainModel;

// Where the pointer met an entry: on one of its handles (a selected entry only) or inside
// its outer rectangle.
struct EntryHit {
    bool selected = false;
    bool onHandle = false;
    unsigned long handle = 0;
    bool inside = false;
};

enum EntryChangeKind { EntryMoved = 0, EntrySized = 1, EntryPlacedAndSized = 2, EntryRemoved = 3 };

// Told of every change of an entry's rectangle (the view port, which keeps the document extent).
class IEntryChangeSink {
public:
    virtual void onEntryChanged(Entry* entry, EntryChangeKind kind, long oldRight, long oldBottom, long newRight,
                                long newBottom) = 0;

protected:
    ~IEntryChangeSink() = default;
};

// The control-side wrapper of one client entry: its cached rectangle (inclusive edges:
// right = left + width - 1), handles and tree position, the control's flags, moves and resizes
// with grid snapping, hit tests and the subtree. Geometry is fetched from the client on first use.
class ZFW_GRAPHCTRL_API Entry : public GraphItem {
public:
    using Ptr = ztk::auto_ptr<Entry>;
    using List = std::list<Ptr>;
    using HitMap = std::map<Ptr, EntryHit>;

    static constexpr long MinEntrySize = 10; // no resize makes an entry narrower or lower

    Entry(Ptr parent, IEntryChangeSink* viewPort, ztk::auto_ptr<IEntry> client, MainModel* model);
    ~Entry() override;

    ztk::auto_ptr<IEntry> getClient() const { return m_client; }
    bool maySelect() const { return m_client->maySelect(); }

    // ---- geometry
    CPoint getPlace();
    CSize getSize();
    void getHandles(ConstEntryParameters& handles);
    CRect getRect();
    CRect getOuterRect();
    long getRightEdge();
    long getBottomEdge();
    CRect getHandleRect(int handle);
    CPoint toEntryCoords(long x, long y);

    void setSize(long width, long height);
    void setPlace(long x, long y);
    void setPlaceAndSize(long width, long height, long x, long y);
    void setHandles(const ConstEntryParameters& handles);
    void refreshFromClient();
    void refreshGeometry();
    void notifyRemoved();

    // ---- moving and resizing (deltas in document units)
    void beginMove();
    void endMove();
    void beginResize();
    void endResize();
    void moveBy(long dx, long dy);
    void moveByAndReport(long& dx, long& dy);
    void moveSnapped(bool first, long stepX, long stepY, long& dx, long& dy);
    void drag(bool first, bool snap, long stepX, long stepY, long& dx, long& dy);
    void resizeByHandle(int handle, long dx, long dy);
    void resizeByHandleAndReport(int handle, long& dx, long& dy);
    void resizeSnapped(bool first, long stepX, long stepY, int handle, long& dx, long& dy);
    void dragHandle(bool first, bool snap, long stepX, long stepY, int handle, long newX, long newY, long oldX,
                    long oldY, long& dx, long& dy);

    // ---- queries over the entry and its subtree (children after their parent)
    void collectAtPoint(long x, long y, List& list);
    void collectTouching(long left, long top, long right, long bottom, List& list);
    void collectInside(long left, long top, long right, long bottom, List& list);
    void hitTest(long x, long y, List& list, HitMap& map);
    void hitTestMarkSelected(long x, long y, List& list, HitMap& map, bool& hitSelected);
    unsigned long distanceToPoint(long x, long y, bool insideOnly, bool& inside);
    bool hasOtherWithRightEdge(const Entry* excluded, long value, long& max);
    bool hasOtherWithBottomEdge(const Entry* excluded, long value, long& max);

    // ---- the tree
    void insertChild(Ptr child, Ptr before);
    void removeChild(Ptr child);
    void removeAllChildren();
    void getChildren(List& list) const { list = m_children; }
    const List& children() const { return m_children; }
    Entry* getParent() const { return m_parent; }
    void getIndexPath(std::list<long>& path) const;

protected:
    IMouseAction& mouseClient() const override { return *m_client; }
    CPoint toClientPoint(CPoint point) const override;

private:
    friend class MainModel;

    MainEntryParameters ask(EntryQueryFlag query);
    void applyGeometry(const MainEntryParameters& params);
    void changed(EntryChangeKind kind, long oldRight, long oldBottom);
    void storeRect(long left, long top, long right, long bottom, EntryChangeKind kind);
    long indexAmongSiblings() const;
    template <class Test>
    void collect(List& list, Test test);
    template <class Edge>
    bool hasOtherWithEdge(const Entry* excluded, long value, long& max, Edge edge);

    ztk::auto_ptr<IEntry> m_client;
    MainModel* m_model;
    IEntryChangeSink* m_viewPort;
    bool m_placeKnown = false;
    bool m_sizeKnown = false;
    bool m_handlesKnown = false;
    long m_left = 0, m_right = 0, m_top = 0, m_bottom = 0;
    CRect m_saved;
    ConstEntryParameters m_handles;
    CPoint m_moveRemainder;
    CPoint m_resizeRemainder;
    Entry* m_parent;
    List m_children;
    List::iterator m_position;
    bool m_positioned = false;
};

} // namespace Zfw::Graph
