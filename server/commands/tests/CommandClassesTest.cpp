// The command classes made by their creation keys (class, attempts, checks, result text,
// defaults) and the bases under them: the raw-access join and channels, the hex dump, the
// hardware I2C settings, the VR settings and "I2CIn" rule, the indexed-register look-ups and the
// SMT connect; ForceSA and ForceSA3 polling a raw line and a raw I2C feature in process.
#include "PollFakes.h"
#include "TestCommands.h"

#include "CommandClasses.h"
#include "DbgRefCounter.h"
#include "CommandCreationStrings.h"
#include "factory/CreationStrings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <typeinfo>

namespace {

using boardtest::Array;
using boardtest::variantArray;
using chaintest::property;
using chaintest::setProperty;

// HRESULT is a signed 32-bit type, while a hex literal with the top (failure) bit set is unsigned,
// hence the cast on each of these codes.
constexpr HRESULT kTimeOut = static_cast<HRESULT>(0x800455F0);
constexpr HRESULT kNotImplemented = static_cast<HRESULT>(0x8004564A);
constexpr HRESULT kInvalidCount = static_cast<HRESULT>(0x80045632);
constexpr HRESULT kNotConnected = static_cast<HRESULT>(0x800455F5);
constexpr HRESULT kNoMessenger = static_cast<HRESULT>(0x80045F30);
constexpr HRESULT kFeatureNotConnected = static_cast<HRESULT>(0x80045F33);
constexpr HRESULT kInvalidProperty = static_cast<HRESULT>(0x80045B00);

// Cuts each wchar_t down to one char, which is right only for ASCII. The tests use it for traces
// and failure messages, not for the texts they compare.
std::string narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

// The control commands, which do their work (ControlCommandsTest).
bool isControlCommand(std::wstring_view key)
{
    // Keys named here are left out of the "not implemented" check in the big table test. The match
    // is on the whole key, so a longer key that merely starts with one of these is not covered.
    const std::wstring_view keys[] = {L"AppsTest", L"AppsTestParam", L"Connect", L"DebugOff", L"DebugOn", L"Delay",
                                      L"Echo", L"Reset", L"RunCode", L"SetBuffer", L"SetDelay", L"SMT", L"SmtDDCRead",
                                      L"SmtI2CRead", L"SmtI2CWrite", L"SmtSerialOneRead", L"SmtSerialOneWrite",
                                      L"MailBoxTest", L"StringID"};
    return std::find(std::begin(keys), std::end(keys), key) != std::end(keys);
}

// Creating a command by its key goes through a table that belongs to the program, not to a test.
// The fixture fills it before each test and empties it afterwards, so no test depends on what an
// earlier one left behind. Anything that creates by key, RawChip::command included, has to run
// inside a test of this fixture.
class CommandClasses : public ::testing::Test {
protected:
    CommandClasses() { CKavrel::setProgramCreationStrings(CKavrel::commandCreationStrings()); }
    ~CommandClasses() override { CKavrel::setProgramCreationStrings({}); }

