/*
 * Sets up the two ends that a benchmark compares. connectedChip builds the chain in the server
 * process and hands the board over in an environment variable, while withLinkMessenger loads the
 * plug-in here and commands the board directly. Neither measures anything itself: the caller
 * passes the call to repeat to timed. A set-up step that fails in check ends the process, so its
 * callers have no error path.
 */
#include "DDCBench.h"

#include "PluginHostTestSupport.h"

#include "DDCFactoryImp.h"
#include "ServerTestSupport.h"

#include "dlportio_sim.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace ddcbench {

using serverchip::entry;

void check(HRESULT hr, const char* what)
{
    if (FAILED(hr)) {
        std::fprintf(stderr, "%s failed: 0x%08lx\n", what, static_cast<unsigned long>(hr));
        std::exit(1);
    }
}

double timed(int runs, const std::function<void()>& action)
{
    // `runs` is the divisor and must be above 0; 200 runs in 50 ms give 250.
    action();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i)
        action();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / runs;
}

serverchip::ServerChip connectedChip(const char* board, serverchip::Properties messengerProperties,
                                     const std::vector<IKV_DatabaseObjectPtr>& moreFeatures)
{
    // The variable has to be in place before serverProject and is removed right after, so
    // processes started later don't inherit this board.
    SetEnvironmentVariableA("KAVREL_DLPORTIO_SETUP", board);
    serverchip::ServerChip chip = serverchip::serverProject(L"PARALLEL_I2C_PLUGIN-CONNECTOR-UID-0", L"bus-lpt");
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
    // The extra entries go last, after the connector, "ddc-in" and "ddc2bi" that they may name.
    features.insert(features.end(), moreFeatures.begin(), moreFeatures.end());
    serverchip::connectComponent(chip, entry(L"bench-chip", nullptr, {{L"Name", L"Chip"}}), features);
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
        // This block ends before unloadAll, so the object made by the plug-in is released while
        // the plug-in's code is still loaded.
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
