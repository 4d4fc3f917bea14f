// The register commands through the real chains to the simulated board, byte for byte at the
// chip's firmware: over DDC2Bi (DDC2BI3 over DDCIn over the parallel-port plug-in) to the
// board's DDC/CI chip, and over serial-one on the TCP plug-in to boardsim.exe's chip.
#include "AccessCreationStrings.h"
#include "BoardChip.h"
#include "CommandCreationStrings.h"
#include "DatabaseEntry.h"
#include "MessengerCreationStrings.h"
#include "PcPluginFeatures.h"
#include "PluginHostTestSupport.h"
#include "RegisterFakes.h"
#include "TestCommands.h"

#include "DDCFactoryImp.h"
#include "ServerTestSupport.h"
#include "project/PcElectronicComponent.h"
#include "project/ProjectTestSupport.h"

#include "boardsim/BoardSimProcess.h"
#include "transactions/ProjectTransactions.h"

#include <kcl/VariantArray.h>

namespace {

using boardtest::databaseBitfield;
using boardtest::databaseRegister;
using boardtest::objectValue;
using chaintest::board;
using chaintest::narrow;
using streamtest::DatabaseObject;

constexpr wchar_t kDDCFilter[] = L"FeatureType DDCOut protocol_UID {D2EEAEDD-7160-45cb-8F5C-1AD1CB5914EA} ";
constexpr HRESULT kTimeOut = static_cast<HRESULT>(0x800455F0);
constexpr HRESULT kUnexpectedReply = static_cast<HRESULT>(0x80045648);
constexpr HRESULT kNoAck = static_cast<HRESULT>(0x80045649);

// The messenger strings are included because the chains in these tests create real messengers by
// key.
std::vector<CKavrel::CreationString> allKeys()
{
    std::vector<CKavrel::CreationString> keys;
    for (const auto part : {CKavrel::messengerCreationStrings(), CKavrel::accessCreationStrings(),
                            CKavrel::commandCreationStrings()})
        keys.insert(keys.end(), part.begin(), part.end());
    return keys;
}

HRESULT run(IKV_Command* command, IKV_Transaction* transaction, const std::vector<_variant_t>& arguments,
            std::vector<_variant_t>* results = nullptr)
{
    // list keeps the argument array alive through Execute, and held takes over the returned array
    // so that it is released when Execute fails, too. results is overwritten in either case, so a
    // caller does not see the values of an earlier run.
    const boardtest::Array list(boardtest::variantArray(arguments));
    SAFEARRAY* out = nullptr;
    const HRESULT hr = command->Execute(transaction, list.get(), &out);
    const boardtest::Array held(out);
    if (results)
        *results = boardtest::valuesOf(out);
    return hr;
}

unsigned long valueOf(const std::vector<_variant_t>& results)
{
    // 0xDEAD stands for anything but exactly one VT_UI4 result. No test expects that value, so a
    // wrong type or count shows up as a failed comparison.
    return results.size() == 1 && V_VT(&results[0]) == VT_UI4 ? V_UI4(&results[0]) : 0xDEADu;
}

using Properties = std::initializer_list<std::pair<const wchar_t*, const wchar_t*>>;

// The chain is built from the bottom up: DDCIn on the connector, DDC2BI3 on DDCIn, then the
// register commands that a test adds with command(). A test sets the chip's bytes through board(),
// runs a command and compares received() with the expected requests. Register addresses and bytes
// in the board's commands are hexadecimal.
class RegistersOverDdc2Bi : public hosttest::HostTest {
protected:
    RegistersOverDdc2Bi() : m_keys(allKeys())
    {
        CKavrel::setProgramCreationStrings(m_keys);
        board("reset");
        // All four ports start absent and 378 alone then gets the board, before the plug-in is
        // loaded, so there is one place to find it.
        for (const char* base : {"378", "278", "3bc", "2bc"})
            board(std::string("port ") + base + " absent");
        board("port 378 board");
        board("chip add 37");
        // EXPECT rather than ASSERT, because ASSERT returns from the function with a return
        // statement that a constructor does not allow.
        EXPECT_TRUE(load({servertest::besideTestProgram(L"ParPort.ckvp")}));
        m_factory = hosttest::createFactory<CKavrel::DDCFactoryImp>(0);
        m_chip = std::make_unique<chaintest::BoardChip>(m_factory, kDDCFilter);
        m_chip->add(L"DDCIn", L"ddcin", {{L"PhysicalConnector", L"conn"}});
        m_chip->add(L"DDC2BI3", L"ddc2bi", {{L"Dependency", L"ddcin"}, {L"DDC2BI3PollingTime", L"5"},
                                             {L"FeatureType", L"Messenger"}, {L"User", L"true"}});
        transaction = m_transactions.createTransaction(60000);
    }
    ~RegistersOverDdc2Bi() override
    {
        // The chip is released by hand. Left to member destruction it would go after m_factory,
        // since members are destroyed in reverse order of declaration and m_factory is declared
        // later. It also goes while the creation strings are still set.
        m_chip.reset();
        CKavrel::setProgramCreationStrings({});
    }

