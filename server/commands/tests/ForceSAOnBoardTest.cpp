// ForceSA and ForceSA3 against the simulated board's poll answer: over the serial raw stream
// ("SerialStreamIn" through the serial plug-in and the COM7 bridge to boardsim.exe's byte pipe,
// in a project of this process), and over a raw "I2CIn" feature (the parallel-port plug-in to the
// board's I2C bus, where the answer sits as a slave).
#include "BoardChip.h"
#include "BoardFakes.h"
#include "ComBridge.h"
#include "DatabaseEntry.h"
#include "PluginHostTestSupport.h"

#include "CommandCreationStrings.h"
#include "I2CFactoryImp.h"
#include "MessengerCreationStrings.h"
#include "PcPluginFeatures.h"
#include "ServerTestSupport.h"
#include "project/PcElectronicComponent.h"
#include "project/ProjectTestSupport.h"
#include "transactions/ProjectTransactions.h"

#include "boardsim/BoardSimProcess.h"

#include <kcl/VariantArray.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

// Expected when the time-out passes without the awaited answer, and at once when the time-out is
// 0.
constexpr HRESULT kTimeOut = static_cast<HRESULT>(0x800455F0);

using streamtest::DatabaseObject;

std::string narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

// These tests look only at the HRESULT and at the board's traffic, so an output array is freed
// here unread.
HRESULT execute(IKV_Command* command, IKV_Transaction* transaction, const std::vector<_variant_t>& values)
{
    const hosttest::Array arguments(boardtest::variantArray(values));
    SAFEARRAY* results = nullptr;
    const HRESULT hr = command->Execute(transaction, arguments.get(), &results);
    if (results)
        SafeArrayDestroy(results);
    return hr;
}

IKV_ElectronicComponentFeaturePtr featureOf(const IKV_ElectronicComponentPtr& component, const wchar_t* uid)
{
    IKV_ElectronicComponentFeaturePtr found;
    EXPECT_EQ(component->GetFeature(_bstr_t(uid), &found), S_OK);
    return found;
}

// Builds the filter by hand as four variants in name and value pairs, FeatureType=Connector and
// Name=COM7.
IKV_ElectronicComponentFeaturePtr serialConnector(const IKV_ElectronicComponentPtr& pc)
{
    kcl::detail::NewVariantArray filter(4);
    const wchar_t* const texts[] = {L"FeatureType", L"Connector", L"Name", L"COM7"};
    for (long i = 0; i < 4; ++i) {
        V_VT(&filter.elements()[i]) = VT_BSTR;
        // The string belongs to the array from here on; destroying the array clears its variants
        // and frees the strings with them.
        V_BSTR(&filter.elements()[i]) = SysAllocString(texts[i]);
    }
    const std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer> held(filter.release());
    IKV_ElectronicComponentFeaturePtr found;
    EXPECT_EQ(pc->FindFeature(held.get(), &found), S_OK);
    return found;
}

// Connects a chip with one force command to the board's byte pipe. Each test calls connectChip
// itself, with the CoClass it wants, before it uses m_command or m_settings. The tests then set
// the board's poll answer, run the command and check the bytes received and the baud rate.
class ForceSAOnSerialBoard : public hosttest::HostTest {
protected:
    ForceSAOnSerialBoard()
    {
        CKavrel::setProgramCreationStrings(boardtest::chainKeys());
        CKavrel::setPcFeatureBuild(&CKavrel::buildPluginFeatures);
    }
    ~ForceSAOnSerialBoard() override
    {
        // Disconnects and releases the project while the keys and the feature builder are still
        // set, since members would otherwise live past this body.
        if (m_project)
            m_project->Disconnect();
        m_project = nullptr;
        CKavrel::setPcFeatureBuild(nullptr);
        CKavrel::setProgramCreationStrings({});
    }

