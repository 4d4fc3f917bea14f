// "RegisterReadByStr"/"RegisterWriteByStr" (the cache and the register accessor, or the fixed
// requests directly), "RegisterReadMemIn"/"RegisterWriteMemIn" (bytes of a memory-in feature in
// the component's byte order) and the legacy register commands, in process against the chip
// firmware behind the messenger stand-in.
#include "RegisterFakes.h"
#include "TestCommands.h"

#include "AccessCreationStrings.h"
#include "CommandCreationStrings.h"
#include "factory/CreationStrings.h"

#include <gtest/gtest.h>

namespace {

using boardtest::databaseBitfield;
using boardtest::databaseRegister;
using boardtest::Fault;
using boardtest::objectValue;

// The set top bit makes each code a failure for FAILED(). The literals lie above the positive
// range of a signed HRESULT, hence the explicit casts.
constexpr HRESULT kTimeOut = static_cast<HRESULT>(0x800455F0);
constexpr HRESULT kNotConnected = static_cast<HRESULT>(0x800455F5);
constexpr HRESULT kInvalidValue = static_cast<HRESULT>(0x80045631);
constexpr HRESULT kInvalidCount = static_cast<HRESULT>(0x80045632);
constexpr HRESULT kUnexpectedReply = static_cast<HRESULT>(0x80045648);
constexpr HRESULT kNoAck = static_cast<HRESULT>(0x80045649);
constexpr HRESULT kNotFound = static_cast<HRESULT>(0x80045F50);
constexpr HRESULT kNoMessenger = static_cast<HRESULT>(0x80045F30);
constexpr HRESULT kNoMemoryIn = static_cast<HRESULT>(0x80045F75);

std::string narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

// Returns the formatted text or, if formatting fails, the last error in angle brackets, so that a
// comparison prints the reason. _bstr_t(text, false) takes over the BSTR without copying it and
// frees it once the wide string is built.
std::wstring resultText(IKV_Command* command, const std::vector<_variant_t>& results)
{
    const boardtest::Array list(boardtest::variantArray(results));
    BSTR text = nullptr;
    if (FAILED(command->GetResultText(list.get(), 80, 0, &text)))
        return L"<failed: " + boardtest::lastErrorText() + L">";
    return static_cast<const wchar_t*>(_bstr_t(text, false));
}

std::wstring nameOf(IKV_Transaction* transaction)
{
    // held takes over the BSTR and frees it. An empty or null name has length 0 and gives L"",
    // because a std::wstring must not be built from a null pointer.
    BSTR name = nullptr;
    transaction->get_Name(&name);
    const _bstr_t held(name, false);
    return held.length() ? static_cast<const wchar_t*>(held) : L"";
}

double progressOf(IKV_Transaction* transaction)
{
    // Starting at -1 keeps a get_Progress that writes nothing apart from the 0.0 and 1.0 that the
    // tests expect.
    double progress = -1;
    transaction->get_Progress(&progress);
    return progress;
}

// Each test adds the accessor, cache and commands it needs to the chip. The text commands look for
// accessor and cache when they are added, so those two go first. chip.run executes a command;
// takeRequests hands over the bytes sent since its last call.
class RegisterCommands : public ::testing::Test {
protected:
    RegisterCommands()
    {
        for (const auto part : {CKavrel::commandCreationStrings(), CKavrel::accessCreationStrings()})
            m_keys.insert(m_keys.end(), part.begin(), part.end());
        CKavrel::setProgramCreationStrings(m_keys);
    }
    ~RegisterCommands() override { CKavrel::setProgramCreationStrings({}); }

