// The LED/backlight cache and accessors over an I2C feature that plays the LED/backlight slave
// (a 32-bit index register at 0x10, least significant byte first, selecting a 128-byte page seen
// at 0x80-0xFF, and directly addressed registers), checked byte for byte in its access log.
#include "AccessErrors.h"
#include "LedBlCacheImp.h"
#include "LedBlMemoryAccessorImp.h"
#include "LedBlRegisterAccessorImp.h"
#include "LedBlTestValues.h"
#include "TestCommands.h"
#include "VodTestSupport.h"

#include <gtest/gtest.h>
#include <kcl/VariantArray.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

using boardtest::Array;

// Plays the slave with four pieces of state: the index that selects the page, the paged bytes, the
// directly addressed bytes and the access log. Both transfer methods log an access before they
// check its sub-address, so an access that is out of range still shows up in the log.
class ATL_NO_VTABLE LedBlSlave : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
                                 public CKavrel::CMultiDispatch<LedBlSlave, CKavrel::FeatureImp, IKV_I2C>,
                                 public CKavrel::FeatureErrorInfo {
public:
    BEGIN_COM_MAP(LedBlSlave)
        FEATURE_COM_MAP_ENTRIES()
        COM_INTERFACE_ENTRY(IKV_I2C)
    END_COM_MAP()
    BEGIN_MULTI_DISPATCH_MAP(LedBlSlave)
        FEATURE_DISPATCH_ENTRIES()
        MULTI_DISPATCH_ENTRY(IKV_I2C, IID_IKV_I2C, LIBID_CKavrel7)
    END_MULTI_DISPATCH_MAP()

    STDMETHODIMP Connect() override { setConnected(true); return S_OK; }
    STDMETHODIMP Disconnect() override { setConnected(false); return S_OK; }
    STDMETHODIMP LoadFromProperties() override { return S_OK; }
    STDMETHODIMP SaveToProperties() override { return S_OK; }

    // A plain read is not offered, so an accessor has to name the sub-address through
    // WriteThenRead for every byte.
    STDMETHODIMP Read(IKV_Transaction*, long, SAFEARRAY**) override { return E_NOTIMPL; }
    STDMETHODIMP Write(IKV_Transaction*, SAFEARRAY* data) override
    {
        const kcl::detail::VariantArrayReader message(data);
        // A message must be exactly a VT_I4 sub-address and one VT_I1 data byte; longer transfers
        // are refused, which forces byte-by-byte traffic.
        if (message.count() != 2 || V_VT(&message.at(0)) != VT_I4 || V_VT(&message.at(1)) != VT_I1)
            return E_INVALIDARG;
        const auto sub = static_cast<unsigned>(V_I4(&message.at(0)));
        // VT_I1 is signed, so a byte such as 0xA0 arrives as -96 and is turned back into 0xA0
        // here.
        const auto byte = static_cast<unsigned char>(V_I1(&message.at(1)));
        note("w", sub, byte);
        if (sub > 0xFF)
            return E_INVALIDARG;
        // Each of the four sub-addresses replaces eight bits of the index at once: writing 0x12
        // changes bits 16 to 23 and leaves the others alone.
        if (sub >= 0x10 && sub <= 0x13)
            index = (index & ~(0xFFu << (8 * (sub - 0x10)))) | (static_cast<unsigned>(byte) << (8 * (sub - 0x10)));
        else if (sub >= 0x80)
            space[spaceAddress(sub)] = byte;
        else
            direct[sub] = byte;
        return S_OK;
    }
    STDMETHODIMP WriteThenRead(IKV_Transaction*, SAFEARRAY* writeData, long readCount, SAFEARRAY** data) override
    {
        const kcl::detail::VariantArrayReader message(writeData);
        if (message.count() != 1 || V_VT(&message.at(0)) != VT_I4 || readCount != 1)
            return E_INVALIDARG;
        const auto sub = static_cast<unsigned>(V_I4(&message.at(0)));
        // The -1 marks an access without a data byte, which is logged with its sub-address alone.
        note("r", sub, -1);
        if (sub > 0xFF)
            return E_INVALIDARG;
        // Indexing a map creates missing entries as zero, so bytes that were never written read as
        // 0.
        const unsigned char byte = sub >= 0x80 ? space[spaceAddress(sub)] : direct[sub];
        kcl::detail::NewVariantArray reply(1);
        V_VT(&reply.elements()[0]) = VT_UI1;
        V_UI1(&reply.elements()[0]) = byte;
        *data = reply.release();
        return S_OK;
    }
    STDMETHODIMP SetAddress(IKV_Transaction*, long) override { return S_OK; }
    STDMETHODIMP SetFrequency(IKV_Transaction*, long) override { return S_OK; }
    STDMETHODIMP Address(long* address) override { *address = 0x50; return S_OK; }
    STDMETHODIMP Frequency(long* frequency) override { *frequency = 100; return S_OK; }

    // The byte of the paged space at the window's sub-address under the current index.
    unsigned long long spaceAddress(unsigned sub) const { return (static_cast<unsigned long long>(index) << 7) | (sub & 0x7F); }
    // The swap empties the log, so each check sees just the accesses made since the previous call.
    std::string takeLog()
    {
        std::string taken;
        taken.swap(log);
        return taken;
    }

    // Selects the 128-byte page: with index 4, sub-address 0x84 reaches byte (4 << 7) | 4 = 0x204.
    unsigned index = 0;
    // Sparse, because a 32-bit index and seven offset bits span 39 bits; the key has to be 64 bits
    // wide for the same reason.
    std::map<unsigned long long, unsigned char> space;
    std::map<unsigned, unsigned char> direct;
    std::string log;

private:
    void note(const char* kind, unsigned sub, int byte)
    {
        // The longest entry takes 15 characters and the terminator: separator, kind, a sub-address
        // of up to eight hex digits, since it is logged before its range check, and two data
        // digits.
        char text[32];
        if (byte < 0)
            snprintf(text, sizeof text, "%s%s %02X", log.empty() ? "" : "; ", kind, sub);
        else
            snprintf(text, sizeof text, "%s%s %02X %02X", log.empty() ? "" : "; ", kind, sub, byte);
        log += text;
    }
};

