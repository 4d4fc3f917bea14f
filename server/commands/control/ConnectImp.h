// "Connect": one line of settings ("port=com3;speed=115200;parity=none;data=8;stop=0",
// "port=lpt1;frequency=100000") rewires the project onto a PC port. A run disconnects the
// project, takes the PC-to-chip buses that stood apart (saved connections), puts the port's
// PC connector and the chip's matching connector on a new bus, connects the project again and
// applies the line settings to the chip's "Stream" or "DDCIn" feature on that bus. The
// feature's Disconnect (which the project's Disconnect calls) gives the saved buses back and
// writes the applied settings into that feature's properties, so every run starts from the
// wiring the project had before the first.
#pragma once

#include "CommandClasses.h"
#include "ConnectParameters.h"

#include <map>
#include <vector>

namespace CKavrel {

class ATL_NO_VTABLE ConnectImp : public ConstructedCommand<ConnectImp, GenericCommandFeatureDefImp, build::once> {
public:
    using Connections = std::map<std::wstring, std::vector<IKV_ConnectorPtr>>;

    // -1 none, then the kinds whose settings are applied.
    enum PortKind : long { noPort = -1, serialPort = 0, parallelPort = 1, usbPort = 2 };

    void describeParameters();
    void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;

    STDMETHODIMP Connect() override;
    STDMETHODIMP Disconnect() override;

    static IKV_ElectronicComponentPtr findPcComponent(IKV_Project* project);
    // The one component besides "PC"; none when there is none.
    static IKV_ElectronicComponentPtr findChipComponent(IKV_Project* project);
    static IKV_ConnectorPtr findPortConnector(IKV_ElectronicComponent* pc, const std::wstring& port);
    // The chip's connector on the PC connector's bus type (a slave unless the bus is serial).
    static IKV_ConnectorPtr findChipConnector(IKV_ElectronicComponent* chip, IKV_Connector* pcConnector);
    // The component's first feature of the filter whose "PhysicalConnector" is the connector.
    static IKV_ElectronicComponentFeaturePtr findFeatureOnConnector(IKV_ElectronicComponent* component,
                                                                    std::initializer_list<const wchar_t*> filter,
                                                                    IKV_Connector* connector);

private:
    // The buses of the PC connectors that share a non-empty bus id with their chip connector.
    void saveConnections(IKV_ElectronicComponent* chip, const std::vector<IKV_ConnectorPtr>& pcConnectors);
    void wireNewBus(IKV_Connector* pcPort, IKV_Connector* chipConnector);
    void undoWiring();
    void clearRecord();

    // The port settings of the run, applied to the chip's feature on the new bus.
    void applyPortSettings(const connect::Settings& settings, IKV_ElectronicComponent* chip,
                           IKV_Connector* chipConnector, const std::wstring& portAddress);
    void applySetting(IKV_TransactionManager* manager, const std::wstring& key, const std::wstring& value);
    void writeSettingsBack();

    PortKind m_portKind = noPort;
    Connections m_savedConnections;
    Connections m_newConnection;
    std::map<std::wstring, std::wstring> m_appliedSettings;
    IKV_ElectronicComponentFeaturePtr m_settingsFeature;
    ztk::crit_sect m_memberLock;
};

} // namespace CKavrel
