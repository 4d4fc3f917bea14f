// The reference frame's tables: handles, open counts, transfers' admission, properties.
#include "kvp/ExportGuard.h"
#include "kvp/Identifiers.h"
#include "kvp/Loggers.h"
#include "kvp/TablePlugin.h"

#include <gtest/gtest.h>

using namespace kvp;

namespace {

// Stands in for a device: it counts successful opens and closes and keeps the properties of the
// last open, so tests can see when the tables call it.
class CountingTransport : public Transport {
public:
    bool isOpen() override { return m_open; }
    void open(const PropertyList& properties) override
    {
        // Throws before anything changes, so a failed open leaves the transport closed and
        // uncounted.
        if (failWith != 0)
            throw StatusError(failWith);
        seen = properties;
        m_open = true;
        ++opens;
    }
    void close() override
    {
        m_open = false;
        ++closes;
    }

    int failWith = 0;
    int opens = 0;
    int closes = 0;
    PropertyList seen;

private:
    bool m_open = false;
};

// A plug-in with a chosen number of identical devices. Initialize must run before a test uses the
// transports, as buildDevices creates them.
class TestPlugin : public TablePlugin {
public:
    explicit TestPlugin(TableRules rules = {}, int deviceCount = 2)
        : TablePlugin(L"TEST_PLUGIN", rules), m_deviceCount(deviceCount) {}

    // This overload hides the base method with three arguments, which is why tests of the
    // arguments call TablePlugin::initialize by its qualified name.
    int initialize()
    {
        int version = 0;
        wchar_t name[64];
        return TablePlugin::initialize(&version, name, 64);
    }
    // A transfer on protocol "a" that records the connection's properties.
    int transferA(int connection)
    {
        // The list is recorded only if the transfer is admitted; after a refusal, lastTransfer
        // keeps its earlier content.
        return transfer(connection, L"a", [this](Transport&, const PropertyList& p) { lastTransfer = p; });
    }

    // Shared with the plug-in's table, so the counters can still be read after the table drops its
    // reference. Index i is device i.
    std::vector<std::shared_ptr<CountingTransport>> transports;
    PropertyList lastTransfer;

protected:
    const ErrorTexts& errorTexts() const override
    {
        // Static because a reference is returned, which must stay valid after the call.
        static const ErrorTexts texts(CommonTexts::Table, {});
        return texts;
    }
    int buildDevices() override
    {
        // Initialize can run more than once; without the clear, old transports would stay in front
        // and the indices would no longer match the devices.
        transports.clear();
        for (int i = 0; i < m_deviceCount; ++i) {
            transports.push_back(std::make_shared<CountingTransport>());
            // Protocol 0, "a", has one default property and protocol 1, "b", has none, so a test
            // can tell them apart by name and by property count.
            addDevice({L"device " + std::to_wstring(i), bus_type::i2c,
                       {{L"a", protocol_type::i2c, {{L"speed", L"1"}}}, {L"b", protocol_type::ddc, {}}}},
                      transports.back(), {{L"wiring", L"default"}});
        }
        return m_deviceCount > 0 ? Success : 1001;
    }

private:
    int m_deviceCount;
};

int allocate(TestPlugin& plugin, int device = 0, int protocol = 0)
{
    // Starts at a value that the tests' tables never hand out, so a handle left unwritten stands
    // out.
    int handle = -100;
    EXPECT_EQ(Success, plugin.allocateConnection(device, protocol, &handle));
    return handle;
}

} // namespace

