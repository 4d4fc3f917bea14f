// "RegisterReadByDBO" and "RegisterWriteByDBO" with the indexed-register mix-in, in process
// against the simulator's chip firmware behind the messenger stand-in: the requests of each way
// byte for byte, bit fields, the reply checks, the attempts, and the index and data registers
// reached through the component's own commands.
#include "RegisterFakes.h"
#include "TestCommands.h"

#include "CommandCreationStrings.h"
#include "boardsim/RegisterFirmware.h"
#include "factory/CreationStrings.h"

#include <gtest/gtest.h>

namespace {

using boardtest::databaseBitfield;
using boardtest::databaseRegister;
using boardtest::Fault;
using boardtest::objectValue;

// These literals do not fit a signed 32-bit type, so they are unsigned and need the cast to become
// an HRESULT. The set top bit turns them negative, which is what SUCCEEDED and FAILED test.
constexpr HRESULT kTimeOut = static_cast<HRESULT>(0x800455F0);
constexpr HRESULT kInvalidValue = static_cast<HRESULT>(0x80045631);
constexpr HRESULT kInvalidCount = static_cast<HRESULT>(0x80045632);
constexpr HRESULT kUnexpectedReply = static_cast<HRESULT>(0x80045648);
constexpr HRESULT kNoAck = static_cast<HRESULT>(0x80045649);
constexpr HRESULT kUnknownAccess = static_cast<HRESULT>(0x80045F51);
constexpr HRESULT kCommandNotFound = static_cast<HRESULT>(0x80045646);
constexpr HRESULT kNotInCache = static_cast<HRESULT>(0x80045F50);
constexpr HRESULT kNoCache = static_cast<HRESULT>(0x80045F30);
constexpr HRESULT kBrokenAddress = static_cast<HRESULT>(0x80045625);
constexpr HRESULT kPropertyMissing = static_cast<HRESULT>(0x80045623);

// Each wide character is cut to one char, so plain ASCII text alone comes through unchanged. That
// is enough here because the result goes into failure messages and is never compared.
std::string narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

// The creation strings are program-wide state, so the constructor installs them before a test
// makes a command by key and the destructor empties them again for the next test. The chip member
// is built before the constructor body runs, which works because commands are made later, in make
// or in the test bodies.
class RegisterByDatabaseObject : public ::testing::Test {
protected:
    RegisterByDatabaseObject() { CKavrel::setProgramCreationStrings(CKavrel::commandCreationStrings()); }
    ~RegisterByDatabaseObject() override { CKavrel::setProgramCreationStrings({}); }

    // A read and a write command with the same properties.
    void make(std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> properties = {})
    {
        // No name is passed, so each command gets its creation key as "Name". lastAdd holds the
        // result of the latest command alone and is therefore checked after each one. A failed
        // ASSERT leaves just this helper, not the calling test.
        read = chip.command(L"RegisterReadByDBO", L"read", nullptr, properties);
        ASSERT_EQ(chip.lastAdd, S_OK) << narrow(boardtest::lastErrorText());
        write = chip.command(L"RegisterWriteByDBO", L"write", nullptr, properties);
        ASSERT_EQ(chip.lastAdd, S_OK) << narrow(boardtest::lastErrorText());
    }
    // Expects one VT_UI4 result on success. On failure value keeps what it had, so a test that
    // reuses the variable must look at the HRESULT first.
    HRESULT readValue(IKV_DatabaseObject* object, unsigned long& value)
    {
        std::vector<_variant_t> results;
        const HRESULT hr = chip.run(read, {objectValue(object)}, &results);
        if (SUCCEEDED(hr)) {
            EXPECT_EQ(results.size(), 1u);
            EXPECT_EQ(V_VT(&results[0]), VT_UI4);
            value = V_UI4(&results[0]);
        }
        return hr;
    }
    // A successful write must hand back an empty result list.
    HRESULT writeValue(IKV_DatabaseObject* object, unsigned long value)
    {
        std::vector<_variant_t> results;
        const HRESULT hr = chip.run(write, {objectValue(object), _variant_t(value)}, &results);
        if (SUCCEEDED(hr))
            EXPECT_TRUE(results.empty());
        return hr;
    }
    std::vector<uint8_t> registers(uint32_t address, size_t count) { return chip.messenger->firmware.registers(address, count); }

