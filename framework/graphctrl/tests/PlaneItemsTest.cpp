// Block-diagram ports, entries, connections and the data model, without a window.
#include "PlaneFixture.h"

namespace {

// ---- ports

TEST(PlanePortTest, RemovingAPortRenumbersAndKeepsTheLaterBindings)
{
    // Port numbers stay dense: after port 1 of 0, 1, 2 is removed, the old port 2 answers to 1,
    // and both the port and the line must agree on that.
    LibDoc doc;
    auto entry = makeEntry(&doc, CPoint(0, 0), CSize(50, 40));
    for (int i = 0; i < 3; ++i)
        addPortAt(entry, CPoint(49, 5 + 10 * i));
    // The line starts at the place of the third port: 5 + 10 * 2 = 25.
    auto line = makeLine(&doc, {CPoint(49, 25), CPoint(90, 25)});
    // The last argument picks the end of the line: true binds the first end, false the second.
    doc.registerPairBinding(PlaneEntryRef(entry.get()), 2, PlaneConnectionRef(line.get()), true);

    entry->removePort(1);
    ASSERT_EQ(2u, entry->getPortsNumber());
    EXPECT_EQ(0u, entry->convertPortOrderNumberToUniq(0));
    EXPECT_EQ(1u, entry->convertPortOrderNumberToUniq(1));
    // 0xFFFF is the answer for a number that no port has, in both directions of the conversion.
    EXPECT_EQ(0xFFFFu, entry->convertPortOrderNumberToUniq(5));
    EXPECT_EQ(0xFFFFu, entry->convertPortUniqNumberToOrder(2));
    PlaneEntryRef bound;
    // 99 is no port's number, so the check below shows that getEnd really wrote its result.
    unsigned long port = 99;
    line->getEnd(true, bound, port);
    EXPECT_EQ(entry.get(), bound.get());
    EXPECT_EQ(1u, port);
    EXPECT_EQ(CPoint(49, 25), entry->findPortPtr(1)->getPlace_EC());
    EXPECT_EQ(static_cast<IConnectionForDocAndGraphCtrl*>(line.get()), entry->findPortPtr(1)->getConnection());

    // Removing the bound port frees the connection's end.
    entry->removePort(1);
    bool first = true, second = true;
    line->getEndsBounding(first, second);
    EXPECT_FALSE(first);
    line->getEnd(true, bound, port);
    // A free end also reports port 0, so the number alone cannot tell it from an end bound to port
    // 0; getEndsBounding is what decides.
    EXPECT_EQ(0u, port);
    entry->removePort(7); // unknown: nothing
    EXPECT_EQ(1u, entry->getPortsNumber());
}

TEST(PlanePortTest, UnbindingFromEitherSideClearsBoth)
{
    LibDoc doc;
    auto entry = makeEntry(&doc, CPoint(0, 0), CSize(50, 40));
    addPortAt(entry, CPoint(49, 10));
    addPortAt(entry, CPoint(0, 10));
    // Both ends sit on the same entry: the chain leaves its right side, passes below its bottom at
    // y 60 and comes back to its left side. The entry alone therefore does not identify an end;
    // the port number is needed too.
    auto line = makeLine(&doc, {CPoint(49, 10), CPoint(80, 10), CPoint(80, 60), CPoint(-30, 60), CPoint(-30, 10),
                                CPoint(0, 10)});
    doc.registerPairBinding(PlaneEntryRef(entry.get()), 0, PlaneConnectionRef(line.get()), true);
    doc.registerPairBinding(PlaneEntryRef(entry.get()), 1, PlaneConnectionRef(line.get()), false);

    // (entry, 1) is not the first end's binding: the second end goes.
    line->rebindIfConnected(PlaneEntryRef(entry.get()), 1);
    bool first = false, second = true;
    line->getEndsBounding(first, second);
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
    EXPECT_FALSE(entry->findPortPtr(1)->isConnected());
    EXPECT_TRUE(entry->findPortPtr(0)->isConnected());

    // This time the call starts from the port, and the line's first end must be cleared with it.
    entry->findPortPtr(0)->rebindIfConnected();
    line->getEndsBounding(first, second);
    EXPECT_FALSE(first);
    EXPECT_FALSE(entry->findPortPtr(0)->isConnected());
}

// Marker and label pixels of one port drawn at a scale.
TEST(PlanePortTest, DrawsMarkersWhereTheScaledPlaceIs)
{
    // Markers are 8 pixels square. On the left side they are centred on the scaled y: 20 drawn at
    // 120 instead of 80 gives 30, so the marker covers 26 to 34. On the right side they end at the
    // border, 99 - 8 = 91.
    struct Case {
        CPoint place;
        CSize drawn;
        PortDirection direction;
        CRect marker; // relative to the origin (10, 10); empty: nothing drawn
    } cases[] = {
        {CPoint(0, 20), CSize(100, 80), DirectionBoth, CRect(0, 16, 8, 24)},     // left, 100 %
        {CPoint(0, 20), CSize(150, 120), DirectionBoth, CRect(0, 26, 8, 34)},    // 150 %: 1.5 times
        {CPoint(0, 20), CSize(200, 160), DirectionOut, CRect(0, 36, 8, 44)},     // 200 %
        {CPoint(0, 20), CSize(50, 40), DirectionIn, CRect(0, 6, 8, 14)},         // 50 %
        {CPoint(0, 0), CSize(100, 80), DirectionBoth, CRect(-4, 0, 4, 8)},       // a corner is top
        {CPoint(99, 40), CSize(100, 80), DirectionBoth, CRect(91, 36, 99, 44)},  // right
        {CPoint(30, 20), CSize(100, 80), DirectionBoth, CRect()},                // on no side
    };
    for (const Case& c : cases) {
        Canvas canvas(260, 220);
        LibPort port(CString(""), c.direction, 0, 0);
        port.setPlace_EC(c.place);
        // The last argument stays 100 while the drawn size changes, so the expected shift comes
        // from the ratio of the two sizes alone.
        port.drawPort(canvas.dc(), CPoint(10, 10), CSize(100, 80), c.drawn, 100);
        SCOPED_TRACE(testing::Message() << c.place.x << "," << c.place.y << " at " << c.drawn.cx);
        if (c.marker.IsRectEmpty()) {
            // The scan covers the whole canvas and stops at its last pixel, 259 by 219, because
            // pixels beyond it would count as ink.
            EXPECT_FALSE(canvas.anyInk(0, 0, 259, 219));
            continue;
        }
        // Moves the expected marker to the drawing origin: the first case becomes x 10 to 18 and y
        // 26 to 34.
        CRect m = c.marker + CPoint(10, 10);
        // A CRect's right and bottom lie just outside it, while anyInk includes its edges, hence
        // the - 1.
        EXPECT_TRUE(canvas.anyInk(std::max(0L, m.left), m.top, m.right - 1, m.bottom - 1));
        EXPECT_FALSE(canvas.anyInk(0, m.bottom + 1, 259, 219)); // nothing below the marker
        // With a marker at row 0 there would be no rows above it to look at, so the second
        // condition lets the check pass.
        EXPECT_FALSE(canvas.anyInk(0, 0, 259, std::max(0L, m.top - 1)) && m.top > 0);
    }
}

TEST(PlanePortTest, FiredMarkerIsRedAndOtherDirectionsDrawOnlyTheLabel)
{
    Canvas canvas(200, 120);
    LibPort port(CString("IN"), DirectionBoth, 0, 0);
    port.setPlace_EC(CPoint(0, 40));
    port.fire();
    // With the origin at x 20 and the port at y 40, the marker covers x 20 to 28 and y 36 to 44,
    // which puts its middle at (24, 40).
    port.drawPort(canvas.dc(), CPoint(20, 0), CSize(100, 80), CSize(100, 80), 100);
    EXPECT_EQ(RGB(255, 0, 0), canvas.at(24, 40)); // the marker's middle
    EXPECT_TRUE(canvas.anyInk(30, 30, 60, 44));    // the label beside it

    Canvas plain(200, 120);
    // The same port is drawn again on a new canvas, so any red there would have to come from a
    // fired state that was not cleared.
    port.extinguish();
    port.drawPort(plain.dc(), CPoint(20, 0), CSize(100, 80), CSize(100, 80), 100);
    EXPECT_NE(RGB(255, 0, 0), plain.at(24, 40));

    Canvas odd(200, 120);
    // The cast makes a direction of value 3, for which drawPort leaves out the marker but still
    // writes the label.
    LibPort three(CString("X"), static_cast<PortDirection>(3), 0, 0);
    three.setPlace_EC(CPoint(0, 40));
    three.drawPort(odd.dc(), CPoint(20, 0), CSize(100, 80), CSize(100, 80), 100);
    EXPECT_FALSE(odd.anyInk(20, 36, 28, 44)); // no marker
    EXPECT_TRUE(odd.anyInk(30, 30, 60, 44));  // the label

    Canvas tiny(40, 40);
    // Nothing is asserted after this call; the test fails here only if drawing at size 0 crashes,
    // for example by dividing by it.
    port.drawPort(tiny.dc(), CPoint(0, 0), CSize(100, 80), CSize(0, 0), 1); // drawn size 0: no fault
}

// ---- entries

TEST(PlaneEntryTest, NewEntriesAndTheirStoringNumbers)
{
    LibDoc doc;
    ztk::auto_ptr<LibEntry> a(new LibEntry(&doc, 0));
    ztk::auto_ptr<LibEntry> b(new LibEntry(&doc, string(std::wstring(L"b")), 7));
    ztk::auto_ptr<LibEntry> c(new LibEntry(&doc, 0));
    // The numbers are compared with each other, not with constants, so the test does not depend on
    // where the counting starts. Both constructors must take from the same sequence.
    EXPECT_EQ(a->getUniqStoringNumber() + 1, b->getUniqStoringNumber());
    EXPECT_EQ(b->getUniqStoringNumber() + 1, c->getUniqStoringNumber());
    CSize size;
    a->getBoundRect(size);
    EXPECT_EQ(CSize(50, 40), size);
    EXPECT_FALSE(a->isOpened());
    EXPECT_EQ(0u, a->getPortsNumber());
    EXPECT_EQ(7, b->getApplicationDefinedEntryType());
    // For the default 50 by 40 entry this is 100 + 80 - 6 = 174.
    EXPECT_EQ(2u * 50 + 2 * 40 - 6, a->getPerimetr());
}

// The box covers 0 to 8 in both directions, so (8, 8) still hits it and (9, 0) just misses. A hit
// toggles the entry only once it has a child.
TEST(PlaneEntryTest, ThePlusBoxTogglesOnlyInsideItsNineCells)
{
    LibDoc doc;
    auto entry = makeEntry(&doc, CPoint(0, 0), CSize(60, 40));
    EntryConnectionState none;
    entry->onMouseClicked(0, CPoint(4, 4), ButtonLeft, none);
    EXPECT_FALSE(entry->isOpened()); // no children: never toggles
    entry->addChild(PlaneEntryRef(makeEntry(&doc, CPoint(5, 5), CSize(10, 10)).get()));
    entry->onMouseClicked(0, CPoint(9, 0), ButtonLeft, none);
    EXPECT_FALSE(entry->isOpened());
    entry->onMouseClicked(0, CPoint(8, 8), ButtonLeft, none);
    EXPECT_TRUE(entry->isOpened());
    // The right button and the opposite corner are used here, so the toggle depends neither on the
    // button nor on the exact cell.
    entry->onMouseButtonUp(0, CPoint(0, 0), ButtonRight, none); // a release clicks too
    EXPECT_FALSE(entry->isOpened());
}

TEST(PlaneEntryTest, MovesGoToWorkingCopiesUntilTheStateEndsThem)
{
    struct Counting : LibEntry {
        using LibEntry::LibEntry;
        // Replaces the hook with a counter, so the test can tell one end of a move from several.
        void onEndOfChanging() override { ++ended; }
        int ended = 0;
    };
    LibDoc doc;
    ztk::auto_ptr<Counting> entry(new Counting(&doc, 0));
    EntryConnectionState moving;
    moving.stateBits = EntryConnectionState::StateMoving;
    // Shifts with the moving bit set add up in the working copy: 5 + 5 = 10 and 7 + 0 = 7. Until
    // the move ends, getPlace_VC returns that copy while the XML still holds the old place.
    entry->shiftPlace(5, 7, moving);
    entry->shiftPlace(5, 0, moving);
    EXPECT_TRUE(entry->isItChangingNow());
    ZXml::NodePtr during = entry->toXmlNode();
    EXPECT_EQ("0", static_cast<ztk::string>(during->getAttribute("PlaceX"))); // the place before the move
    CPoint place;
    entry->getPlace_VC(place);
    EXPECT_EQ(CPoint(10, 7), place);
    EXPECT_EQ(0, entry->ended);
    // A state without the moving bit ends the move and stores the working place. The call is made
    // twice to show that the hook still runs only once.
    entry->mayShiftPlace(0, 0, EntryConnectionState());
    entry->mayShiftPlace(0, 0, EntryConnectionState());
    EXPECT_FALSE(entry->isItChangingNow());
    EXPECT_EQ(1, entry->ended);
    EXPECT_EQ("10", static_cast<ztk::string>(entry->toXmlNode()->getAttribute("PlaceX")));
}

TEST(PlaneEntryTest, ChoosingBorderPoints)
{
    LibDoc doc;
    // A 1 by 1 entry has a single border point and it is taken, so the search must end and return
    // that same point instead of looping.
    auto one = makeEntry(&doc, CPoint(0, 0), CSize(1, 1));
    addPortAt(one, CPoint(0, 0));
    EXPECT_EQ(CPoint(0, 0), one->choosePointForPort_EC(CPoint(0, 0)));

    auto entry = makeEntry(&doc, CPoint(100, 100), CSize(20, 10));
    addPortAt(entry, CPoint(5, 0));
    EXPECT_EQ(CPoint(6, 0), entry->choosePointForPort_EC(CPoint(5, 0))); // clockwise first
    addPortAt(entry, CPoint(6, 0));
    // With 5 and 6 taken, the search tries the other direction and finds 4. A point that is free,
    // as in the next check, is returned unchanged.
    EXPECT_EQ(CPoint(4, 0), entry->choosePointForPort_EC(CPoint(5, 0)));
    EXPECT_EQ(CPoint(9, 0), entry->choosePointForPort_EC(CPoint(9, 0)));

    // A new connected port goes to the border point closest to the outside point.
    CPoint place;
    // Two ports exist already, so the new one gets number 2. The outside point lies straight above
    // the top edge at y 100, which makes (110, 100) the closest.
    unsigned long n = entry->choosePlaceAndInsertConnectedPort(CPoint(110, 80), place);
    EXPECT_EQ(2u, n);
    EXPECT_EQ(CPoint(110, 100), place);
    // A float port place within 5 of a point just outside the left edge.
    unsigned long distance = 0;
    ASSERT_TRUE(entry->choosePlaceForFloatPort_VC(CPoint(97, 104), 5, place, distance));
    EXPECT_EQ(CPoint(100, 104), place);
    // The distance comes back squared, 3 * 3 = 9, while the limit of 5 is a plain length. The next
    // point is 10 away and is refused.
    EXPECT_EQ(9u, distance);
    EXPECT_FALSE(entry->choosePlaceForFloatPort_VC(CPoint(90, 104), 5, place, distance));
}

TEST(PlaneEntryTest, FreeFixedPortsByDistanceTypeAndDirection)
{
    LibDoc doc;
    auto entry = makeEntry(&doc, CPoint(0, 0), CSize(40, 40), true);
    addPortAt(entry, CPoint(0, 10), DirectionIn);
    addPortAt(entry, CPoint(0, 14), DirectionOut);
    addPortAt(entry, CPoint(0, 14), DirectionIn); // the same place, later: loses the tie
    unsigned long n = 9, d = 0;
    // From (-3, 14) port 0 is at 9 + 16 = 25 squared, ports 1 and 2 both at 9. The lower number
    // wins the tie.
    ASSERT_TRUE(entry->findClosestFreeFixedPortToPoint_VC(CPoint(-3, 14), n, d));
    EXPECT_EQ(1u, n);
    EXPECT_EQ(9u, d);
    // Port 1 is now ruled out by its direction, so port 2 at the same place is taken. Asking for
    // type 1 finds nothing, since these ports all have type 0.
    ASSERT_TRUE(entry->findClosestFreeFixedPortToPoint_VC(CPoint(-3, 14), 5, 0, DirectionIn, n, d));
    EXPECT_EQ(2u, n);
    EXPECT_FALSE(entry->findClosestFreeFixedPortToPoint_VC(CPoint(-3, 14), 5, 1, DirectionIn, n, d));
    EXPECT_FALSE(entry->findClosestFreeFixedPortToPoint_VC(CPoint(-9, 14), 5, n, d));
}

TEST(PlaneEntryTest, PlusBoxClipsToTheZoomedArea)
{
    LibDoc doc;
    auto entry = makeEntry(&doc, CPoint(0, 0), CSize(11, 40));
    entry->addChild(PlaneEntryRef(makeEntry(&doc, CPoint(0, 0), CSize(5, 5)).get()));
    Canvas canvas(40, 40);
    // At 50 % a width of 11 leaves 5 whole pixels, x 10 to 14, which is less than the box needs,
    // so the rest must be cut off at x 15.
    entry->drawPlusBox(canvas.dc(), CPoint(10, 10), 50);
    EXPECT_TRUE(canvas.anyInk(10, 10, 14, 18));
    EXPECT_FALSE(canvas.anyInk(15, 0, 39, 39)); // 5 pixels wide
    Canvas full(40, 40);
    entry->drawPlusBox(full.dc(), CPoint(10, 10), 100);
    // At 100 % the box runs from 10 to 18 with its middle at (14, 14). The pixel two rows above
    // the middle belongs to the vertical bar, and (18, 18) is the frame's corner.
    EXPECT_EQ(RGB(0, 0, 0), full.at(14, 12)); // the plus's vertical bar on a closed entry
    EXPECT_EQ(RGB(0, 0, 0), full.at(18, 18));
}

TEST(PlaneEntryTest, ResizingMovesPortsAndTheirConnectionEnds)
{
    LibDoc doc;
    auto entry = makeEntry(&doc, CPoint(0, 0), CSize(40, 20));
    addPortAt(entry, CPoint(39, 10));
    auto line = makeLine(&doc, {CPoint(39, 10), CPoint(80, 10)});
    doc.registerPairBinding(PlaneEntryRef(entry.get()), 0, PlaneConnectionRef(line.get()), true);
    // The last two numbers are added to the size, so 40 by 20 becomes 80 by 40. A port on the
    // right border must stay on it and goes from x 39 to 79.
    entry->shiftPlaceAndSize(0, 0, 40, 20, EntryConnectionState());
    CPoint port = entry->getPortPlace_VC(0);
    EXPECT_EQ(79, port.x);
    EXPECT_EQ(port, chainOf(*line).front());
    entry->shiftPlace(10, 5, EntryConnectionState());
    EXPECT_EQ(entry->getPortPlace_VC(0), chainOf(*line).front());
    // Moving the entry down shifts one end of a straight line, so the chain has to be adjusted to
    // keep its segments horizontal or vertical.
    EXPECT_TRUE(Geom::isChainHorzVert(chainOf(*line)));
}

// ---- connections

TEST(PlaneConnectionTest, ArrowHeadFromFifteenUnits)
{
    // These lengths lie on both sides of the limit: at 14 the wing pixel (20, 8) stays white, at
    // 15 the pixel (21, 8) is inked.
    for (long length : {14L, 15L}) {
        Canvas canvas(60, 30);
        auto line = makeLine(nullptr, {CPoint(10, 10), CPoint(10 + length, 10)});
        line->onDraw(canvas.dc(), CSize(0, 0), 100, {}, EntryConnectionState(), nullptr);
        // The wing (L.x - 4, L.y - 2) is off the line.
        EXPECT_EQ(length == 15, !canvas.isWhite(10 + length - 4, 8)) << length;
    }
}

TEST(PlaneConnectionTest, NegativeAndLargeChainsZoomWithTheirSign)
{
    auto line = makeLine(nullptr, {});
    PointList out;
    // Each coordinate is zoomed and then shifted: -20 becomes -10 + 5 = -5, and -6 becomes -3 + 5
    // = 2. 100000000 * 50 does not fit into 32 bits, so the product needs a wider type.
    line->zoomAndShiftChain(CSize(5, 5), 50, PointList{CPoint(-20, 40), CPoint(100000000, -6)}, out);
    EXPECT_EQ("(-5,25)(50000005,2)", text(out));
}

TEST(PlaneConnectionTest, BoundEndsShowNoSegmentHandle)
{
    LibDoc doc;
    auto a = makeEntry(&doc, CPoint(0, 0), CSize(20, 20));
    auto b = makeEntry(&doc, CPoint(100, 0), CSize(20, 20));
    addPortAt(a, CPoint(19, 10));
    addPortAt(b, CPoint(0, 10));
    auto line = makeLine(&doc, {CPoint(19, 10), CPoint(60, 10), CPoint(60, 40), CPoint(80, 40), CPoint(80, 10),
                                CPoint(100, 10)});
    doc.registerPairBinding(PlaneEntryRef(a.get()), 0, PlaneConnectionRef(line.get()), true);
    doc.registerPairBinding(PlaneEntryRef(b.get()), 0, PlaneConnectionRef(line.get()), false);
    Canvas canvas(140, 60);
    EntryConnectionState selected;
    selected.stateBits = EntryConnectionState::StateSelected;
    line->onDraw(canvas.dc(), CSize(0, 0), 100, {}, selected, nullptr);
    // Crosses in the handle colour (0xFF0000) at the middles of the inner segments only.
    EXPECT_EQ(COLORREF(0xFF0000), canvas.at(70 - 2, 40 - 2));
    // 39 and 90 are the middles of the first and last segments, which end at the bound ports and
    // so get no cross.
    EXPECT_EQ(RGB(255, 255, 255), canvas.at(39 - 2, 10 - 2));
    EXPECT_EQ(RGB(255, 255, 255), canvas.at(90 - 2, 10 - 2));
}

TEST(PlaneConnectionTest, TouchingAPortExtendsOrDetours)
{
    // The right and bottom values are border points themselves, as the port at x 139 shows, so
    // this is an entry 40 wide and 30 high.
    CRect entry(100, 100, 139, 129);
    struct Case {
        const char* what;
        std::vector<CPoint> chain;
        CPoint port;
        bool first;
        const char* expected; // empty: check only that the end reaches the port orthogonally
    } cases[] = {
        {"on the port's line: extends", {CPoint(20, 110), CPoint(80, 110)}, CPoint(100, 110), false,
         "(20,110)(100,110)"},
        {"first end on the line", {CPoint(90, 110), CPoint(20, 110)}, CPoint(100, 110), true, "(100,110)(20,110)"},
        {"exactly at the port: unchanged", {CPoint(20, 110), CPoint(100, 110)}, CPoint(100, 110), false,
         "(20,110)(100,110)"},
        {"inside, port on its segment: shortened", {CPoint(20, 110), CPoint(120, 110)}, CPoint(100, 110), false,
         "(20,110)(100,110)"},
        {"off the line: a detour", {CPoint(20, 60), CPoint(80, 60)}, CPoint(100, 120), false, ""},
        {"on another side: round the edge", {CPoint(20, 110), CPoint(100, 110)}, CPoint(139, 120), false, ""},
        {"deep inside: out and round", {CPoint(20, 110), CPoint(60, 110), CPoint(60, 120), CPoint(120, 120)},
         CPoint(120, 100), false, ""},
    };
    for (const Case& c : cases) {
        auto line = makeLine(nullptr, c.chain);
        // Only the end chosen by the last argument is led to the port; the chain's other end must
        // stay where it was.
        line->touchToPortPoint_HV(entry, c.port, c.first);
        PointList points = chainOf(*line);
        SCOPED_TRACE(std::string(c.what) + ": " + text(points));
        if (*c.expected) {
            EXPECT_EQ(c.expected, text(points));
            continue;
        }
        // More than one detour would be correct, so these cases check its properties instead of
        // exact points.
        EXPECT_EQ(c.port, c.first ? points.front() : points.back());
        // The front is the fixed end only because the cases that get this far all attach their
        // last end. A detour case with first set to true would need the back compared instead.
        EXPECT_EQ(c.chain.front(), points.front());
        EXPECT_TRUE(Geom::isChainHorzVert(points));
        // The way reaches the port from outside: no point added strictly inside the entry (the
        // inward end leaves by its closest edge point first).
        size_t index = 0;
        // The first points, as many as the original chain had, are skipped because a chain may
        // already have ended inside the entry.
        for (const CPoint& p : points)
            if (index++ >= c.chain.size())
                EXPECT_FALSE(Geom::isPointInsideRect(p, entry)) << p.x << "," << p.y;
    }
}

TEST(PlaneConnectionTest, ANewConnectionWritesItsDefaults)
{
    LibDoc doc;
    PlaneConnectionRef line = doc.addNewConnection(CPoint(10, 20));
    ZXml::NodePtr node = line->toXmlNode();
    EXPECT_EQ("1", static_cast<ztk::string>(node->getAttribute("Style")));
    EXPECT_EQ("0", static_cast<ztk::string>(node->getAttribute("Form")));
    // 16711680 is 0xFF0000 in decimal, the form in which the attribute is written.
    EXPECT_EQ("16711680", static_cast<ztk::string>(node->getAttribute("Color")));
    EXPECT_EQ("(10,20)(50,20)", text(chainOf(dynamic_cast<LibConnection&>(*line))));
}

// ---- the data model

TEST(PlaneModelTest, NamesCountTheEntriesPresent)
{
    LibDoc doc;
    PlaneEntryRef first = doc.addNewEntry(CPoint(10, 10), 0);
    PlaneEntryRef second = doc.addNewEntry(CPoint(100, 10), 0);
    auto name = [](const PlaneEntryRef& e) { return dynamic_cast<LibEntry&>(*e).getName().convertToANSI(); };
    EXPECT_EQ("Node 0", name(first));
    EXPECT_EQ("Node 1", name(second));
    doc.removeEntry(first->getData());
    // The number is the count of entries held at that moment: after the removal one is left, so
    // the new name is again Node 1, the same as the second entry's.
    EXPECT_EQ("Node 1", name(doc.addNewEntry(CPoint(0, 0), 0))); // names can repeat
    LibDoc other;
    // The data belongs to an entry of another document, so this one must stay as it is; the count
    // of 2 below confirms it.
    doc.removeEntry(other.addNewEntry(CPoint(0, 0), 0)->getData()); // not held: nothing
    doc.removeConnection(other.addNewConnection(CPoint(0, 0))->getData());
    EXPECT_EQ(2u, doc.model().sizeEntries());
    EXPECT_EQ(doc.findEntryByNumber(second->getUniqStoringNumber()), second);
    // A number that no entry has gives an empty reference.
    EXPECT_TRUE(doc.findEntryByNumber(0xFFFFFF).empty());
}

TEST(PlaneModelTest, ClosestEntryToAPoint)
{
    LibDoc doc;
    PlaneEntryRef a = doc.addNewEntry(CPoint(0, 0), 0);   // 50 x 40
    PlaneEntryRef b = doc.addNewEntry(CPoint(55, 0), 0);  // 5 right of a
    unsigned long distance = 77;
    EXPECT_EQ(a, doc.findClosestEntryToPoint(CPoint(49, 20), 5, distance)); // on a's border
    EXPECT_EQ(0u, distance);
    // Entry a ends at x 49 and b starts at 55, so x 52 is 3 away from both. At 54 b is nearer, 1
    // against 5.
    EXPECT_EQ(a, doc.findClosestEntryToPoint(CPoint(52, 20), 5, distance)); // a tie: the earlier
    // This distance is a plain length, unlike the squared one that the port searches return.
    EXPECT_EQ(3u, distance);
    EXPECT_EQ(b, doc.findClosestEntryToPoint(CPoint(54, 20), 5, distance));
    EXPECT_EQ(1u, distance);
    distance = 77;
    EXPECT_TRUE(doc.findClosestEntryToPoint(CPoint(200, 200), 5, distance).empty());
    // A failed search leaves the caller's distance untouched, so it means something only when an
    // entry was returned.
    EXPECT_EQ(77u, distance);
}

} // namespace