// Covers the argument checks, the room for the name, and a failure to set up any device.
TEST(TablePlugin, InitializeRules)
{
    TestPlugin plugin;
    int version = 0;
    wchar_t name[64] = {};
    EXPECT_EQ(NullArgument, plugin.TablePlugin::initialize(nullptr, name, 64));
    EXPECT_EQ(NullArgument, plugin.TablePlugin::initialize(&version, nullptr, 64));
    EXPECT_EQ(NullArgument, plugin.TablePlugin::initialize(&version, name, 0));
    // "TEST_PLUGIN" has 11 characters, so 12 is the smallest capacity that succeeds.
    EXPECT_EQ(Success, plugin.TablePlugin::initialize(&version, name, 12));
    EXPECT_STREQ(L"TEST_PLUGIN", name);
    EXPECT_EQ(200, version);

    // A name buffer one short leaves the tables as they were.
    allocate(plugin);
    EXPECT_EQ(NotEnoughMemory, plugin.TablePlugin::initialize(&version, name, 11));
    int count = 0;
    // Handle 1 still answers, which shows that the refused call did not clear the connections.
    EXPECT_EQ(Success, plugin.getPropertyCount(1, &count));

    TestPlugin empty({}, 0);
    // The status from buildDevices comes back unchanged.
    EXPECT_EQ(1001, empty.initialize());
}

// Follows handles through allocation, release and finalisation. They are positions plus the first
// handle, so the expected values follow from the number of allocations.
TEST(TablePlugin, PositionalHandles)
{
    TestPlugin plugin;
    ASSERT_EQ(Success, plugin.initialize());
    EXPECT_EQ(1, allocate(plugin));
    EXPECT_EQ(2, allocate(plugin, 1, 1));
    int count = 0;
    // With two connections and a first handle of 1, 0 and 3 lie just outside the valid range of 1
    // to 2.
    for (int bad : {0, -1, 3}) {
        EXPECT_EQ(NullArgument, plugin.getPropertyCount(bad, &count)) << bad;
        EXPECT_EQ(NullArgument, plugin.connect(bad)) << bad;
        EXPECT_EQ(NullArgument, plugin.disconnect(bad)) << bad;
        EXPECT_EQ(NullArgument, plugin.releaseConnection(bad)) << bad;
        EXPECT_EQ(NullArgument, plugin.setProperty(bad, 0, L"speed", L"2")) << bad;
    }

    // A released handle is dead for everything but a repeated release.
    EXPECT_EQ(Success, plugin.releaseConnection(1));
    EXPECT_EQ(Success, plugin.releaseConnection(1));
    EXPECT_EQ(NullArgument, plugin.getPropertyCount(1, &count));
    EXPECT_EQ(NullArgument, plugin.connect(1));
    EXPECT_EQ(NullArgument, plugin.transferA(1));
    EXPECT_EQ(Success, plugin.getPropertyCount(2, &count));
    // The slot of released handle 1 is not reused; the third allocation gets 3.
    EXPECT_EQ(3, allocate(plugin));

    // Handles start again after finalisation.
    EXPECT_EQ(Success, plugin.finalize());
    EXPECT_EQ(NullArgument, plugin.getPropertyCount(2, &count));
    ASSERT_EQ(Success, plugin.initialize());
    EXPECT_EQ(1, allocate(plugin));

    // The rule's first field is the first handle, so numbering starts at 0 here.
    TestPlugin zeroBased(TableRules{0});
    ASSERT_EQ(Success, zeroBased.initialize());
    EXPECT_EQ(0, allocate(zeroBased));
}

TEST(TablePlugin, AllocationArguments)
{
    TestPlugin plugin;
    ASSERT_EQ(Success, plugin.initialize());
    int handle = 0;
    // Devices are 0 and 1, so 2 is the first index past the end.
    EXPECT_EQ(NullArgument, plugin.allocateConnection(2, 0, &handle));
    EXPECT_EQ(NullArgument, plugin.allocateConnection(-1, 0, &handle));
    EXPECT_EQ(NullArgument, plugin.allocateConnection(0, 0, nullptr));
    EXPECT_EQ(InvalidProtocol, plugin.allocateConnection(0, 2, &handle));

    // The second field replaces the status for an unknown protocol; a plug-in may want the same
    // status there as for a bad device.
    TestPlugin strict(TableRules{1, NullArgument});
    ASSERT_EQ(Success, strict.initialize());
    EXPECT_EQ(NullArgument, strict.allocateConnection(0, 2, &handle));
}