    // The command of the key under `uid`, named by the key, joined to the transaction.
    IKV_CommandPtr command(const wchar_t* key, const wchar_t* uid, Properties more = {})
    {
        // Type and name are set after the feature was added and so replace what more gave for
        // them. A failed join is reported by EXPECT, and the command is returned all the same.
        const IKV_ElectronicComponentFeaturePtr feature = m_chip->add(key, uid, more);
        IKV_PropertiesPtr(feature)->SetProperty(_bstr_t(L"FeatureType"), _bstr_t(L"Command"));
        IKV_PropertiesPtr(feature)->SetProperty(_bstr_t(L"Name"), _bstr_t(key));
        EXPECT_EQ(IKV_ResourcePtr(feature)->JoinTransaction(transaction), S_OK) << narrow(chaintest::lastErrorText());
        return IKV_CommandPtr(feature);
    }
    // What the chip's firmware received since the last look.
    std::string received()
    {
        // The log is read and then cleared, so each call returns the requests since the one
        // before. Tests also call it and drop the result, to leave out traffic from the setup.
        const std::string log = board("chip log 37");
        board("chip log 37 clear");
        return log;
    }
    void addFeature(IKV_ElectronicComponentFeature* feature, const wchar_t* uid)
    {
        // For a feature not made by m_chip->add, such as the register cache, the steps are done by
        // hand: the uid before adding, then connecting, then an entry in the chip's links.
        feature->put_Uid(_bstr_t(uid));
        ASSERT_EQ(m_chip->chip->AddFeature(feature), S_OK);
        feature->Connect();
        m_chip->links.push_back(feature);
    }