    boardtest::RegisterChip chip;
    IKV_CommandPtr read;
    IKV_CommandPtr write;
};

using Properties = std::initializer_list<std::pair<const wchar_t*, const wchar_t*>>;

// One access way: the command properties that select it, the exact requests it must send for
// register 0x1234, and the memory it must leave. An initializer_list is only a view, but the
// braces in kWays give it a backing array that lives as long as the table.
struct Way {
    const char* what;
    Properties properties;
    const char* readRequest;
    const char* writeRequest;
    std::vector<uint8_t> written; // the four bytes at the register's address after the write
};

// Addresses and values go out high byte first. The 32-bit way carries a four-byte address and a
// four-byte value, so 0xBEEF is written as 00 00 be ef and clears the two bytes in front. The
// 16-bit way carries two address bytes, the variable way three followed by a byte count of 02.
// Both of these write two bytes and leave 0x11 0x22 behind them alone. The last row shows that
// "access" wins over "WorkingMode".
const Way kWays[] = {
    {"no access property: 32-bit", {}, "50 00 00 12 34", "51 00 00 12 34 00 00 be ef", {0x00, 0x00, 0xBE, 0xEF}},
    {"an access of no meaning here: 32-bit", {{L"access", L"kavrel"}}, "50 00 00 12 34",
     "51 00 00 12 34 00 00 be ef", {0x00, 0x00, 0xBE, 0xEF}},
    {"16bit", {{L"WorkingMode", L"16bit"}}, "06 12 34", "07 12 34 be ef", {0xBE, 0xEF, 0x11, 0x22}},
    {"variable", {{L"access", L"variable"}}, "46 03 00 12 34 02", "47 03 00 12 34 02 be ef", {0xBE, 0xEF, 0x11, 0x22}},
    {"variable before 16bit", {{L"access", L"variable"}, {L"WorkingMode", L"16bit"}}, "46 03 00 12 34 02",
     "47 03 00 12 34 02 be ef", {0xBE, 0xEF, 0x11, 0x22}},
};

// The write runs before the read, so the read has to return 0xBEEF from the firmware's memory and
// not the 0xABCD put there at the start.
TEST_F(RegisterByDatabaseObject, EachWaySendsItsRequestsByteForByte)
{
    const IKV_DatabaseObjectPtr r1234 = databaseRegister(L"R1234", L"0x1234", L"16");
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.what);
        // A new chip for each way keeps memory, request log and the two uids apart from those of
        // the previous row.
        boardtest::RegisterChip wayChip;
        wayChip.messenger->firmware.setRegisters(0x1234, {0xAB, 0xCD, 0x11, 0x22});
        const IKV_CommandPtr wayRead = wayChip.command(L"RegisterReadByDBO", L"read", nullptr, way.properties);
        const IKV_CommandPtr wayWrite = wayChip.command(L"RegisterWriteByDBO", L"write", nullptr, way.properties);
        ASSERT_EQ(wayChip.lastAdd, S_OK) << narrow(boardtest::lastErrorText());
        ASSERT_EQ(wayChip.run(wayWrite, {objectValue(r1234), _variant_t(0xBEEFUL)}), S_OK)
            << narrow(boardtest::lastErrorText());
        // Taking the requests here also moves the mark forward, so the check after the read sees
        // the read's request alone.
        EXPECT_EQ(wayChip.takeRequests(), way.writeRequest);
        EXPECT_EQ(wayChip.messenger->firmware.registers(0x1234, 4), way.written);
        std::vector<_variant_t> results;
        ASSERT_EQ(wayChip.run(wayRead, {objectValue(r1234)}, &results), S_OK) << narrow(boardtest::lastErrorText());
        EXPECT_EQ(wayChip.takeRequests(), way.readRequest);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(V_VT(&results[0]), VT_UI4);
        EXPECT_EQ(V_UI4(&results[0]), 0xBEEFu);
    }
}

