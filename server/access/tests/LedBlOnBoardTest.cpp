// The LED/backlight cache and accessors over "I2CIn" on the parallel-port plug-in to the
// simulated board's LED/backlight slave (index register at 0x10), checked byte for byte in the
// slave's access log.
#include "AccessCreationStrings.h"
#include "BoardChip.h"
#include "LedBlTestValues.h"
#include "MessengerCreationStrings.h"
#include "PluginHostTestSupport.h"
#include "VodTestSupport.h"

#include "I2CFactoryImp.h"
#include "ServerTestSupport.h"

#include <kcl/VariantArray.h>

// Runs the paged memory and register accessors against a simulated slave and compares every bus
// byte with an expected log. The fixture builds the whole chain for each test: chip database,
// board, plug-in, chip component, then the accessors, with one transaction shared by the calls. An
// address is split into a page of 0x80 bytes, selected through the four-byte index register, and
// an offset into the window at 0x80 to 0xFF. The cache remembers the selected page, so the tests
// depend on the order of their transfers: a page already selected causes no index writes. Reading
// the slave's log also empties it, so each expected string holds just the traffic since the
// previous log call.
_COM_SMARTPTR_TYPEDEF(IKV_LedBlCache, IID_IKV_LedBlCache);

namespace {

using chaintest::Array;
using chaintest::board;
using chaintest::narrow;

constexpr wchar_t kI2CFilter[] = L"FeatureType I2COut protocol_UID {CD6E7074-BD96-4f54-910F-503DB2CE336D} ";

// The chip database that names the component's index register; mapped once per process, so
// every test points the application data folder back at it.
class LedChipDatabase : public testing::Environment {
public:
    static std::string folder;

    // Google Test calls this once before the first test, so the folder path is ready when the
    // fixture constructors read it.
    void SetUp() override
    {
        auto* appData = new cmn::testing::TempFolder; // kept: the database stays mapped
        folder = appData->path();
        const std::string repository = appData->file("Repository");
        CreateDirectoryA(repository.c_str(), nullptr);
        // The fixture refers to these objects in two ways: the component by its uid "ledChip", the
        // register by its Name "LedIndex".
        vod::testing::writeFile(repository + "\\ledbl.xml", vod::testing::database("DbLedBl", R"(
            <object uid="ledChip"><property name="ObjectType">ElectronicComponent</property></object>
            <object uid="ledIndex"><property name="ObjectType">Register</property><property name="Name">LedIndex</property>
              <property name="Address">0x10</property></object>
            )"));
        _putenv_s("KAVREL_APPDATA_FOLDER", folder.c_str());
    }
};

std::string LedChipDatabase::folder;

// Registered during static initialization, which comes before the tests run; Google Test takes
// ownership of the object.
testing::Environment* const ledChipDatabase = testing::AddGlobalTestEnvironment(new LedChipDatabase);

using ledbltest::newRegister;
using ledbltest::numbers;
using ledbltest::valueArray;

using Values = std::vector<long>;

class LedBlOnBoard : public hosttest::HostTest {
protected:
    LedBlOnBoard()
    {
        for (const auto part : {CKavrel::messengerCreationStrings(), CKavrel::accessCreationStrings()})
            m_keys.insert(m_keys.end(), part.begin(), part.end());
        CKavrel::setProgramCreationStrings(m_keys);
        _putenv_s("KAVREL_APPDATA_FOLDER", LedChipDatabase::folder.c_str());
        board("reset");
        // Every other port is made absent, so 0x378 is the one port with the board behind it.
        for (const char* base : {"378", "278", "3bc", "2bc"})
            board(std::string("port ") + base + " absent");
        board("port 378 board");
        board("i2c add ledbl 40 10");
        EXPECT_TRUE(load({servertest::besideTestProgram(L"ParPort.ckvp")}));
        m_factory = hosttest::createFactory<CKavrel::I2CFactoryImp>(1);
        m_chip = std::make_unique<chaintest::BoardChip>(m_factory, kI2CFilter);
        const IKV_PropertiesPtr component(m_chip->component);
        // The component's properties are set before the accessors are added below. The offset
        // 0x1000 is what the register tests see subtracted from a register's address.
        component->SetProperty(_bstr_t(L"DBObjectUID"), _bstr_t(L"ledChip"));
        component->SetProperty(_bstr_t(L"LedBlIndexRegister"), _bstr_t(L"LedIndex"));
        component->SetProperty(_bstr_t(L"LedBlOffset"), _bstr_t(L"0x1000"));
        // 0x80 is the slave's seven-bit address 0x40 shifted left by one, the form that leaves bit
        // 0 for the read/write flag.
        m_chip->add(L"I2CIn", L"i2c", {{L"PhysicalConnector", L"conn"}, {L"I2CAddress", L"0x80"},
                                       {L"Frequency", L"100000"}, {L"FeatureType", L"I2C"}});
        cache = m_chip->add(L"LedBlCache", L"cache", {{L"FeatureType", L"LedBlCache"}});
        memory = m_chip->add(L"LedBlMemoryAccessor", L"memory", {{L"StartMemory", L"0"}, {L"EndMemory", L"0xFFFF"}});
        registers = m_chip->add(L"LedBlRegisterAccessor", L"registers", {});
        transaction = hosttest::FakeTransaction::create(3);
        EXPECT_EQ(IKV_ResourcePtr(memory)->JoinTransaction(transaction), S_OK) << narrow(chaintest::lastErrorText());
    }
    ~LedBlOnBoard() override
    {
        // Members are destroyed only after this body, so without the explicit reset the chip would
        // still exist when the creation strings are cleared.
        m_chip.reset();
        CKavrel::setProgramCreationStrings({});
    }