    ATL::CComPtr<IKV_Transaction> transaction;
    std::unique_ptr<chaintest::BoardChip> m_chip;

private:
    std::vector<CKavrel::CreationString> m_keys;
    ATL::CComPtr<IUnknown> m_factory;
    CKavrel::ProjectTransactions m_transactions;
};

TEST_F(RegistersOverDdc2Bi, EachWayAndBitFieldsByteForByte)
{
    const IKV_CommandPtr read32 = command(L"RegisterReadByDBO", L"r32");
    const IKV_CommandPtr write16 = command(L"RegisterWriteByDBO", L"w16", {{L"WorkingMode", L"16bit"}});
    const IKV_CommandPtr read16 = command(L"RegisterReadByDBO", L"r16", {{L"WorkingMode", L"16bit"}});
    const IKV_CommandPtr readVariable = command(L"RegisterReadByDBO", L"rv", {{L"access", L"variable"}});
    board("chip set 37 1234 ab cd");
    received();
    const IKV_DatabaseObjectPtr r1234 = databaseRegister(L"R1234", L"0x1234", L"16");
    // Bits 4 to 7 of the register's 0xABCD: (0xABCD >> 4) & 0xF = 0xC.
    const IKV_DatabaseObjectPtr field = databaseBitfield(L"F", r1234, 4, 7);
    std::vector<_variant_t> results;
    ASSERT_EQ(run(read16, transaction, {objectValue(field)}, &results), S_OK) << narrow(chaintest::lastErrorText());
    EXPECT_EQ(valueOf(results), 0xCu);
    EXPECT_EQ(received(), "06 12 34");
    // A field write reads the register first and changes just its own bits: (0xABCD & ~0xF0) | (5
    // << 4) = 0xAB5D. The log therefore shows 06 and then 07 with ab 5d.
    ASSERT_EQ(run(write16, transaction, {objectValue(field), _variant_t(5UL)}), S_OK) << narrow(chaintest::lastErrorText());
    EXPECT_EQ(received(), "06 12 34; 07 12 34 ab 5d");
    EXPECT_EQ(board("chip get 37 1234 2"), "ab 5d");
    ASSERT_EQ(run(readVariable, transaction, {objectValue(r1234)}, &results), S_OK) << narrow(chaintest::lastErrorText());
    EXPECT_EQ(valueOf(results), 0xAB5Du);
    // The last byte is the number of bytes to read: 02 for this 16-bit register, 01 for the 8-bit
    // registers of the indexed test.
    EXPECT_EQ(received(), "46 03 00 12 34 02");
    // The 32-bit read fetches four bytes from 0x1234 on, and the 16-bit register takes the low
    // half, so the value now has to lie in the third and fourth byte.
    board("chip set 37 1234 00 00 ab cd");
    ASSERT_EQ(run(read32, transaction, {objectValue(r1234)}, &results), S_OK) << narrow(chaintest::lastErrorText());
    EXPECT_EQ(valueOf(results), 0xABCDu);
    EXPECT_EQ(received(), "50 00 00 12 34");
}

TEST_F(RegistersOverDdc2Bi, EachReplyFaultWithItsText)
{
    const IKV_CommandPtr read32 = command(L"RegisterReadByDBO", L"r32");
    const IKV_CommandPtr write32 = command(L"RegisterWriteByDBO", L"w32");
    const IKV_CommandPtr readVariable = command(L"RegisterReadByDBO", L"rv", {{L"access", L"variable"}});
    const IKV_DatabaseObjectPtr r20 = databaseRegister(L"R20", L"20", L"16");
    struct Case {
        const char* fault;
        IKV_Command* command;
        HRESULT expected;
        const wchar_t* text;
    };
    // A refused write has its own code and text; the other faults here share one code and text, on
    // reads and writes alike. The command pointers hold no reference and rely on the variables
    // above outliving the table.
    const Case cases[] = {
        {"nak", write32, kNoAck, L"ACK not received from the board"},
        {"wronglength", write32, kUnexpectedReply, L"Unexpected command reply"},
        {"wrongecho", read32, kUnexpectedReply, L"Unexpected command reply"},
        {"wronglength", read32, kUnexpectedReply, L"Unexpected command reply"},
        {"wrongfirst", readVariable, kUnexpectedReply, L"Unexpected command reply"},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(std::string(entry.fault));
        board(std::string("chip fault 37 ") + entry.fault + " 1");
        const HRESULT hr = entry.command == write32 ? run(entry.command, transaction, {objectValue(r20), _variant_t(1UL)})
                                                    : run(entry.command, transaction, {objectValue(r20)});
        EXPECT_EQ(hr, entry.expected);
        EXPECT_EQ(chaintest::lastErrorText(), entry.text);
        // Switched off in case the run did not use up the fault, so that it cannot reach the next
        // case.
        board("chip fault 37 off");
    }
}

TEST_F(RegistersOverDdc2Bi, IndexedRegisterThroughItsIndexAndDataRegisters)
{
    board("chip reg-indexed 37 10 11 1");
    IKV_ElectronicComponentFeaturePtr holder;
    // make returns a plain pointer for filling the table, while holder keeps the reference. The
    // cache turns the addresses 10 and 11, given as IndexRegister and DataRegister, into register
    // objects with an access mode of their own.
    auto* cache = boardtest::make<boardtest::TableRegisterCache>(holder);
    addFeature(holder, L"cache");
    cache->byAddress.emplace(L"10", databaseRegister(L"Index", L"10", L"8", {{L"access", L"variable"}}));
    cache->byAddress.emplace(L"11", databaseRegister(L"Data", L"11", L"8", {{L"access", L"variable"}}));
    const IKV_CommandPtr read = command(L"RegisterReadByDBO", L"read", {{L"access", L"variable"}});
    const IKV_CommandPtr write = command(L"RegisterWriteByDBO", L"write", {{L"access", L"variable"}});
    // The part of the address after the dot is the index: 40.3 selects entry 3 through the index
    // and data registers.
    const IKV_DatabaseObjectPtr indexed = databaseRegister(
        L"Indexed", L"40.3", L"8", {{L"access", L"indexed"}, {L"IndexRegister", L"10"}, {L"DataRegister", L"11"}});
    received();
    ASSERT_EQ(run(write, transaction, {objectValue(indexed), _variant_t(0x5AUL)}), S_OK) << narrow(chaintest::lastErrorText());
    // The order matters: index 03 goes to register 10 before the value 5a goes to register 11,
    // because the index decides where the data lands. The check of bank 3 below confirms the
    // place.
    EXPECT_EQ(received(), "47 03 00 00 10 01 03; 47 03 00 00 11 01 5a");
    EXPECT_EQ(board("chip reg-bank 37 3 1"), "5a");
    EXPECT_EQ(board("chip get 37 10 1"), "03");
    // With the index back at 0, the read has to write it again; it cannot succeed on the 3 that
    // the write left behind.
    board("chip set 37 10 00");
    std::vector<_variant_t> results;
    ASSERT_EQ(run(read, transaction, {objectValue(indexed)}, &results), S_OK) << narrow(chaintest::lastErrorText());
    EXPECT_EQ(valueOf(results), 0x5Au);
    EXPECT_EQ(received(), "47 03 00 00 10 01 03; 46 03 00 00 11 01");

    // The index write unanswered: each command tries it three times, the data register not at all.
    IKV_PropertiesPtr(m_chip->component)->SetProperty(_bstr_t(L"CommandTimeout"), _bstr_t(L"100"));
    board("chip fault 37 late 100 400");
    EXPECT_EQ(run(read, transaction, {objectValue(indexed)}, &results), kTimeOut);
    board("chip fault 37 off");
    std::string nine;
    // The retries nest: the read makes three attempts, and in each the command writing the index
    // makes three of its own, 3 * 3 = 9 equal requests. Without a confirmed index no request for
    // register 11 follows.
    for (int i = 0; i < 9; ++i)
        nine += std::string(i ? "; " : "") + "47 03 00 00 10 01 03";
    EXPECT_EQ(received(), nine);
}

TEST_F(RegistersOverDdc2Bi, TextAndLegacyCommands)
{
    command(L"RegisterReadByDBO", L"dbo-read");
    command(L"RegisterWriteByDBO", L"dbo-write");
    // Added without command(), which would replace the FeatureType RegisterAccessor by Command.
    // The text command needs the accessor to connect, even though the numbers used here are sent
    // directly, as this component has no cache.
    m_chip->add(L"RegisterAccessor", L"acc",
                {{L"Read", L"RegisterReadByDBO"}, {L"Write", L"RegisterWriteByDBO"}, {L"FeatureType", L"RegisterAccessor"}});
    const IKV_CommandPtr text = command(L"RegisterReadByStr", L"text");
    const IKV_CommandPtr legacyWrite = command(L"LegacyRegisterWrite", L"legacy");
    const IKV_CommandPtr legacyRead2 = command(L"LegacyRegisterRead2", L"legacy2");
    board("chip set 37 11170 12 34 56 78");
    received();
    std::vector<_variant_t> results;
    ASSERT_EQ(run(text, transaction, {_variant_t(L"70000")}, &results), S_OK) << narrow(chaintest::lastErrorText());
    EXPECT_EQ(received(), "50 00 01 11 70");
    EXPECT_EQ(valueOf(results), 0x12345678u);
    ASSERT_EQ(run(legacyWrite, transaction, {_variant_t(0x10L), _variant_t(0xBEEFL)}), S_OK)
        << narrow(chaintest::lastErrorText());
    EXPECT_EQ(received(), "07 00 10 be ef");
    EXPECT_EQ(board("chip get 37 10 2"), "be ef");
    // This read sees the two bytes that the legacy write left at 0x10. The address fits in 16
    // bits, so request 06 is used; 70000, which is 0x11170, needed the four-byte address of
    // request 50.
    ASSERT_EQ(run(text, transaction, {_variant_t(L"0x10")}, &results), S_OK);
    EXPECT_EQ(received(), "06 00 10");
    EXPECT_EQ(valueOf(results), 0xBEEFu);
    ASSERT_EQ(run(legacyRead2, transaction, {_variant_t(0x11170L)}, &results), S_OK);
    EXPECT_EQ(received(), "50 00 01 11 70");
    BSTR resultText = nullptr;
    const boardtest::Array list(boardtest::variantArray(results));
    ASSERT_EQ(legacyRead2->GetResultText(list.get(), 80, 0, &resultText), S_OK);
    EXPECT_EQ(_bstr_t(resultText, false), _bstr_t(L"0X11170 = 0X12345678\r\n"));
}

// Over "SerialOneMessenger" on "TcpIn" to the chip behind boardsim.exe's byte pipe, in a project.
class RegistersOverSerialOne : public hosttest::HostTest {
protected:
    // Prepares the program-wide settings and the chip in the simulator's process. The project is
    // built by connect(), which a test has to call first; the creation strings and the feature
    // build are in place by then.
    RegistersOverSerialOne() : m_keys(allKeys())
    {
        CKavrel::setProgramCreationStrings(m_keys);
        CKavrel::setPcFeatureBuild(&CKavrel::buildPluginFeatures);
        m_board.query("chip add 37");
        m_board.query("chip serial-one 37 on");
    }
    ~RegistersOverSerialOne() override
    {
        // The project is disconnected and released while the creation strings and the feature
        // build are still set. It is null if connect() was not called or failed early.
        if (m_project)
            m_project->Disconnect();
        m_project = nullptr;
        CKavrel::setPcFeatureBuild(nullptr);
        CKavrel::setProgramCreationStrings({});
    }