TEST_F(RegisterByDatabaseObject, BitFieldsAreCutOutAndMergedIntoTheCurrentValue)
{
    // Field 4..7 of 0xABCD is 0xC; 5 written into it gives 0xAB5D, in every way.
    const IKV_DatabaseObjectPtr r1234 = databaseRegister(L"R1234", L"0x1234", L"16");
    const IKV_DatabaseObjectPtr field = databaseBitfield(L"F", r1234, 4, 7);
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.what);
        boardtest::RegisterChip wayChip;
        // The first expected byte tells the ways apart: it is 0x00 in the 32-bit rows, where the
        // value fills four bytes, and 0xBE in the two-byte rows.
        const bool fixed32 = way.written[0] == 0x00;
        // The register's 16 bits sit in the last two bytes for the 32-bit ways and in the first
        // two for the others. The remaining bytes are 0xFF so that bits wrongly kept, or
        // neighbours wrongly written, would show.
        wayChip.messenger->firmware.setRegisters(0x1234, fixed32 ? std::vector<uint8_t>{0xFF, 0xFF, 0xAB, 0xCD}
                                                                 : std::vector<uint8_t>{0xAB, 0xCD, 0xFF, 0xFF});
        const IKV_CommandPtr wayRead = wayChip.command(L"RegisterReadByDBO", L"read", nullptr, way.properties);
        const IKV_CommandPtr wayWrite = wayChip.command(L"RegisterWriteByDBO", L"write", nullptr, way.properties);
        std::vector<_variant_t> results;
        ASSERT_EQ(wayChip.run(wayRead, {objectValue(field)}, &results), S_OK) << narrow(boardtest::lastErrorText());
        EXPECT_EQ(static_cast<unsigned long>(results.at(0)), 0xCu);
        // The register's own value is cut to its 16 bits.
        ASSERT_EQ(wayChip.run(wayRead, {objectValue(r1234)}, &results), S_OK);
        EXPECT_EQ(static_cast<unsigned long>(results.at(0)), 0xABCDu);
        // Drops the requests of the two reads above, so that the next look starts with the field
        // write.
        wayChip.takeRequests();
        ASSERT_EQ(wayChip.run(wayWrite, {objectValue(field), _variant_t(0x5UL)}), S_OK)
            << narrow(boardtest::lastErrorText());
        const std::string requests = wayChip.takeRequests();
        // A field write reads the register first to get the bits around the field, so its first
        // request must equal the plain read of this way. The write that follows is checked through
        // the memory it leaves.
        EXPECT_EQ(requests.substr(0, requests.find(';')), way.readRequest);
        // Bits above the register's 16 go out as 0.
        const std::vector<uint8_t> merged =
            fixed32 ? std::vector<uint8_t>{0x00, 0x00, 0xAB, 0x5D} : std::vector<uint8_t>{0xAB, 0x5D, 0xFF, 0xFF};
        EXPECT_EQ(wayChip.messenger->firmware.registers(0x1234, 4), merged);
        // Bits of the value beyond the field are dropped.
        ASSERT_EQ(wayChip.run(wayWrite, {objectValue(field), _variant_t(0x1F3UL)}), S_OK);
        ASSERT_EQ(wayChip.run(wayRead, {objectValue(r1234)}, &results), S_OK);
        // Of 0x1F3 the four-bit field keeps 3, which replaces the 5 in 0xAB5D and gives 0xAB3D.
        // The neighbouring digits A, B and D stay.
        EXPECT_EQ(static_cast<unsigned long>(results.at(0)), 0xAB3Du);
    }
}