    // Reads and checks the result code; numbers() frees the array and gives an empty list for a
    // null one, so a refused read needs no separate path.
    Values read(long address, long count, HRESULT expected = S_OK)
    {
        SAFEARRAY* out = nullptr;
        EXPECT_EQ(memory->Read(transaction, address, count, &out), expected) << narrow(chaintest::lastErrorText());
        return numbers(out);
    }
    HRESULT write(long address, std::initializer_list<long> bytes)
    {
        const Array data(valueArray(bytes));
        return memory->Write(transaction, address, data.get());
    }

    IKV_LedBlCachePtr cache;
    IKV_MemoryAccessorPtr memory;
    IKV_RegisterAccessorPtr registers;
    ATL::CComPtr<IKV_Transaction> transaction;

private:
    std::vector<CKavrel::CreationString> m_keys;
    ATL::CComPtr<IUnknown> m_factory;
    std::unique_ptr<chaintest::BoardChip> m_chip;
};

TEST_F(LedBlOnBoard, MemoryWordsGoThroughThePagedWindow)
{
    // Preset to the opposite of the expected answer, so the check fails if the call leaves it
    // untouched.
    VARIANT_BOOL initialized = VARIANT_TRUE;
    ASSERT_EQ(cache->IsInitialized(&initialized), S_OK);
    EXPECT_EQ(initialized, VARIANT_FALSE);
    board("ledbl set 40 4 0 10 11 12 13 a0 a1 a2 a3");
    // 0x0204 is 4 * 0x80 + 4: page 4, offset 4, hence window address 0x84.
    EXPECT_EQ(read(0x0204, 4), (Values{0xA0, 0xA1, 0xA2, 0xA3}));
    // The index goes out from its highest byte at 0x13 down to 0x10, before the first data byte is
    // read.
    EXPECT_EQ(board("ledbl log 40"), "w 13 00; w 12 00; w 11 00; w 10 04; r 84; r 85; r 86; r 87");
    long index = 0;
    ASSERT_EQ(cache->GetIndexValue(&index), S_OK);
    EXPECT_EQ(index, 4);
    read(0x0208, 4);
    EXPECT_EQ(board("ledbl log 40"), "r 88; r 89; r 8a; r 8b");
    // Two bytes from the middle of a word still cost a read of the whole word; bytes 2 and 3 of it
    // are returned.
    EXPECT_EQ(read(0x0202, 2), (Values{0x12, 0x13}));
    EXPECT_EQ(board("ledbl log 40"), "r 80; r 81; r 82; r 83");

    // One byte inside a word: the word read and written back twice, only its byte 1 changed.
    ASSERT_EQ(write(0x0201, {0xF5}), S_OK) << narrow(chaintest::lastErrorText());
    EXPECT_EQ(board("ledbl log 40"), "r 80; r 81; r 82; r 83; w 83 13; w 82 12; w 81 f5; w 80 10; "
                                     "r 80; r 81; r 82; r 83; w 83 13; w 82 12; w 81 f5; w 80 10");
    EXPECT_EQ(board("ledbl get 40 4 0 4"), "10 f5 12 13");

    // One byte past the end: refused before any traffic.
    read(0xFFFD, 4, static_cast<HRESULT>(0x80045F73));
    EXPECT_EQ(chaintest::lastErrorText(), L"Invalid address range");
    EXPECT_EQ(board("ledbl log 40"), "");
}

TEST_F(LedBlOnBoard, AFailedIndexWriteLeavesTheCacheAsItWas)
{
    read(0x0204, 4);
    board("ledbl log 40");
    // The slave refuses its address, so the write selecting page 8 (0x0400 / 0x80) fails.
    board("i2c nack 40 address");
    SAFEARRAY* out = nullptr;
    EXPECT_TRUE(FAILED(memory->Read(transaction, 0x0400, 4, &out)));
    board("i2c nack 40 off");
    long index = 0;
    ASSERT_EQ(cache->GetIndexValue(&index), S_OK);
    EXPECT_EQ(index, 4);
    board("ledbl log 40");
    // Had the cache taken page 8 from the failed attempt, this read would skip the index writes
    // and fetch bytes of page 4 instead.
    read(0x0400, 4);
    EXPECT_EQ(board("ledbl log 40"), "w 13 00; w 12 00; w 11 00; w 10 08; r 80; r 81; r 82; r 83");
}

TEST_F(LedBlOnBoard, RegistersThroughTheWindowOrDirectly)
{
    board("ledbl set 40 10000001 5 34 12");
    _variant_t value;
    ASSERT_EQ(registers->ReadRegister(transaction, newRegister(0x1085, 16), &value), S_OK)
        << narrow(chaintest::lastErrorText());
    EXPECT_EQ(static_cast<long>(value), 0x1234);
    // 0x1085 less the offset 0x1000 is 0x85: page 1, offset 5. The index also carries 0x10000000,
    // which the memory accessor's indexes above do not. The low byte comes first, so 34 12 reads
    // as 0x1234.
    EXPECT_EQ(board("ledbl log 40"), "w 13 10; w 12 00; w 11 00; w 10 01; r 85; r 86");

    board("ledbl direct 40 2a 2a 2b");
    // A general register is reached at its own address 0x2A, with no index write and no window.
    const IKV_DatabaseObjectPtr general = newRegister(0x2A, 16, true);
    ASSERT_EQ(registers->ReadRegister(transaction, general, &value), S_OK);
    EXPECT_EQ(static_cast<long>(value), 0x2B2A);
    ASSERT_EQ(registers->WriteRegister(transaction, general, _variant_t(0xC3A5L)), S_OK) << narrow(chaintest::lastErrorText());
    // Reading goes upwards from the low byte, writing downwards from the high byte.
    EXPECT_EQ(board("ledbl log 40"), "r 2a; r 2b; w 2b c3; w 2a a5");
    EXPECT_EQ(board("ledbl direct-get 40 2a 2"), "a5 c3");

    // A 40-bit register is refused before anything reaches the bus.
    EXPECT_EQ(registers->ReadRegister(transaction, newRegister(0x1000, 40), &value), E_INVALIDARG);
    EXPECT_EQ(board("ledbl log 40"), "");

    // A register crossing a page: its upper byte through the next page.
    ASSERT_EQ(registers->WriteRegister(transaction, newRegister(0x107F, 16), _variant_t(0xBEEFL)), S_OK)
        << narrow(chaintest::lastErrorText());
    // 0x107F is offset 0x7F of page 0, so its upper byte lies at offset 0 of page 1. That byte is
    // written first and needs no index write, because page 1 is still selected from the first
    // read; then page 0 is selected for the low byte at 0xFF.
    EXPECT_EQ(board("ledbl log 40"), "w 80 be; w 13 10; w 12 00; w 11 00; w 10 00; w ff ef");
    EXPECT_EQ(board("ledbl get 40 10000000 7f 2"), "ef be");
    EXPECT_EQ(board("ledbl index 40"), "10000000");
}

} // namespace