    // The register commands by database object and the register accessor running them.
    void addAccessor(boardtest::RegisterChip& on)
    {
        // Both commands are added before the accessor, whose Read and Write properties name them
        // by creation key, not by uid. A failed ASSERT leaves just this helper; the calling test
        // goes on.
        on.command(L"RegisterReadByDBO", L"dbo-read");
        on.command(L"RegisterWriteByDBO", L"dbo-write");
        const IKV_ElectronicComponentFeaturePtr accessor(CKavrel::createByCreationString(_bstr_t(L"RegisterAccessor")));
        ASSERT_EQ(on.add(accessor, L"acc", {{L"Read", L"RegisterReadByDBO"}, {L"Write", L"RegisterWriteByDBO"},
                                            {L"FeatureType", L"RegisterAccessor"}}),
                  S_OK)
            << narrow(boardtest::lastErrorText());
    }
    void makeTextCommands()
    {
        // lastAdd holds the status of the latest addition, so it is checked after each command.
        // Call this after addAccessor and addCache: without an accessor the addition fails, and
        // without a cache no text would be looked up.
        textRead = chip.command(L"RegisterReadByStr", L"read");
        ASSERT_EQ(chip.lastAdd, S_OK) << narrow(boardtest::lastErrorText());
        textWrite = chip.command(L"RegisterWriteByStr", L"write");
        ASSERT_EQ(chip.lastAdd, S_OK) << narrow(boardtest::lastErrorText());
        ASSERT_EQ(IKV_ResourcePtr(textRead)->JoinTransaction(chip.current), S_OK) << narrow(boardtest::lastErrorText());
    }