// Two connections share device 0, so its count goes 1, 2, 1, 0, with one open at the start and one
// close at the end.
TEST(TablePlugin, DeviceOpensOnFirstConnectAndClosesOnLastDisconnect)
{
    TestPlugin plugin;
    ASSERT_EQ(Success, plugin.initialize());
    // The reference holds until the next initialize, which replaces the transports.
    CountingTransport& device = *plugin.transports[0];
    const int first = allocate(plugin);
    const int second = allocate(plugin);

    EXPECT_EQ(Success, plugin.connect(first));
    EXPECT_EQ(Success, plugin.connect(second));
    EXPECT_EQ(1, device.opens);
    EXPECT_EQ(Success, plugin.disconnect(first));
    EXPECT_EQ(0, device.closes);
    EXPECT_EQ(Success, plugin.disconnect(second));
    EXPECT_EQ(1, device.closes);
    // The other device was never touched, so the count is kept per device.
    EXPECT_EQ(0, plugin.transports[1]->opens);

    // A failed open leaves the count alone; so does a disconnect with nothing connected.
    device.failWith = 19;
    // The transport throws, and guarded turns the exception into the status 19.
    EXPECT_EQ(19, guarded([&] { return plugin.connect(first); }));
    device.failWith = 0;
    // The count is 0 and the device closed, so nothing is closed here. Had the failed connect been
    // counted, or the count dropped to -1, the opens and closes checked below could differ.
    EXPECT_EQ(Success, plugin.disconnect(first));
    EXPECT_EQ(Success, plugin.connect(first));
    EXPECT_EQ(2, device.opens);
    EXPECT_EQ(Success, plugin.disconnect(first));
    EXPECT_EQ(2, device.closes);
}

// Checks the order of refusals: handle, then protocol, then open state.
TEST(TablePlugin, TransferAdmission)
{
    TestPlugin plugin;
    ASSERT_EQ(Success, plugin.initialize());
    const int onA = allocate(plugin, 0, 0);
    const int onB = allocate(plugin, 0, 1);
    EXPECT_EQ(NotConnected, plugin.transferA(onA));
    // The device is closed here as well, but the protocol is tested first and decides the status.
    EXPECT_EQ(InvalidProtocol, plugin.transferA(onB));
    ASSERT_EQ(Success, plugin.connect(onA));
    // The index picks the property, so a name that does not match is accepted.
    EXPECT_EQ(Success, plugin.setProperty(onA, 0, L"ignored name", L"0x10"));
    EXPECT_EQ(Success, plugin.transferA(onA));
    ASSERT_EQ(1u, plugin.lastTransfer.size());
    // The value arrives as the text that was set; the frame does not convert it.
    EXPECT_EQ(L"0x10", plugin.lastTransfer[0].value);
    // The device's open state decides, not the connection's own connect.
    EXPECT_EQ(InvalidProtocol, plugin.transferA(onB));
}