    // A chip whose user messenger frames over "stream", which it also names as its raw channel.
    void connectChip(const wchar_t* commandKey)
    {
        // Comes before the project is created, so that a connector named COM7 can be found in it.
        m_bridge = std::make_unique<serial_test::ComBridge>(L"COM7", m_board);
        ASSERT_TRUE(load({servertest::besideTestProgram(L"Serial.ckvp")}));
        ASSERT_EQ(projecttest::localRepository()->CreateProject(&m_project), S_OK);
        const IKV_ElectronicComponentPtr pc = projecttest::componentsOf(m_project)[0];
        const IKV_ElectronicComponentFeaturePtr pcConnector = serialConnector(pc);
        ASSERT_TRUE(pcConnector != nullptr);
        DatabaseObject chip(L"serial-chip");
        chip.property(L"Name", L"Chip")
            .feature(DatabaseObject(L"chip-conn").property(L"CoClass", L"Connector"))
            .feature(DatabaseObject(L"stream")
                         .property(L"CoClass", L"SerialStreamIn")
                         .property(L"PhysicalConnector", L"chip-conn")
                         .property(L"FeatureType", L"Stream")
                         .property(L"ProtocolDirection", L"In"))
            .feature(DatabaseObject(L"serial-one")
                         .property(L"CoClass", L"SerialOneMessenger")
                         .property(L"Dependency", L"stream")
                         .property(L"FeatureType", L"Messenger")
                         .property(L"User", L"true")
                         .property(L"Raw", L"stream"))
            .feature(DatabaseObject(L"force")
                         .property(L"CoClass", commandKey)
                         .property(L"StreamForceSaSendByte", L"0x01")
                         .property(L"I2CForceSaSendByte", L"0x3E")
                         .property(L"ForceSaReceiveByte", L"0x3F"));
        IKV_ElectronicComponentPtr component;
        ASSERT_EQ(m_project->CreateElectronicComponent(chip.object(), &component), S_OK) << narrow(hosttest::lastErrorText());
        // One BusId on both connectors links chip and PC; LoadFromProperties applies it ahead of
        // Connect.
        for (const IKV_ElectronicComponentFeaturePtr& connector : {pcConnector, featureOf(component, L"chip-conn")}) {
            IKV_PropertiesPtr(connector)->SetProperty(_bstr_t(L"BusId"), _bstr_t(L"bus-serial"));
            connector->LoadFromProperties();
        }
        ASSERT_EQ(m_project->Connect(), S_OK) << narrow(hosttest::lastErrorText());
        // Taken from the very stream the command polls over, so a rate read here is the rate the
        // polling uses.
        m_settings = IKV_SerialSettingsPtr(featureOf(component, L"stream"));
        m_command = IKV_CommandPtr(featureOf(component, L"force"));
        ASSERT_TRUE(m_command != nullptr);
        // The command's own state is asked for as well, so that a chip whose force command stayed
        // unconnected stops here and not in a later, less telling check.
        VARIANT_BOOL connected = VARIANT_FALSE;
        IKV_ElectronicComponentFeaturePtr(m_command)->IsConnected(&connected);
        ASSERT_EQ(connected, VARIANT_TRUE);
        m_transaction = m_transactions.createTransaction(120000);
        ASSERT_EQ(IKV_ResourcePtr(m_command)->JoinTransaction(m_transaction), S_OK) << narrow(hosttest::lastErrorText());
    }

    long baudRate()
    {
        long rate = 0;
        EXPECT_EQ(m_settings->BaudRate(&rate), S_OK);
        return rate;
    }

