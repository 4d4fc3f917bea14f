// The block-diagram document: binding connection ends to ports, the snap target while an end
// is dragged, the items' XML elements and the node library file.
#include <cstdint>
#include <fstream>
#include <random>
#include <sstream>

#include "PlaneFixture.h"
#include "ZXml/Document.h"

namespace {

// Checks how connection ends are tied to entry ports and how the diagram's items go to XML and
// back. The fixture's helpers build entries and lines and push them into the document's model;
// tests then bind an end directly, or drag it, ask for a snap target and commit that target. The
// XML tests compare a built diagram with a data file and read it back, entries before connections,
// because a connection stores its ends as entry numbers. Those numbers come from a static counter
// shared by all entries, so tests that depend on them set it first.
std::string dataPath(const char* name) { return std::string(GRAPHCTRL_TEST_DATA) + "/" + name; }

class PlaneDoc : public ::testing::Test {
protected:
    ztk::auto_ptr<LibEntry> entry(CPoint place, CSize size, bool determined = false)
    {
        auto made = makeEntry(&doc, place, size, determined);
        doc.model().push_backEntry(PlaneEntryRef(made.get()));
        return made;
    }
    ztk::auto_ptr<LibConnection> line(std::vector<CPoint> points)
    {
        auto made = makeLine(&doc, std::move(points));
        doc.model().push_backConnection(PlaneConnectionRef(made.get()));
        return made;
    }
    void bind(const ztk::auto_ptr<LibEntry>& e, unsigned long port, const ztk::auto_ptr<LibConnection>& c, bool first)
    {
        doc.registerPairBinding(PlaneEntryRef(e.get()), port, PlaneConnectionRef(c.get()), first);
    }
    // getEndsBounding reports both ends at once; this picks the one asked for.
    static bool bound(LibConnection& c, bool first)
    {
        bool b1 = false, b2 = false;
        c.getEndsBounding(b1, b2);
        return first ? b1 : b2;
    }
    // Drags the connection's last point to p, as the mouse does, and asks for the snap target.
    void dragLastPointTo(const ztk::auto_ptr<LibConnection>& c, CPoint p)
    {
        // The drag starts on the first call only, so a test can move the end several times within
        // one drag and must call endDrag itself.
        if (!c->isPointDragging())
            c->beginDragByPointHandler(static_cast<int>(c->size() - 1));
        c->dragPoint(p);
        // Looking for a target is a step of its own and has to follow the move, or it would judge
        // the end's previous place.
        doc.fireCorrespondingPortIfNeeded(c->getData());
    }