TEST_F(RegisterByDatabaseObject, BitSizesAndAddressTexts)
{
    // The fixture's read goes the variable way and fixedRead, without an access property, the
    // 32-bit way, so the same object can be tried in both. The address text "1A" is hexadecimal
    // even without a 0x in front.
    make({{L"access", L"variable"}});
    const IKV_CommandPtr fixedRead = chip.command(L"RegisterReadByDBO", L"fixed", L"Fixed");
    chip.messenger->firmware.setRegisters(0x1A, {0x12, 0x34, 0x56, 0x78});
    unsigned long value = 0;
    // Bit size 0: no bytes in the variable way; all 32 bits in the fixed ways.
    const IKV_DatabaseObjectPtr noBits = databaseRegister(L"Z", L"1A", L"0");
    ASSERT_EQ(readValue(noBits, value), S_OK) << narrow(boardtest::lastErrorText());
    EXPECT_EQ(value, 0u);
    // The request still goes out, with a byte count of 00, and the value is 0.
    EXPECT_EQ(chip.takeRequests(), "46 03 00 00 1a 00");
    std::vector<_variant_t> results;
    ASSERT_EQ(chip.run(fixedRead, {objectValue(noBits)}, &results), S_OK);
    EXPECT_EQ(static_cast<unsigned long>(results.at(0)), 0x12345678u);
    // Bit size 12 takes two bytes; 33 bits are more than the variable requests carry.
    ASSERT_EQ(readValue(databaseRegister(L"R12", L"1A", L"12"), value), S_OK);
    // Twelve bits are rounded up to two bytes, 0x12 0x34, and the value is then cut to its low
    // twelve bits: 0x1234 becomes 0x234.
    EXPECT_EQ(value, 0x234u);
    chip.takeRequests();
    EXPECT_EQ(readValue(databaseRegister(L"R33", L"1A", L"33"), value), E_INVALIDARG);
    EXPECT_EQ(boardtest::lastErrorText(), L"Invalid parameter.");
    // The size is refused before anything is sent.
    EXPECT_EQ(chip.takeRequests(), "");
    ASSERT_EQ(chip.run(fixedRead, {objectValue(databaseRegister(L"R33", L"1A", L"33"))}, &results), S_OK);
    // In the fixed way a size of 33 is accepted and leaves one bit, as 33 modulo 32 would. Bit 0
    // of 0x12345678 is 0, so the expected value is 0.
    EXPECT_EQ(static_cast<unsigned long>(results.at(0)), 0x12345678u & 1u);
    chip.takeRequests();
    // The part after a point is not the register's.
    ASSERT_EQ(chip.run(fixedRead, {objectValue(databaseRegister(L"R", L"1A.3", L"32"))}, &results), S_OK);
    EXPECT_EQ(chip.takeRequests(), "50 00 00 00 1a");
    // Addresses from 0x80000000 up are addresses as they are.
    ASSERT_EQ(chip.run(fixedRead, {objectValue(databaseRegister(L"R", L"0xC0001000", L"32"))}, &results), S_OK);
    // 0xC0001000 is above the largest positive 32-bit signed number, so this fails if the text is
    // parsed with a signed limit.
    EXPECT_EQ(chip.takeRequests(), "50 c0 00 10 00");
    // An address without a number reaches no register.
    EXPECT_EQ(chip.run(fixedRead, {objectValue(databaseRegister(L"R", L"none", L"32"))}, &results), kInvalidValue);
    // The error text is the message followed directly by "Check register " and the address text as
    // given, with no space between the two parts.
    EXPECT_EQ(boardtest::lastErrorText(), L"Invalid parameter valueCheck register none");
    EXPECT_EQ(chip.takeRequests(), "");
}

TEST_F(RegisterByDatabaseObject, AddressesTheRequestsCannotCarryAreRefused)
{
    // 0x12345 is no 16-bit address, 0x1000000 no 24-bit one: either would reach another register.
    make({{L"WorkingMode", L"16bit"}});
    // This command has its own uid and name because the fixture's write command already sits on
    // the same chip.
    const IKV_CommandPtr variableWrite =
        chip.command(L"RegisterWriteByDBO", L"variable", L"Variable", {{L"access", L"variable"}});
    unsigned long value = 0;
    const IKV_DatabaseObjectPtr wide = databaseRegister(L"W", L"0x12345", L"16");
    EXPECT_EQ(readValue(wide, value), kInvalidValue);
    EXPECT_EQ(boardtest::lastErrorText(), L"Invalid parameter valueCheck register 0x12345");
    EXPECT_EQ(writeValue(wide, 1), kInvalidValue);
    EXPECT_EQ(chip.run(variableWrite, {objectValue(databaseRegister(L"V", L"1000000", L"8")), _variant_t(1UL)}),
              kInvalidValue);
    // One look covers the three refusals above: neither the reads nor the writes sent a request
    // with a shortened address.
    EXPECT_EQ(chip.takeRequests(), "");
    // FFFFFF is the largest address that three bytes hold, so it must still pass. Eight bits give
    // a byte count of 01.
    ASSERT_EQ(chip.run(variableWrite, {objectValue(databaseRegister(L"V", L"FFFFFF", L"8")), _variant_t(1UL)}), S_OK);
    EXPECT_EQ(chip.takeRequests(), "47 03 ff ff ff 01 01");
}