    boardtest::RegisterChip chip;
    IKV_CommandPtr textRead;
    IKV_CommandPtr textWrite;

private:
    std::vector<CKavrel::CreationString> m_keys;
};

TEST_F(RegisterCommands, TextsTheCacheResolvesGoThroughTheAccessor)
{
    addAccessor(chip);
    auto* cache = chip.addCache();
    // "0x20" names a register at 0x40, and also reads as a number: the name wins.
    cache->byName.emplace(L"0x20", databaseRegister(L"Named", L"0x40", L"16"));
    cache->byAddress.emplace(L"16", databaseRegister(L"Decimal", L"40", L"8"));
    makeTextCommands();
    // A 32-bit read of 0x40 yields 0x00001234. The 16-bit register shows its low 16 bits, 0x1234,
    // and the 8-bit register at the same address its low byte, 0x34.
    chip.messenger->firmware.setRegisters(0x40, {0x00, 0x00, 0x12, 0x34});
    std::vector<_variant_t> results;
    ASSERT_EQ(chip.run(textRead, {_variant_t(L"0x20")}, &results), S_OK) << narrow(boardtest::lastErrorText());
    // 50 is followed by the address in four bytes, most significant first. This shows that the
    // register object was used: the text taken as a number would have given 06 00 20.
    EXPECT_EQ(chip.takeRequests(), "50 00 00 00 40");
    EXPECT_EQ(resultText(textRead, results), L"0x40 = 0x1234\r\n");
    EXPECT_EQ(nameOf(chip.current), L"Reading register");
    EXPECT_EQ(progressOf(chip.current), 1.0);
    // No name "16": the address text finds it. Its "Address" without "0x" addresses 0x40 (the
    // register commands read it as hexadecimal) and is shown read as decimal.
    ASSERT_EQ(chip.run(textRead, {_variant_t(L"16")}, &results), S_OK) << narrow(boardtest::lastErrorText());
    EXPECT_EQ(chip.takeRequests(), "50 00 00 00 40");
    EXPECT_EQ(resultText(textRead, results), L"0x28 = 0x34\r\n");

    ASSERT_EQ(chip.run(textWrite, {_variant_t(L"0x20"), _variant_t(0xBEEFUL)}), S_OK) << narrow(boardtest::lastErrorText());
    EXPECT_EQ(chip.takeRequests(), "51 00 00 00 40 00 00 be ef");
    EXPECT_EQ(nameOf(chip.current), L"Writing register");
    EXPECT_EQ(progressOf(chip.current), 1.0);
    EXPECT_EQ(resultText(textWrite, {}), L"Command successfully executed\r\n");
}

TEST_F(RegisterCommands, OtherTextsAreNumbersSentDirectly)
{
    addAccessor(chip);
    auto* cache = chip.addCache();
    cache->byName.emplace(L"Twice", databaseRegister(L"A", L"0x40", L"16"));
    cache->byName.emplace(L"Twice", databaseRegister(L"B", L"0x41", L"16"));
    // Lookups by address fail outright in this test. The number texts below still succeed, so such
    // a failure counts as no register found and the text is read as a number.
    cache->failByAddress = true;
    makeTextCommands();
    chip.messenger->firmware.setRegisters(0x1234, {0xBE, 0xEF});
    std::vector<_variant_t> results;
    ASSERT_EQ(chip.run(textRead, {_variant_t(L"0x1234")}, &results), S_OK) << narrow(boardtest::lastErrorText());
    EXPECT_EQ(chip.takeRequests(), "06 12 34");
    EXPECT_EQ(V_VT(&results.at(0)), VT_UI4);
    EXPECT_EQ(resultText(textRead, results), L"0x1234 = 0xBEEF\r\n");
    // 70000 is decimal, above 0xFFFF: the 32-bit request.
    ASSERT_EQ(chip.run(textRead, {_variant_t(L"70000")}, &results), S_OK);
    EXPECT_EQ(chip.takeRequests(), "50 00 01 11 70");
    // A name held twice is no register, and no number either.
    EXPECT_EQ(chip.run(textRead, {_variant_t(L"Twice")}), kNotFound);
    EXPECT_EQ(boardtest::lastErrorText(), L"Register could not be found");
    EXPECT_EQ(chip.run(textWrite, {_variant_t(L"Twice"), _variant_t(1UL)}), kNotFound);

    // A value above 0xFFFF takes the 32-bit write; on this path the progress stays 0.
    ASSERT_EQ(chip.run(textWrite, {_variant_t(L"0x10"), _variant_t(0x10000UL)}), S_OK);
    EXPECT_EQ(chip.takeRequests(), "51 00 00 00 10 00 01 00 00");
    EXPECT_EQ(progressOf(chip.current), 0.0);
    ASSERT_EQ(chip.run(textWrite, {_variant_t(L"0x10"), _variant_t(5UL)}), S_OK);
    EXPECT_EQ(chip.takeRequests(), "07 00 10 00 05");

    // The replies are checked as the fixed requests check them; a time-out is tried thrice.
    chip.messenger->firmware.injectFault(boardsim::ChipFirmware::Fault::wrongEcho, 1);
    EXPECT_EQ(chip.run(textRead, {_variant_t(L"0x1234")}), kUnexpectedReply);
    chip.messenger->firmware.injectFault(boardsim::ChipFirmware::Fault::nak, 1);
    EXPECT_EQ(chip.run(textWrite, {_variant_t(L"0x10"), _variant_t(5UL)}), kNoAck);
    // Drops the requests of the two fault runs, so that the next record shows just the attempts
    // after the time-outs. Three injected time-outs use up all three attempts, and the error
    // reaches the caller.
    chip.takeRequests();
    chip.messenger->inject(Fault::timeOutReceive, 3);
    EXPECT_EQ(chip.run(textRead, {_variant_t(L"0x1234")}), kTimeOut);
    EXPECT_EQ(chip.takeRequests(), "06 12 34; 06 12 34; 06 12 34");

    // The messenger is looked for at every execute.
    chip.messengerHolder->Disconnect();
    EXPECT_EQ(chip.run(textRead, {_variant_t(L"0x1234")}), kNoMessenger);
    EXPECT_EQ(boardtest::lastErrorText(), L"Could not retrieve a connected communication object");
}

TEST_F(RegisterCommands, TextCommandsConnectToTheAccessorAndAnyCache)
{
    // No accessor.
    textRead = chip.command(L"RegisterReadByStr", L"read");
    EXPECT_EQ(chip.lastAdd, kNotConnected);
    EXPECT_EQ(boardtest::lastErrorText(), L"The command is not connected");
    EXPECT_EQ(IKV_ResourcePtr(textRead)->JoinTransaction(chip.current), E_POINTER);

    // No cache: every text goes directly.
    boardtest::RegisterChip bare;
    addAccessor(bare);
    const IKV_CommandPtr direct = bare.command(L"RegisterReadByStr", L"read");
    ASSERT_EQ(bare.lastAdd, S_OK) << narrow(boardtest::lastErrorText());
    EXPECT_EQ(bare.run(direct, {_variant_t(L"0x10")}), S_OK);
    EXPECT_EQ(bare.takeRequests(), "06 00 10");

    // A cache that is not connected.
    boardtest::RegisterChip unconnected;
    addAccessor(unconnected);
    // A missing cache is accepted, as above, but one that is present and disconnected makes the
    // addition fail.
    unconnected.addCache()->Disconnect();
    const IKV_CommandPtr refused = unconnected.command(L"RegisterWriteByStr", L"write");
    EXPECT_EQ(unconnected.lastAdd, kNotConnected);
    EXPECT_EQ(IKV_ResourcePtr(refused)->JoinTransaction(unconnected.current), E_POINTER);
}

// Fixture for the commands that turn registers into byte reads and writes of a memory-in feature.
// A test fills the table's bytes and compares its log: "r 30 2" is a read of two bytes at 0x30, "w
// 20 12 34" a write of two bytes at 0x20.
class MemoryInRegisters : public RegisterCommands {
protected:
    // Null leaves the Endianness property unset. The memory is added before the commands, because
    // they connect to it when they are added.
    void make(const wchar_t* endianness)
    {
        if (endianness)
            chip.setComponentProperty(L"Endianness", endianness);
        memory = chip.addMemoryIn();
        read = chip.command(L"RegisterReadMemIn", L"read");
        ASSERT_EQ(chip.lastAdd, S_OK) << narrow(boardtest::lastErrorText());
        write = chip.command(L"RegisterWriteMemIn", L"write");
        ASSERT_EQ(chip.lastAdd, S_OK) << narrow(boardtest::lastErrorText());
    }
    // Returns the entries since the last call and clears them; calling it and dropping the result
    // discards earlier traffic. make() must have set memory first.
    std::string log()
    {
        std::string text;
        for (const std::string& line : memory->log)
            text += (text.empty() ? "" : "; ") + line;
        memory->log.clear();
        return text;
    }

