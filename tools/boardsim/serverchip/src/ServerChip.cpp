/*
 * Builds a server project over COM and puts one chip component in it. serverProject() runs first
 * and fills the application and project pointers; connectComponent() then creates the component
 * from a description and the entries made by entry() or serialOneEntries(), and connects.
 * ServerChip::feature() needs that component, so it works only after the creation step. Results
 * passed to check() turn a failed call into an exception.
 */
#include "boardsim/ServerChip.h"

#include <cstdio>
#include <stdexcept>

namespace serverchip {

namespace {

// FAILED tests only the sign bit, so S_FALSE passes as success. E_FAIL from Connect reads "Connect
// failed: 0x80004005".
void check(HRESULT hr, const char* what)
{
    if (FAILED(hr)) {
        char text[160];
        std::snprintf(text, sizeof text, "%s failed: 0x%08lx", what, static_cast<unsigned long>(hr));
        throw std::runtime_error(text);
    }
}

// The project's PC component: the first that an empty filter finds.
IKV_ElectronicComponentPtr pcComponent(const IKV_ProjectPtr& project)
{
    SAFEARRAY* components = nullptr;
    check(project->FindElectronicComponents(nullptr, &components), "FindElectronicComponents");
    _variant_t first;
    long index = 0;
    const HRESULT hr = SafeArrayGetElement(components, &index, &first);
    // The array is freed before the result is checked, so a throw does not leak it; `first` holds
    // its own copy of the element. In an empty array index 0 is out of range, and the check below
    // throws.
    SafeArrayDestroy(components);
    check(hr, "the PC component");
    return IKV_ElectronicComponentPtr(first);
}

} // namespace

// The object is filled through its mutable interface and returned as another interface of the same
// object. A null `coClass` leaves that property unset.
IKV_DatabaseObjectPtr entry(const wchar_t* uid, const wchar_t* coClass, Properties properties)
{
    IKV_MutableDatabaseObjectPtr object;
    check(object.CreateInstance(L"CKavrelDatabase7.MutableDatabaseObject"), "MutableDatabaseObject");
    object->SetUid(_bstr_t(uid));
    if (coClass)
        object->SetProperty(_bstr_t(L"CoClass"), _bstr_t(coClass));
    for (const auto& [name, value] : properties)
        object->SetProperty(_bstr_t(name), _bstr_t(value.c_str()));
    return IKV_DatabaseObjectPtr(object);
}

IKV_ElectronicComponentFeaturePtr ServerChip::feature(const wchar_t* uid) const
{
    IKV_ElectronicComponentFeaturePtr found;
    check(component->GetFeature(_bstr_t(uid), &found), "a feature");
    return found;
}

ServerChip serverProject(const wchar_t* connectorUid, const wchar_t* busId)
{
    ServerChip chip;
    CLSID application;
    check(CLSIDFromProgID(L"CKavrel7.CKavrelApp", &application), "CKavrel7.CKavrelApp");
    check(CoCreateInstance(application, nullptr, CLSCTX_LOCAL_SERVER, IID_IKV_CKavrel,
                           reinterpret_cast<void**>(&chip.app)),
          "CKavrelApp");
    IKV_ProjectRepositoryPtr repository;
    check(chip.app->GetRepository(0x07040000, &repository), "GetRepository");
    check(repository->CreateProject(&chip.project), "CreateProject");
    IKV_ElectronicComponentFeaturePtr pcConnector;
    check(pcComponent(chip.project)->GetFeature(_bstr_t(connectorUid), &pcConnector),
          "the PC component's connector");
    // BusId is set before the load, which takes the feature's settings from its properties.
    IKV_PropertiesPtr(pcConnector)->SetProperty(_bstr_t(L"BusId"), _bstr_t(busId));
    pcConnector->LoadFromProperties();
    return chip;
}

std::vector<IKV_DatabaseObjectPtr> serialOneEntries(uint16_t port)
{
    // Each entry names the one before it by uid: "stream" sits on "chip-conn", and "serial-one"
    // depends on "stream".
    return {entry(L"chip-conn", L"Connector", {{L"BusId", L"bus-tcp"}}),
            entry(L"stream", L"TcpIn",
                  {{L"PhysicalConnector", L"chip-conn"}, {L"address", L"127.0.0.1"}, {L"port", std::to_wstring(port)}}),
            entry(L"serial-one", L"SerialOneMessenger",
                  {{L"Dependency", L"stream"}, {L"FeatureType", L"Messenger"}, {L"User", L"true"}})};
}

void connectComponent(ServerChip& chip, const IKV_MutableDatabaseObjectPtr& description,
                      const std::vector<IKV_DatabaseObjectPtr>& features)
{
    std::vector<std::wstring> uids;
    for (const IKV_DatabaseObjectPtr& feature : features) {
        description->AddToCollection(_bstr_t(L"Features"), feature);
        BSTR uid = nullptr;
        feature->get_Uid(&uid);
        // `false` makes the _bstr_t adopt the BSTR, which is freed at the end of the statement,
        // after the wstring has copied the text.
        uids.push_back(static_cast<const wchar_t*>(_bstr_t(uid, false)));
    }
    check(chip.project->CreateElectronicComponent(IKV_DatabaseObjectPtr(description), &chip.component),
          "CreateElectronicComponent");
    // The features take the waits and the polling time of their entries.
    for (const std::wstring& uid : uids)
        check(chip.feature(uid.c_str())->LoadFromProperties(), "LoadFromProperties");
    check(chip.project->Connect(), "Connect");
}

} // namespace serverchip
