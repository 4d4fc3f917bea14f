/*
 * Connects and disconnects the plain connector and loads and saves its bus id, each inside
 * comOperation(), so the bodies can throw while the caller gets an HRESULT.
 */
#include "ConnectorImp.h"

#include "ComOperation.h"
#include "ServerErrors.h"

namespace CKavrel {

STDMETHODIMP ConnectorImp::Connect()
{
    return comOperation(CLSID_Connector, [&] {
        if (missing())
            throw EBaseConnector(errors::connectorMissing);
        if (connected())
            return;
        // The id is tested first, so the bus is walked only when an id is set.
        if (busId().length() == 0 || connectedConnectors(false).empty())
            throw EConnector(errors::connectorBusIdNotSet);
        setConnected(true);
    });
}

STDMETHODIMP ConnectorImp::Disconnect()
{
    return comOperation(CLSID_Connector, [&] { disconnectConnector(); });
}

STDMETHODIMP ConnectorImp::LoadFromProperties()
{
    return comOperation(CLSID_Connector, [&] { loadBusId(); });
}

STDMETHODIMP ConnectorImp::SaveToProperties()
{
    return comOperation(CLSID_Connector, [&] { saveBusId(); });
}

} // namespace CKavrel