    static IKV_ElectronicComponentFeaturePtr create(const wchar_t* key)
    {
        return IKV_ElectronicComponentFeaturePtr(CKavrel::createByCreationString(_bstr_t(key)));
    }
};

// Turns a failure into a text of its own, so that one table of expected strings can hold both
// results and errors. E_INVALIDARG (0x80070057) read as a signed number gives "<failed
// -2147024809>".
std::wstring resultText(const IKV_CommandPtr& command, SAFEARRAY* results, long width = 80, long indent = 0)
{
    BSTR text = nullptr;
    const HRESULT hr = command->GetResultText(results, width, indent, &text);
    if (FAILED(hr))
        return L"<failed " + std::to_wstring(hr) + L">";
    // Passing false makes the _bstr_t take over the BSTR instead of copying it, so it is freed on
    // return. A null BSTR counts as an empty string in COM, and building a wstring from a null
    // pointer is undefined, hence the length test.
    const _bstr_t held(text, false);
    return held.length() ? static_cast<const wchar_t*>(held) : L"";
}

// For tests that care only about the outcome: the result array is thrown away and the HRESULT is
// returned.
HRESULT execute(const IKV_CommandPtr& command, IKV_Transaction* transaction, const std::vector<_variant_t>& values)
{
    const Array arguments(variantArray(values));
    SAFEARRAY* results = nullptr;
    // The caller owns an array handed out through the last parameter. It starts as null, so a
    // command that fails before making one leaves nothing to destroy.
    const HRESULT hr = command->Execute(transaction, arguments.get(), &results);
    if (results)
        SafeArrayDestroy(results);
    return hr;
}

// The memory commands do their own work (their tests: MemoryAccessCommandsTest, RamCommandsTest).
bool isMemoryCommand(std::wstring_view key)
{
    // Views are compared whole, so "RamRead" does not also match "RamReadAddrSpace"; both need
    // their own entry.
    for (std::wstring_view memory : {L"MemoryReadMemIn", L"MemoryWriteMemIn", L"MemoryReadViaAccessor",
                                     L"MemoryWriteViaAccessor", L"I2CMemoryRead", L"I2CMemoryWrite", L"NVRAMRead",
                                     L"NVRAMWrite", L"RamRead", L"RamReadAddrSpace", L"RamWrite", L"RamWriteAddrSpace",
                                     L"MemReadViaRegRead", L"MemWriteViaRegWrite", L"LegacyRamRead", L"LegacyRamRead2",
                                     L"LegacyRamWrite", L"LegacyRamWrite2", L"RamFill"})
        if (key == memory)
            return true;
    return false;
}

// The flash commands that do their work (their own tests show it).
bool flashWorkDone(std::wstring_view key)
{
    // As with the other lists, a key named here is not expected to answer "not implemented".
    static const std::wstring_view keys[] = {
        L"FlashID",       L"FlashErase",     L"FlashCRC",          L"FlashRead",
        L"FlashWrite",    L"FlashIDAux",     L"FlashEraseAux",     L"FlashCRCAux",
        L"FlashWriteAux", L"VersionReadAux", L"FastFlashWrite",    L"FastFlashWriteAux",
        L"FastFastFlashWriteAux",
    };
    return std::find(std::begin(keys), std::end(keys), key) != std::end(keys);
}

// The register commands that do their work; their texts and runs are their own tests'.
bool isWorkingRegisterCommand(std::wstring_view key)
{
    // This list has a wider effect than the others: the table test leaves the row as soon as it
    // finds the key here, so the result text is not compared either.
    static const std::wstring_view keys[] = {
        L"LegacyRegisterRead", L"LegacyRegisterRead2", L"LegacyRegisterWrite", L"LegacyRegisterWrite2",
        L"RegisterReadByDBO",  L"RegisterWriteByDBO",  L"RegisterReadByStr",   L"RegisterWriteByStr",
        L"RegisterReadMemIn",  L"RegisterWriteMemIn",
    };
    return std::find(std::begin(keys), std::end(keys), key) != std::end(keys);
}

// Drives one table over the command keys. Each row creates the object, checks its dynamic class,
// attempt count, argument check and initial connection state, then its text for an empty result
// array. Nothing here is put on a component, so the values are those a command has straight after
// creation.
TEST_F(CommandClasses, EveryKeyMakesItsClassWithItsAttemptsChecksAndText)
{
    // The enumerators index the expected[] array further down, so their order and the order of its
    // texts must be changed together.
    enum Text { generic, dump, base, setDelay, quoted, needsResult };
    struct Row {
        const wchar_t* key;
        const char* className;
        // How many runs a command gets before a failure such as a time-out is handed to the
        // caller. The ForceSA test shows the 3 at work.
        long attempts;
        // True where the arguments are checked against the command's description before its work
        // starts; the test of unchecked classes shows the difference.
        bool checks;
        Text text;
    };
    const Row rows[] = {
        {L"AppsTest", "AppsTestImp", 1, true, generic},
        {L"AppsTestParam", "AppsTestParamImp", 1, true, generic},
        {L"Connect", "ConnectImp", 1, true, generic},
        {L"DebugOff", "DebugOffImp", 3, true, generic},
        {L"DebugOn", "DebugOnImp", 3, true, generic},
        {L"Delay", "DelayImp", 1, true, generic},
        {L"Echo", "EchoImp", 1, true, generic},
        {L"FastFlashWrite", "FastFlashWriteImp", 3, true, generic},
        {L"FlashCRC", "FlashCRCImp", 1, true, needsResult},
        {L"FlashErase", "FlashEraseImp", 1, true, generic},
        {L"FlashID", "FlashIDImp", 1, true, needsResult},
        {L"FlashRead", "FlashReadImp", 1, true, dump},
        {L"FlashWrite", "FlashWriteImp", 1, true, generic},
        {L"ForceSA", "ForceSAImp", 3, true, generic},
        {L"LegacyRamRead", "LegacyRamReadImp", 1, true, dump},
        {L"LegacyRamRead2", "LegacyRamRead2Imp", 1, true, dump},
        {L"LegacyRamWrite", "LegacyRamWriteImp", 3, true, generic},
        {L"LegacyRamWrite2", "LegacyRamWrite2Imp", 3, true, generic},
        {L"LegacyRegisterRead", "LegacyRegisterReadImp", 1, true, generic},
        {L"LegacyRegisterRead2", "LegacyRegisterRead2Imp", 1, true, generic},
        {L"LegacyRegisterWrite", "LegacyRegisterWriteImp", 1, true, generic},
        {L"LegacyRegisterWrite2", "LegacyRegisterWrite2Imp", 1, true, generic},
        {L"NVRAMRead", "NVRAMReadImp", 1, true, dump},
        {L"NVRAMWrite", "NVRAMWriteImp", 1, true, generic},
        {L"RamRead", "RamReadImp", 1, false, dump},
        {L"RamWrite", "RamWriteImp", 3, false, generic},
        {L"RegisterReadByDBO", "RegisterReadByDBOImp", 3, true, generic},
        {L"RegisterReadByStr", "RegisterReadByStrImp", 3, true, base},
        {L"RegisterWriteByDBO", "RegisterWriteByDBOImp", 3, true, generic},
        {L"RegisterWriteByStr", "RegisterWriteByStrImp", 3, true, base},
        {L"Reset", "ResetImp", 1, true, generic},
        {L"RunCode", "RunCodeImp", 1, true, generic},
        {L"SetBuffer", "SetBufferImp", 1, true, generic},
        {L"SetDelay", "SetDelayImp", 1, true, setDelay},
        {L"SMT", "SMTImp", 1, true, generic},
        {L"SmtDDCRead", "SmtDDCReadImp", 3, true, generic},
        {L"SmtI2CRead", "SmtI2CReadImp", 3, true, generic},
        {L"SmtI2CWrite", "SmtI2CWriteImp", 3, true, generic},
        {L"SmtSerialOneRead", "SmtSerialOneReadImp", 3, true, generic},
        {L"SmtSerialOneWrite", "SmtSerialOneWriteImp", 3, true, generic},
        {L"I2CRegisterWrite", "I2CRegisterWriteImp", 3, true, base},
        {L"I2CRegisterRead", "I2CRegisterReadImp", 3, true, base},
        {L"I2CMemoryWrite", "I2CMemoryWriteImp", 3, true, base},
        {L"I2CMemoryRead", "I2CMemoryReadImp", 1, true, base},
        {L"ForceSA3", "ForceSA3Imp", 3, true, generic},
        {L"RamWriteAddrSpace", "RamWriteAddrSpaceImp", 1, true, dump},
        {L"RamReadAddrSpace", "RamReadAddrSpaceImp", 1, true, dump},
        {L"MailBoxTest", "MailBoxTestImp", 1, true, base},
        {L"RegisterReadMemIn", "RegisterReadMemInImp", 1, true, base},
        {L"RegisterWriteMemIn", "RegisterWriteMemInImp", 1, true, base},
        {L"I2CRegisterWriteVR", "I2CRegisterWriteVRImp", 3, true, base},
        {L"I2CRegisterReadVR", "I2CRegisterReadVRImp", 3, true, base},
        {L"MemoryReadMemIn", "MemoryReadMemInImp", 1, true, base},
        {L"MemoryWriteMemIn", "MemoryWriteMemInImp", 1, true, base},
        {L"MemoryReadViaAccessor", "MemoryReadViaAccessorImp", 1, true, base},
        {L"MemoryWriteViaAccessor", "MemoryWriteViaAccessorImp", 1, true, base},
        {L"RamFill", "RamFillImp", 3, true, base},
        {L"StringID", "DeviceIDCommandImp", 1, true, quoted},
        {L"FlashIDAux", "FlashIDAuxImp", 1, true, needsResult},
        {L"FlashCRCAux", "FlashCRCAuxImp", 1, true, needsResult},
        {L"FlashEraseAux", "FlashEraseAuxImp", 1, true, generic},
        {L"FlashWriteAux", "FlashWriteAuxImp", 1, true, generic},
        {L"FastFlashWriteAux", "FastFlashWriteAuxImp", 3, true, generic},
        {L"FastFastFlashWriteAux", "FastFastFlashWriteAuxImp", 3, true, generic},
        {L"VersionReadAux", "VersionReadAuxImp", 1, true, needsResult},
        {L"MemWriteViaRegWrite", "MemoryWriteViaRegisterWriteImp", 3, true, generic},
        {L"MemReadViaRegRead", "MemoryReadViaRegisterReadImp", 1, true, dump},
    };
    // Guards the completeness of the table: a key added to the program without a row here fails
    // this line. The ten others have their rows in
    // TypedFeaturesOfferTheirInterfaceWithoutIKV_Command, so adding a typed feature means changing
    // this number too.
    EXPECT_EQ(std::size(rows) + 10, CKavrel::commandCreationStrings().size()); // and the ten typed features
    const Array noResults(variantArray({}));
    for (const Row& row : rows) {
        SCOPED_TRACE(narrow(row.key));
        const IKV_ElectronicComponentFeaturePtr feature = create(row.key);
        ASSERT_TRUE(feature != nullptr);
        const IKV_CommandPtr command(feature);
        ASSERT_TRUE(command != nullptr);
        ASSERT_TRUE(IKV_ResourcePtr(feature) != nullptr);
        // A static downcast is not checked at run time. It holds because the classes in this table
        // derive from CommandImp; a row for a class without that base would make the reads below
        // undefined.
        auto* base = static_cast<CKavrel::CommandImp*>(command.GetInterfacePtr());
        const std::string mangled = typeid(*base).name();
        // Itanium-style mangled names put the length in front of an identifier, as in
        // "10RamReadImp". Searching with the length keeps a class from matching as the tail of
        // another: "16LegacyRamReadImp" contains "RamReadImp" but not "10RamReadImp". A search is
        // used rather than equality because the mangled name also carries namespaces and any
        // wrapping template.
        EXPECT_NE(mangled.find(std::to_string(std::strlen(row.className)) + row.className), std::string::npos) << mangled;
        EXPECT_EQ(base->attemptCount(), row.attempts);
        EXPECT_EQ(base->argumentCheck(), row.checks);
        EXPECT_EQ(property(feature, L"Connected"), L"false");

        // The result texts start with the Name property, so it has to be set before the text is
        // asked for.
        setProperty(feature, L"Name", L"Cmd");
        if (isWorkingRegisterCommand(row.key))
            continue;
        // One text per Text enumerator, in the same order. The first two are equal because a dump
        // command with no results to show falls back on the general success text.
        const std::wstring expected[] = {L"Cmd: Command Successful.\r\n", L"Cmd: Command Successful.\r\n",
                                         L"Command successfully executed\r\n",
                                         L"Cmd: Is deprecated. Currently it only applies for FlashErase command.\r\n",
                                         L"\"\"\r\n",
                                         L"<failed -2147024809>"}; // a text of the results, and none given
        EXPECT_EQ(resultText(command, noResults.get()), expected[row.text]);

        // The work of these classes comes with their own commands.
        if (std::wstring_view(row.key).substr(0, 7) != L"ForceSA" && !isControlCommand(row.key) &&
            std::wstring_view(row.key).substr(0, 11) != L"I2CRegister" && !flashWorkDone(row.key) &&
            !isMemoryCommand(row.key)) {
            EXPECT_EQ(execute(command, nullptr, {}), kNotImplemented);
        }
    }
}

// Checks for leaked references by comparing the number of live COM objects before and after a full
// life: create, add to a board, ask for a text, disconnect, release.
TEST_F(CommandClasses, EveryObjectGoesWithItsLastReference)
{
    for (const CKavrel::CreationString& key : CKavrel::commandCreationStrings()) {
        SCOPED_TRACE(narrow(key.key));
        // Taken before the board is made, so the board's own objects must be gone as well for the
        // numbers to agree.
        const size_t before = Debug::comObjects()->count();
        {
            // Declared first and so destroyed last: the local references to the command and
            // feature are released while the board still exists.
            boardtest::Board chip;
            const IKV_ElectronicComponentFeaturePtr feature = create(key.key);
            // The result is ignored on purpose. Many commands cannot connect on a board with no
            // channel, and the references have to balance on that failing path too.
            chip.add(feature, L"cmd");
            const Array noResults(variantArray({}));
            // The typed features do not offer IKV_Command. The conversion then gives a null
            // pointer and the text is skipped, while the rest of the cycle still runs for them.
            if (const IKV_CommandPtr command = feature)
                resultText(command, noResults.get());
            feature->Disconnect();
        }
        EXPECT_EQ(Debug::comObjects()->count(), before);
    }
}

// Reads properties straight after creation, with no load or save in between, so these are the
// values the constructors store.
TEST_F(CommandClasses, ConstructionDefaultsOfTheSettingsClasses)
{
    const IKV_ElectronicComponentFeaturePtr memoryRead = create(L"I2CMemoryRead");
    // The initial address is the plain text "0", not "0x0". After a load and a save it is written
    // in hex, as HardwareI2CSettings shows.
    EXPECT_EQ(property(memoryRead, L"I2CAddress"), L"0");
    // 0x186a0 is 100000.
    EXPECT_EQ(property(memoryRead, L"Frequency"), L"0x186a0");
    EXPECT_EQ(property(memoryRead, L"AddressOffset"), L"0x0");

    // No inner accessor yet: a join has nothing to pass to.
    const IKV_ElectronicComponentFeaturePtr flashId = create(L"FlashIDAux");
    EXPECT_EQ(property(flashId, L"CommandTimeout"), L"1000");
    EXPECT_EQ(property(flashId, L"MaxTransactionTimeout"), L"65535");
    const auto transaction = chaintest::transaction();
    // A real transaction is passed so that the null-argument check, which answers E_INVALIDARG,
    // cannot be what fails here. E_POINTER comes from the missing inner accessor.
    EXPECT_EQ(IKV_ResourcePtr(flashId)->JoinTransaction(transaction), E_POINTER);
    // FlashIDAux is a command about flash, not a flash feature: asking it for IKV_Flash gives
    // null, unlike FlashAuxCommand.
    EXPECT_TRUE(IKV_FlashPtr(flashId) == nullptr);
    EXPECT_EQ(flashId->Connect(), kNoMessenger); // no component to find its features on
}

// The counterpart of the big command table for the keys whose objects offer a specific interface
// instead of IKV_Command. It also fixes which time-out and wait properties each class has, and
// which error each gives when it belongs to no component.
TEST_F(CommandClasses, TypedFeaturesOfferTheirInterfaceWithoutIKV_Command)
{
    struct Row {
        const wchar_t* key;
        const char* className;
        // A reference is enough because the interface ids are constants that outlive the table.
        const IID& typed;
        bool commandTimeout;
        bool messengerWaits;
    };
    const Row rows[] = {
        {L"DebugCommand", "DebugCommandImp", IID_IKV_Debug, true, false},
        {L"ResetCommand", "ResetCommandImp", IID_IKV_Reset, true, false},
        {L"RunCode16Command", "RunCode16CommandImp", IID_IKV_RunCode, true, false},
        {L"RunCode32Command", "RunCode32CommandImp", IID_IKV_RunCode, true, false},
        {L"AppsTestCommand", "AppsTestCommandImp", IID_IKV_AppsTest, true, false},
        {L"DeviceIDCommand", "DeviceIDImp", IID_IKV_DeviceID, true, false},
        {L"VerifyChip", "VerifyChipImp", IID_IKV_VerifyChip, true, false},
        {L"FlashCommand", "FlashCommandImp", IID_IKV_Flash, true, true},
        {L"FlashCommand2", "FlashCommand2Imp", IID_IKV_Flash, true, true},
        {L"FlashAuxCommand", "FlashAuxCommandImp", IID_IKV_Flash, false, false},
    };
    const auto transaction = chaintest::transaction();
    for (const Row& row : rows) {
        SCOPED_TRACE(narrow(row.key));
        const IKV_ElectronicComponentFeaturePtr feature = create(row.key);
        ASSERT_TRUE(feature != nullptr);
        IUnknownPtr typed;
        // The pointer that comes back is the typed interface, merely held as IUnknown. That is
        // sufficient for releasing it, since every COM interface begins with the IUnknown methods.
        EXPECT_EQ(feature->QueryInterface(row.typed, reinterpret_cast<void**>(&typed)), S_OK);
        EXPECT_TRUE(IKV_CommandPtr(feature) == nullptr);
        const std::string mangled = typeid(*feature.GetInterfacePtr()).name();
        EXPECT_NE(mangled.find(std::to_string(std::strlen(row.className)) + row.className), std::string::npos) << mangled;
        EXPECT_EQ(property(feature, L"MaxTransactionTimeout"), L"65535");
        EXPECT_EQ(property(feature, L"CommandTimeout"), row.commandTimeout ? L"1000" : L"<none>");
        EXPECT_EQ(property(feature, L"WaitAfterMessengerSend"), row.messengerWaits ? L"1" : L"<none>");
        EXPECT_EQ(property(feature, L"WaitBeforeMessengerReceive"), row.messengerWaits ? L"1" : L"<none>");
        EXPECT_EQ(property(feature, L"Connected"), L"false");
        // Without a component the typed commands cannot connect.
        const bool auxFlash = std::wstring_view(row.key) == L"FlashAuxCommand";
        EXPECT_EQ(feature->Connect(), auxFlash ? kNoMessenger : E_POINTER);
        EXPECT_EQ(IKV_ResourcePtr(feature)->JoinTransaction(transaction), E_POINTER);
        // This object has nothing to join either way, yet null gives E_INVALIDARG and not the
        // E_POINTER of the line above: the argument is checked before the missing component is
        // noticed.
        EXPECT_EQ(IKV_ResourcePtr(feature)->JoinTransaction(nullptr), E_INVALIDARG);
    }
    BSTR id = nullptr;
    EXPECT_EQ(IKV_DeviceIDPtr(create(L"DeviceIDCommand"))->ReadDeviceId(nullptr, 0, &id), E_POINTER); // no project
    BSTR message = nullptr;
    // Before any Verify has run, the last message is an empty string and the call succeeds.
    ASSERT_EQ(IKV_VerifyChipPtr(create(L"VerifyChip"))->get_LastMessage(&message), S_OK);
    EXPECT_EQ(_bstr_t(message, false), _bstr_t(L""));
    VARIANT_BOOL match = VARIANT_FALSE;
    // The transaction is valid here, so it is the null second argument that gets refused.
    EXPECT_EQ(IKV_VerifyChipPtr(create(L"VerifyChip"))->Verify(transaction, nullptr, &match), E_INVALIDARG);
}

// Saving is what writes the three bytes into the properties, so it has to come before they are
// read. They are stored as two upper-case hex digits, whereas the I2C settings classes write
// lower-case hex without padding.
TEST_F(CommandClasses, ForceSA3SavesItsDefaultBytes)
{
    const IKV_ElectronicComponentFeaturePtr forceSa3 = create(L"ForceSA3");
    EXPECT_EQ(forceSa3->SaveToProperties(), S_OK);
    EXPECT_EQ(property(forceSa3, L"StreamForceSaSendByte"), L"0x01");
    EXPECT_EQ(property(forceSa3, L"I2CForceSaSendByte"), L"0x3E");
    EXPECT_EQ(property(forceSa3, L"ForceSaReceiveByte"), L"0x3F");
}

// Gives the same two arguments and a null transaction to one class without the argument check and
// one with it. The different errors show how far each gets.
TEST_F(CommandClasses, UncheckedClassesTakeArgumentsTheirDescriptionsRefuse)
{
    const IKV_CommandPtr unchecked(create(L"RamRead"));
    const IKV_CommandPtr checked(create(L"RamReadAddrSpace"));
    const std::vector<_variant_t> values{_variant_t(1L), _variant_t(L"two")};
    // Its own work runs, and refuses the null transaction.
    EXPECT_EQ(execute(unchecked, nullptr, values), E_INVALIDARG);
    // The checked class also receives a null transaction but reports the argument count, so the
    // check runs before the transaction is looked at.
    EXPECT_EQ(execute(checked, nullptr, values), kInvalidCount);
}

// ---- the hex dump ----

_variant_t block(long lower, const std::vector<_variant_t>& values)
{
    // The lower bound of the array doubles as the address of its first value, so a block starting
    // at 0x1000 is an array whose first index is 0x1000.
    return boardtest::arrayValue(variantArray(values, lower));
}

// Gives the values 1 to count as unsigned bytes, the type that is dumped with two digits. A count
// above 255 would wrap round to 0.
std::vector<_variant_t> bytes(int count)
{
    std::vector<_variant_t> values;
    for (int i = 1; i <= count; ++i)
        values.push_back(_variant_t(static_cast<unsigned char>(i)));
    return values;
}

// The number of address digits follows the last address of the block and not the first. Two bytes
// from 0xFE end at 0xFF and need two digits; two from 0xFF end at 0x100, so even the first address
// is padded to 00FF; two from 0xFFFF end at 0x10000 and take eight.
TEST(HexDump, LinesFollowTheWidthAndAddressesTheLastAddress)
{
    struct Case {
        const char* what;
        _variant_t block;
        // Counts the characters of the whole line, label and address included. With width 30,
        // "FlashRead 1000: " takes 16 and each byte 3 more: four bytes reach 28, and a fifth would
        // make 31. A width too small for even one value still gets one per line, so the dump moves
        // on.
        unsigned long width;
        unsigned long indent;
        std::wstring expected;
    };
    // In the last case the type of each value decides its form: a text stays as it is, the signed
    // char -1 is widened to eight digits, a short has four and a long eight. The double has no hex
    // form and leaves an empty place, which is why two spaces end that line.
    const Case cases[] = {
        {"width 30: four values a line", block(0x1000, bytes(8)), 30, 0,
         L"FlashRead 1000: 01 02 03 04 \r\nFlashRead 1004: 05 06 07 08 \r\n"},
        {"two digits up to 0xFF", block(0xFE, bytes(2)), 80, 0, L"FlashRead FE: 01 02 \r\n"},
        {"four digits to 0x100", block(0xFF, bytes(2)), 80, 0, L"FlashRead 00FF: 01 02 \r\n"},
        {"eight digits above 0xFFFF", block(0xFFFF, bytes(2)), 80, 2, L"  FlashRead 0000FFFF: 01 02 \r\n"},
        {"width 0: one value a line", block(0, bytes(3)), 0, 0,
         L"FlashRead 00: 01 \r\nFlashRead 01: 02 \r\nFlashRead 02: 03 \r\n"},
        {"texts and the widened signed types", block(0, {_variant_t(L"ab"), _variant_t(static_cast<char>(-1)),
                                                          _variant_t(static_cast<short>(0x12)), _variant_t(7L), _variant_t(1.5)}),
         80, 0, L"FlashRead 00: ab FFFFFFFF 0012 00000007  \r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CKavrel::hexDump(c.block, L"FlashRead", c.width, c.indent), c.expected);
    }
}

// Runs the dump through a command: the first result must be an array block, and the label of each
// line comes from the command's Name property.
TEST_F(CommandClasses, DumpOfResultsAndItsFailures)
{
    const IKV_ElectronicComponentFeaturePtr feature = create(L"FlashRead");
    setProperty(feature, L"Name", L"FlashRead");
    const IKV_CommandPtr command(feature);
    // The result array has one element, and that element is itself the array of bytes with its
    // start address.
    const Array results(variantArray({block(0x1000, bytes(8))}));
    EXPECT_EQ(resultText(command, results.get(), 30), L"FlashRead 1000: 01 02 03 04 \r\nFlashRead 1004: 05 06 07 08 \r\n");
    const Array notABlock(variantArray({_variant_t(1L)}));
    BSTR text = nullptr;
    // Called directly and not through resultText, so that the HRESULT itself can be compared. A
    // plain number in place of a block is refused with an error text.
    EXPECT_EQ(command->GetResultText(notABlock.get(), 80, 0, &text), E_FAIL);
    EXPECT_EQ(boardtest::lastErrorText(), L"The parameter's variant type is incorrect");
}

// ---- the bases on a chip ----

struct RawChip : boardtest::Board {
    // Makes both fake channels but adds neither to the board. A test picks one with useLine or
    // useI2C before it creates its command, because adding the command already tries to connect it
    // to a channel.
    RawChip()
    {
        line = boardtest::make<polltest::PollLine>(lineHolder);
        i2c = boardtest::make<polltest::PollI2C>(i2cHolder);
    }
    // The raw channel named by the messenger: the line (with the input stream) or the I2C feature.
    void useLine(bool asInput = true)
    {
        // "Raw" holds the uid of the channel feature, so it must equal the uid given to add in the
        // next statement.
        setProperty(messengerHolder, L"Raw", L"line");
        add(lineHolder, L"line", {{L"FeatureType", L"Stream"}, {L"ProtocolDirection", asInput ? L"In" : L"Out"}});
    }
    // The name matters only to commands that look for their feature by name, such as the VR
    // register commands; ForceSA goes by the messenger's "Raw" uid.
    void useI2C(const wchar_t* name = L"I2CIn")
    {
        setProperty(messengerHolder, L"Raw", L"i2c");
        add(i2cHolder, L"i2c", {{L"FeatureType", L"I2C"}, {L"Name", name}});
    }
    // Creates a command and adds it to the board. The feature is returned even when adding fails,
    // so that tests can look at its state or connect it later; the outcome is kept in lastAdd.
    IKV_ElectronicComponentFeaturePtr command(const wchar_t* key, const wchar_t* uid = L"cmd",
                                              std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> properties = {})
    {
        const IKV_ElectronicComponentFeaturePtr made(CKavrel::createByCreationString(_bstr_t(key)));
        lastAdd = add(made, uid, properties);
        return made;
    }

    // Plain pointers to the fakes, for reading their counters and setting their answers. They own
    // nothing: the holders beside them keep the objects alive.
    ATL::CComObject<polltest::PollLine>* line = nullptr;
    IKV_ElectronicComponentFeaturePtr lineHolder;
    ATL::CComObject<polltest::PollI2C>* i2c = nullptr;
    IKV_ElectronicComponentFeaturePtr i2cHolder;
    // Overwritten by each call of command(), so check it before making the next one.
    HRESULT lastAdd = S_OK;
};

TEST_F(CommandClasses, RawAccessFindsItsChannelAndJoinsTheMessengerAndTheChannel)
{
    {
        // "Raw" naming an I2C feature: no input stream needed.
        RawChip chip;
        chip.useI2C();
        const IKV_ElectronicComponentFeaturePtr command = chip.command(L"ForceSA");
        ASSERT_EQ(chip.lastAdd, S_OK) << narrow(boardtest::lastErrorText());
        EXPECT_EQ(property(command, L"Connected"), L"true");
        const auto transaction = chip.transaction();
        ASSERT_EQ(IKV_ResourcePtr(command)->JoinTransaction(transaction), S_OK) << narrow(boardtest::lastErrorText());
        // The fake counts the joins that reach it, which proves that the command passes its own
        // join on to the channel.
        EXPECT_EQ(chip.i2c->joins, 1);
        // The same transaction again returns at once.
        ASSERT_EQ(IKV_ResourcePtr(command)->JoinTransaction(transaction), S_OK);
        // Joining the same transaction again does not block, but it is still passed on to the
        // channel, so the count rises.
        EXPECT_EQ(chip.i2c->joins, 2);
        EXPECT_EQ(IKV_ResourcePtr(command)->JoinTransaction(nullptr), E_INVALIDARG);
    }
    {
        // A raw stream without a connected "In" stream.
        RawChip chip;
        // The line is there and named by "Raw", but its direction is "Out", so the search for an
        // input stream finds nothing.
        chip.useLine(false);
        chip.command(L"ForceSA");
        EXPECT_EQ(chip.lastAdd, E_POINTER);
    }
    {
        // A raw I2C feature that is not connected.
        RawChip chip;
        // Has to be set before useI2C, since adding the feature to the board is what tries to
        // connect it.
        chip.i2c->refuseConnect = true;
        chip.useI2C();
        const IKV_ElectronicComponentFeaturePtr command = chip.command(L"ForceSA");
        EXPECT_EQ(chip.lastAdd, kNotConnected);
        EXPECT_EQ(property(command, L"Connected"), L"false");
    }
}

// Joining a second transaction must block until the first one closes. The main thread does the
// join while a helper thread closes the first transaction a little later.
TEST_F(CommandClasses, RawAccessJoinOfASecondTransactionWaitsForTheFirst)
{
    RawChip chip;
    chip.useLine();
    const IKV_ResourcePtr command(chip.command(L"ForceSA"));
    const auto first = chip.transaction();
    ASSERT_EQ(command->JoinTransaction(first), S_OK) << narrow(boardtest::lastErrorText());
    const auto second = chip.transaction();
    // Written by the helper thread and read by the main one, hence atomic.
    std::atomic<bool> firstClosed{false};
    std::atomic<bool> closedBeforeJoin{false};
    std::thread closer([&] {
        // Gives the main thread time to reach its join. If the join did not wait, it would return
        // during this pause and find the flag still false.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // The flag is raised before the close. The waiting join may return as soon as the
        // transaction closes, and with the reverse order it could read false although it had
        // waited properly.
        firstClosed = true;
        first->Close();
    });
    // EXPECT and not ASSERT: an early return would destroy a thread that has not been joined, and
    // that terminates the program.
    EXPECT_EQ(command->JoinTransaction(second), S_OK) << narrow(boardtest::lastErrorText());
    // Read at once, before the helper thread is joined. After that the flag is true in any case
    // and would prove nothing.
    closedBeforeJoin = firstClosed.load();
    closer.join();
    EXPECT_TRUE(closedBeforeJoin);
    EXPECT_EQ(chip.line->joins, 2);
}

// Loads single settings, good and bad, then shows how accepted values are written back, and ends
// with connecting and joining on a board.
TEST_F(CommandClasses, HardwareI2CSettings)
{
    struct Case {
        const wchar_t* name;
        const wchar_t* text;
        HRESULT expected;
    };
    // An address has to fit in one byte, so 256, -1 and 0x1FF (511) are refused. Text after the
    // digits is accepted for the address ("12abc") but refused for the frequency ("400 kHz"). Each
    // of the three properties has its own error code.
    const Case cases[] = {
        {L"I2CAddress", L"0xA0", S_OK},
        {L"I2CAddress", L"256", static_cast<HRESULT>(0x80045F35)},
        {L"I2CAddress", L"-1", static_cast<HRESULT>(0x80045F35)},
        {L"I2CAddress", L"0x1FF", static_cast<HRESULT>(0x80045F35)},
        {L"I2CAddress", L"12abc", S_OK},
        {L"AddressOffset", L"abc", static_cast<HRESULT>(0x80045F6C)},
        {L"AddressOffset", L"0x10", S_OK},
        {L"Frequency", L"400000", S_OK},
        {L"Frequency", L"400 kHz", static_cast<HRESULT>(0x80045F42)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(narrow(c.text));
        // A new command for each case, so that a refused value from one case cannot make the next
        // one fail.
        const IKV_ElectronicComponentFeaturePtr command = create(L"I2CMemoryRead");
        setProperty(command, c.name, c.text);
        EXPECT_EQ(command->LoadFromProperties(), c.expected);
    }
    const IKV_ElectronicComponentFeaturePtr command = create(L"I2CMemoryRead");
    // Decimal input comes back as hex: 80 is 5 * 16, so 0x50, and 400000 is 0x61a80.
    setProperty(command, L"I2CAddress", L"80");
    setProperty(command, L"AddressOffset", L"0x10");
    setProperty(command, L"Frequency", L"400000");
    ASSERT_EQ(command->LoadFromProperties(), S_OK);
    ASSERT_EQ(command->SaveToProperties(), S_OK);
    EXPECT_EQ(property(command, L"I2CAddress"), L"0x50");
    EXPECT_EQ(property(command, L"AddressOffset"), L"0x10");
    EXPECT_EQ(property(command, L"Frequency"), L"0x61a80");
    EXPECT_EQ(boardtest::lastErrorText().empty(), false);

    // Connect needs a connected I2C feature; a join before has nothing to pass to.
    RawChip chip;
    chip.i2c->refuseConnect = true;
    chip.useI2C();
    const IKV_ElectronicComponentFeaturePtr onChip = chip.command(L"I2CMemoryWrite");
    EXPECT_EQ(chip.lastAdd, kNoMessenger);
    EXPECT_EQ(IKV_ResourcePtr(onChip)->JoinTransaction(chip.transaction()), E_POINTER);
    chip.i2c->refuseConnect = false;
    // The I2C feature has to be connected first, because the command's own Connect looks for a
    // connected one.
    ASSERT_EQ(chip.i2cHolder->Connect(), S_OK);
    ASSERT_EQ(onChip->Connect(), S_OK) << narrow(boardtest::lastErrorText());
    EXPECT_EQ(IKV_ResourcePtr(onChip)->JoinTransaction(chip.transaction()), S_OK);
    // Only the join after connecting has arrived; the one that failed with E_POINTER never reached
    // the feature.
    EXPECT_EQ(chip.i2c->joins, 1);
}

TEST_F(CommandClasses, RegisterAccessVRSettingsAndItsI2CInFeature)
{
    const IKV_ElectronicComponentFeaturePtr command = create(L"I2CRegisterReadVR");
    // Sets all four properties each time, so a load is never refused because one is missing. Only
    // the two under test vary.
    const auto load = [&](const wchar_t* addressBytes, const wchar_t* littleEndian) {
        setProperty(command, L"AddrByteNum", addressBytes);
        setProperty(command, L"DataByteNum", L"1");
        setProperty(command, L"AddressLittleEndian", littleEndian);
        setProperty(command, L"DataLittleEndian", L"true");
        return command->LoadFromProperties();
    };
    // Trailing text makes the byte count invalid, while the hex form "0x2" below is accepted.
    EXPECT_EQ(load(L"2x", L"true"), E_FAIL);
    ASSERT_EQ(load(L"0x2", L"True"), S_OK);
    ASSERT_EQ(command->SaveToProperties(), S_OK);
    EXPECT_EQ(property(command, L"AddrByteNum"), L"0x2");
    EXPECT_EQ(property(command, L"AddressLittleEndian"), L"false"); // "True" leaves the flag clear
    EXPECT_EQ(property(command, L"DataLittleEndian"), L"true");
    EXPECT_EQ(IKV_ResourcePtr(command)->JoinTransaction(chaintest::transaction()), kFeatureNotConnected);

    // Handed to add together with the command, so the settings are in place when the board loads
    // and connects it. As a named variable the list keeps its elements alive for both boards
    // below.
    const std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> stored = {
        {L"AddrByteNum", L"1"}, {L"DataByteNum", L"1"}, {L"AddressLittleEndian", L"false"}, {L"DataLittleEndian", L"true"}};
    {
        RawChip chip;
        // The I2C feature is connected and named by "Raw", and still does not count: this command
        // wants one whose Name is "I2CIn".
        chip.useI2C(L"I2COther");
        chip.command(L"I2CRegisterWriteVR", L"cmd", stored);
        EXPECT_EQ(chip.lastAdd, kFeatureNotConnected);
        EXPECT_EQ(boardtest::lastErrorText(), L"Feature is not connected.");
    }
    RawChip chip;
    chip.useI2C();
    const IKV_ElectronicComponentFeaturePtr onChip = chip.command(L"I2CRegisterWriteVR", L"cmd", stored);
    ASSERT_EQ(chip.lastAdd, S_OK) << narrow(boardtest::lastErrorText());
    EXPECT_EQ(IKV_ResourcePtr(onChip)->JoinTransaction(chip.transaction()), S_OK);
    EXPECT_EQ(chip.i2c->joins, 1);
}

// The indexed-register look-ups through a register command of the chip.
class ATL_NO_VTABLE HintedCommand
    : public CKavrel::ConstructedCommand<HintedCommand, CKavrel::RegisterCommandBase, CKavrel::build::thrice> {};

// Looks for register commands from three positions: on no component, on one without a register
// command, and on one with two candidates.
TEST_F(CommandClasses, IndexedRegisterLookUps)
{
    IKV_ElectronicComponentFeaturePtr holder;
    ATL::CComObject<HintedCommand>* loose = boardtest::make<HintedCommand>(holder);
    // With no component to search, the look-up ends in a plain COM error, not in the "not found"
    // exception tested below.
    EXPECT_THROW(loose->findReadCommand(), _com_error);

    RawChip chip;
    // Reusing holder gives up its reference to the first object, so loose must not be touched from
    // here on.
    ATL::CComObject<HintedCommand>* hinted = boardtest::make<HintedCommand>(holder);
    chip.add(holder, L"hinted");
    try {
        // Caught by hand because EXPECT_THROW checks only the type, and the code and message
        // matter here. ADD_FAILURE covers the case where nothing is thrown.
        hinted->findReadCommand();
        ADD_FAILURE() << "found a read command";
    } catch (const kcl::Exception& error) {
        EXPECT_EQ(error.code(), static_cast<HRESULT>(0x80045646));
        EXPECT_EQ(error.message(), _bstr_t(L"Register read command not found"));
    }
    const IKV_ElectronicComponentFeaturePtr plain = chip.command(L"RegisterWriteByDBO", L"w1");
    const IKV_ElectronicComponentFeaturePtr preferred = chip.command(L"RegisterWriteByDBO", L"w2");
    // Both candidates match by type and name, so only "Preferred" can decide. The preferred one is
    // added second, so simply taking the first match would give the wrong object.
    for (const auto& [feature, isPreferred] : {std::pair{plain, L"false"}, std::pair{preferred, L"true"}}) {
        setProperty(feature, L"FeatureType", L"Command");
        setProperty(feature, L"Name", L"RegisterWriteByDBO");
        setProperty(feature, L"Preferred", isPreferred);
    }
    // Both sides are IKV_Command pointers. Comparing with the feature pointer directly could fail
    // for the same object, since its interfaces may lie at different addresses.
    EXPECT_EQ(hinted->findWriteCommand().GetInterfacePtr(), IKV_CommandPtr(preferred).GetInterfacePtr());
}

// The fake line plays the SMT feature here. With direction "Out" the command does not connect;
// once it is "In", connecting succeeds.
TEST_F(CommandClasses, SmtCommandsConnectToTheIncomingSmtFeature)
{
    RawChip chip;
    chip.add(chip.lineHolder, L"smt", {{L"FeatureType", L"SMT"}, {L"ProtocolDirection", L"Out"}});
    const IKV_ElectronicComponentFeaturePtr command = chip.command(L"SmtI2CRead");
    EXPECT_EQ(chip.lastAdd, kNotConnected);
    EXPECT_EQ(boardtest::lastErrorText(), L"The command is not connected");
    setProperty(chip.lineHolder, L"ProtocolDirection", L"In");
    ASSERT_EQ(command->Connect(), S_OK) << narrow(boardtest::lastErrorText());
    EXPECT_EQ(property(command, L"Connected"), L"true");
    // Connecting twice and disconnecting twice both succeed, so callers need not track the state.
    EXPECT_EQ(command->Connect(), S_OK);
    ASSERT_EQ(command->Disconnect(), S_OK);
    EXPECT_EQ(command->Disconnect(), S_OK);
    EXPECT_EQ(property(command, L"Connected"), L"false");

    // The join goes to the user messenger, which the component no longer has.
    ASSERT_EQ(command->Connect(), S_OK);
    // The command stays connected while its messenger goes away, so the failure comes from the
    // join and not from a missing Connect.
    chip.messengerHolder->Disconnect();
    EXPECT_EQ(IKV_ResourcePtr(command)->JoinTransaction(chip.transaction()), kNoMessenger);
}

// ---- ForceSA and ForceSA3 ----

const std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> kForceSa3Bytes = {
    {L"StreamForceSaSendByte", L"0x01"}, {L"I2CForceSaSendByte", L"0x3E"}, {L"ForceSaReceiveByte", L"0x3F"}};

TEST_F(CommandClasses, ForceSAPollsTheSerialLineAt19200AndRestoresItsRate)
{
    RawChip chip;
    chip.useLine();
    const IKV_CommandPtr command(chip.command(L"ForceSA"));
    ASSERT_EQ(chip.lastAdd, S_OK) << narrow(boardtest::lastErrorText());
    const auto transaction = chip.transaction();
    ASSERT_EQ(IKV_ResourcePtr(command)->JoinTransaction(transaction), S_OK);

    // The fake replies 0x3F to 0x01 only after three unanswered sends, so the fourth is the one
    // that ends the polling: four bytes written, all of them at 19200.
    chip.line->answer(0x01, 0x3F, 3);
    ASSERT_EQ(execute(command, transaction, {_variant_t(5L)}), S_OK) << narrow(boardtest::lastErrorText());
    EXPECT_EQ(chip.line->written, (std::vector<unsigned char>(4, 0x01)));
    EXPECT_EQ(chip.line->ratesAtWrite, (std::vector<long>(4, 19200)));
    // One change to the polling rate and one back to the line's own rate make up a single run.
    EXPECT_EQ(chip.line->rates, (std::vector<long>{19200, 115200}));
    BSTR name = nullptr;
    transaction->get_Name(&name);
    EXPECT_EQ(_bstr_t(name, false), _bstr_t(L"ForceSA"));
    double progress = 0;
    transaction->get_Progress(&progress);
    EXPECT_EQ(progress, 1.0);

    // A board that never answers: the run times out, three runs in all, the rate restored each time.
    chip.line->answer(0x01, 0x3F, std::nullopt);
    chip.line->rates.clear();
    // The argument is the time-out. ForceSA has three attempts and a time-out uses them all, which
    // gives three pairs of rate changes.
    EXPECT_EQ(execute(command, transaction, {_variant_t(0L)}), kTimeOut);
    EXPECT_EQ(boardtest::lastErrorText(), L"Current operation has failed due to time out.");
    EXPECT_EQ(chip.line->rates, (std::vector<long>{19200, 115200, 19200, 115200, 19200, 115200}));
    // written was not cleared after the first run, so 4 means that nothing was added.
    EXPECT_EQ(chip.line->written.size(), 4u); // a time-out of 0 sends nothing

    // A failed write ends the run with its error, after the rate is back.
    chip.line->rates.clear();
    chip.line->failWrites = E_ACCESSDENIED;
    EXPECT_EQ(execute(command, transaction, {_variant_t(5L)}), E_ACCESSDENIED);
    // A single pair of rates: unlike a time-out, a failed write is not tried again.
    EXPECT_EQ(chip.line->rates, (std::vector<long>{19200, 115200}));
}

TEST_F(CommandClasses, ForceSAPollsARawI2CFeatureWith0x3E)
{
    RawChip chip;
    chip.useI2C();
    const IKV_CommandPtr command(chip.command(L"ForceSA"));
    const auto transaction = chip.transaction();
    ASSERT_EQ(IKV_ResourcePtr(command)->JoinTransaction(transaction), S_OK);
    // Two unanswered sends and then a reply make three writes. The command runs with no arguments,
    // so it uses its own time-out.
    chip.i2c->answer(0x3E, 0x3F, 2);
    ASSERT_EQ(execute(command, transaction, {}), S_OK) << narrow(boardtest::lastErrorText());
    EXPECT_EQ(chip.i2c->written, (std::vector<unsigned char>(3, 0x3E)));
}

TEST_F(CommandClasses, ForceSA3TakesItsBytesFromArgumentsOrProperties)
{
    RawChip chip;
    chip.useLine();
    const IKV_ElectronicComponentFeaturePtr feature = chip.command(L"ForceSA3", L"cmd", kForceSa3Bytes);
    ASSERT_EQ(chip.lastAdd, S_OK) << narrow(boardtest::lastErrorText());
    const IKV_CommandPtr command(feature);
    const auto transaction = chip.transaction();
    ASSERT_EQ(IKV_ResourcePtr(command)->JoinTransaction(transaction), S_OK);

    chip.line->answer(0x55, 0xAA, 1);
    // The arguments are the time-out, the byte to send and the byte to wait for. One unanswered
    // send and one answered make the two writes below.
    ASSERT_EQ(execute(command, transaction, {_variant_t(2L), _variant_t(0x55L), _variant_t(0xAAL)}), S_OK)
        << narrow(boardtest::lastErrorText());
    EXPECT_EQ(chip.line->written, (std::vector<unsigned char>{0x55, 0x55}));

    // Two arguments: the receive byte is expected.
    chip.line->written.clear();
    chip.line->answer(0x55, 0x3F, 0);
    ASSERT_EQ(execute(command, transaction, {_variant_t(2L), _variant_t(0x55L)}), S_OK);
    EXPECT_EQ(chip.line->written, (std::vector<unsigned char>{0x55}));

    // Only a time-out: the properties' stream send byte.
    setProperty(feature, L"StreamForceSaSendByte", L"0x07");
    setProperty(feature, L"I2CForceSaSendByte", L"0x3E");
    setProperty(feature, L"ForceSaReceiveByte", L"0x3F");
    ASSERT_EQ(feature->LoadFromProperties(), S_OK) << narrow(boardtest::lastErrorText());
    chip.line->written.clear();
    chip.line->answer(0x07, 0x3F, 0);
    ASSERT_EQ(execute(command, transaction, {_variant_t(2L)}), S_OK);
    EXPECT_EQ(chip.line->written, (std::vector<unsigned char>{0x07}));

    // A reply of two bytes fails at once.
    chip.line->answer(0x07, 0x3F, 0);
    chip.line->answerTwoBytes = true;
    EXPECT_EQ(execute(command, transaction, {_variant_t(2L)}), static_cast<HRESULT>(0x80045648));
    // Put back so that the two-byte reply cannot be what fails in the steps below.
    chip.line->answerTwoBytes = false;

    // 0x100 is 256, one more than a byte can hold. The error text names the property at fault.
    setProperty(feature, L"ForceSaReceiveByte", L"0x100");
    EXPECT_EQ(feature->LoadFromProperties(), kInvalidProperty);
    EXPECT_EQ(boardtest::lastErrorText(), L"Invalid property value: ForceSaReceiveByte");

    // Failed transfers are passed on once the transaction is no longer open.
    chip.line->answer(0x07, 0x3F, std::nullopt);
    chip.line->failWrites = E_ACCESSDENIED;
    // ForceSA returned the same write error with its transaction still open; ForceSA3 is shown
    // with a closed one, so the close has to come before this run.
    transaction->Close();
    EXPECT_EQ(execute(command, transaction, {_variant_t(2L)}), E_ACCESSDENIED);
}

TEST_F(CommandClasses, ForceSA3OnI2CSendsTheI2CByteAndNeedsAChannel)
{
    RawChip chip;
    chip.useI2C();
    const IKV_CommandPtr command(chip.command(L"ForceSA3", L"cmd", kForceSa3Bytes));
    const auto transaction = chip.transaction();
    ASSERT_EQ(IKV_ResourcePtr(command)->JoinTransaction(transaction), S_OK);
    chip.i2c->answer(0x3E, 0x3F, 1);
    // Same call as on the serial line, with only a time-out. The kind of channel decides which
    // property is sent: 0x3E here, not the stream byte 0x01.
    ASSERT_EQ(execute(command, transaction, {_variant_t(2L)}), S_OK) << narrow(boardtest::lastErrorText());
    EXPECT_EQ(chip.i2c->written, (std::vector<unsigned char>{0x3E, 0x3E}));
    EXPECT_EQ(execute(command, transaction, {_variant_t(0L)}), kTimeOut);

    const IKV_CommandPtr loose(create(L"ForceSA3"));
    // The transaction is null as well, but the missing channel is reported, so that is checked
    // first.
    EXPECT_EQ(execute(loose, nullptr, {}), kNotConnected);
}

} // namespace