using ledbltest::newRegister;
using ledbltest::numbers;
using ledbltest::valueArray;

struct LedBlBoard {
    // The order matters: the accessors connect only when the I2C feature and the cache are already
    // connected, so both go on the board first.
    explicit LedBlBoard(const wchar_t* offset = nullptr)
    {
        board.setComponentProperty(L"DBObjectUID", L"ledChip");
        board.setComponentProperty(L"LedBlIndexRegister", L"LedIndex");
        // Without an offset the property is left unset, as in the memory tests.
        if (offset)
            board.setComponentProperty(L"LedBlOffset", offset);
        slave = boardtest::make<LedBlSlave>(slaveFeature);
        EXPECT_EQ(board.add(slaveFeature, L"i2c", {{L"FeatureType", L"I2C"}}), S_OK);
        boardtest::make<CKavrel::LedBlCacheImp>(cacheFeature);
        EXPECT_EQ(board.add(cacheFeature, L"cache", {{L"FeatureType", L"LedBlCache"}}), S_OK);
        boardtest::make<CKavrel::LedBlMemoryAccessorImp>(memoryFeature);
        EXPECT_EQ(board.add(memoryFeature, L"memory", {{L"StartMemory", L"0"}, {L"EndMemory", L"0xFFFF"}}), S_OK)
            << std::string(boardtest::lastErrorText().begin(), boardtest::lastErrorText().end());
        boardtest::make<CKavrel::LedBlRegisterAccessorImp>(registerFeature);
        EXPECT_EQ(board.add(registerFeature, L"registers"), S_OK);
        memory = memoryFeature;
        registers = registerFeature;
        transaction = board.transaction();
    }

    // Checks the result code itself, so an error case needs just the expected code as a third
    // argument.
    std::vector<long> read(long address, long count, HRESULT expected = S_OK)
    {
        SAFEARRAY* out = nullptr;
        EXPECT_EQ(memory->Read(transaction, address, count, &out), expected);
        return numbers(out);
    }

