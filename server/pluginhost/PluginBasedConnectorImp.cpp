/*
 * Connects a plug-in device by writing property values to it. init asks the plug-in for the
 * device's properties, publishes them on this object and remembers each name's index; Connect goes
 * through the object's present properties and uses that index to send back the reported ones.
 * Before init the index is empty, so there would be nothing for Connect to write.
 */
#include "PluginBasedConnectorImp.h"

#include "PluginProperties.h"

#include "ComOperation.h"

#include <vector>

namespace CKavrel {

PluginBasedConnectorImp::~PluginBasedConnectorImp() = default;

void PluginBasedConnectorImp::init(const PluginPtr& proxy, int device)
{
    m_devicePropertyIndex.clear();
    m_proxy = proxy;
    m_device = device;
    const int count = proxy->getDevicePropertyCount(device);
    for (int i = 0; i < count; ++i) {
        auto [name, value] = proxy->getDeviceProperty(device, i);
        m_devicePropertyIndex.emplace(name, i);
        setReportedProperty(*this, name, value);
    }
}

STDMETHODIMP PluginBasedConnectorImp::Connect()
{
    return comOperation(CLSID_Connector, [&] {
        if (missing())
            throw EBaseConnector(errors::connectorMissing);
        // A second Connect while connected succeeds without writing the properties again.
        if (connected())
            return;
        if (busId().length() == 0)
            throw EConnector(errors::connectorBusIdNotSet);
        std::vector<std::pair<_bstr_t, _bstr_t>> properties;
        withProperties([&](kcl::PropertyHelper& bag) { bag.getAllProperties(properties); });
        for (const auto& [name, value] : properties) {
            // An empty _bstr_t can hold a null pointer, so a zero length becomes an empty text,
            // here and for the value below.
            const std::wstring plain(name.length() ? static_cast<const wchar_t*>(name) : L"");
            const auto found = m_devicePropertyIndex.find(plain);
            if (found != m_devicePropertyIndex.end())
                m_proxy->setDeviceProperty(m_device, found->second, value.length() ? static_cast<const wchar_t*>(value) : L"");
        }
        // Comes after the writes, so an exception from one of them leaves the connector
        // unconnected.
        setConnected(true);
    });
}

STDMETHODIMP PluginBasedConnectorImp::Disconnect()
{
    return comOperation(CLSID_Connector, [&] { disconnectConnector(); });
}

STDMETHODIMP PluginBasedConnectorImp::LoadFromProperties()
{
    return comOperation(CLSID_Connector, [&] { loadBusId(); });
}

STDMETHODIMP PluginBasedConnectorImp::SaveToProperties()
{
    return comOperation(CLSID_Connector, [&] { saveBusId(); });
}

} // namespace CKavrel