    // The run's result; whether the line ran at 19200 baud while it lasted.
    HRESULT runWatchingTheRate(const std::vector<_variant_t>& arguments, bool& sawPollRate)
    {
        // Execute blocks this thread, so a second one samples the rate meanwhile. Both flags are
        // atomic because the two threads share them.
        std::atomic<bool> running{true};
        std::atomic<bool> seen{false};
        std::thread watcher([&] {
            while (running) {
                long rate = 0;
                // A failed read leaves no usable rate and is skipped. Sampling every 20 ms can
                // miss a shorter phase at 19200, so only the run that lasts for seconds insists on
                // having seen it.
                if (SUCCEEDED(m_settings->BaudRate(&rate)) && rate == 19200)
                    seen = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
        const HRESULT hr = execute(m_command, m_transaction, arguments);
        // Must come before join, or the watcher would loop for ever. The flag is read after join,
        // so the last sample counts too.
        running = false;
        watcher.join();
        sawPollRate = seen;
        return hr;
    }

    size_t pollsReceived()
    {
        const std::string received = m_board.query("pipe received");
        // Each byte prints as two digits with a space between neighbours, so n bytes take 3n - 1
        // characters: "01 01 01" has 8, and (8 + 1) / 3 = 3. Asking also empties the board's
        // record, which the check after the zero time-out relies on.
        return received.empty() ? 0 : (received.size() + 1) / 3;
    }

    CKavrel::ProjectTransactions m_transactions;
    boardsim::BoardSimProcess m_board;
    // Refers to m_board and is declared after it, so it is destroyed first.
    std::unique_ptr<serial_test::ComBridge> m_bridge;
    IKV_ProjectPtr m_project;
    IKV_SerialSettingsPtr m_settings;
    IKV_CommandPtr m_command;
    ATL::CComPtr<IKV_Transaction> m_transaction;
};

TEST_F(ForceSAOnSerialBoard, PollsAt19200AndRestoresTheRateAfterSuccessAndFailure)
{
    connectChip(L"ForceSA");
    const long before = baudRate();
    // If the line already ran at the polling rate, the later comparisons with `before` could not
    // show that the rate was restored.
    ASSERT_NE(before, 19200);

    // The board answers the sixth 0x01 with 0x3F (the answer may reach a later read).
    m_board.query("pipe poll 01 3f 5");
    bool sawPollRate = false;
    EXPECT_EQ(runWatchingTheRate({_variant_t(20L)}, sawPollRate), S_OK) << narrow(hosttest::lastErrorText());
    const std::string polls = m_board.query("pipe received");
    // A lower bound of 17 characters, which is six polls: more may have gone out before the answer
    // was read.
    EXPECT_GE(polls.size(), std::string("01 01 01 01 01 01").size()) << polls;
    // Only the digits 0 and 1 and spaces may occur, so a stray byte such as 3e or 55 would be
    // caught.
    EXPECT_EQ(polls.find_first_not_of("01 "), std::string::npos) << polls;
    EXPECT_EQ(baudRate(), before);

    // A board that never answers: each of the three runs times out after a second.
    m_board.query("pipe poll 01 3f never");
    EXPECT_EQ(runWatchingTheRate({_variant_t(1L)}, sawPollRate), kTimeOut);
    EXPECT_EQ(hosttest::lastErrorText(), L"Current operation has failed due to time out.");
    EXPECT_TRUE(sawPollRate);
    // More than three polls over three runs means that at least one run sent its byte repeatedly.
    EXPECT_GT(pollsReceived(), 3u);
    EXPECT_EQ(baudRate(), before);

    // A time-out of 0 fails at once and sends nothing.
    EXPECT_EQ(execute(m_command, m_transaction, {_variant_t(0L)}), kTimeOut);
    // The query just above emptied the record, so 0 here really means that this run sent nothing.
    EXPECT_EQ(pollsReceived(), 0u);
    EXPECT_EQ(baudRate(), before);
}

TEST_F(ForceSAOnSerialBoard, ForceSA3PollsWithItsArguments)
{
    connectChip(L"ForceSA3");
    m_board.query("pipe poll 55 aa 2");
    // The arguments are time-out, send byte and awaited byte. They override the chip's properties,
    // which say 0x01 and 0x3F.
    EXPECT_EQ(execute(m_command, m_transaction, {_variant_t(2L), _variant_t(0x55L), _variant_t(0xAAL)}), S_OK)
        << narrow(hosttest::lastErrorText());
    std::string polls = m_board.query("pipe received");
    // The count 2 lets two polls pass unanswered, so at least three must have arrived: "55 55 55"
    // is 8 characters.
    EXPECT_EQ(polls.substr(0, 8), "55 55 55") << polls;
    // The awaited byte is left out this time, so the command falls back to ForceSaReceiveByte,
    // 0x3F, which the board now sends on the first poll.
    m_board.query("pipe poll 55 3f 0");
    EXPECT_EQ(execute(m_command, m_transaction, {_variant_t(2L), _variant_t(0x55L)}), S_OK)
        << narrow(hosttest::lastErrorText());
    polls = m_board.query("pipe received");
    EXPECT_EQ(polls.substr(0, 2), "55") << polls;
}

// ---- over the parallel port's I2C bus ----

class ForceSAOnI2CBoard : public hosttest::HostTest {
protected:
    // The board is arranged before the plug-in is loaded: all four port bases are marked absent
    // and then 378 alone gets the board, so just one port leads anywhere. Load is checked with
    // EXPECT because ASSERT cannot be used in a constructor.
    ForceSAOnI2CBoard()
    {
        CKavrel::setProgramCreationStrings(boardtest::chainKeys());
        chaintest::board("reset");
        for (const char* base : {"378", "278", "3bc", "2bc"})
            chaintest::board(std::string("port ") + base + " absent");
        chaintest::board("port 378 board");
        EXPECT_TRUE(load({servertest::besideTestProgram(L"ParPort.ckvp")}));
    }
    ~ForceSAOnI2CBoard() override { CKavrel::setProgramCreationStrings({}); }

    CKavrel::ProjectTransactions m_transactions;
};

TEST_F(ForceSAOnI2CBoard, PollsTheRawI2CWith0x3E)
{
    const ATL::CComPtr<IUnknown> factory = hosttest::createFactory<CKavrel::I2CFactoryImp>(1);
    chaintest::BoardChip chip(factory, L"FeatureType I2COut protocol_UID {CD6E7074-BD96-4f54-910F-503DB2CE336D} ");
    // The address is given in its 8-bit form, with the read/write bit lowest. 0x74 is 0x3A shifted
    // left by one, which matches the slave added at 3a below.
    chip.add(L"I2CIn", L"i2c", {{L"PhysicalConnector", L"conn"}, {L"I2CAddress", L"0x74"}, {L"Frequency", L"100000"}});
    IKV_ElectronicComponentFeaturePtr messengerHolder;
    boardtest::make<boardtest::FirmwareMessenger>(messengerHolder);
    messengerHolder->put_Uid(_bstr_t(L"msgr"));
    // Points the messenger at the "i2c" feature as its raw channel, so the force commands poll
    // over I2C here and not over a stream.
    IKV_PropertiesPtr(messengerHolder)->SetProperty(_bstr_t(L"Raw"), _bstr_t(L"i2c"));
    ASSERT_EQ(chip.chip->AddFeature(messengerHolder), S_OK);
    ASSERT_EQ(messengerHolder->Connect(), S_OK);
    chip.links.push_back(messengerHolder);
    // ForceSA gets no properties and so has to poll with its own default bytes, while ForceSA3 is
    // given all three.
    const IKV_CommandPtr forceSa = chip.add(L"ForceSA", L"force", {});
    const IKV_CommandPtr forceSa3 = chip.add(L"ForceSA3", L"force3", {{L"StreamForceSaSendByte", L"0x01"},
                                                                      {L"I2CForceSaSendByte", L"0x3E"},
                                                                      {L"ForceSaReceiveByte", L"0x3F"}});
    const auto transaction = m_transactions.createTransaction(120000);
    for (const IKV_CommandPtr& command : {forceSa, forceSa3})
        ASSERT_EQ(IKV_ResourcePtr(command)->JoinTransaction(transaction), S_OK) << narrow(chaintest::lastErrorText());

    chaintest::board("i2c add poll 3a 3e 3f 4");
    // This reading is thrown away; the one after the run is the one that is checked.
    chaintest::board("i2c log");
    EXPECT_EQ(execute(forceSa, transaction, {_variant_t(20L)}), S_OK) << narrow(chaintest::lastErrorText());
    const std::string log = chaintest::board("i2c log");
    EXPECT_NE(log.find("3e"), std::string::npos) << log;

    // ForceSA3 with only a time-out sends the I2C send byte.
    chaintest::board("i2c remove 3a");
    chaintest::board("i2c add poll 3a 3e 3f 0");
    // The slave answers 3e and not the stream byte 0x01, so success shows that the choice between
    // the two send bytes followed the raw channel.
    EXPECT_EQ(execute(forceSa3, transaction, {_variant_t(20L)}), S_OK) << narrow(chaintest::lastErrorText());

    // Never answered.
    chaintest::board("i2c remove 3a");
    chaintest::board("i2c add poll 3a 3e 3f never");
    // With a time-out of 0 the failure comes without waiting for a slave that never answers.
    EXPECT_EQ(execute(forceSa, transaction, {_variant_t(0L)}), kTimeOut);
}

} // namespace
