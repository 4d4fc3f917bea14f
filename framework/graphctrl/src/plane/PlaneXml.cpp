// The diagram's elements: "Entry" with its "Children" and "Ports", "Connection" with its
// "Points", and the node library's chip types. A reader takes everything it needs from the
// element before it changes its object, so a refused element leaves the object as it was.
#include <vector>

#include "XmlAttributes.h"
#include "zfw/graph/plane/DataModel.h"
#include "zfw/graph/plane/LibConnection.h"
#include "zfw/graph/plane/LibEntry.h"

namespace Zfw::Graph::PlaneCtrl {

using ztk::variant;

// ---- "Entry"

ZXml::NodePtr LibEntry::toXmlNode()
{
    ZXml::NodePtr node = ZXml::makeElement("Entry");
    node->setAttribute("StoringNumber", variant(m_storingNumber));
    node->setAttribute("Name", variant(m_name.convertToANSI()));
    node->setAttribute("OpenedSizeX", variant(static_cast<long>(m_openedSize.cx)));
    node->setAttribute("OpenedSizeY", variant(static_cast<long>(m_openedSize.cy)));
    node->setAttribute("ClosedSizeX", variant(static_cast<long>(m_closedSize.cx)));
    node->setAttribute("ClosedSizeY", variant(static_cast<long>(m_closedSize.cy)));
    node->setAttribute("PlaceX", variant(static_cast<long>(m_place.x)));
    node->setAttribute("PlaceY", variant(static_cast<long>(m_place.y)));
    node->setAttribute("ApplicationDefinedEntryType", variant(static_cast<unsigned long>(m_entryType)));
    node->setAttribute("ChildrenNumber", variant(getNumberOfChildren()));
    node->setAttribute("DeterminedPorts", variant(m_portsDetermined ? 1UL : 0UL));
    node->setAttribute("PortsNumber", variant(getPortsNumber()));
    // An empty list gets no container element. Each child writes its own children in turn, so one
    // call stores the whole subtree.
    if (!m_children.empty()) {
        ZXml::NodePtr children = ZXml::makeElement("Children");
        for (auto& child : m_children)
            children->addChild(child->toXmlNode(), true);
        node->addChild(children, true);
    }
    if (!m_ports.empty()) {
        ZXml::NodePtr ports = ZXml::makeElement("Ports");
        for (auto& port : m_ports)
            ports->addChild(port->toXmlNode(), true);
        node->addChild(ports, true);
    }
    return node;
}

void LibEntry::fromXmlNode(IDocForEntry* document, ZXml::NodePtr node)
{
    unsigned long storing = Xml::readUnsigned(node, "StoringNumber", 0);
    string name(Xml::readText(node, "Name", "Unnamed"));
    CSize opened(Xml::readLong(node, "OpenedSizeX", 0), Xml::readLong(node, "OpenedSizeY", 0));
    CSize closed(Xml::readLong(node, "ClosedSizeX", 0), Xml::readLong(node, "ClosedSizeY", 0));
    CPoint place(Xml::readLong(node, "PlaceX", 0), Xml::readLong(node, "PlaceY", 0));
    // The writer casts the type to unsigned long, so with a 32-bit long a type of -1 is stored as
    // 4294967295. The matching reader is needed to get the signed value back.
    long entryType = Xml::readLongWrittenUnsigned(node, "ApplicationDefinedEntryType", 0);
    // Keeps the shared counter above each number loaded, so a number taken from it later can't
    // repeat one from the document: loading 7 while the counter is 3 moves it to 8, loading 2
    // leaves it. The counter stays raised even if a later read in this element fails.
    if (storing >= ms_NextStoringNumber)
        ms_NextStoringNumber = storing + 1;

    Children children;
    // The count serves here only as a zero test; the children come from the listed elements. They
    // gather in a local list, each one loading its own subtree by the same method, and join the
    // entry only after the ports have been read too.
    if (Xml::readUnsigned(node, "ChildrenNumber", 0) != 0)
        Xml::forEachListedElement(node, "Children", [&](const ZXml::NodePtr& element) {
            PlaneEntryRef child(new LibEntry(document, 0));
            child->fromXmlNode(document, element);
            children.push_back(child);
        });
    bool determined = Xml::readLong(node, "DeterminedPorts", 0) != 0;
    std::list<PortRef> ports;
    if (Xml::readUnsigned(node, "PortsNumber", 0) != 0)
        Xml::forEachListedElement(node, "Ports", [&](const ZXml::NodePtr& element) {
            PortRef port(new LibPort);
            port->fromXmlNode(element);
            ports.push_back(port);
        });

    m_storingNumber = storing;
    m_name = name;
    m_openedSize = opened;
    m_closedSize = closed;
    m_place = place;
    m_entryType = entryType;
    // Splicing appends, so children already in the entry stay in front of the loaded ones. The
    // ports below are joined in the same way.
    m_children.splice(m_children.end(), children);
    m_portsDetermined = determined;
    m_ports.splice(m_ports.end(), ports);
}

// ---- "Connection"

ZXml::NodePtr LibConnection::toXmlNode()
{
    ZXml::NodePtr node = ZXml::makeElement("Connection");
    node->setAttribute("Style", variant(static_cast<long>(m_lineStyle)));
    node->setAttribute("Form", variant(static_cast<long>(m_form)));
    node->setAttribute("Color", variant(m_color));
    node->setAttribute("PointsNumber", variant(size()));
    if (size() != 0) {
        ZXml::NodePtr points = ZXml::makeElement("Points");
        PointList chainNow;
        // The points are written in chain order, which the reader relies on when it appends them
        // one by one.
        getFullChain(chainNow);
        for (const CPoint& p : chainNow) {
            ZXml::NodePtr point = ZXml::makeElement("Point");
            point->setAttribute("x", variant(static_cast<long>(p.x)));
            point->setAttribute("y", variant(static_cast<long>(p.y)));
            points->addChild(point, true);
        }
        node->addChild(points, true);
    }
    // Ends are stored as numbers, not pointers. An entry number of 0 marks an unbound end, which
    // is possible because the storing counter starts at 1. The port number can't serve as that
    // mark, since ports are counted from 0.
    node->setAttribute("FirstEndEntry", variant(m_firstEntry ? m_firstEntry->getUniqStoringNumber() : 0UL));
    node->setAttribute("FirstEndPort", variant(m_firstEntry ? m_firstPort : 0UL));
    node->setAttribute("SecondEndEntry", variant(m_secondEntry ? m_secondEntry->getUniqStoringNumber() : 0UL));
    node->setAttribute("SecondEndPort", variant(m_secondEntry ? m_secondPort : 0UL));
    return node;
}

void LibConnection::fromXmlNode(ZXml::NodePtr node, unsigned long& firstEntry, unsigned long& firstPort,
                                unsigned long& secondEntry, unsigned long& secondPort)
{
    long style = Xml::readLong(node, "Style", 0);
    long form = Xml::readLong(node, "Form", 0);
    unsigned long color = Xml::readUnsigned(node, "Color", 0);
    PointList points;
    if (Xml::readUnsigned(node, "PointsNumber", 0) != 0)
        Xml::forEachListedElement(node, "Points", [&](const ZXml::NodePtr& element) {
            points.push_back(CPoint(Xml::readLong(element, "x", 0), Xml::readLong(element, "y", 0)));
        });
    unsigned long e1 = Xml::readUnsigned(node, "FirstEndEntry", 0);
    unsigned long p1 = Xml::readUnsigned(node, "FirstEndPort", 0);
    unsigned long e2 = Xml::readUnsigned(node, "SecondEndEntry", 0);
    unsigned long p2 = Xml::readUnsigned(node, "SecondEndPort", 0);

    m_lineStyle = style;
    m_form = form;
    m_color = color;
    // Unlike an entry's children, old points are replaced, not added to. Clearing waits until the
    // new points are complete in the local list.
    clear();
    for (const CPoint& p : points)
        push_backFixed(p);
    // The end numbers go back to the caller instead of being bound here, because turning them into
    // entries needs a lookup this method has no access to. A caller should treat an entry number
    // of 0 as a free end.
    firstEntry = e1;
    firstPort = p1;
    secondEntry = e2;
    secondPort = p2;
}

// ---- node library

void LibChipInfo::fromXmlNode(ZXml::NodePtr node)
{
    string readName(Xml::readText(node, "Name", "Unnamed"));
    // A chip type without stored sizes falls back to 20 by 20, whereas an entry in a diagram falls
    // back to 0.
    long ox = Xml::readLong(node, "OpenedSizeX", 20), oy = Xml::readLong(node, "OpenedSizeY", 20);
    long cx = Xml::readLong(node, "ClosedSizeX", 20), cy = Xml::readLong(node, "ClosedSizeY", 20);
    bool determined = static_cast<bool>(node->getAttribute("DeterminedPorts", variant(0L)));
    std::list<LibPortInfo> readPorts;
    if (Xml::readUnsigned(node, "PortsNumber", 0) != 0)
        Xml::forEachListedElement(node, "Ports", [&](const ZXml::NodePtr& element) {
            // Library ports use other attribute names than diagram ports: "PortName", "X" and "Y"
            // against "Text", "PlaceX_EC" and "PlaceY_EC". LibPort's reader would therefore find
            // only defaults for the label and place here.
            LibPortInfo info;
            info.fromXmlNode(element);
            readPorts.push_back(info);
        });
    name = readName;
    openedSizeX = ox;
    openedSizeY = oy;
    closedSizeX = cx;
    closedSizeY = cy;
    determinedPorts = determined;
    // Appends as well, so reading twice into the same object would list the ports twice; the plain
    // fields are simply overwritten.
    ports.splice(ports.end(), readPorts);
}

} // namespace Zfw::Graph::PlaneCtrl