    static DatabaseObject commandEntry(const wchar_t* uid, const wchar_t* key, Properties more = {})
    {
        DatabaseObject entry(uid);
        entry.property(L"CoClass", key).property(L"Name", key).property(L"FeatureType", L"Command");
        // Applied after the defaults, so that a second command of the same key can be given its
        // own Name, such as R16.
        for (const auto& [name, value] : more)
            entry.property(name, value);
        return entry;
    }
    IKV_CommandPtr commandOf(const wchar_t* uid)
    {
        IKV_ElectronicComponentFeaturePtr found;
        EXPECT_EQ(m_component->GetFeature(_bstr_t(uid), &found), S_OK);
        EXPECT_EQ(IKV_ResourcePtr(found)->JoinTransaction(transaction), S_OK) << narrow(hosttest::lastErrorText());
        return IKV_CommandPtr(found);
    }
    void connect()
    {
        ASSERT_TRUE(load({servertest::besideTestProgram(L"Ethernet.ckvp")}));
        ASSERT_EQ(projecttest::localRepository()->CreateProject(&m_project), S_OK);
        IKV_ElectronicComponentFeaturePtr pcConnector;
        ASSERT_EQ(projecttest::componentsOf(m_project)[0]->GetFeature(_bstr_t(L"TCP_PLUGIN-CONNECTOR-UID-0"), &pcConnector),
                  S_OK);
        DatabaseObject chip(L"serial-chip");
        chip.property(L"Name", L"Chip")
            .feature(DatabaseObject(L"chip-conn").property(L"CoClass", L"Connector"))
            .feature(DatabaseObject(L"stream")
                         .property(L"CoClass", L"TcpIn")
                         .property(L"PhysicalConnector", L"chip-conn")
                         .property(L"address", L"127.0.0.1")
                         .property(L"port", std::to_wstring(m_board.dataPort())))
            .feature(DatabaseObject(L"serial-one")
                         .property(L"CoClass", L"SerialOneMessenger")
                         .property(L"Dependency", L"stream")
                         .property(L"FeatureType", L"Messenger")
                         .property(L"User", L"true"))
            .feature(commandEntry(L"read", L"RegisterReadByDBO"))
            .feature(commandEntry(L"write", L"RegisterWriteByDBO"))
            .feature(commandEntry(L"read16", L"RegisterReadByDBO", {{L"WorkingMode", L"16bit"}, {L"Name", L"R16"}}))
            .feature(commandEntry(L"writev", L"RegisterWriteByDBO", {{L"access", L"variable"}, {L"Name", L"WV"}}))
            .feature(DatabaseObject(L"acc")
                         .property(L"CoClass", L"RegisterAccessor")
                         .property(L"FeatureType", L"RegisterAccessor")
                         .property(L"Read", L"RegisterReadByDBO")
                         .property(L"Write", L"RegisterWriteByDBO"))
            .feature(commandEntry(L"text", L"RegisterReadByStr"));
        ASSERT_EQ(m_project->CreateElectronicComponent(chip.object(), &m_component), S_OK)
            << narrow(hosttest::lastErrorText());
        IKV_ElectronicComponentFeaturePtr chipConnector;
        ASSERT_EQ(m_component->GetFeature(_bstr_t(L"chip-conn"), &chipConnector), S_OK);
        // The same BusId on both ends joins the chip's connector to the PC's. LoadFromProperties
        // makes each connector take up the changed property, so it has to come before the project
        // connects.
        for (const IKV_ElectronicComponentFeaturePtr& connector : {pcConnector, chipConnector}) {
            IKV_PropertiesPtr(connector)->SetProperty(_bstr_t(L"BusId"), _bstr_t(L"bus-tcp"));
            connector->LoadFromProperties();
        }
        ASSERT_EQ(m_project->Connect(), S_OK) << narrow(hosttest::lastErrorText());
        IKV_TransactionPtr created;
        ASSERT_EQ(IKV_TransactionManagerPtr(m_project)->CreateTransaction(60000, &created), S_OK);
        transaction = created.GetInterfacePtr();
    }
    std::string received()
    {
        const std::string log = m_board.query("chip log 37");
        m_board.query("chip log 37 clear");
        return log;
    }