TEST_F(RegisterByDatabaseObject, RepliesAreChecked)
{
    make();
    // Three reads on one chip, one for each way, since the ways differ in which parts of a reply
    // they check.
    const IKV_CommandPtr read16 = chip.command(L"RegisterReadByDBO", L"r16", L"R16", {{L"WorkingMode", L"16bit"}});
    const IKV_CommandPtr readVariable = chip.command(L"RegisterReadByDBO", L"rv", L"RV", {{L"access", L"variable"}});
    const IKV_DatabaseObjectPtr r10 = databaseRegister(L"R10", L"10", L"16");
    using boardsim::ChipFirmware;
    // The command pointer is borrowed. The smart pointers above, or in the fixture, keep the
    // command alive while the table is used.
    struct Case {
        const char* what;
        IKV_Command* command;
        bool isWrite;
        ChipFirmware::Fault fault;
        HRESULT expected;
    };
    // A wrong first byte passes in the 32-bit read but fails in the variable read. A NAK is
    // reported as a missing acknowledge for the write, while the 16-bit read reports it as an
    // unexpected reply.
    const Case cases[] = {
        {"32-bit read, echo changed", read, false, ChipFirmware::Fault::wrongEcho, kUnexpectedReply},
        {"32-bit read, a byte too many", read, false, ChipFirmware::Fault::wrongLength, kUnexpectedReply},
        {"32-bit read, first byte not checked", read, false, ChipFirmware::Fault::wrongFirst, S_OK},
        {"16-bit read, echo changed", read16, false, ChipFirmware::Fault::wrongEcho, kUnexpectedReply},
        {"16-bit read, NAK", read16, false, ChipFirmware::Fault::nak, kUnexpectedReply},
        {"variable read, first byte", readVariable, false, ChipFirmware::Fault::wrongFirst, kUnexpectedReply},
        {"variable read, a byte too many", readVariable, false, ChipFirmware::Fault::wrongLength, kUnexpectedReply},
        {"write, NAK", write, true, ChipFirmware::Fault::nak, kNoAck},
        {"write, a byte too many", write, true, ChipFirmware::Fault::wrongLength, kUnexpectedReply},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.what);
        chip.messenger->firmware.injectFault(entry.fault, 1);
        // A write takes the object and a value, a read the object alone. R10 is a whole register
        // and not a field, so the fault meets the write itself and not a read in front of it.
        const HRESULT hr = entry.isWrite ? chip.run(entry.command, {objectValue(r10), _variant_t(1UL)})
                                         : chip.run(entry.command, {objectValue(r10)});
        EXPECT_EQ(hr, entry.expected) << narrow(boardtest::lastErrorText());
        if (entry.expected == kUnexpectedReply)
            EXPECT_EQ(boardtest::lastErrorText(), L"Unexpected command reply");
        if (entry.expected == kNoAck)
            EXPECT_EQ(boardtest::lastErrorText(), L"ACK not received from the board");
        // Clears the fault whatever the command did with it, so that no case can pass one on to
        // the next.
        chip.messenger->firmware.injectFault(ChipFirmware::Fault::none, 0);
    }
}

TEST_F(RegisterByDatabaseObject, ArgumentsObjectsAndAccessModes)
{
    // Here "indexed" is the access of the command, not of the database object, and R10 is an
    // ordinary register. The index and data path is therefore not taken.
    make({{L"access", L"indexed"}});
    const IKV_DatabaseObjectPtr r10 = databaseRegister(L"R10", L"10", L"8");
    unsigned long value = 0;
    // The command's own "indexed" is no way for a write; a read goes the fixed way.
    EXPECT_EQ(writeValue(r10, 1), kUnknownAccess);
    EXPECT_EQ(boardtest::lastErrorText(), L"Unknown access mode encountered for register write command");
    EXPECT_EQ(chip.takeRequests(), "");
    EXPECT_EQ(readValue(r10, value), S_OK);
    EXPECT_EQ(chip.takeRequests(), "50 00 00 00 10");

    // An object that is neither a register nor a bit field is refused as an invalid value, even
    // though it has an address and a bit size.
    const IKV_DatabaseObjectPtr other = databaseRegister(L"O", L"10", L"8", {{L"ObjectType", L"Group"}});
    EXPECT_EQ(readValue(other, value), kInvalidValue);
    // Argument counts are exact: one for a read and two for a write, with too few and too many
    // both refused.
    EXPECT_EQ(chip.run(read, {}), kInvalidCount);
    EXPECT_EQ(chip.run(read, {objectValue(r10), objectValue(r10)}), kInvalidCount);
    EXPECT_EQ(chip.run(write, {objectValue(r10)}), kInvalidCount);
    // A number is converted to an object by the argument check, which fails with its own error.
    EXPECT_EQ(chip.run(read, {_variant_t(7L)}), DISP_E_TYPEMISMATCH);
    // A field without its register fails with the database's error.
    IKV_MutableDatabaseObjectPtr loose;
    // The object is made by its ProgID, so the database component must be available to COM where
    // the test runs. It is given a type but no register to belong to.
    loose.CreateInstance(L"CKavrelDatabase7.MutableDatabaseObject");
    loose->SetProperty(_bstr_t(L"ObjectType"), _bstr_t(L"Bitfield"));
    EXPECT_TRUE(FAILED(readValue(IKV_DatabaseObjectPtr(loose), value)));
    // Covers the failing calls since the last look: each was refused before a request went out.
    EXPECT_EQ(chip.takeRequests(), "");
}

