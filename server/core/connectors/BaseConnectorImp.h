// The base of every connector: the bus id, the bus walk across pass-through connectors, and
// the search of the counterpart feature on the other side of the bus. The plain connector of
// the chip database and the PC's plug-in based connector derive from it and add their connect.
#pragma once

#include "features/FeatureImp.h"

#include <map>
#include <vector>

namespace CKavrel {

class ATL_NO_VTABLE BaseConnectorImp : public FeatureImp, public IKV_Connector {
public:
    // "[private]BusId" = "".
    BaseConnectorImp();

    STDMETHODIMP get_BusId(BSTR* busId) override;
    STDMETHODIMP put_BusId(BSTR busId) override;
    STDMETHODIMP GetConnectedConnectors(VARIANT_BOOL direct, SAFEARRAY** connectors) override;
    STDMETHODIMP FindConnectedFeature(SAFEARRAY* filter, IKV_ElectronicComponentFeature** feature) override;
    STDMETHODIMP FindConnectedFeatures(SAFEARRAY* filter, SAFEARRAY** features) override;

    // A placeholder for a connector that the project file names and no plug-in offers.
    void markMissing() { m_missing = true; }
    bool missing() const { return m_missing; }

protected:
    // The operations shared by every connector class; they throw.
    void disconnectConnector();
    void loadBusId();
    void saveBusId();
    _bstr_t busId();

    using Connectors = std::vector<IKV_ConnectorPtr>;
    // The other connectors that the bus walk reaches, in bus id order.
    Connectors connectedConnectors(bool direct);

private:
    using BusTable = std::map<std::wstring, Connectors>;

    Connectors collectBusConnectors(const _bstr_t& busId);
    void walkBus(const IKV_ConnectorPtr& connector, BusTable& table, bool direct);
    void addBus(const _bstr_t& busId, BusTable& table, bool direct);
    static bool isPassThrough(const IKV_ConnectorPtr& connector);

    ztk::crit_sect m_busIdLock;
    _bstr_t m_busId;
    volatile bool m_missing = false;
};

} // namespace CKavrel