    // A plain pointer that holds no reference: null until make() has run, and not to be used
    // beyond the life of the chip that the object was added to.
    ATL::CComObject<boardtest::TableMemoryIn>* memory = nullptr;
    IKV_CommandPtr read;
    IKV_CommandPtr write;
};

TEST_F(MemoryInRegisters, BytesInTheComponentsOrder)
{
    struct Case {
        const wchar_t* endianness;
        unsigned long value;
        const char* written;
    };
    // The memory holds 12 34 at 0x20. Big-endian that is 0x1234; otherwise the first byte is the
    // least significant: 0x12 + 0x34 * 0x100 = 0x3412. Of these cases just the exact spelling
    // BigEndian selects the first order; the other texts and the missing property give the second.
    // The last column is the log entry for writing 0x1234.
    const Case cases[] = {
        {L"BigEndian", 0x1234, "w 20 12 34"},
        {L"bigendian", 0x3412, "w 20 34 12"}, // letter case counts
        {L"Little", 0x3412, "w 20 34 12"},
        {nullptr, 0x3412, "w 20 34 12"},
    };
    const IKV_DatabaseObjectPtr r20 = databaseRegister(L"R20", L"0x20", L"16");
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.endianness ? narrow(entry.endianness) : "none");
        boardtest::RegisterChip one;
        if (entry.endianness)
            one.setComponentProperty(L"Endianness", entry.endianness);
        auto* bytes = one.addMemoryIn();
        bytes->bytes[0x20] = 0x12;
        bytes->bytes[0x21] = 0x34;
        const IKV_CommandPtr oneRead = one.command(L"RegisterReadMemIn", L"read");
        const IKV_CommandPtr oneWrite = one.command(L"RegisterWriteMemIn", L"write");
        std::vector<_variant_t> results;
        ASSERT_EQ(one.run(oneRead, {objectValue(r20)}, &results), S_OK) << narrow(boardtest::lastErrorText());
        EXPECT_EQ(V_VT(&results.at(0)), VT_UI4);
        EXPECT_EQ(V_UI4(&results.at(0)), entry.value);
        ASSERT_EQ(one.run(oneWrite, {objectValue(r20), _variant_t(0x1234UL)}, &results), S_OK);
        // results still held the value from the read, so its being empty shows that the write's
        // empty result replaced it.
        EXPECT_TRUE(results.empty());
        EXPECT_EQ(bytes->log.back(), entry.written);
    }
}