    boardtest::Board board;
    ATL::CComObject<LedBlSlave>* slave = nullptr;
    IKV_ElectronicComponentFeaturePtr slaveFeature, cacheFeature, memoryFeature, registerFeature;
    IKV_MemoryAccessorPtr memory;
    IKV_RegisterAccessorPtr registers;
    ATL::CComPtr<IKV_Transaction> transaction;
};

using Values = std::vector<long>;

TEST(LedBlCache, HoldsTheIndexOnlyOnceSetUntilItConnects)
{
    IKV_ElectronicComponentFeaturePtr feature;
    boardtest::make<CKavrel::LedBlCacheImp>(feature);
    const IKV_LedBlCachePtr cache(feature);
    long value = 0;
    VARIANT_BOOL initialized = VARIANT_TRUE;
    EXPECT_EQ(cache->GetIndexValue(&value), static_cast<HRESULT>(0x80045F67));
    EXPECT_EQ(boardtest::lastErrorText(), L"Internal error: the cache is not initialized");
    ASSERT_EQ(cache->IsInitialized(&initialized), S_OK);
    EXPECT_EQ(initialized, VARIANT_FALSE);
    EXPECT_EQ(cache->GetIndexValue(nullptr), E_INVALIDARG);
    EXPECT_EQ(cache->IsInitialized(nullptr), E_INVALIDARG);
    // A negative value is stored like any other, so no index value can double as a mark for "not
    // set"; that is what IsInitialized is for.
    ASSERT_EQ(cache->SetIndexValue(-5), S_OK);
    ASSERT_EQ(cache->GetIndexValue(&value), S_OK);
    EXPECT_EQ(value, -5);
    // Connecting drops a value set earlier. The slave's index is unknown at that point, and a
    // stale value would make an accessor skip a write it needs.
    ASSERT_EQ(feature->Connect(), S_OK);
    EXPECT_EQ(cache->GetIndexValue(&value), static_cast<HRESULT>(0x80045F67));
    cache->SetIndexValue(1);
    ASSERT_EQ(feature->Disconnect(), S_OK);
    // Disconnecting drops the value as well, so it can't outlive the connection.
    ASSERT_EQ(cache->IsInitialized(&initialized), S_OK);
    EXPECT_EQ(initialized, VARIANT_FALSE);
    EXPECT_EQ(ATL::CComQIPtr<ISupportErrorInfo>(feature)->InterfaceSupportsErrorInfo(IID_IKV_LedBlCache), S_FALSE);
}

