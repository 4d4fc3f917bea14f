#include "DDCBench.h"

#include "PluginHostTestSupport.h"

#include "DDCFactoryImp.h"
#include "ServerTestSupport.h"

#include "dlportio_sim.h"

#include "project/ProjectTestSupport.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace ddcbench {

void check(HRESULT hr, const char* what)
{
    if (FAILED(hr)) {
        std::fprintf(stderr, "%s failed: 0x%08lx\n", what, static_cast<unsigned long>(hr));
        std::exit(1);
    }
}

double timed(int runs, const std::function<void()>& action)
{
    action();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i)
        action();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / runs;
}

IKV_DatabaseObjectPtr entry(const wchar_t* uid, const wchar_t* coClass, Properties properties)
{
    IKV_MutableDatabaseObjectPtr object;
    CLSID classId;
    check(CLSIDFromProgID(L"CKavrelDatabase7.MutableDatabaseObject", &classId), "MutableDatabaseObject");
    check(CoCreateInstance(classId, nullptr, CLSCTX_ALL, IID_IKV_MutableDatabaseObject, reinterpret_cast<void**>(&object)),
          "MutableDatabaseObject");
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
    check(CoCreateInstance(CLSID_CKavrelApp, nullptr, CLSCTX_LOCAL_SERVER, IID_IKV_CKavrel,
                           reinterpret_cast<void**>(&chip.app)),
          "CKavrelApp");
    IKV_ProjectRepositoryPtr repository;
    check(chip.app->GetRepository(0x07040000, &repository), "GetRepository");
    check(repository->CreateProject(&chip.project), "CreateProject");
    IKV_ElectronicComponentFeaturePtr pcConnector;
    check(projecttest::componentsOf(chip.project).at(0)->GetFeature(_bstr_t(connectorUid), &pcConnector),
          "the PC component's connector");
    IKV_PropertiesPtr(pcConnector)->SetProperty(_bstr_t(L"BusId"), _bstr_t(busId));
    pcConnector->LoadFromProperties();
    return chip;
}

std::vector<IKV_DatabaseObjectPtr> serialOneEntries(uint16_t port)
{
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
        uids.push_back(static_cast<const wchar_t*>(_bstr_t(uid, false)));
    }
    check(chip.project->CreateElectronicComponent(IKV_DatabaseObjectPtr(description), &chip.component),
          "CreateElectronicComponent");
    // The features take the waits and the polling time of their entries.
    for (const std::wstring& uid : uids)
        check(chip.feature(uid.c_str())->LoadFromProperties(), "LoadFromProperties");
    check(chip.project->Connect(), "Connect");
}

ServerChip connectedChip(const char* board, Properties messengerProperties,
                         const std::vector<IKV_DatabaseObjectPtr>& moreFeatures)
{
    SetEnvironmentVariableA("KAVREL_DLPORTIO_SETUP", board);
    ServerChip chip = serverProject(L"PARALLEL_I2C_PLUGIN-CONNECTOR-UID-0", L"bus-lpt");
    SetEnvironmentVariableA("KAVREL_DLPORTIO_SETUP", nullptr);
    IKV_MutableDatabaseObjectPtr messenger(entry(L"ddc2bi", L"DDC2BI3", {{L"Dependency", L"ddc-in"}, {L"DDC2BI3PollingTime", L"0"}}));
    for (const auto& [name, value] : messengerProperties)
        messenger->SetProperty(_bstr_t(name), _bstr_t(value.c_str()));
    std::vector<IKV_DatabaseObjectPtr> features{
        entry(L"chip-connector", L"Connector", {{L"BusId", L"bus-lpt"}}),
        entry(L"ddc-in", L"DDCIn",
              {{L"PhysicalConnector", L"chip-connector"}, {L"WriteAfterWriteWaitTime", L"0"},
               {L"WriteAfterReadWaitTime", L"0"}, {L"ReadAfterReadWaitTime", L"0"}, {L"ReadAfterWriteWaitTime", L"0"}}),
        IKV_DatabaseObjectPtr(messenger)};
    features.insert(features.end(), moreFeatures.begin(), moreFeatures.end());
    connectComponent(chip, entry(L"bench-chip", nullptr, {{L"Name", L"Chip"}}), features);
    return chip;
}

void withLinkMessenger(std::initializer_list<const char*> board,
                       const std::function<void(IKV_Messenger*, IKV_Transaction*)>& use)
{
    for (const char* command : board) {
        char reply[256] = {};
        BoardSim_Control(command, reply, sizeof reply);
    }
    CKavrel::PluginProxy::loadFiles({servertest::besideTestProgram(L"ParPort.ckvp")});
    {
        const ATL::CComPtr<IUnknown> factory = hosttest::createFactory<CKavrel::DDCFactoryImp>(0);
        ATL::CComPtr<IKV_DDC> ddc;
        check(ATL::CComQIPtr<IKV_DDCFactory>(factory)->Create(hosttest::settings(L"I2CAddress=0x6e"), &ddc), "Create");
        const ATL::CComPtr<IKV_Transaction> transaction = hosttest::FakeTransaction::create(1);
        check(ATL::CComQIPtr<IKV_Resource>(ddc)->JoinTransaction(transaction), "JoinTransaction");
        use(ATL::CComQIPtr<IKV_Messenger>(ddc), transaction);
    }
    CKavrel::PluginProxy::unloadAll();
}

} // namespace ddcbench