TEST_F(MemoryInRegisters, RegistersOfPartBytesTakeWholeBytes)
{
    make(L"BigEndian");
    memory->bytes[0x30] = 0xAB;
    memory->bytes[0x31] = 0xCD;
    std::vector<_variant_t> results;
    // 12 bits are two bytes, 4 bits one byte: the values are the bytes' whole content.
    ASSERT_EQ(chip.run(read, {objectValue(databaseRegister(L"R12", L"0x30", L"12"))}, &results), S_OK);
    EXPECT_EQ(static_cast<unsigned long>(results.at(0)), 0xABCDu);
    ASSERT_EQ(chip.run(read, {objectValue(databaseRegister(L"R4", L"0x30", L"4"))}, &results), S_OK);
    EXPECT_EQ(static_cast<unsigned long>(results.at(0)), 0xABu);
    EXPECT_EQ(log(), "r 30 2; r 30 1");
    // The whole byte is replaced without a read first: 0xAB becomes 0x05, so the upper four bits,
    // outside the 4-bit register, are not kept.
    ASSERT_EQ(chip.run(write, {objectValue(databaseRegister(L"R4", L"0x30", L"4")), _variant_t(0x5UL)}), S_OK);
    EXPECT_EQ(log(), "w 30 05");
    // No bytes at all reach no register.
    EXPECT_EQ(chip.run(read, {objectValue(databaseRegister(L"R0", L"0x30", L"0"))}), kInvalidValue);
    EXPECT_EQ(boardtest::lastErrorText(), L"Invalid parameter valueCheck register 0x30");
    // More than four bytes: the value is the least significant four.
    for (long i = 0; i < 6; ++i)
        memory->bytes[0x40 + i] = static_cast<unsigned char>(i + 1);
    ASSERT_EQ(chip.run(read, {objectValue(databaseRegister(L"R48", L"0x40", L"48"))}, &results), S_OK);
    // The bytes 01 to 06 are stored most significant first, so the last four, 03 04 05 06, form
    // the value and 01 02 drop out.
    EXPECT_EQ(static_cast<unsigned long>(results.at(0)), 0x03040506u);
    log();
    // The write covers all six bytes: 0x11223344 fills the last four, and zeros replace the two
    // leading ones.
    ASSERT_EQ(chip.run(write, {objectValue(databaseRegister(L"R48", L"0x40", L"48")), _variant_t(0x11223344UL)}), S_OK);
    EXPECT_EQ(log(), "w 40 00 00 11 22 33 44");
}