TEST(LedBlMemoryAccessor, WordsGoThroughThePagedWindowByteForByte)
{
    LedBlBoard led;
    led.slave->space = {{0x200, 0x10}, {0x201, 0x11}, {0x202, 0x12}, {0x203, 0x13}, {0x204, 0xA0}, {0x205, 0xA1},
                        {0x206, 0xA2}, {0x207, 0xA3}};
    EXPECT_EQ(led.read(0x0204, 4), (Values{0xA0, 0xA1, 0xA2, 0xA3}));
    // 0x204 lies in page 4 (0x204 >> 7) at offset 4, seen at 0x84. The index goes out from its top
    // byte down to 0x10, and then the four data bytes follow.
    EXPECT_EQ(led.slave->takeLog(), "w 13 00; w 12 00; w 11 00; w 10 04; r 84; r 85; r 86; r 87");
    // 0x208 is in the same page, so the cached index saves the four index writes.
    led.read(0x0208, 4);
    EXPECT_EQ(led.slave->takeLog(), "r 88; r 89; r 8A; r 8B");
    // Transfers cover whole four-byte words: for two bytes at 0x202 the word from 0x200 is read,
    // and its last two bytes are returned.
    EXPECT_EQ(led.read(0x0202, 2), (Values{0x12, 0x13}));
    EXPECT_EQ(led.slave->takeLog(), "r 80; r 81; r 82; r 83");

    const Array one(valueArray({0x55}));
    ASSERT_EQ(led.memory->Write(led.transaction, 0x0201, one.get()), S_OK);
    // One byte is written by reading its word, changing the byte and writing all four back from
    // the top down. The start and the end of the range lie in the same word and are each handled,
    // so the sequence appears twice.
    EXPECT_EQ(led.slave->takeLog(), "r 80; r 81; r 82; r 83; w 83 13; w 82 12; w 81 55; w 80 10; "
                                    "r 80; r 81; r 82; r 83; w 83 13; w 82 12; w 81 55; w 80 10");
    // Head, tail, then the whole words between without reading them.
    const Array span(valueArray({1, 2, 3, 4, 5, 6, 7, 8}));
    // The range 0x282 to 0x289 touches three words: 1 and 2 go into the word at 0x280, 7 and 8
    // into the one at 0x288, and 3 to 6 fill the word at 0x284.
    ASSERT_EQ(led.memory->Write(led.transaction, 0x0282, span.get()), S_OK);
    EXPECT_EQ(led.slave->takeLog(), "w 13 00; w 12 00; w 11 00; w 10 05; r 80; r 81; r 82; r 83; w 83 02; w 82 01; "
                                    "w 81 00; w 80 00; r 88; r 89; r 8A; r 8B; w 8B 00; w 8A 00; w 89 08; w 88 07; "
                                    "w 87 06; w 86 05; w 85 04; w 84 03");
    // The bytes on both sides of the range are still 0, so the partial words kept what they held.
    EXPECT_EQ(led.read(0x0280, 12), (Values{0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0}));
    led.slave->takeLog();

    // A byte value above 255 would spill into its neighbours: refused before any traffic.
    const Array wide(valueArray({0x1FF}));
    EXPECT_EQ(led.memory->Write(led.transaction, 0x0200, wide.get()), E_INVALIDARG);
    EXPECT_EQ(led.slave->takeLog(), "");
}

TEST(LedBlMemoryAccessor, RangeAndConnectErrors)
{
    LedBlBoard led;
    // The last byte would be 0xFFFD + 3 = 0x10000, one past the end of the configured memory;
    // starting at 0xFFFC the same length just fits.
    led.read(0xFFFD, 4, static_cast<HRESULT>(0x80045F73));
    EXPECT_EQ(boardtest::lastErrorText(), L"Invalid address range");
    EXPECT_EQ(led.slave->takeLog(), "");
    EXPECT_EQ(led.read(0xFFFC, 4).size(), 4u);
    SAFEARRAY* out = nullptr;
    EXPECT_EQ(led.memory->Read(nullptr, 0, 1, &out), E_INVALIDARG);

    // Without the cache connected the accessor does not connect; without an index property neither.
    led.memoryFeature->Disconnect();
    led.cacheFeature->Disconnect();
    EXPECT_EQ(led.memoryFeature->Connect(), static_cast<HRESULT>(0x800455F5));
    EXPECT_EQ(boardtest::lastErrorText(), L"The command is not connected");
    // The failed Connect leaves the accessor without what a join needs, hence E_POINTER.
    EXPECT_EQ(IKV_ResourcePtr(led.memoryFeature)->JoinTransaction(led.transaction), E_POINTER);
    led.cacheFeature->Connect();
    // The cache is back but the I2C feature is gone: each of the two is required on its own.
    led.slaveFeature->Disconnect();
    EXPECT_EQ(led.memoryFeature->Connect(), static_cast<HRESULT>(0x800455F5));
    led.slaveFeature->Connect();
    ASSERT_EQ(led.memoryFeature->Connect(), S_OK) << std::string(boardtest::lastErrorText().begin(), boardtest::lastErrorText().end());
    led.memoryFeature->Disconnect();
    // The index register is looked up when connecting, so the accessor is disconnected first for
    // the new name to take effect.
    led.board.setComponentProperty(L"LedBlIndexRegister", L"NoSuchRegister");
    EXPECT_EQ(led.memoryFeature->Connect(), static_cast<HRESULT>(0x80045F75));
    EXPECT_EQ(boardtest::lastErrorText(), L"Missing index register");
}