TEST(TablePlugin, PropertyLists)
{
    TestPlugin plugin;
    ASSERT_EQ(Success, plugin.initialize());
    const int handle = allocate(plugin);
    wchar_t name[16];
    wchar_t value[16];
    EXPECT_EQ(Success, plugin.getProperty(handle, 0, name, 16, value, 16));
    EXPECT_STREQ(L"speed", name);
    EXPECT_STREQ(L"1", value);
    EXPECT_EQ(NullArgument, plugin.getProperty(handle, 1, name, 16, value, 16));
    EXPECT_EQ(NullArgument, plugin.getProperty(handle, -1, name, 16, value, 16));
    // "speed" needs 6 characters with its terminator, so 5 is one short; in the next line "1"
    // needs 2.
    EXPECT_EQ(NullArgument, plugin.getProperty(handle, 0, name, 5, value, 16));
    EXPECT_EQ(NullArgument, plugin.getProperty(handle, 0, name, 16, value, 1));
    EXPECT_EQ(NullArgument, plugin.getProperty(handle, 0, nullptr, 16, value, 16));
    EXPECT_EQ(NullArgument, plugin.setProperty(handle, 0, L"speed", nullptr));
    EXPECT_EQ(NullArgument, plugin.setProperty(handle, 1, L"speed", L"2"));

    // Device properties reach the transport at its next open.
    int count = 0;
    EXPECT_EQ(Success, plugin.getDevicePropertyCount(0, &count));
    EXPECT_EQ(1, count);
    EXPECT_EQ(NullArgument, plugin.setDeviceProperty(0, 1, L"x"));
    EXPECT_EQ(NullArgument, plugin.setDeviceProperty(2, 0, L"x"));
    EXPECT_EQ(NullArgument, plugin.setDeviceProperty(0, 0, nullptr));
    // Set before the first connect, because the transport receives the list when it opens.
    EXPECT_EQ(Success, plugin.setDeviceProperty(0, 0, L"crossed"));
    ASSERT_EQ(Success, plugin.connect(handle));
    EXPECT_EQ(L"crossed", plugin.transports[0]->seen.at(0).value);
    EXPECT_EQ(Success, plugin.getDeviceProperty(0, 0, name, 16, value, 16));
    EXPECT_STREQ(L"wiring", name);
    EXPECT_STREQ(L"crossed", value);
}

// With the third rule set, finalisation removes the devices but leaves the connection entry.
TEST(TablePlugin, ConnectionsKeptAcrossFinalisationWaitForTheirDevice)
{
    TestPlugin plugin(TableRules{1, InvalidProtocol, true});
    ASSERT_EQ(Success, plugin.initialize());
    const int handle = allocate(plugin, 1);
    plugin.finalize();
    // The entry names device 1 while the device table is empty, so the handle is refused.
    EXPECT_EQ(NullArgument, plugin.connect(handle));
    ASSERT_EQ(Success, plugin.initialize());
    // The rebuilt table has a device 1 again, and the old handle works without a new allocation.
    EXPECT_EQ(Success, plugin.connect(handle));
}

TEST(ExportGuard, ExceptionsBecomeStatuses)
{
    EXPECT_EQ(21, guarded([]() -> int { throw StatusError(21); }));
    EXPECT_EQ(StringConversionError, guarded([]() -> int { throw StringBooleanConversionError(); }));
    EXPECT_EQ(NotEnoughMemory, guarded([]() -> int { throw std::bad_alloc(); }));
    // An int is not a std::exception, so this reaches the handling for unknown exceptions.
    EXPECT_EQ(DeviceUnavailable, guarded([]() -> int { throw 42; }));
    EXPECT_EQ(7, guarded([] { return 7; }));
}

namespace {

// The callback is a plain function pointer that cannot capture, so it leaves what it received in
// these globals.
std::string g_logged;
intptr_t g_context = 0;

void recordLine(intptr_t context, const char* text)
{
    g_context = context;
    g_logged = text;
}

} // namespace

// Sets only the error logger, to show that the two pairs are independent.
TEST(Loggers, PairsCarryAPointerSizedContext)
{
    Loggers loggers;
    loggers.out("nobody listens");   // a null callback logs nothing
    // Its address serves as the context: cut to 32 bits on a 64-bit system, it would generally not
    // compare equal below.
    int anchor = 0;
    loggers.setStdErr(recordLine, reinterpret_cast<intptr_t>(&anchor));
    // The percent sign must come through unchanged, as the line is handed over as text and not as
    // a format.
    loggers.err("Error executing KVP_StreamRead: 100%");
    EXPECT_EQ("Error executing KVP_StreamRead: 100%", g_logged);
    EXPECT_EQ(&anchor, reinterpret_cast<int*>(g_context));
    loggers.out("not for the error logger");
    EXPECT_EQ("Error executing KVP_StreamRead: 100%", g_logged);
}