TEST_F(MemoryInRegisters, BitFieldsAndTheirFaults)
{
    make(L"BigEndian");
    const IKV_DatabaseObjectPtr r50 = databaseRegister(L"R50", L"0x50", L"8");
    memory->bytes[0x50] = 0xFF;
    // Bits 4 to 6 of 0xFF are (0xFF >> 4) & 0x7 = 0x7. Writing 0 clears them and keeps the rest:
    // 0xFF & ~0x70 = 0x8F. The log has one read for the read command, then a read and a write for
    // the write command.
    const IKV_DatabaseObjectPtr field = databaseBitfield(L"F", r50, 4, 6);
    std::vector<_variant_t> results;
    ASSERT_EQ(chip.run(read, {objectValue(field)}, &results), S_OK);
    EXPECT_EQ(static_cast<unsigned long>(results.at(0)), 0x7u);
    ASSERT_EQ(chip.run(write, {objectValue(field), _variant_t(0UL)}), S_OK);
    EXPECT_EQ(log(), "r 50 1; r 50 1; w 50 8f");

    const IKV_DatabaseObjectPtr badStart = databaseBitfield(L"Bad", r50, 0, 3);
    // Both bit numbers are spoiled at once, so the error text shows which is checked first:
    // StartBit. Once that is a number, the message names EndBit.
    IKV_MutableDatabaseObjectPtr(badStart)->SetProperty(_bstr_t(L"StartBit"), _bstr_t(L"low"));
    IKV_MutableDatabaseObjectPtr(badStart)->SetProperty(_bstr_t(L"EndBit"), _bstr_t(L"high"));
    EXPECT_EQ(chip.run(read, {objectValue(badStart)}), kInvalidValue);
    EXPECT_EQ(boardtest::lastErrorText(), L"Invalid parameter valueCheck StartBit Bad");
    EXPECT_EQ(log(), "r 50 1"); // the register first
    EXPECT_EQ(chip.run(write, {objectValue(badStart), _variant_t(1UL)}), kInvalidValue);
    EXPECT_EQ(log(), ""); // before any memory access
    IKV_MutableDatabaseObjectPtr(badStart)->SetProperty(_bstr_t(L"StartBit"), _bstr_t(L"1"));
    EXPECT_EQ(chip.run(write, {objectValue(badStart), _variant_t(1UL)}), kInvalidValue);
    EXPECT_EQ(boardtest::lastErrorText(), L"Invalid parameter valueCheck EndBit Bad");

    // An object neither register nor field is a register; a register without an address is none.
    ASSERT_EQ(chip.run(read, {objectValue(databaseRegister(L"G", L"0x50", L"8", {{L"ObjectType", L"Group"}}))}, &results),
              S_OK);
    EXPECT_EQ(static_cast<unsigned long>(results.at(0)), 0x8Fu);
    EXPECT_EQ(chip.run(read, {objectValue(databaseRegister(L"N", L"", L"8"))}), kInvalidValue);
    EXPECT_EQ(boardtest::lastErrorText(), L"Invalid parameter valueCheck register ");
    // The number of arguments is checked apart from their kind: a missing object or value gives
    // kInvalidCount, a number in place of the object kInvalidValue.
    EXPECT_EQ(chip.run(read, {}), kInvalidCount);
    EXPECT_EQ(chip.run(write, {objectValue(r50)}), kInvalidCount);
    EXPECT_EQ(chip.run(read, {_variant_t(5L)}), kInvalidValue);
    // A failure of the memory is reported at once, without another attempt.
    memory->failWith = kTimeOut;
    EXPECT_EQ(chip.run(read, {objectValue(r50)}), kTimeOut);
    // The log was last emptied before the rejected runs, so its two entries also show that none of
    // those reached the memory.
    EXPECT_EQ(log(), "r 50 1; r 50 1"); // the group's read, then the failed one
}

TEST_F(MemoryInRegisters, ConnectNeedsAConnectedMemoryIn)
{
    const IKV_CommandPtr early = chip.command(L"RegisterReadMemIn", L"early");
    EXPECT_EQ(chip.lastAdd, kNoMemoryIn);
    EXPECT_EQ(boardtest::lastErrorText(), L"Failed to connect: ");
    EXPECT_EQ(chip.run(early, {objectValue(databaseRegister(L"R", L"1", L"8"))}), E_POINTER);
    EXPECT_EQ(IKV_ResourcePtr(early)->JoinTransaction(chip.current), E_POINTER);
    boardtest::RegisterChip other;
    // A memory-in that is present but not connected gives a code of its own, different from
    // kNoMemoryIn for none at all.
    other.addMemoryIn(false);
    other.command(L"RegisterWriteMemIn", L"late");
    EXPECT_EQ(other.lastAdd, kNotConnected);
}