TEST(LedBlRegisterAccessor, RegistersThroughTheWindowOrDirectly)
{
    LedBlBoard led(L"0x1000");
    // The offset 0x1000 fills the upper half of the index, and the page is counted from the
    // offset: 0x1085 - 0x1000 = 0x85 is page 1, offset 5. The key repeats that sum, with the lower
    // byte of the register at the lower address.
    led.slave->space[(((0x1000ull << 16) | 1) << 7) | 0x05] = 0x34;
    led.slave->space[(((0x1000ull << 16) | 1) << 7) | 0x06] = 0x12;
    _variant_t value;
    ASSERT_EQ(led.registers->ReadRegister(led.transaction, newRegister(0x1085, 16), &value), S_OK)
        << std::string(boardtest::lastErrorText().begin(), boardtest::lastErrorText().end());
    EXPECT_EQ(static_cast<long>(value), 0x1234);
    EXPECT_EQ(led.slave->takeLog(), "w 13 10; w 12 00; w 11 00; w 10 01; r 85; r 86");

    led.slave->direct = {{0x2A, 0x01}, {0x2B, 0x80}};
    // The `true` marks a directly addressed register: the log below shows sub-addresses 2A and 2B
    // with no index write.
    const IKV_DatabaseObjectPtr general = newRegister(0x2A, 16, true);
    ASSERT_EQ(led.registers->ReadRegister(led.transaction, general, &value), S_OK);
    EXPECT_EQ(static_cast<long>(value), 0x8001);
    ASSERT_EQ(led.registers->WriteRegister(led.transaction, general, _variant_t(0x1234L)), S_OK);
    // Reads go from the lowest byte up, writes from the highest down, so the least significant
    // byte is written last.
    EXPECT_EQ(led.slave->takeLog(), "r 2A; r 2B; w 2B 12; w 2A 34");

    // 40 bits don't fit the 32-bit value, and the refusal comes before any traffic.
    EXPECT_EQ(led.registers->ReadRegister(led.transaction, newRegister(0x1000, 40), &value), E_INVALIDARG);
    EXPECT_EQ(led.slave->takeLog(), "");

    // A register crossing a page reaches its upper bytes through the next page, not past 0xFF.
    ASSERT_EQ(led.registers->WriteRegister(led.transaction, newRegister(0x107F, 16), _variant_t(0xBEEFL)), S_OK);
    // Relative to the offset, 0x107F is the last byte of page 0 and its upper byte is the first of
    // page 1. Page 1 is still selected from the first read, so BE goes out at 80 without index
    // writes; page 0 is then selected for EF at FF.
    EXPECT_EQ(led.slave->takeLog(), "w 80 BE; w 13 10; w 12 00; w 11 00; w 10 00; w FF EF");

    // A field of a register whose bit 31 is set merges into the 32-bit pattern.
    IKV_MutableDatabaseObjectPtr field;
    field.CreateInstance(L"CKavrelDatabase7.MutableDatabaseObject");
    field->SetUid(_bstr_t(L"field"));
    field->SetProperty(_bstr_t(L"ObjectType"), _bstr_t(L"Bitfield"));
    field->SetProperty(_bstr_t(L"StartBit"), _bstr_t(L"4"));
    field->SetProperty(_bstr_t(L"EndBit"), _bstr_t(L"7"));
    field->SetReference(_bstr_t(L"Register"), newRegister(0x1100, 32));
    for (unsigned k = 0; k < 4; ++k)
        led.slave->space[(((0x1000ull << 16) | 2) << 7) | k] = k == 3 ? 0x80 : 0xA5;
    // The register holds 0x80A5A5A5, negative as a signed long. Putting 3 into bits 4 to 7 must
    // give 0x80A5A535: the lowest byte changes to 0x35 and the top byte stays 0x80.
    ASSERT_EQ(led.registers->WriteRegister(led.transaction, IKV_DatabaseObjectPtr(field), _variant_t(3L)), S_OK)
        << std::string(boardtest::lastErrorText().begin(), boardtest::lastErrorText().end());
    EXPECT_EQ(led.slave->space[(((0x1000ull << 16) | 2) << 7) | 0], 0x35);
    EXPECT_EQ(led.slave->space[(((0x1000ull << 16) | 2) << 7) | 3], 0x80);
}

} // namespace
