// A client reads 50 registers by database object in one ReadRegisters through "RegAccessorMsgr"
// in CKavrel.exe, over the DDC2Bi chain (DDC2BI3, DDCIn with waits 0, ParPort) to the simulated
// DDC/CI chip, against its floor: an empty cross-process call to CKavrel.exe plus the raw round
// trips of the same request bytes through ParPort.ckvp in this process on the same bus model.
//   tools/wine-exec <build>/bin/commands_readregisters_bench.exe [calls]
#include "PluginHostTestSupport.h"
#include "VariableRegisterRequests.h"

#include "DDCFactoryImp.h"
#include "ServerTestSupport.h"

#include "dlportio_sim.h"

#include "project/ProjectTestSupport.h"

#include <kcl/VariantArray.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

constexpr int kRegisters = 50;
constexpr unsigned kFirstAddress = 0x40;
constexpr char kBoard[] = "reset;port 378 absent;port 278 absent;port 3bc absent;port 2bc absent;port 378 board;"
                          "chip add 37";

void check(HRESULT hr, const char* what)
{
    if (FAILED(hr)) {
        std::fprintf(stderr, "%s failed: 0x%08lx\n", what, static_cast<unsigned long>(hr));
        std::exit(1);
    }
}

// Microseconds per run of `action`.
double timed(int runs, const std::function<void()>& action)
{
    action();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i)
        action();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / runs;
}

IKV_MutableDatabaseObjectPtr entry(const wchar_t* uid, const wchar_t* coClass,
                                   std::initializer_list<std::pair<const wchar_t*, std::wstring>> properties)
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
    return object;
}

// The registers' request bytes, as the accessor packs them for the messenger's limits.
std::vector<CKavrel::RequestBytes> packedRequests(long maxSend, long maxReceive)
{
    CKavrel::VariableRegisterRequests requests(CKavrel::VariableRegisterRequests::Kind::read, {maxSend, maxReceive}, 1);
    for (int i = 0; i < kRegisters; ++i)
        requests.add({kFirstAddress + static_cast<unsigned>(i), 1, 0});
    return requests.finish();
}

// The same requests' round trips on the link alone: the plug-in DDC object in this process.
double linkTime(int runs, const std::vector<CKavrel::RequestBytes>& requests)
{
    for (const char* command : {"reset", "port 378 absent", "port 278 absent", "port 3bc absent", "port 2bc absent",
                                "port 378 board", "chip add 37"}) {
        char reply[256] = {};
        BoardSim_Control(command, reply, sizeof reply);
    }
    CKavrel::PluginProxy::loadFiles({servertest::besideTestProgram(L"ParPort.ckvp")});
    double perCall = 0;
    {
        const ATL::CComPtr<IUnknown> factory = hosttest::createFactory<CKavrel::DDCFactoryImp>(0);
        ATL::CComPtr<IKV_DDC> ddc;
        check(ATL::CComQIPtr<IKV_DDCFactory>(factory)->Create(hosttest::settings(L"I2CAddress=0x6e"), &ddc), "Create");
        const ATL::CComPtr<IKV_Transaction> transaction = hosttest::FakeTransaction::create(1);
        check(ATL::CComQIPtr<IKV_Resource>(ddc)->JoinTransaction(transaction), "JoinTransaction");
        const ATL::CComQIPtr<IKV_Messenger> messenger(ddc);
        // The DDC object wants the DDC2Bi frame the messenger above it would send.
        std::vector<SAFEARRAY*> framed;
        for (const CKavrel::RequestBytes& request : requests) {
            std::vector<unsigned char> bytes{0xC2, 0, 0, static_cast<unsigned char>(request.size() + 2)};
            bytes.insert(bytes.end(), request.begin(), request.end());
            framed.push_back(kcl::toSafeArray(bytes.data(), static_cast<int>(bytes.size())));
        }
        perCall = timed(runs, [&] {
            for (SAFEARRAY* request : framed) {
                check(messenger->SendMessage(transaction, 1000, request), "SendMessage");
                SAFEARRAY* reply = nullptr;
                check(messenger->ReceiveMessage(transaction, 1000, &reply), "ReceiveMessage");
                SafeArrayDestroy(reply);
            }
        });
        for (SAFEARRAY* request : framed)
            SafeArrayDestroy(request);
    }
    CKavrel::PluginProxy::unloadAll();
    return perCall;
}

struct ServerFigures {
    double call = 0;
    double readRegisters = 0;
    long maxSend = 0;
    long maxReceive = 0;
};

