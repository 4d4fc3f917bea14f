// Round trip of a 4-byte register read (0x46) to the simulated DDC/CI chip: through "DDC2BI3"
// and "DDCIn" (waits 0) over the parallel-port plug-in in CKavrel.exe, against its floor: an
// empty cross-process call to CKavrel.exe plus the link time, the same DDC send and receive
// through ParPort.ckvp in this process on the same bus model.
//   tools/wine-exec <build>/bin/messengers_roundtrip_bench.exe [round trips]
#include "PluginHostTestSupport.h"

#include "DDCFactoryImp.h"
#include "ServerTestSupport.h"

#include "dlportio_sim.h"

#include "project/ProjectTestSupport.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

constexpr char kBoard[] = "reset;port 378 absent;port 278 absent;port 3bc absent;port 2bc absent;port 378 board;"
                          "chip add 37;chip set 37 10 5a";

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

SAFEARRAY* readRequest()
{
    const unsigned char request[] = {0x46, 1, 0x10, 1};
    return kcl::toSafeArray(request, 4);
}

void roundTrip(IKV_Messenger* messenger, IKV_Transaction* transaction, SAFEARRAY* request)
{
    check(messenger->SendMessage(transaction, 1000, request), "SendMessage");
    SAFEARRAY* reply = nullptr;
    check(messenger->ReceiveMessage(transaction, 1000, &reply), "ReceiveMessage");
    SafeArrayDestroy(reply);
}

// The link alone: the plug-in DDC object in this process.
double linkTime(int runs)
{
    for (const char* command : {"reset", "port 378 absent", "port 278 absent", "port 3bc absent", "port 2bc absent",
                                "port 378 board", "chip add 37", "chip set 37 10 5a"}) {
        char reply[256] = {};
        BoardSim_Control(command, reply, sizeof reply);
    }
    CKavrel::PluginProxy::loadFiles({servertest::besideTestProgram(L"ParPort.ckvp")});
    double perTrip = 0;
    {
        const ATL::CComPtr<IUnknown> factory = hosttest::createFactory<CKavrel::DDCFactoryImp>(0);
        ATL::CComPtr<IKV_DDC> ddc;
        check(ATL::CComQIPtr<IKV_DDCFactory>(factory)->Create(hosttest::settings(L"I2CAddress=0x6e"), &ddc), "Create");
        const ATL::CComPtr<IKV_Transaction> transaction = hosttest::FakeTransaction::create(1);
        check(ATL::CComQIPtr<IKV_Resource>(ddc)->JoinTransaction(transaction), "JoinTransaction");
        const ATL::CComQIPtr<IKV_Messenger> messenger(ddc);
        // The DDC object wants the DDC2Bi frame the messenger above it would send.
        const unsigned char framed[] = {0xC2, 0, 0, 6, 0x46, 1, 0x10, 1};
        SAFEARRAY* request = kcl::toSafeArray(framed, 8);
        perTrip = timed(runs, [&] { roundTrip(messenger, transaction, request); });
        SafeArrayDestroy(request);
    }
    CKavrel::PluginProxy::unloadAll();
    return perTrip;
}

IKV_DatabaseObjectPtr entry(const wchar_t* uid, const wchar_t* coClass,
                            std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> properties)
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
        object->SetProperty(_bstr_t(name), _bstr_t(value));
    return IKV_DatabaseObjectPtr(object);
}

struct ServerFigures {
    double call = 0;
    double roundTrip = 0;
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
    chip->AddToCollection(_bstr_t(L"Features"), entry(L"chip-connector", L"Connector", {{L"BusId", L"bus-lpt"}}));
    chip->AddToCollection(_bstr_t(L"Features"),
                          entry(L"ddc-in", L"DDCIn",
                                {{L"PhysicalConnector", L"chip-connector"}, {L"WriteAfterWriteWaitTime", L"0"},
                                 {L"WriteAfterReadWaitTime", L"0"}, {L"ReadAfterReadWaitTime", L"0"},
                                 {L"ReadAfterWriteWaitTime", L"0"}}));
    chip->AddToCollection(_bstr_t(L"Features"),
                          entry(L"ddc2bi", L"DDC2BI3", {{L"Dependency", L"ddc-in"}, {L"DDC2BI3PollingTime", L"0"}}));
    IKV_ElectronicComponentPtr component;
    check(project->CreateElectronicComponent(IKV_DatabaseObjectPtr(chip), &component), "CreateElectronicComponent");
    // The links take the waits and the polling time of their entries.
    for (const wchar_t* uid : {L"ddc-in", L"ddc2bi"}) {
        IKV_ElectronicComponentFeaturePtr link;
        check(component->GetFeature(_bstr_t(uid), &link), "a link");
        check(link->LoadFromProperties(), "LoadFromProperties");
    }
    check(project->Connect(), "Connect");
    IKV_ElectronicComponentFeaturePtr feature;
    check(component->GetFeature(_bstr_t(L"ddc2bi"), &feature), "the DDC2Bi messenger");
    const IKV_MessengerPtr messenger(feature);
    IKV_TransactionPtr transaction;
    check(IKV_TransactionManagerPtr(project)->CreateTransaction(600000, &transaction), "CreateTransaction");
    check(IKV_ResourcePtr(messenger)->JoinTransaction(transaction), "JoinTransaction");

    ServerFigures figures;
    SAFEARRAY* request = readRequest();
    figures.roundTrip = timed(runs, [&] { roundTrip(messenger, transaction, request); });
    SafeArrayDestroy(request);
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
    const int runs = argc > 1 ? std::atoi(argv[1]) : 200;
    comsupp::ScopedComInit com(COINIT_MULTITHREADED);
    const double link = linkTime(runs);
    const ServerFigures server = serverTimes(runs);
    std::printf("DDC2Bi register read round trip (%d runs, microseconds each)\n", runs);
    std::printf("  through CKavrel.exe (DDC2BI3, DDCIn, ParPort, chip): %10.1f\n", server.roundTrip);
    std::printf("  empty cross-process call to CKavrel.exe:            %10.1f\n", server.call);
    std::printf("  link in process (DDC send and receive, ParPort):    %10.1f\n", link);
    std::printf("  round trip / (call + link): %.2f (goal at most 2)\n", server.roundTrip / (server.call + link));
    return 0;
}
