// Loading, ordering and version rules of the plug-in list, and the wrappers' error texts.
#include "PluginHostTestSupport.h"

#include "PluginDiscovery.h"

#include <functional>

using CKavrel::EPluginException;
using CKavrel::PluginProxy;
using namespace hosttest;

namespace {

std::vector<std::wstring> listedNames()
{
    std::vector<std::wstring> names;
    for (int i = 0; i < PluginProxy::getNumberOfPlugins(); ++i)
        names.push_back(PluginProxy::getPluginName(i));
    return names;
}

// Runs the call and returns the message and code of a kcl::Exception, or <no failure> with S_OK.
// Exceptions of other types pass through to the test.
template <class Call>
std::pair<std::wstring, HRESULT> failureOf(Call&& call)
{
    try {
        call();
    } catch (const kcl::Exception& failure) {
        return {static_cast<const wchar_t*>(failure.message()), failure.code()};
    }
    return {L"<no failure>", S_OK};
}

using PluginProxyTest = HostTest;

// The names differ first at their fourth character, where A (0x41) comes before the underscore
// (0x5F), so AUXAMD_PLUGIN precedes AUX_PLUGIN. The files are loaded in the opposite order to show
// that load order does not count.
TEST_F(PluginProxyTest, ListsPluginsInCodeUnitOrderOfTheirNames)
{
    TestPlugin tcp(m_folder, L"a.ckvp"), aux(m_folder, L"b.ckvp"), auxAmd(m_folder, L"c.ckvp");
    tcp.control(L"name TCP_PLUGIN");
    aux.control(L"name AUX_PLUGIN");
    auxAmd.control(L"name AUXAMD_PLUGIN");
    load({tcp.path(), aux.path(), auxAmd.path()});
    EXPECT_EQ(listedNames(), (std::vector<std::wstring>{L"AUXAMD_PLUGIN", L"AUX_PLUGIN", L"TCP_PLUGIN"}));
    EXPECT_EQ(PluginProxy::getPlugin(2)->getFileName(), tcp.path());
}

// Neither plug-in is given a name, so both have the same default one and compete for one place.
// With 100 and 200 the second file wins, with 200 and 100 the first, and with 100 twice the first
// stays.
TEST_F(PluginProxyTest, KeepsTheHighestVersionOfOneNameAndTheFirstOfEqualOnes)
{
    struct Case {
        int first, second;
        int keptFile; // 0 first, 1 second
    };
    for (const Case& c : {Case{100, 200, 1}, Case{200, 100, 0}, Case{100, 100, 0}}) {
        // The fixture empties the list just once per test, so each round does it for itself.
        PluginProxy::unloadAll();
        // The plug-ins are declared after the folder and therefore freed before it is removed; a
        // new folder also lets each round reuse the file names.
        TempFolder folder;
        TestPlugin first(folder, L"first.ckvp"), second(folder, L"second.ckvp");
        first.control(L"version " + std::to_wstring(c.first));
        second.control(L"version " + std::to_wstring(c.second));
        load({first.path(), second.path()});
        ASSERT_EQ(PluginProxy::getNumberOfPlugins(), 1);
        EXPECT_EQ(PluginProxy::getPluginVersion(0), c.keptFile ? c.second : c.first);
        EXPECT_EQ(PluginProxy::getPlugin(0)->getFileName(), c.keptFile ? second.path() : first.path());
        TestPlugin& dropped = c.keptFile ? first : second;
        TestPlugin& kept = c.keptFile ? second : first;
        // The loser is initialized and finalized within the load, before anything is unloaded.
        EXPECT_EQ(dropped.takeLog(), L"Initialize\nFinalize\n");
        // Taking the log also empties it, so the check after unloadAll sees just the Finalize
        // call.
        EXPECT_EQ(kept.takeLog(), L"Initialize\n");
        PluginProxy::unloadAll();
        EXPECT_EQ(kept.takeLog(), L"Finalize\n");
    }
}

// Both paths lead to one loaded module. Finalizing the duplicate would shut down the plug-in that
// stays listed, so the log must hold a single Initialize.
TEST_F(PluginProxyTest, AFileFoundTwiceIsLoadedOnceAndNotFinalized)
{
    TestPlugin plugin(m_folder, L"p.ckvp");
    load({plugin.path(), plugin.path()});
    EXPECT_EQ(PluginProxy::getNumberOfPlugins(), 1);
    EXPECT_EQ(plugin.takeLog(), L"Initialize\n");
}

// Logger entries may be missing, so NO_LOGGERS stays. An entry that exists but fails is different:
// REFUSING is dropped, as are the plug-in without a cancel entry, the one whose initialization
// fails and the missing file.
TEST_F(PluginProxyTest, DropsFilesThatCannotBeBoundOrInitialized)
{
    TestPlugin noCancel(m_folder, L"nocancel.ckvp", L"nocancel");
    TestPlugin noLoggers(m_folder, L"nologgers.ckvp", L"nologgers");
    TestPlugin failing(m_folder, L"failing.ckvp");
    TestPlugin refusingLogger(m_folder, L"refusing.ckvp");
    noCancel.control(L"name NO_CANCEL");
    noLoggers.control(L"name NO_LOGGERS");
    failing.control(L"name FAILING");
    failing.control(L"initializeStatus 3");
    refusingLogger.control(L"name REFUSING");
    refusingLogger.control(L"fail KVP_SetStdOutLogger");
    load({noCancel.path(), noLoggers.path(), failing.path(), refusingLogger.path(), m_folder.path() + L"\\missing.ckvp"});
    EXPECT_EQ(listedNames(), std::vector<std::wstring>{L"NO_LOGGERS"});
    EXPECT_EQ(failing.takeLog(), L"Initialize\n"); // never finalized
    // The empty log shows that this file was dropped before its Initialize was called.
    EXPECT_EQ(noCancel.takeLog(), L"");
}

// The constructor fails in two ways: a file that cannot be loaded throws proxy_exception, while a
// loaded DLL that lacks a needed entry throws a kcl::Exception with a code.
TEST_F(PluginProxyTest, ProxyConstructorErrors)
{
    try {
        PluginProxy proxy(m_folder.path() + L"\\none.ckvp");
        ADD_FAILURE();
    } catch (const CKavrel::proxy_exception& failure) {
        EXPECT_EQ(failure.text(), L"Cannot load library file");
    }
    TestPlugin noCancel(m_folder, L"nocancel.ckvp", L"nocancel");
    const auto [text, code] = failureOf([&] { PluginProxy proxy(noCancel.path()); });
    EXPECT_EQ(text, L"Plugin intialize error");
    EXPECT_EQ(code, static_cast<HRESULT>(0x80045F6F));
}

// File order ignores case: a.ckvp comes before B.ckvp, although B (0x42) is below a (0x61).
// Plug-in names, in contrast, are listed by code unit. The .dll copy is left out for its
// extension.
TEST_F(PluginProxyTest, FindsOnlyPluginFilesOfTheFolderInNameOrder)
{
    TestPlugin b(m_folder, L"B.ckvp"), a(m_folder, L"a.ckvp"), other(m_folder, L"c.dll");
    EXPECT_EQ(CKavrel::findPluginFiles(m_folder.path()), (std::vector<std::wstring>{a.path(), b.path()}));
    // A trailing backslash must give the same paths, without a doubled separator.
    EXPECT_EQ(CKavrel::findPluginFiles(m_folder.path() + L"\\"), (std::vector<std::wstring>{a.path(), b.path()}));
    EXPECT_TRUE(CKavrel::findPluginFiles(L"").empty());
    EXPECT_TRUE(CKavrel::findPluginFiles(m_folder.path() + L"\\nowhere").empty());
}

TEST_F(PluginProxyTest, WrapperErrorTexts)
{
    TestPlugin plugin(m_folder, L"p.ckvp");
    plugin.control(L"device DEV bus");
    plugin.control(L"protocol stream {596846D1-169C-4b7c-B1E8-FA523D4FD221}");
    plugin.control(L"streamData 01 02 03");
    plugin.control(L"streamShort 3");
    // This failure and the next are set before the load, which still has to succeed, so listing a
    // plug-in does not depend on its devices.
    plugin.control(L"fail KVP_GetDeviceName");
    plugin.control(L"fail KVP_GetNumberOfDevices");
    const CKavrel::PluginPtr proxy = load({plugin.path()});
    ASSERT_TRUE(proxy);
    unsigned char buffer[4] = {};
    // Starts at 7 so that the later check for 0 proves that a failed read resets the count.
    int received = 7;
    struct Case {
        std::function<void()> call;
        const wchar_t* text;
        unsigned long code;
    };
    // The stream reads below need a connection, here on device 0 and its protocol 0.
    const int connection = proxy->allocateConnection(0, 0);
    const Case cases[] = {
        {[&] { proxy->getDeviceName(0); }, L"Error calling plugin function KVP_GetDeviceName: test failure 7", 0x80045F6D},
        {[&] { proxy->getNumberOfDevices(); }, L"Error calling plugin function KVP_GetNumberOfPorts: test failure 7", 0x80045F6D},
        {[&] { proxy->streamRead(connection, buffer, 4, 10, received); },
         L"Error calling plugin function KVP_StreamRead: returned invalid amount of data. Expected 4, received 3", 0x80045F6D},
    };
    // The read asks for 4 bytes and streamShort delivers 3, which the wrapper treats as an error
    // instead of returning a partial result.
    for (const Case& c : cases) {
        const auto [text, code] = failureOf(c.call);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(code, static_cast<HRESULT>(c.code));
    }
    EXPECT_EQ(received, 0);
    plugin.control(L"streamTimeOut");
    // A timeout is reported with its own text and code, so callers can tell it from the general
    // plug-in failure.
    auto [text, code] = failureOf([&] { proxy->streamRead(connection, buffer, 4, 10, received); });
    EXPECT_EQ(text, L"Timeout calling plugin function KVP_StreamRead");
    EXPECT_EQ(code, static_cast<HRESULT>(0x800455F0));
    plugin.control(L"errorTextFails");
    // The device name call still fails, but now fetching its error text fails too, so the message
    // names KVP_GetErrorText instead of the first function.
    std::tie(text, code) = failureOf([&] { proxy->getDeviceName(0); });
    EXPECT_EQ(text, L"Error calling plugin function KVP_GetErrorText");
}

// A plug-in without memory entries still loads, and the lack shows when a wrapper is called. The
// batch text is worded differently from the other two and is compared exactly.
TEST_F(PluginProxyTest, MissingOptionalEntries)
{
    TestPlugin plugin(m_folder, L"p.ckvp", L"nomemory");
    const CKavrel::PluginPtr proxy = load({plugin.path()});
    ASSERT_TRUE(proxy);
    unsigned char byte = 0;
    EXPECT_EQ(failureOf([&] { proxy->memoryRead(1, &byte, 0, 1); }).first,
              L"Error calling plugin function KVP_MemoryRead. Function not defined.");
    EXPECT_EQ(failureOf([&] { proxy->memoryWrite(1, &byte, 0, 1); }).first,
              L"Error calling plugin function KVP_MemoryWrite. Function not defined.");
    EXPECT_EQ(failureOf([&] { proxy->memoryBatchWrite(1, nullptr, 0); }).first,
              L"Error calling plugin function Function not defined 'KVP_MemoryBatchWrite'.");
    // Lets a caller find out beforehand whether a batch write is possible, without running into
    // the exception above.
    EXPECT_FALSE(proxy->hasMemoryBatch());
}

// The line contains %s and %d but has no arguments. Used as a format string it would read values
// that do not exist, so it must reach the log unchanged as plain text.
TEST_F(PluginProxyTest, PluginLogLinesAreTakenVerbatim)
{
    TestPlugin plugin(m_folder, L"p.ckvp");
    const CKavrel::PluginPtr proxy = load({plugin.path()});
    ASSERT_TRUE(proxy);
    plugin.control(L"logLine 100% done %s %d");
    EXPECT_EQ(logged(L"100%"), std::vector<std::wstring>{L"100% done %s %d"});
}

} // namespace