    LibDoc doc;
};

// ---- binding on request

TEST_F(PlaneDoc, AFreeConnectionInsideAFloatEntryBindsNothing)
{
    auto e = entry(CPoint(100, 100), CSize(60, 40));
    // The entry covers x 100 to 159 and y 100 to 139, so both points lie inside. Neither end is
    // the one that enters the entry, and no port is made.
    auto c = line({CPoint(110, 110), CPoint(150, 110)});
    doc.bindPair(e->getData(), c->getData());
    EXPECT_FALSE(bound(*c, true));
    EXPECT_FALSE(bound(*c, false));
    EXPECT_EQ(0u, e->getPortsNumber());
}

TEST_F(PlaneDoc, AFreeConnectionWithOneEndInsideBindsThatEndOnTheBorder)
{
    auto e = entry(CPoint(100, 100), CSize(60, 40));
    // Only the second point is inside: x 20 is left of the entry, x 130 within it. That end gets a
    // new port on the border, and the chain's last point moves there from (130,120) with its
    // segments still horizontal or vertical.
    auto c = line({CPoint(20, 120), CPoint(130, 120)});
    doc.bindPair(e->getData(), c->getData());
    EXPECT_FALSE(bound(*c, true));
    ASSERT_TRUE(bound(*c, false));
    ASSERT_EQ(1u, e->getPortsNumber());
    CPoint port = e->getPortPlace_VC(0);
    CRect r;
    e->getBoundRect_VC(r);
    EXPECT_TRUE(Geom::isPointOnRect_HV(port, r));
    EXPECT_EQ(port, chainOf(*c).back());
    EXPECT_TRUE(Geom::isChainHorzVert(chainOf(*c)));
    EXPECT_TRUE(e->findPortPtr(0)->isConnected());

    // Both ends bound: never rebound.
    auto other = entry(CPoint(0, 100), CSize(10, 40));
    doc.bindPair(other->getData(), c->getData());
    ASSERT_TRUE(bound(*c, true));
    // Counted after the first binding, so the repeated request must add no port.
    size_t ports = other->getPortsNumber();
    doc.bindPair(other->getData(), c->getData());
    EXPECT_EQ(ports, other->getPortsNumber());
}

TEST_F(PlaneDoc, AHalfBoundConnectionTakesTheClosestFreeFixedPort)
{
    auto a = entry(CPoint(0, 0), CSize(40, 40));
    addPortAt(a, CPoint(39, 20), DirectionOut);
    auto b = entry(CPoint(200, 0), CSize(40, 40), true);
    addPortAt(b, CPoint(0, 5), DirectionOut);
    addPortAt(b, CPoint(0, 30), DirectionIn);
    // Port places are relative to their entry, so b's ports stand at (200,5) and (200,30). From
    // the free end at (150,28) they are 23 and 2 away in y with the same 50 in x, so port 1 is the
    // closer one.
    auto c = line({CPoint(39, 20), CPoint(150, 20), CPoint(150, 28)});
    bind(a, 0, c, true);
    doc.bindPair(PlaneEntryRef(b.get()), PlaneConnectionRef(c.get()));
    PlaneEntryRef end;
    // Starts at a number that no port here has, so a getEnd that left it alone would show.
    unsigned long port = 9;
    c->getEnd(false, end, port);
    EXPECT_EQ(b.get(), end.get());
    EXPECT_EQ(1u, port);
    EXPECT_EQ(CPoint(200, 30), chainOf(*c).back());
}

// ---- snap targets while dragging

TEST_F(PlaneDoc, ADraggedEndNearAFloatEntryShowsATemporaryPort)
{
    auto a = entry(CPoint(0, 0), CSize(40, 40));
    addPortAt(a, CPoint(39, 20));
    auto b = entry(CPoint(200, 0), CSize(60, 40));
    auto c = line({CPoint(39, 20), CPoint(120, 20)});
    bind(a, 0, c, true);

    // The end stops 3 short of b's left edge at x 200. A float entry has no port there yet, so a
    // temporary one is made on the border at (200,20).
    dragLastPointTo(c, CPoint(197, 20));
    ASSERT_EQ(1u, b->getPortsNumber());
    EXPECT_TRUE(dynamic_cast<LibPort&>(*b->findPortPtr(0)).isFired());
    EXPECT_EQ(CPoint(200, 20), b->getPortPlace_VC(0));
    EXPECT_TRUE(doc.firedPort().temporary);

    dragLastPointTo(c, CPoint(150, 20)); // away: the port goes
    EXPECT_EQ(0u, b->getPortsNumber());
    EXPECT_TRUE(doc.firedPort().entry.empty());

    dragLastPointTo(c, CPoint(196, 22));
    ASSERT_EQ(1u, b->getPortsNumber());
    // The target is taken while the drag is still on. The temporary port stays as the connected
    // one, so b keeps a single port, and the fired mark and the target are cleared.
    doc.connectToFiredPortIfNeeded(); // the button comes up
    c->endDrag();
    EXPECT_TRUE(bound(*c, false));
    EXPECT_EQ(1u, b->getPortsNumber());
    EXPECT_FALSE(dynamic_cast<LibPort&>(*b->findPortPtr(0)).isFired());
    EXPECT_TRUE(b->findPortPtr(0)->isConnected());
    EXPECT_EQ(b->getPortPlace_VC(0), chainOf(*c).back());
    EXPECT_TRUE(doc.firedPort().entry.empty());
}

TEST_F(PlaneDoc, DeterminedPortsFireOnlyTheRecommendedDirection)
{
    // The dragged end at (197,20) is nearest to port 1, straight across at (200,20), in all three
    // cases. The direction at the bound end decides instead: Out asks for In (port 1), Both for
    // Both (port 2), In for Out (port 0).
    struct Case {
        PortDirection bound;
        unsigned long fired; // 9: none
    } cases[] = {{DirectionOut, 1}, {DirectionBoth, 2}, {DirectionIn, 0}};
    for (const Case& k : cases) {
        // A fresh document for each case, so no binding or fired port carries over from the one
        // before.
        LibDoc local;
        auto a = makeEntry(&local, CPoint(0, 0), CSize(40, 40));
        local.model().push_backEntry(PlaneEntryRef(a.get()));
        addPortAt(a, CPoint(39, 20), k.bound);
        auto b = makeEntry(&local, CPoint(200, 0), CSize(40, 40), true);
        local.model().push_backEntry(PlaneEntryRef(b.get()));
        addPortAt(b, CPoint(0, 18), DirectionOut);
        addPortAt(b, CPoint(0, 20), DirectionIn);
        addPortAt(b, CPoint(0, 22), DirectionBoth);
        auto c = makeLine(&local, {CPoint(39, 20), CPoint(120, 20)});
        local.model().push_backConnection(PlaneConnectionRef(c.get()));
        local.registerPairBinding(PlaneEntryRef(a.get()), 0, PlaneConnectionRef(c.get()), true);
        c->beginDragByPointHandler(1);
        c->dragPoint(CPoint(197, 20));
        local.fireCorrespondingPortIfNeeded(c->getData());
        SCOPED_TRACE(static_cast<long>(k.bound));
        ASSERT_FALSE(local.firedPort().entry.empty());
        EXPECT_EQ(k.fired, local.firedPort().port);
        EXPECT_FALSE(local.firedPort().temporary);
        // Fixed ports are only marked as the target; none is added to the three.
        EXPECT_EQ(3u, b->getPortsNumber());
        c->endDrag();
    }
}

TEST_F(PlaneDoc, AMovedFreeConnectionFiresTheNearerEndOnly)
{
    auto left = entry(CPoint(0, 0), CSize(40, 40));   // right edge at 39
    auto right = entry(CPoint(201, 0), CSize(40, 40)); // left edge at 201
    auto c = line({CPoint(44, 20), CPoint(197, 20)});
    // A shift by zero leaves the points where they are but still looks for a target, so the
    // distances are those of the line as drawn.
    c->shiftPlace(0, 0, EntryConnectionState()); // 5 and 4 away: the second end
    EXPECT_EQ(0u, left->getPortsNumber());
    ASSERT_EQ(1u, right->getPortsNumber());
    EXPECT_FALSE(doc.firedPort().firstEnd);
    c->shiftPlace(-1, 0, EntryConnectionState()); // 4 and 5: the first end, the other port gone
    EXPECT_EQ(0u, right->getPortsNumber());
    EXPECT_EQ(1u, left->getPortsNumber());
    EXPECT_TRUE(doc.firedPort().firstEnd);

    auto tie = line({CPoint(43, 30), CPoint(197, 30)}); // 4 and 4: the first end
    tie->shiftPlace(0, 0, EntryConnectionState());
    EXPECT_TRUE(doc.firedPort().firstEnd);
    // The document holds one target at a time, so the new line takes it over from c.
    EXPECT_EQ(tie.get(), doc.firedPort().connection.get());
    EXPECT_EQ(0u, right->getPortsNumber());
}

TEST_F(PlaneDoc, RemovingTheFiredEntryClearsTheTarget)
{
    auto a = entry(CPoint(0, 0), CSize(40, 40));
    addPortAt(a, CPoint(39, 20));
    auto b = entry(CPoint(200, 0), CSize(60, 40));
    auto c = line({CPoint(39, 20), CPoint(120, 20)});
    bind(a, 0, c, true);
    dragLastPointTo(c, CPoint(197, 20));
    ASSERT_FALSE(doc.firedPort().entry.empty());
    doc.removeEntry(b->getData());
    EXPECT_TRUE(doc.firedPort().entry.empty());
    // With the target forgotten there is nothing to connect. A stale one would bind the line to an
    // entry the document has already removed.
    doc.connectToFiredPortIfNeeded();
    EXPECT_FALSE(bound(*c, false));
    c->endDrag();
}

// ---- XML

// Builds the reference diagram: a closed entry with two children (one with a port), a float
// port entry, a fixed-port entry, and a connection with negative points between two ports.
ZXml::DocumentPtr writeDiagram(LibDoc& doc, std::vector<PlaneEntryRef>& tops, std::vector<PlaneConnectionRef>& lines)
{
    // Each new entry takes the next number, so parent, child1, child2 and fixed get 1 to 4 in the
    // order they are built. Changing that order changes the written text and breaks the match with
    // the reference file.
    LibEntry::ms_NextStoringNumber = 1;
    auto parent = makeEntry(&doc, CPoint(10, 20), CSize(120, 80));
    parent->setName(string(std::wstring(L"Parent")));
    parent->setRectOpened(CSize(200, 150));
    parent->setApplicationDefinedEntryType(-3);
    auto child1 = makeEntry(&doc, CPoint(15, 40), CSize(30, 20));
    addPortAt(child1, CPoint(29, 10), DirectionOut, 5);
    auto child2 = makeEntry(&doc, CPoint(60, 40), CSize(30, 20));
    parent->addChild(PlaneEntryRef(child1.get()));
    parent->addChild(PlaneEntryRef(child2.get()));
    addPortAt(parent, CPoint(119, 30), DirectionOut);
    dynamic_cast<LibPort&>(*parent->findPortPtr(0)).setPortInfo(LibPortInfo{DirectionOut, 2, 119, 30, CString("OUT")});
    auto fixed = makeEntry(&doc, CPoint(-80, -60), CSize(40, 40), true);
    addPortAt(fixed, CPoint(0, 20), DirectionIn);
    addPortAt(fixed, CPoint(39, 20), DirectionBoth);
    tops = {PlaneEntryRef(parent.get()), PlaneEntryRef(fixed.get())};
    // The ends already lie on the ports they are bound to: (10,20) plus (119,30) is (129,50), and
    // (-80,-60) plus (0,20) is (-80,-40).
    auto c = makeLine(&doc, {CPoint(129, 50), CPoint(150, 50), CPoint(150, -90), CPoint(-100, -90), CPoint(-100, -40),
                             CPoint(-80, -40)});
    doc.registerPairBinding(tops[0], 0, PlaneConnectionRef(c.get()), true);
    doc.registerPairBinding(tops[1], 0, PlaneConnectionRef(c.get()), false);
    lines = {PlaneConnectionRef(c.get())};

    ZXml::DocumentPtr xml = ZXml::Document::makeEmpty();
    ZXml::NodePtr root = ZXml::makeElement("Diagram");
    for (auto& e : tops)
        root->addChild(e->toXmlNode(), true);
    for (auto& l : lines)
        root->addChild(l->toXmlNode(), true);
    xml->addChild(root, true);
    return xml;
}

// Reads a diagram as a loader would: the entries first, then each connection bound by the
// stored numbers.
void readDiagram(LibDoc& doc, const ZXml::NodePtr& root)
{
    for (auto it = root->childBegin(); it != root->childEnd(); ++it) {
        // Line breaks and indents between elements can appear as children too; only elements are
        // items.
        if ((*it)->getType() != ZXml::Node::element_node)
            continue;
        if ((*it)->getName() == "Entry") {
            PlaneEntryRef e(new LibEntry(&doc, 0));
            e->fromXmlNode(&doc, *it);
            doc.model().push_backEntry(e);
            continue;
        }
        // Any element not named Entry is read as a connection. Its ends are looked up by number at
        // once, so the entries have to come earlier in the file.
        PlaneConnectionRef c(new LibConnection(&doc, {}, 0, {}, 0, 1));
        unsigned long e1 = 0, p1 = 0, e2 = 0, p2 = 0;
        c->fromXmlNode(*it, e1, p1, e2, p2);
        doc.model().push_backConnection(c);
        // Entry number 0 stands for a free end, which is left unbound.
        if (e1)
            doc.registerPairBinding(doc.findEntryByNumber(e1), p1, c, true);
        if (e2)
            doc.registerPairBinding(doc.findEntryByNumber(e2), p2, c, false);
    }
}

std::string fileText(const std::string& path)
{
    // The file is parsed and written out again, so the comparison is between two outputs of the
    // same writer and not with the file's own layout.
    return ZXml::Document::makeFromFile(ztk::string(path.c_str()))->toString().c_str();
}

TEST(PlaneXmlTest, ADiagramWritesAsTheReferenceFileAndReadsBack)
{
    LibDoc doc;
    std::vector<PlaneEntryRef> tops;
    std::vector<PlaneConnectionRef> lines;
    std::string written = writeDiagram(doc, tops, lines)->toString().c_str();
    EXPECT_EQ(fileText(dataPath("diagram.xml")), written) << written;

    LibDoc again;
    // Back to 1, or the entries made while reading would draw numbers from 5 upwards and the check
    // for 5 would fail.
    LibEntry::ms_NextStoringNumber = 1;
    readDiagram(again, ZXml::Document::makeFromString(ztk::string(written.c_str()))->root());
    EXPECT_EQ(5u, LibEntry::ms_NextStoringNumber); // past the largest number read
    ASSERT_EQ(2u, again.model().sizeEntries());
    PlaneEntryRef parent = *again.model().beginEntries();
    EXPECT_EQ(2u, parent->getNumberOfChildren());
    EXPECT_EQ(1u, (*parent->begin())->getPortsNumber());
    EXPECT_FALSE(dynamic_cast<LibEntry&>(*parent).isOpened());
    PlaneConnectionRef c = *again.model().beginConnections();
    EXPECT_EQ(text(chainOf(dynamic_cast<LibConnection&>(*lines[0]))), text(chainOf(dynamic_cast<LibConnection&>(*c))));
    // The binding has to be restored from the port's side too, not just in the connection's chain.
    EXPECT_EQ(c.get(), parent->findPortPtr(0)->getConnection());

    // Writes what was read, entries first as in writeDiagram. An attribute that is written but
    // lost in reading would show up as a difference here.
    ZXml::DocumentPtr rewritten = ZXml::Document::makeEmpty();
    ZXml::NodePtr root = ZXml::makeElement("Diagram");
    for (auto it = again.model().beginEntries(); it != again.model().endEntries(); ++it)
        root->addChild((*it)->toXmlNode(), true);
    root->addChild(c->toXmlNode(), true);
    rewritten->addChild(root, true);
    EXPECT_EQ(written, std::string(rewritten->toString().c_str()));
}

TEST(PlaneXmlTest, MissingAttributesTakeTheirDefaults)
{
    ZXml::DocumentPtr xml = ZXml::Document::makeFromFile(ztk::string(dataPath("defaults.xml").c_str()));
    ZXml::NodePtr root = xml->root();
    LibDoc doc;
    LibPort port;
    port.fromXmlNode(root->findChild("Port", false));
    EXPECT_TRUE(port.isFirstEnd());
    EXPECT_EQ("Untexted", std::string(port.getLabel().GetString()));
    EXPECT_TRUE(port.isPlaceValid());
    EXPECT_FALSE(port.isConnected());

    LibConnection line(&doc, {}, 0, {}, 0, 1);
    // Gives the chain a point beforehand, so an empty chain afterwards shows that reading replaced
    // it.
    line.addPoint(CPoint(1, 1));
    // Set to 9 so that the zeros below must come from the read.
    unsigned long e1 = 9, p1 = 9, e2 = 9, p2 = 9;
    line.fromXmlNode(root->findChild("Connection", false), e1, p1, e2, p2);
    EXPECT_TRUE(line.isEmpty()); // "PointsNumber" 0: its "Points" are not read
    EXPECT_EQ(0u, e1 + p1 + e2 + p2);
    EXPECT_EQ(0, line.getLineStyle());

    // A storing number at or past the next one moves it on; a smaller one leaves it.
    LibEntry::ms_NextStoringNumber = 10;
    ztk::auto_ptr<LibEntry> high(new LibEntry(&doc, 0));
    high->fromXmlNode(&doc, root->findChild("Entry", false));
    EXPECT_EQ(57u, high->getUniqStoringNumber());
    EXPECT_EQ(58u, LibEntry::ms_NextStoringNumber);
    ZXml::NodePtr low = ZXml::makeElement("Entry");
    low->setAttribute("StoringNumber", ztk::variant(5UL));
    // The constructor takes 58 and moves the counter to 59. The stored number 5 read next is
    // lower, so the counter stays there.
    ztk::auto_ptr<LibEntry> small(new LibEntry(&doc, 0));
    small->fromXmlNode(&doc, low);
    EXPECT_EQ(59u, LibEntry::ms_NextStoringNumber);
    EXPECT_EQ("Unnamed", small->getName().convertToANSI());
}

TEST(PlaneXmlTest, ACountWithoutItsListIsRefusedAndNothingIsRead)
{
    ZXml::DocumentPtr xml = ZXml::Document::makeFromFile(ztk::string(dataPath("missing-ports.xml").c_str()));
    LibDoc doc;
    // Name, number and type are all set before the read, so a read that failed halfway would leave
    // a visible change in one of them.
    ztk::auto_ptr<LibEntry> e(new LibEntry(&doc, string(std::wstring(L"before")), 4));
    unsigned long number = e->getUniqStoringNumber();
    ZXml::NodePtr node = xml->root();
    EXPECT_THROW(e->fromXmlNode(&doc, node), ztk::memory_exception);
    EXPECT_EQ("before", e->getName().convertToANSI());
    EXPECT_EQ(number, e->getUniqStoringNumber());
    EXPECT_EQ(0u, e->getNumberOfChildren());
    EXPECT_EQ(0u, e->getPortsNumber());
    EXPECT_EQ(4, e->getApplicationDefinedEntryType());

    ZXml::NodePtr lineNode = ZXml::makeElement("Connection");
    // Promises two points but has no "Points" list. The read must throw before it touches the
    // chain, so the old point (3,4) is still there.
    lineNode->setAttribute("PointsNumber", ztk::variant(2UL));
    LibConnection line(&doc, {}, 0, {}, 0, 1);
    line.addPoint(CPoint(3, 4));
    unsigned long a, b, c, d;
    EXPECT_THROW(line.fromXmlNode(lineNode, a, b, c, d), ztk::memory_exception);
    EXPECT_EQ("(3,4)", text(chainOf(line)));
}

TEST(PlaneXmlTest, TheNodeLibraryFile)
{
    LibNodeLibrary library;
    library.getTypesFromFile(ztk::path(dataPath("library.xml").c_str()));
    ASSERT_EQ(2u, library.getNumberOfTypes());
    LibChipInfo plain, fixed;
    library.getChipInfo(0, plain);
    library.getChipInfo(1, fixed);
    EXPECT_EQ("Unnamed", plain.name.convertToANSI());
    EXPECT_EQ(20, plain.openedSizeX);
    EXPECT_EQ(20, plain.closedSizeY);
    EXPECT_FALSE(plain.determinedPorts);
    EXPECT_EQ("Mux", fixed.name.convertToANSI());
    EXPECT_TRUE(fixed.determinedPorts);
    ASSERT_EQ(2u, fixed.ports.size());
    EXPECT_EQ("A", std::string(fixed.ports.front().name.GetString()));
    EXPECT_EQ(DirectionIn, fixed.ports.front().direction);
    EXPECT_EQ("Unnamed", std::string(fixed.ports.back().name.GetString()));
    EXPECT_EQ(0, fixed.ports.back().x);

    // Index 2 is one past the last type. The call leaves the caller's struct as it was, so the
    // size is still 0.
    LibChipInfo untouched;
    library.getChipInfo(2, untouched);
    EXPECT_EQ(0, untouched.openedSizeX);

    LibDoc doc;
    doc.library().getTypesFromFile(ztk::path(dataPath("library.xml").c_str()));
    // Type 1 is Mux: the new entry takes its name, its two ports and the fixed-port setting from
    // the library.
    PlaneEntryRef e = doc.addNewEntry(1, CPoint(5, 5), 0);
    EXPECT_TRUE(e->arePortsDetermined());
    EXPECT_EQ(2u, e->getPortsNumber());
    EXPECT_EQ("Mux", dynamic_cast<LibEntry&>(*e).getName().convertToANSI());

    // The library still holds two types from the load above, so a count of 0 shows that a failed
    // load empties it instead of keeping the old list.
    for (const char* bad : {"no-such-file.xml", "missing-ports.xml.broken"}) {
        library.getTypesFromFile(ztk::path(dataPath(bad).c_str()));
        EXPECT_EQ(0u, library.getNumberOfTypes()) << bad;
    }
}

// Seeded, bounded mutations of the reference file: each one reads right or fails cleanly.
TEST(PlaneXmlTest, MutatedDiagramsReadOrFailCleanly)
{
    std::ifstream in(dataPath("diagram.xml"), std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string original = buffer.str();
    ASSERT_FALSE(original.empty());
    // The seed is fixed and the generator's sequence is set by the C++ standard, so a failing
    // round can be repeated.
    std::mt19937 random(20261216);
    const char alphabet[] = "<>/=\"'-0123456789 aZ\n&;";
    int parsed = 0, refused = 0;
    for (int round = 0; round < 400; ++round) {
        std::string mutated = original;
        int edits = 1 + static_cast<int>(random() % 4);
        // Erasing can use up the text, and an empty one would make the modulo below divide by
        // zero.
        for (int i = 0; i < edits && !mutated.empty(); ++i) {
            size_t at = random() % mutated.size();
            switch (random() % 3) {
            // The minus 1 leaves out the literal's closing zero byte, which would cut the text
            // short at c_str().
            case 0: mutated[at] = alphabet[random() % (sizeof alphabet - 1)]; break;
            // Removes 1 to 8 characters; near the end, erase stops at the last one.
            case 1: mutated.erase(at, 1 + random() % 8); break;
            default: mutated.insert(at, 1, alphabet[random() % (sizeof alphabet - 1)]); break;
            }
        }
        try {
            ZXml::DocumentPtr xml = ZXml::Document::makeFromString(ztk::string(mutated.c_str()));
            LibDoc doc;
            ZXml::NodePtr root = xml->root();
            if (!root)
                continue;
            for (auto it = root->childBegin(); it != root->childEnd(); ++it) {
                if ((*it)->getType() != ZXml::Node::element_node)
                    continue;
                // Every element goes through both readers whatever its name, so each also meets
                // elements written for the other kind.
                PlaneEntryRef e(new LibEntry(&doc, 0));
                e->fromXmlNode(&doc, *it);
                LibConnection c(&doc, {}, 0, {}, 0, 1);
                unsigned long a, b, d, f;
                c.fromXmlNode(*it, a, b, d, f);
            }
            ++parsed;
        } catch (const ztk::exception&) {
            // Only the library's own exceptions count as a refusal; another type would escape and
            // fail the test.
            ++refused;
        }
    }
    // Both outcomes have to occur, otherwise the edits would be too harsh or too mild to exercise
    // both paths. A round without a root element counts as neither.
    EXPECT_GT(parsed, 0);
    EXPECT_GT(refused, 0);
}

} // namespace