TEST_F(RegisterByDatabaseObject, TimeOutsRunTheWholeStepAgainUpToThreeTimes)
{
    make();
    const IKV_DatabaseObjectPtr r10 = databaseRegister(L"R10", L"10", L"16");
    chip.messenger->firmware.setRegisters(0x10, {0, 0, 0x12, 0x30});
    // Two of the three attempts time out, so the third has to succeed. The four bytes at 0x10 then
    // give 0x1230.
    chip.messenger->inject(Fault::timeOutReceive, 2);
    unsigned long value = 0;
    EXPECT_EQ(readValue(r10, value), S_OK);
    EXPECT_EQ(value, 0x1230u);
    EXPECT_EQ(chip.takeRequests(), "50 00 00 00 10; 50 00 00 00 10; 50 00 00 00 10");
    // A bit-field write whose read timed out reads again before it writes.
    chip.messenger->inject(Fault::timeOutReceive, 1);
    EXPECT_EQ(writeValue(databaseBitfield(L"F", r10, 0, 3), 0xF), S_OK);
    // The first read times out, the second gets 0x1230, and the field 0..3 set to 0xF makes it
    // 0x123F. An attempt that wrote without a new read would have no value to merge the field
    // into.
    EXPECT_EQ(chip.takeRequests(), "50 00 00 00 10; 50 00 00 00 10; 51 00 00 00 10 00 00 12 3f");
    // Three time-outs use up the three attempts, and the time-out itself is what the caller gets.
    chip.messenger->inject(Fault::timeOutReceive, 3);
    EXPECT_EQ(readValue(r10, value), kTimeOut);
    EXPECT_EQ(chip.takeRequests(), "50 00 00 00 10; 50 00 00 00 10; 50 00 00 00 10");
}

// An indexed register "40.3" behind the index register 10 and the data register 11.
class IndexedRegisters : public RegisterByDatabaseObject {
protected:
    IndexedRegisters()
    {
        // The window puts the data register at 0x11 in front of banks that the index register at
        // 0x10 selects, so the bank reached depends on the last index written.
        chip.messenger->firmware.setRegisterWindow(
            std::make_shared<boardsim::IndexedRegisterPair>(chip.messenger->firmware, 0x10, 0x11, 1));
        cache = chip.addCache();
        // Both registers carry an access other than "indexed". Without an access property they
        // would be passed over when the cache is searched.
        indexRegister = databaseRegister(L"Index", L"10", L"8", {{L"access", L"kavrel"}});
        dataRegister = databaseRegister(L"Data", L"11", L"8", {{L"access", L"kavrel"}});
        // The cache is keyed by address text, not by number, so these keys must be spelled exactly
        // like the IndexRegister and DataRegister properties below.
        cache->byAddress.emplace(L"10", indexRegister);
        cache->byAddress.emplace(L"11", dataRegister);
        // The part after the point is the index: "40.3" writes 3 to the index register. The 40
        // itself appears in none of the requests.
        indexed = databaseRegister(L"Indexed", L"40.3", L"8",
                                   {{L"access", L"indexed"}, {L"IndexRegister", L"10"}, {L"DataRegister", L"11"}});
    }
    // Builds an indexed register of which single properties can be left out: a null address gives
    // an object with no Address property at all, which is not the same as an empty one.
    IKV_DatabaseObjectPtr indexedAt(const wchar_t* address,
                                    std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> more = {})
    {
        IKV_MutableDatabaseObjectPtr object;
        object.CreateInstance(L"CKavrelDatabase7.MutableDatabaseObject");
        object->SetProperty(_bstr_t(L"ObjectType"), _bstr_t(L"Register"));
        object->SetProperty(_bstr_t(L"access"), _bstr_t(L"indexed"));
        if (address)
            object->SetProperty(_bstr_t(L"Address"), _bstr_t(address));
        // These are set last, so an entry in more can replace a property from above, as a test
        // does to turn the object into a Bitfield.
        for (const auto& [name, value] : more)
            object->SetProperty(_bstr_t(name), _bstr_t(value));
        return IKV_DatabaseObjectPtr(object);
    }