TEST_F(RegisterCommands, LegacyCommandsByteForByte)
{
    const IKV_CommandPtr read16 = chip.command(L"LegacyRegisterRead", L"r16");
    const IKV_CommandPtr read32 = chip.command(L"LegacyRegisterRead2", L"r32");
    const IKV_CommandPtr write16 = chip.command(L"LegacyRegisterWrite", L"w16");
    const IKV_CommandPtr write32 = chip.command(L"LegacyRegisterWrite2", L"w32");
    ASSERT_EQ(chip.lastAdd, S_OK) << narrow(boardtest::lastErrorText());
    // Both widths start at the same address: two bytes give 0xABCD, four bytes give 0xABCD0000.
    // The narrow read is thus the upper half of the wide one, not the lower.
    chip.messenger->firmware.setRegisters(0x1234, {0xAB, 0xCD, 0x00, 0x00});
    std::vector<_variant_t> results;
    ASSERT_EQ(chip.run(read16, {_variant_t(0x1234L)}, &results), S_OK) << narrow(boardtest::lastErrorText());
    EXPECT_EQ(chip.takeRequests(), "06 12 34");
    EXPECT_EQ(V_VT(&results.at(0)), VT_UI4);
    EXPECT_EQ(resultText(read16, results), L"0X1234 = 0XABCD\r\n");
    EXPECT_EQ(nameOf(chip.current), L"Reading register");
    EXPECT_EQ(progressOf(chip.current), 1.0);
    ASSERT_EQ(chip.run(read32, {_variant_t(0x1234L)}, &results), S_OK);
    EXPECT_EQ(chip.takeRequests(), "50 00 00 12 34");
    EXPECT_EQ(resultText(read32, results), L"0X1234 = 0XABCD0000\r\n");
    ASSERT_EQ(chip.run(write16, {_variant_t(0x0010L), _variant_t(0xBEEFL)}, &results), S_OK);
    EXPECT_EQ(chip.takeRequests(), "07 00 10 be ef");
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(nameOf(chip.current), L"Writing register");
    EXPECT_EQ(resultText(write16, {}), L"LegacyRegisterWrite: Command Successful.\r\n");
    ASSERT_EQ(chip.run(write32, {_variant_t(0xA000L), _variant_t(0x1122L)}), S_OK);
    EXPECT_EQ(chip.takeRequests(), "51 00 00 a0 00 00 00 11 22");

    // 70000 is beyond LegacyRegisterRead's 16 bits; nothing is sent.
    EXPECT_EQ(chip.run(read16, {_variant_t(70000L)}), kInvalidValue);
    EXPECT_EQ(chip.takeRequests(), "");
    EXPECT_EQ(chip.run(read32, {_variant_t(70000L)}), S_OK);
    EXPECT_EQ(chip.takeRequests(), "50 00 01 11 70");

    // The replies; a failed run keeps its address for the text and leaves progress at 0.
    using boardsim::ChipFirmware;
    chip.messenger->firmware.injectFault(ChipFirmware::Fault::wrongEcho, 1);
    EXPECT_EQ(chip.run(read16, {_variant_t(0x55L)}), kUnexpectedReply);
    EXPECT_EQ(progressOf(chip.current), 0.0);
    // The text takes its address from the command's latest run, even a failed one, and its value
    // from the array passed in: 0x55 from the run above, 1 from here.
    EXPECT_EQ(resultText(read16, {_variant_t(1UL)}), L"0X55 = 0X1\r\n");
    chip.messenger->firmware.injectFault(ChipFirmware::Fault::nak, 1);
    EXPECT_EQ(chip.run(write16, {_variant_t(0x10L), _variant_t(1L)}), kNoAck);
    chip.messenger->firmware.injectFault(ChipFirmware::Fault::wrongLength, 1);
    EXPECT_EQ(chip.run(write32, {_variant_t(0x10L), _variant_t(1L)}), kUnexpectedReply);
    // One attempt: a time-out is the caller's at once.
    chip.takeRequests();
    // One time-out is enough to fail this run, where the text commands needed three; the single
    // request below confirms that there is no retry.
    chip.messenger->inject(Fault::timeOutReceive, 1);
    EXPECT_EQ(chip.run(read32, {_variant_t(0x10L)}), kTimeOut);
    EXPECT_EQ(chip.takeRequests(), "50 00 00 00 10");
}

} // namespace