    // Declared before the transaction, project and component and so destroyed after them: the
    // simulated board outlives what talks to it.
    boardsim::BoardSimProcess m_board;
    ATL::CComPtr<IKV_Transaction> transaction;

private:
    std::vector<CKavrel::CreationString> m_keys;
    IKV_ProjectPtr m_project;
    IKV_ElectronicComponentPtr m_component;
};

TEST_F(RegistersOverSerialOne, EachWayAndBitFieldsByteForByte)
{
    connect();
    const IKV_CommandPtr read = commandOf(L"read");
    const IKV_CommandPtr write = commandOf(L"write");
    const IKV_CommandPtr read16 = commandOf(L"read16");
    const IKV_CommandPtr writeVariable = commandOf(L"writev");
    m_board.query("chip set 37 1234 ab cd");
    received();
    const IKV_DatabaseObjectPtr r1234 = databaseRegister(L"R1234", L"0x1234", L"16");
    std::vector<_variant_t> results;
    ASSERT_EQ(run(read16, transaction, {objectValue(databaseBitfield(L"F", r1234, 4, 7))}, &results), S_OK)
        << narrow(hosttest::lastErrorText());
    EXPECT_EQ(valueOf(results), 0xCu);
    EXPECT_EQ(received(), "06 12 34");
    // In variable mode, too, a field write is a read and then a write: 46 fetches the two bytes
    // and 47 sends both back, with the nibble 0xC replaced by 5.
    ASSERT_EQ(run(writeVariable, transaction, {objectValue(databaseBitfield(L"F", r1234, 4, 7)), _variant_t(5UL)}), S_OK)
        << narrow(hosttest::lastErrorText());
    EXPECT_EQ(received(), "46 03 00 12 34 02; 47 03 00 12 34 02 ab 5d");
    EXPECT_EQ(m_board.query("chip get 37 1234 2"), "ab 5d");
    // The 32-bit write stores four bytes, 00 00 be ef, from 0x1234 on, although the register is
    // declared with 16 bits. The 32-bit read that follows finds 0xBEEF in the low half again.
    ASSERT_EQ(run(write, transaction, {objectValue(r1234), _variant_t(0xBEEFUL)}), S_OK);
    EXPECT_EQ(received(), "51 00 00 12 34 00 00 be ef");
    ASSERT_EQ(run(read, transaction, {objectValue(r1234)}, &results), S_OK);
    EXPECT_EQ(valueOf(results), 0xBEEFu);
    EXPECT_EQ(received(), "50 00 00 12 34");
    m_board.query("chip fault 37 wrongecho 1");
    EXPECT_EQ(run(read, transaction, {objectValue(r1234)}), kUnexpectedReply);
    EXPECT_EQ(hosttest::lastErrorText(), L"Unexpected command reply");
    // Drops the request of the faulty read, so that the last comparison sees the text command's
    // request alone.
    received();

    // A number text through the accessor's transaction, directly to the board.
    const IKV_CommandPtr text = commandOf(L"text");
    ASSERT_EQ(run(text, transaction, {_variant_t(L"0x1234")}, &results), S_OK) << narrow(hosttest::lastErrorText());
    EXPECT_EQ(valueOf(results), 0u); // the 32-bit write left 00 00 at 0x1234
    EXPECT_EQ(received(), "06 12 34");
}

} // namespace
