/*
 * Holds the state of one connection point: what it accepts, its number and label, its place on the
 * block, and the line end attached to it. The attachment is a plain pointer plus a flag for which
 * end, so the port can pass a shift on to the right end of the line.
 */
#pragma once

#include "zfw/graph/FontFactory.h"
#include "zfw/graph/plane/PlaneInterfaces.h"

namespace Zfw::Graph::PlaneCtrl {

// A port as the node library describes it.
struct ZFW_GRAPHCTRL_API LibPortInfo {
    void fromXmlNode(ZXml::NodePtr node);

    PortDirection direction = DirectionBoth;
    LibPortType type = 0;
    long x = 0;
    long y = 0;
    CString name;
};

class ZFW_GRAPHCTRL_API LibPort : public IPortForEntry {
public:
    static const Fonts::LOGFont ms_PortNameLF;

    LibPort() = default;
    LibPort(CString label, PortDirection direction, unsigned long number, LibPortType type);
    ~LibPort() override;

    void setTypeDirection(LibPortType type, PortDirection direction) override;
    void setPortInfo(const LibPortInfo& info) override;
    PortDirection getDirection() override { return m_direction; }
    bool isConnected() override { return m_connection != nullptr; }
    IConnectionForDocAndGraphCtrl* getConnection() override { return m_connection; }
    void shiftConnectionEndAt(long dx, long dy) override;
    CPoint getPlace_EC() override { return m_place; }
    void setPlace_EC(CPoint place) override;
    void drawPort(CDC* dc, CPoint origin, CSize entrySize, CSize drawnSize, unsigned long zoom) override;
    unsigned long getNumber() override { return m_number; }
    void setNumber(unsigned long number) override;
    ZXml::NodePtr toXmlNode() override;
    void fromXmlNode(ZXml::NodePtr node) override;
    // Only sets the mark; nothing is repainted, so the caller has to ask for the redraw.
    void fire() override { m_fired = true; }
    void extinguish() override { m_fired = false; }
    LibPortType getType() override { return m_type; }
    bool isPlaceValid() override { return m_placeValid; }
    void connect(IConnectionForDocAndGraphCtrl* connection, bool firstEnd) override;
    void rebindIfConnected() override;

    bool isFired() const { return m_fired; }
    const CString& getLabel() const { return m_label; }
    bool isFirstEnd() const { return m_firstEnd; }

private:
    PortDirection m_direction = DirectionBoth;
    unsigned long m_number = 0;
    CString m_label;
    LibPortType m_type = 0;
    // This pointer alone decides isConnected, so it has to be cleared before the connection is
    // destroyed.
    IConnectionForDocAndGraphCtrl* m_connection = nullptr;
    // Has meaning only while m_connection is set; the default true doesn't say that an end is
    // attached.
    bool m_firstEnd = true;
    CPoint m_place{0, 0};
    // Needed because the default (0, 0) is also a real point, the block's corner, and so can't
    // show by itself that no place has been set.
    bool m_placeValid = false;
    bool m_fired = false;
};

} // namespace Zfw::Graph::PlaneCtrl