    // A plain pointer without a reference of its own, valid while the chip keeps the feature that
    // addCache added.
    ATL::CComObject<boardtest::TableRegisterCache>* cache = nullptr;
    IKV_DatabaseObjectPtr indexRegister;
    IKV_DatabaseObjectPtr dataRegister;
    IKV_DatabaseObjectPtr indexed;
};

TEST_F(IndexedRegisters, TheIndexIsWrittenThenTheDataRegisterReadOrWritten)
{
    make({{L"access", L"variable"}});
    ASSERT_EQ(writeValue(indexed, 0x5A), S_OK) << narrow(boardtest::lastErrorText());
    // The index must go out first, since the data register would otherwise reach whichever bank
    // was selected before.
    EXPECT_EQ(chip.takeRequests(), "47 03 00 00 10 01 03; 47 03 00 00 11 01 5a");
    const auto* pair = dynamic_cast<const boardsim::IndexedRegisterPair*>(chip.messenger->firmware.registerWindow());
    // The value landed in bank 3 and bank 0 stayed untouched, which shows that the index had taken
    // effect before the data was written.
    EXPECT_EQ(pair->bank(3, 1), (std::vector<uint8_t>{0x5A}));
    EXPECT_EQ(pair->bank(0, 1), (std::vector<uint8_t>{0x00}));
    // Puts the index back to 0, so the read finds 0x5A only if it writes index 3 again and does
    // not rely on the earlier write.
    chip.messenger->firmware.setRegisters(0x10, {0x00});
    unsigned long value = 0;
    ASSERT_EQ(readValue(indexed, value), S_OK) << narrow(boardtest::lastErrorText());
    EXPECT_EQ(value, 0x5Au);
    EXPECT_EQ(chip.takeRequests(), "47 03 00 00 10 01 03; 46 03 00 00 11 01");
    // "0x40.0x1F": index 0x1F; a bit field passed in is not masked on this path.
    ASSERT_EQ(writeValue(indexedAt(L"0x40.0x1F", {{L"IndexRegister", L"10"}, {L"DataRegister", L"11"},
                                                  {L"ObjectType", L"Bitfield"}, {L"StartBit", L"0"}, {L"EndBit", L"0"}}),
                         0xFF),
              S_OK);
    // The field is bit 0 alone, so a masked write would send 01 and would need a read first.
    // Instead ff goes out straight after the index.
    EXPECT_EQ(chip.takeRequests(), "47 03 00 00 10 01 1f; 47 03 00 00 11 01 ff");
}

TEST_F(IndexedRegisters, RegistersAtTheAddressesAreChosenByTheirAccess)
{
    make();
    cache->byAddress.clear();
    // Objects under one key come back in the order added. NoAccess stands first and points at
    // 0x20, so a request to 0x20 would show that it had been chosen.
    cache->byAddress.emplace(L"10", databaseRegister(L"NoAccess", L"20", L"8"));
    cache->byAddress.emplace(L"10", databaseRegister(L"Variable", L"10", L"8", {{L"access", L"variable"}}));
    cache->byAddress.emplace(L"11", databaseRegister(L"Indexed", L"11", L"8", {{L"access", L"indexed"}}));
    unsigned long value = 0;
    EXPECT_EQ(readValue(indexed, value), kNotInCache);
    EXPECT_EQ(boardtest::lastErrorText(), L"Cannot retrieve the data register" L"Check register 40.3");
    // The index register was found, yet nothing was sent: both registers are looked up before the
    // index is written.
    EXPECT_EQ(chip.takeRequests(), "");
    cache->byAddress.emplace(L"11", dataRegister);
    ASSERT_EQ(readValue(indexed, value), S_OK) << narrow(boardtest::lastErrorText());
    // The index goes to 0x10, so the second object was taken. Its "variable" access made it
    // eligible but did not shape the request, which has the 32-bit form of the command that make
    // created.
    EXPECT_EQ(chip.takeRequests(), "51 00 00 00 10 00 00 00 03; 50 00 00 00 11");
    // A failing lookup is reported like an empty one, and for the index register, because that one
    // is searched first. The cache's own E_FAIL does not reach the caller.
    cache->failByAddress = true;
    EXPECT_EQ(readValue(indexed, value), kNotInCache);
    EXPECT_EQ(boardtest::lastErrorText(), L"Cannot retrieve the index register" L"Check register 40.3");
}