ServerFigures serverTimes(int runs)
{
    SetEnvironmentVariableA("KAVREL_DLPORTIO_SETUP", kBoard);
    IKV_CKavrelPtr app;
    check(CoCreateInstance(CLSID_CKavrelApp, nullptr, CLSCTX_LOCAL_SERVER, IID_IKV_CKavrel, reinterpret_cast<void**>(&app)),
          "CKavrelApp");
    SetEnvironmentVariableA("KAVREL_DLPORTIO_SETUP", nullptr);
    IKV_ProjectRepositoryPtr repository;
    check(app->GetRepository(0x07040000, &repository), "GetRepository");
    IKV_ProjectPtr project;
    check(repository->CreateProject(&project), "CreateProject");

    IKV_ElectronicComponentFeaturePtr pcConnector;
    check(projecttest::componentsOf(project).at(0)->GetFeature(_bstr_t(L"PARALLEL_I2C_PLUGIN-CONNECTOR-UID-0"), &pcConnector),
          "the parallel-port connector");
    IKV_PropertiesPtr(pcConnector)->SetProperty(_bstr_t(L"BusId"), _bstr_t(L"bus-lpt"));
    pcConnector->LoadFromProperties();

    IKV_MutableDatabaseObjectPtr chip(entry(L"bench-chip", nullptr, {{L"Name", L"Chip"}}));
    chip->AddToCollection(_bstr_t(L"Features"), IKV_DatabaseObjectPtr(entry(L"chip-connector", L"Connector", {{L"BusId", L"bus-lpt"}})));
    chip->AddToCollection(_bstr_t(L"Features"),
                          IKV_DatabaseObjectPtr(entry(L"ddc-in", L"DDCIn",
                                                      {{L"PhysicalConnector", L"chip-connector"},
                                                       {L"WriteAfterWriteWaitTime", L"0"},
                                                       {L"WriteAfterReadWaitTime", L"0"},
                                                       {L"ReadAfterReadWaitTime", L"0"},
                                                       {L"ReadAfterWriteWaitTime", L"0"}})));
    chip->AddToCollection(_bstr_t(L"Features"),
                          IKV_DatabaseObjectPtr(entry(L"ddc2bi", L"DDC2BI3",
                                                      {{L"Dependency", L"ddc-in"}, {L"DDC2BI3PollingTime", L"0"},
                                                       {L"FeatureType", L"Messenger"}, {L"User", L"true"}})));
    chip->AddToCollection(_bstr_t(L"Features"), IKV_DatabaseObjectPtr(entry(L"registers", L"RegAccessorMsgr", {})));
    IKV_ElectronicComponentPtr component;
    check(project->CreateElectronicComponent(IKV_DatabaseObjectPtr(chip), &component), "CreateElectronicComponent");
    for (const wchar_t* uid : {L"ddc-in", L"ddc2bi", L"registers"}) {
        IKV_ElectronicComponentFeaturePtr link;
        check(component->GetFeature(_bstr_t(uid), &link), "a feature");
        check(link->LoadFromProperties(), "LoadFromProperties");
    }
    check(project->Connect(), "Connect");
    IKV_ElectronicComponentFeaturePtr feature;
    check(component->GetFeature(_bstr_t(L"registers"), &feature), "the register accessor");
    const IKV_RegisterAccessorPtr accessor(feature);
    IKV_ElectronicComponentFeaturePtr messengerFeature;
    check(component->GetFeature(_bstr_t(L"ddc2bi"), &messengerFeature), "the messenger");
    ServerFigures figures;
    check(IKV_MessengerPtr(messengerFeature)->MaxSendSize(&figures.maxSend), "MaxSendSize");
    check(IKV_MessengerPtr(messengerFeature)->MaxReceiveSize(&figures.maxReceive), "MaxReceiveSize");
    IKV_TransactionPtr transaction;
    check(IKV_TransactionManagerPtr(project)->CreateTransaction(600000, &transaction), "CreateTransaction");
    check(IKV_ResourcePtr(accessor)->JoinTransaction(transaction), "JoinTransaction");

    kcl::detail::NewVariantArray list(kRegisters);
    for (int i = 0; i < kRegisters; ++i) {
        const std::wstring uid = L"R" + std::to_wstring(i);
        const IKV_MutableDatabaseObjectPtr chipRegister =
            entry(uid.c_str(), nullptr, {{L"ObjectType", L"Register"}, {L"Address", std::to_wstring(kFirstAddress + i)},
                                         {L"BitSize", L"8"}});
        V_VT(&list.elements()[i]) = VT_DISPATCH;
        V_DISPATCH(&list.elements()[i]) = IKV_DatabaseObjectPtr(chipRegister).Detach();
    }
    SAFEARRAY* registers = list.release();
    figures.readRegisters = timed(runs, [&] {
        SAFEARRAY* values = nullptr;
        check(accessor->ReadRegisters(transaction, registers, &values), "ReadRegisters");
        SafeArrayDestroy(values);
    });
    SafeArrayDestroy(registers);
    figures.call = timed(runs, [&] {
        VARIANT_BOOL connected = VARIANT_FALSE;
        check(feature->IsConnected(&connected), "IsConnected");
    });
    transaction->Close();
    project->Disconnect();
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::atoi(argv[1]) : 50;
    comsupp::ScopedComInit com(COINIT_MULTITHREADED);
    const ServerFigures server = serverTimes(runs);
    const std::vector<CKavrel::RequestBytes> requests = packedRequests(server.maxSend, server.maxReceive);
    const double link = linkTime(runs, requests);
    std::printf("ReadRegisters of %d registers by database object (%d calls, microseconds each)\n", kRegisters, runs);
    std::printf("  through CKavrel.exe (RegAccessorMsgr, DDC2BI3, DDCIn, ParPort, chip): %10.1f\n", server.readRegisters);
    std::printf("  empty cross-process call to CKavrel.exe:                             %10.1f\n", server.call);
    std::printf("  the same %zu requests on the link in process (ParPort):               %10.1f\n", requests.size(), link);
    std::printf("  call / (empty call + link): %.2f (goal at most 2)\n", server.readRegisters / (server.call + link));
    return 0;
}
