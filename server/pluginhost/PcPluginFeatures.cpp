/*
 * Turns plug-in devices into features of a component: a connector for the device and a factory for
 * each protocol whose type is in kProtocolTypes. buildPluginFeatures walks plug-ins and devices;
 * for a device, buildDevice collects the connector and factories in a vector, then addFeatures
 * hands them to the project and the component. The connector's uid is made first because each
 * factory stores it as its physical connector and dependency. A device's errors travel as
 * exceptions to the catch in the device loop, which logs them and goes on.
 */
#include "PcPluginFeatures.h"

#include "DDCFactoryImp.h"
#include "I2CFactoryImp.h"
#include "MemoryAccessorFactoryImp.h"
#include "PluginBasedConnectorImp.h"
#include "PluginProperties.h"
#include "StreamFactoryImp.h"

#include "features/ElectronicComponentImp.h"

#include <kcl/Conversions.h>
#include <kcl/Log.h>

#include <string_view>
#include <vector>

namespace CKavrel {
namespace {

// Inclusive: a plug-in reporting 200 is used, one reporting 201 is passed over.
constexpr int kHighestInterfaceNumber = 200;

using CreateFactory = FactoryImp* (*)(IKV_ElectronicComponentFeaturePtr& holder, const wchar_t* failure);

// Each instantiation gives the table a plain function pointer that makes one factory class. The
// returned raw pointer carries no reference of its own: it stays valid as long as holder, or a
// copy of it, lives.
template <class T>
FactoryImp* createFactory(IKV_ElectronicComponentFeaturePtr& holder, const wchar_t* failure)
{
    ATL::CComObject<T>* object = nullptr;
    const HRESULT hr = ATL::CComObject<T>::CreateInstance(&object);
    if (FAILED(hr))
        throw kcl::Exception(failure, hr);
    // CreateInstance hands out the object with a reference count of zero; this assignment takes
    // the first reference.
    holder = static_cast<IKV_ElectronicComponentFeature*>(object);
    return object;
}

// One row pairs the type text a plug-in reports with the maker of its factory and the texts used
// for it. uidFormat is filled with plug-in name, device and protocol number in that order, so a
// new row needs one %s and then two %d.
struct ProtocolType {
    const wchar_t* typeText;
    CreateFactory create;
    const wchar_t* uidFormat;
    const wchar_t* featureType;
    const wchar_t* creationFailure;
};

// The protocol types that get a factory; the memory factory's uid has the DDC form.
const ProtocolType kProtocolTypes[] = {
    {L"{596846D1-169C-4b7c-B1E8-FA523D4FD221}", &createFactory<StreamFactoryImp>, L"%s-STREAM-FACTORY-UID-DEV%d-PRT%d",
     L"StreamOut", L"Could not create a stream factory COM object"},
    {L"{897090AA-EC81-4b50-B296-5F87648001CD}", &createFactory<StreamFactoryImp>, L"%s-STREAM-FACTORY-UID-DEV%d-PRT%d",
     L"StreamOut", L"Could not create a stream factory COM object"},
    {L"{CD6E7074-BD96-4f54-910F-503DB2CE336D}", &createFactory<I2CFactoryImp>, L"%s-I2C-FACTORY-UID-DEV%d-PRT%d",
     L"I2COut", L"Could not create an i2c factory COM object"},
    {L"{D2EEAEDD-7160-45cb-8F5C-1AD1CB5914EA}", &createFactory<DDCFactoryImp>, L"%s-DDC-FACTORY-UID-DEV%d-PRT%d",
     L"DDCOut", L"Could not create a ddc factory COM object"},
    {L"{2F9F282B-71DB-4c9a-A68A-392267817A78}", &createFactory<MemoryAccessorFactoryImp>,
     L"%s-DDC-FACTORY-UID-DEV%d-PRT%d", L"MemOut", L"Could not create a memory out COM object"},
};

// The comparison is exact, letter case included, so a plug-in must spell its type as the table
// does. Null means that the type gets no factory.
const ProtocolType* protocolType(const std::wstring& type)
{
    for (const ProtocolType& entry : kProtocolTypes)
        if (type == entry.typeText)
            return &entry;
    return nullptr;
}

void setUid(IKV_ElectronicComponentFeature* feature, const std::wstring& uid)
{
    // _com_issue_errorex throws a _com_error, so a failed call ends the building of this device.
    const HRESULT hr = feature->put_Uid(_bstr_t(uid.c_str()));
    if (FAILED(hr))
        _com_issue_errorex(hr, feature, IID_IKV_ElectronicComponentFeature);
}

void addFlag(IKV_Properties* properties, const wchar_t* name, const wchar_t* flag)
{
    const HRESULT hr = properties->AddPropertyFlag(_bstr_t(name), _bstr_t(flag));
    if (FAILED(hr))
        _com_issue_errorex(hr, properties, IID_IKV_Properties);
}

IKV_ElectronicComponentFeaturePtr buildConnector(const PluginPtr& proxy, const std::wstring& pluginName, int device,
                                                 std::wstring& connectorUid)
{
    const std::wstring bus = proxy->getDeviceBusType(device);
    const std::wstring deviceName = proxy->getDeviceName(device);
    // Plug-in name and device number make the uid: device 0 of TCP_PLUGIN gets
    // TCP_PLUGIN-CONNECTOR-UID-0.
    connectorUid = kcl::format(L"%s-CONNECTOR-UID-%d", pluginName.c_str(), device);
    ATL::CComObject<PluginBasedConnectorImp>* connector = nullptr;
    const HRESULT hr = ATL::CComObject<PluginBasedConnectorImp>::CreateInstance(&connector);
    if (FAILED(hr))
        throw kcl::Exception(L"Could not create a COM object", hr);
    // Holds the new object from here on, so an exception in a later step releases it.
    IKV_ElectronicComponentFeaturePtr feature(static_cast<IKV_ElectronicComponentFeature*>(connector));
    IKV_Properties* properties = connector;
    setObjectProperty(properties, L"[readonly,private]UID", connectorUid);
    setObjectProperty(properties, L"[readonly,nonpersist,caseinsensitive]Name", deviceName);
    setObjectProperty(properties, L"[readonly,private,nonpersist]ObjectType", L"Connector");
    setObjectProperty(properties, L"[readonly,nonpersist]FeatureType", L"Connector");
    setObjectProperty(properties, L"[readonly,private,nonpersist]IsMaster", L"true");
    setObjectProperty(properties, L"[readonly,private,nonpersist]Bus", bus);
    for (const wchar_t* flag : {L"user", L"optional", L"pcconnector"})
        addFlag(properties, L"BusId", flag);
    setUid(feature, connectorUid);
    connector->init(proxy, device);
    return feature;
}

void buildFactories(const PluginPtr& proxy, const std::wstring& pluginName, int device, const std::wstring& connectorUid,
                    std::vector<IKV_ElectronicComponentFeaturePtr>& features)
{
    const int protocols = proxy->getNumberOfProtocols(device);
    for (int protocol = 0; protocol < protocols; ++protocol) {
        const std::wstring protocolName = proxy->getProtocolName(device, protocol);
        const std::wstring typeText = proxy->getProtocolType(device, protocol);
        const ProtocolType* type = protocolType(typeText);
        // A protocol without a factory is passed over but keeps its number: if 0 and 2 are known
        // and 1 is not, the uids end in PRT0 and PRT2.
        if (!type)
            continue;
        IKV_ElectronicComponentFeaturePtr feature;
        FactoryImp* factory = type->create(feature, type->creationFailure);
        features.push_back(feature);
        factory->init(proxy, device, protocol);
        const std::wstring uid = kcl::format(type->uidFormat, pluginName.c_str(), device, protocol);
        IKV_Properties* properties = factory;
        setObjectProperty(properties, L"[readonly,private]UID", uid);
        setObjectProperty(properties, L"[readonly,nonpersist]Name", protocolName);
        setObjectProperty(properties, L"[readonly,private,nonpersist]ObjectType", type->featureType);
        setObjectProperty(properties, L"[readonly,nonpersist]FeatureType", type->featureType);
        setObjectProperty(properties, L"[readonly,nonpersist]protocol_UID", typeText);
        setObjectProperty(properties, L"[readonly,private,nonpersist]PhysicalConnector", connectorUid);
        setObjectProperty(properties, L"[readonly,private,nonpersist]Dependency", connectorUid);
        setUid(feature, uid);
    }
}

void addFeatures(IKV_Project* project, ElectronicComponentImp& component,
                 const std::vector<IKV_ElectronicComponentFeaturePtr>& features)
{
    for (const IKV_ElectronicComponentFeaturePtr& feature : features) {
        const IKV_ProjectObjectPtr projectObject(feature);
        HRESULT hr = projectObject->putref_Project(project);
        if (FAILED(hr))
            _com_issue_errorex(hr, projectObject, IID_IKV_ProjectObject);
        if (!component.addFeature(feature)) {
            // The project was set just above; a feature the component refused must not stay tied
            // to it.
            projectObject->putref_Project(nullptr);
            throw EProject(EProject::Text{E_FAIL, L"Failed to add feature to project"});
        }
    }
}

// Must be called from a catch block: the bare throw raises the current exception again to sort it
// by type, and with none being handled it would end the program. A kcl::Exception adds its message
// to the log line; for others the path alone is logged.
void logFailure(const std::wstring& path)
{
    try {
        throw;
    } catch (const kcl::Exception& failure) {
        kcl::Log::error(1, kcl::format(L"Plugin %s initialization error: %s", path.c_str(),
                                       static_cast<const wchar_t*>(failure.message())).c_str());
    } catch (...) {
        kcl::Log::error(1, kcl::format(L"Plugin %s initialization error", path.c_str()).c_str());
    }
}

void buildDevice(IKV_Project* project, ElectronicComponentImp& component, const PluginPtr& proxy,
                 const std::wstring& pluginName, int device)
{
    // The features are all built before the first is added, so an error while building leaves the
    // component as it was, and the vector releases what was made.
    std::vector<IKV_ElectronicComponentFeaturePtr> features;
    std::wstring connectorUid;
    features.push_back(buildConnector(proxy, pluginName, device, connectorUid));
    buildFactories(proxy, pluginName, device, connectorUid, features);
    addFeatures(project, component, features);
}

} // namespace

void buildPluginFeatures(IKV_Project* project, IKV_ElectronicComponent* component)
{
    // The cast is unchecked: the component passed in must be an ElectronicComponentImp.
    ElectronicComponentImp& target = *static_cast<ElectronicComponentImp*>(component);
    for (int index = 0; index < PluginProxy::getNumberOfPlugins(); ++index) {
        const PluginPtr proxy = PluginProxy::getPlugin(index);
        const std::wstring path = proxy->getFileName();
        const std::wstring name = PluginProxy::getPluginName(index);
        if (PluginProxy::getPluginVersion(index) > kHighestInterfaceNumber)
            continue;
        int devices = 0;
        try {
            devices = proxy->getNumberOfDevices();
        } catch (...) {
            // One plug-in that cannot count its devices must not stop every project's creation.
            logFailure(path);
            continue;
        }
        for (int device = 0; device < devices; ++device) {
            // Caught per device: after a failure on device 0, device 1 of the same plug-in is
            // still tried.
            try {
                buildDevice(project, target, proxy, name, device);
            } catch (...) {
                logFailure(path);
            }
        }
    }
}

} // namespace CKavrel