TEST_F(IndexedRegisters, DescriptionFaultsAndMissingFeatures)
{
    make();
    struct Case {
        const char* what;
        IKV_DatabaseObjectPtr object;
        HRESULT expected;
        const wchar_t* text;
    };
    // Each object lacks or breaks one thing, so the expected text names the check that must catch
    // it. The address is appended as far as it is known, which leaves the end empty in the first
    // case. In the last one "12" is well formed but has no entry in the cache.
    const Case cases[] = {
        {"no Address", indexedAt(nullptr, {{L"IndexRegister", L"10"}, {L"DataRegister", L"11"}}), kPropertyMissing,
         L"Address property not found. Cannot perform indexed register accessCheck register "},
        {"no IndexRegister", indexedAt(L"40.3", {{L"DataRegister", L"11"}}), kPropertyMissing,
         L"Index address property not found. Cannot perform indexed register accessCheck register 40.3"},
        {"no DataRegister", indexedAt(L"40.3", {{L"IndexRegister", L"10"}}), kPropertyMissing,
         L"Data address property not found. Cannot perform indexed register accessCheck register 40.3"},
        {"no point", indexedAt(L"40", {{L"IndexRegister", L"10"}, {L"DataRegister", L"11"}}), kBrokenAddress,
         L"Address property is broken. Cannot perform indexed register accessCheck register 40"},
        {"nothing after the point", indexedAt(L"40.", {{L"IndexRegister", L"10"}, {L"DataRegister", L"11"}}),
         kBrokenAddress, L"Address property is broken. Cannot perform indexed register accessCheck register 40."},
        {"index register unknown", indexedAt(L"40.3", {{L"IndexRegister", L"12"}, {L"DataRegister", L"11"}}),
         kNotInCache, L"Cannot retrieve the index registerCheck register 40.3"},
    };
    unsigned long value = 0;
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.what);
        EXPECT_EQ(readValue(entry.object, value), entry.expected);
        EXPECT_EQ(boardtest::lastErrorText(), entry.text);
        // Reading and writing share these checks and must fail with the same code.
        EXPECT_EQ(writeValue(entry.object, 1), entry.expected);
    }
    EXPECT_EQ(chip.takeRequests(), "");
}

TEST_F(IndexedRegisters, TheComponentNeedsBothCommandsAndItsCache)
{
    // A write command alone: even a write needs the read command.
    write = chip.command(L"RegisterWriteByDBO", L"write");
    EXPECT_EQ(writeValue(indexed, 1), kCommandNotFound);
    EXPECT_EQ(boardtest::lastErrorText(), L"Register read command not found");
    EXPECT_EQ(chip.takeRequests(), "");

    boardtest::RegisterChip noCache;
    const IKV_CommandPtr lonelyRead = noCache.command(L"RegisterReadByDBO", L"read");
    // The indexed object belongs to no chip, so it can be used on this one. The missing cache is
    // reported here, although the chip has no write command either.
    EXPECT_EQ(noCache.run(lonelyRead, {objectValue(indexed)}), kNoCache);
    EXPECT_EQ(boardtest::lastErrorText(), L"Register cache feature not found");
}

TEST_F(IndexedRegisters, AnIndexWriteTimingOutIsTriedByBothCommands)
{
    make();
    chip.takeRequests();
    // Far more time-outs than can be used up, so no attempt gets through.
    chip.messenger->inject(Fault::timeOutReceive, 100);
    unsigned long value = 0;
    EXPECT_EQ(readValue(indexed, value), kTimeOut);
    const std::string requests = chip.takeRequests();
    // The read command runs its whole step three times, and in each the write command tries the
    // index write three times: 3 x 3 = 9 equal requests. The data register is never asked for,
    // because the index write never succeeds.
    std::string nine;
    for (int i = 0; i < 9; ++i)
        nine += std::string(i ? "; " : "") + "51 00 00 00 10 00 00 00 03";
    EXPECT_EQ(requests, nine);
}

} // namespace
