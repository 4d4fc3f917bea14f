// The I2C register commands through "I2CIn" over the parallel-port plug-in to the simulated
// board's I2C register chips, byte for byte on the bus: the two-byte header protocol of
// "I2CRegisterRead"/"I2CRegisterWrite" (sizes, addresses, bit fields, the offset) and the
// configurable widths and byte orders of "I2CRegisterReadVR"/"I2CRegisterWriteVR".
#include "BoardChip.h"
#include "BoardFakes.h"
#include "PluginHostTestSupport.h"
#include "RegisterFakes.h"

#include "CommandCreationStrings.h"
#include "I2CFactoryImp.h"
#include "MessengerCreationStrings.h"
#include "RegisterBytes.h"
#include "ServerTestSupport.h"
#include "transactions/ProjectTransactions.h"

#include <kcl/VariantArray.h>

#include <memory>

namespace {

using chaintest::board;
using chaintest::lastErrorText;
using chaintest::narrow;

constexpr HRESULT kInvalidValue = static_cast<HRESULT>(0x80045631);
constexpr HRESULT kUnsupportedSize = static_cast<HRESULT>(0x80045F6A);
constexpr HRESULT kUnsupportedAddress = static_cast<HRESULT>(0x80045F6B);

const std::vector<CKavrel::CreationString>& chainKeys()
{
    static const std::vector<CKavrel::CreationString> keys = [] {
        std::vector<CKavrel::CreationString> all;
        for (const auto part : {CKavrel::messengerCreationStrings(), CKavrel::commandCreationStrings()})
            all.insert(all.end(), part.begin(), part.end());
        return all;
    }();
    return keys;
}

// A register or bit-field object of the chip database (in process).
IKV_DatabaseObjectPtr databaseObject(std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> properties,
                                     IKV_DatabaseObject* holder = nullptr)
{
    CLSID classId;
    IKV_MutableDatabaseObjectPtr object;
    if (FAILED(CLSIDFromProgID(L"CKavrelDatabase7.MutableDatabaseObject", &classId)) ||
        FAILED(CoCreateInstance(classId, nullptr, CLSCTX_ALL, IID_IKV_MutableDatabaseObject,
                                reinterpret_cast<void**>(&object))))
        return nullptr;
    // The counter runs on for the whole test program, so each object gets its own uid ("reg1",
    // "reg2", ...), also when a test holds several registers and fields at once.
    static int next = 0;
    object->SetUid(_bstr_t((L"reg" + std::to_wstring(++next)).c_str()));
    for (const auto& [name, value] : properties)
        object->SetProperty(_bstr_t(name), _bstr_t(value));
    // A bit field has no address or size of its own; this reference leads from the field to the
    // register whose bits it names.
    if (holder)
        object->SetReference(_bstr_t(L"Register"), holder);
    return IKV_DatabaseObjectPtr(object);
}

// The address text is hexadecimal with or without "0x" ("2000" is reported as 8192), while bitSize
// is a decimal number of bits ("24" is reported as size 3, that is 24 / 8).
IKV_DatabaseObjectPtr registerAt(const wchar_t* address, const wchar_t* bitSize = L"8")
{
    return databaseObject({{L"ObjectType", L"Register"}, {L"Address", address}, {L"BitSize", bitSize}});
}

// Both end bits belong to the field: "4" to "6" is three bits, mask 0x70.
IKV_DatabaseObjectPtr fieldOf(IKV_DatabaseObject* holder, const wchar_t* startBit, const wchar_t* endBit)
{
    return databaseObject({{L"ObjectType", L"Bitfield"}, {L"StartBit", startBit}, {L"EndBit", endBit}, {L"Name", L"F"}},
                          holder);
}

class I2CRegistersOnBoard : public hosttest::HostTest {
protected:
    I2CRegistersOnBoard()
    {
        // The steps build on each other: the creation strings and the simulated ports are set
        // before ParPort.ckvp is loaded, the factory is created after that, the chip takes the
        // factory, and the I2CIn feature is added to the chip.
        CKavrel::setProgramCreationStrings(chainKeys());
        board("reset");
        for (const char* base : {"378", "278", "3bc", "2bc"})
            board(std::string("port ") + base + " absent");
        board("port 378 board");
        EXPECT_TRUE(load({servertest::besideTestProgram(L"ParPort.ckvp")}));
        m_factory = hosttest::createFactory<CKavrel::I2CFactoryImp>(1);
        m_chip = std::make_unique<chaintest::BoardChip>(
            m_factory, L"FeatureType I2COut protocol_UID {CD6E7074-BD96-4f54-910F-503DB2CE336D} ");
        m_i2c = m_chip->add(L"I2CIn", L"i2c", {{L"PhysicalConnector", L"conn"}, {L"I2CAddress", L"0x20"}, {L"Frequency", L"100000"},
                                             {L"FeatureType", L"I2C"}, {L"Name", L"I2CIn"}});
        m_transaction = m_transactions.createTransaction(300000);
    }
    ~I2CRegistersOnBoard() override
    {
        // The transaction is closed while the chip and its joined commands still exist. The
        // creation strings are emptied last, after the chip is gone.
        if (m_transaction)
            m_transaction->Close();
        m_chip.reset();
        CKavrel::setProgramCreationStrings({});
    }

    IKV_CommandPtr command(const wchar_t* key, const wchar_t* uid,
                           std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> properties)
    {
        // run() executes in m_transaction, so the command joins that same one here. A failed join
        // is reported but the command is still returned, because ASSERT cannot be used in a
        // function that returns a value.
        const IKV_CommandPtr added = m_chip->add(key, uid, properties);
        EXPECT_EQ(IKV_ResourcePtr(added)->JoinTransaction(m_transaction), S_OK) << narrow(lastErrorText());
        return added;
    }

    HRESULT run(const IKV_CommandPtr& command, const std::vector<_variant_t>& arguments, std::vector<_variant_t>* results = nullptr)
    {
        const chaintest::Array values(boardtest::variantArray(arguments));
        SAFEARRAY* out = nullptr;
        const HRESULT hr = command->Execute(m_transaction, values.get(), &out);
        const chaintest::Array held(out);
        if (results)
            *results = boardtest::valuesOf(out);
        return hr;
    }

    // The value a read gives (0xDEAD on failure, with the failure's text).
    unsigned long read(const IKV_CommandPtr& command, IKV_DatabaseObject* object)
    {
        std::vector<_variant_t> results;
        // The variant takes its own reference to the object, and a temporary from registerAt lives
        // until the full expression containing the call ends, so tests can pass one directly.
        const HRESULT hr = run(command, {_variant_t(static_cast<IDispatch*>(object))}, &results);
        EXPECT_EQ(hr, S_OK) << narrow(lastErrorText());
        // None of the tests expects 0xDEAD, so a failed read also fails the caller's comparison.
        // The size check keeps results[0] from being touched when the list is empty.
        if (FAILED(hr) || results.size() != 1)
            return 0xDEAD;
        EXPECT_EQ(V_VT(&results[0]), VT_UI4);
        return V_UI4(&results[0]);
    }

    HRESULT write(const IKV_CommandPtr& command, IKV_DatabaseObject* object, unsigned long value)
    {
        // The value goes on as VT_UI4, neither cut nor checked, so 0x100 for an 8-bit register
        // reaches the command and is refused there.
        return run(command, {_variant_t(static_cast<IDispatch*>(object)), _variant_t(value)});
    }

    // Members are destroyed from the last one up: m_transaction and m_i2c are released before
    // m_factory, and m_transactions, which created the transaction, goes last. New members have to
    // fit into this order.
    CKavrel::ProjectTransactions m_transactions;
    ATL::CComPtr<IUnknown> m_factory;
    std::unique_ptr<chaintest::BoardChip> m_chip;
    IKV_ElectronicComponentFeaturePtr m_i2c;
    ATL::CComPtr<IKV_Transaction> m_transaction;
};

TEST_F(I2CRegistersOnBoard, HeaderProtocolReadsAndWritesBytesAndWords)
{
    board("i2creg add 3c");
    // I2CAddress is the 8-bit form of the slave address, while the board names the chip by the
    // 7-bit form: 0x78 / 2 = 0x3C.
    const IKV_CommandPtr reader = command(L"I2CRegisterRead", L"rd", {{L"I2CAddress", L"0x78"}, {L"Frequency", L"400000"}});
    const IKV_CommandPtr writer = command(L"I2CRegisterWrite", L"wr", {{L"I2CAddress", L"0x78"}});
    board("i2creg set 3c 1a 5a");
    board("i2creg set 3c 1234 5678");
    // Asking for the log also empties it. This call drops what the setup left, and each later
    // check sees just the traffic since the previous one.
    board("i2c log");

    EXPECT_EQ(read(reader, registerAt(L"1A")), 0x5Au);
    EXPECT_EQ(read(reader, registerAt(L"0x1234", L"16")), 0x5678u);
    // The first byte joins the operation with the top five address bits, the second is the low
    // address byte. c0 reads a byte, e0 reads a word, 40 writes a byte and 60 writes a word. For
    // the word at 0x1234 that is e0 | 12 = f2, then 34. The reply 78 56 has its low byte first and
    // gives 0x5678.
    EXPECT_EQ(board("i2c log"), "3cw:c0 1a:restart;3cr:5a:stop;3cw:f2 34:restart;3cr:78 56:stop");
    // Every run leaves its own slave address and speed on the feature.
    long address = 0;
    long speed = 0;
    IKV_I2CPtr(m_i2c)->Address(&address);
    IKV_I2CPtr(m_i2c)->Frequency(&speed);
    EXPECT_EQ(address, 0x78);
    EXPECT_EQ(speed, 400000);

    ASSERT_EQ(write(writer, registerAt(L"0102", L"16"), 0xABCD), S_OK) << narrow(lastErrorText());
    // A written word goes out high byte first, ab cd, although a word that is read arrives low
    // byte first. The header is 60 | 01 = 61, then 02.
    EXPECT_EQ(board("i2c log"), "3cw:61 02 ab cd:stop");
    EXPECT_EQ(board("i2creg get 3c 102"), "abcd");
    EXPECT_EQ(board("i2creg log 3c"), "r8 001a; r16 1234; w16 0102 abcd");

    // Too large for the width: nothing is sent.
    EXPECT_EQ(write(writer, registerAt(L"10"), 0x100), kInvalidValue);
    EXPECT_EQ(lastErrorText(), L"Invalid parameter value");
    EXPECT_EQ(board("i2c log"), "");
}

TEST_F(I2CRegistersOnBoard, HeaderProtocolRefusesSizesAndAddressesAndMergesFields)
{
    board("i2creg add 3c");
    const IKV_CommandPtr reader = command(L"I2CRegisterRead", L"rd", {{L"I2CAddress", L"0x78"}});
    const IKV_CommandPtr writer = command(L"I2CRegisterWrite", L"wr", {{L"I2CAddress", L"0x78"}});
    // The offset is subtracted from the register's address before the header is built: 0x2000 -
    // 0x100 = 0x1F00, which fits, while the reader without an offset refuses 0x2000.
    const IKV_CommandPtr offsetReader =
        command(L"I2CRegisterRead", L"rd2", {{L"I2CAddress", L"0x78"}, {L"AddressOffset", L"0x100"}});
    board("i2c log");

    std::vector<_variant_t> results;
    // Five bits in the first byte and eight in the second make 13 address bits, so 0x1FFF is the
    // last address that fits.
    EXPECT_EQ(run(reader, {_variant_t(static_cast<IDispatch*>(registerAt(L"2000")))}), kUnsupportedAddress);
    EXPECT_EQ(lastErrorText(), L"Unsupported address: 8192");
    EXPECT_EQ(run(reader, {_variant_t(static_cast<IDispatch*>(registerAt(L"1A", L"24")))}), kUnsupportedSize);
    EXPECT_EQ(lastErrorText(), L"Unsupported register size 3 for register with address 1A");
    EXPECT_EQ(run(reader, {_variant_t(static_cast<IDispatch*>(databaseObject({{L"ObjectType", L"Memory"}})))}), kInvalidValue);
    EXPECT_EQ(board("i2c log"), "");
    board("i2creg set 3c 1f00 42");
    EXPECT_EQ(read(offsetReader, registerAt(L"2000")), 0x42u);
    EXPECT_EQ(board("i2c log"), "3cw:df 00:restart;3cr:42:stop");

    // Field 4..6: written 0 into 0xFF gives 0x8F; read of 0xF5 gives 7.
    const IKV_DatabaseObjectPtr holder = registerAt(L"30");
    board("i2creg set 3c 30 ff");
    ASSERT_EQ(write(writer, fieldOf(holder, L"4", L"6"), 0), S_OK) << narrow(lastErrorText());
    EXPECT_EQ(board("i2creg get 3c 30"), "8f");
    // A field write reads the register, merges and writes the whole byte back, so the bits outside
    // the field keep their value: (ff & ~70) | (0 << 4) = 8f.
    EXPECT_EQ(board("i2c log"), "3cw:c0 30:restart;3cr:ff:stop;3cw:40 30 8f:stop");
    board("i2creg set 3c 30 f5");
    // 0xF5 >> 4 is 0xF, and the field's three bits keep 0xF & 7 = 7.
    EXPECT_EQ(read(reader, fieldOf(holder, L"4", L"6")), 7u);
}

TEST_F(I2CRegistersOnBoard, IndexedRegistersGoThroughTheComponentsI2CRegisterCommands)
{
    board("i2creg add 3c");
    IKV_ElectronicComponentFeaturePtr cacheHolder;
    ATL::CComObject<boardtest::TableRegisterCache>* cache = boardtest::make<boardtest::TableRegisterCache>(cacheHolder);
    cacheHolder->put_Uid(_bstr_t(L"cache"));
    ASSERT_EQ(m_chip->chip->AddFeature(cacheHolder), S_OK);
    ASSERT_EQ(cacheHolder->Connect(), S_OK);
    m_chip->links.push_back(cacheHolder);
    const auto direct = [](const wchar_t* address) {
        return databaseObject({{L"ObjectType", L"Register"}, {L"Address", address}, {L"BitSize", L"8"}, {L"access", L"rw"}});
    };
    // The keys are the same texts as IndexRegister and DataRegister of the indexed object below.
    // Both entries are plain "rw" registers, which can be accessed directly.
    cache->byAddress.emplace(L"40", direct(L"40"));
    cache->byAddress.emplace(L"41", direct(L"41"));
    // Both commands carry a FeatureType and a Name by which they can be found on the chip. Even an
    // indexed read needs the writer, because the index must be written first.
    const IKV_CommandPtr reader = command(L"I2CRegisterRead", L"rd",
                                          {{L"I2CAddress", L"0x78"}, {L"FeatureType", L"Command"}, {L"Name", L"I2CRegisterRead"}});
    const IKV_CommandPtr writer = command(L"I2CRegisterWrite", L"wr",
                                          {{L"I2CAddress", L"0x78"}, {L"FeatureType", L"Command"}, {L"Name", L"I2CRegisterWrite"}});
    const IKV_DatabaseObjectPtr indexed = databaseObject(
        {{L"ObjectType", L"Register"}, {L"access", L"indexed"}, {L"Address", L"40.3"}, {L"IndexRegister", L"40"},
         {L"DataRegister", L"41"}, {L"BitSize", L"8"}});
    // The value is put straight into 41, so reading 0xC3 alone would not show that the index was
    // sent; the bus log does.
    board("i2creg set 3c 41 c3");
    board("i2c log");

    // Index 3 into 0x40, then the data register read (the read reaching the command itself).
    EXPECT_EQ(read(reader, indexed), 0xC3u);
    EXPECT_EQ(board("i2c log"), "3cw:40 40 03:stop;3cw:c0 41:restart;3cr:c3:stop");
    ASSERT_EQ(write(writer, indexed, 0x5E), S_OK) << narrow(lastErrorText());
    // The index is sent again although the read before it already wrote 3: each indexed access
    // writes its own.
    EXPECT_EQ(board("i2c log"), "3cw:40 40 03:stop;3cw:40 41 5e:stop");
    EXPECT_EQ(board("i2creg get 3c 41"), "5e");
}

TEST_F(I2CRegistersOnBoard, ConfigurableWidthsAndByteOrders)
{
    board("i2creg add-wide 3d 2 2 be le");
    board("i2creg add-wide 3e 2 2 le le");
    board("i2creg add-wide 3f 1 2 be be");
    const auto vr = [&](const wchar_t* key, const wchar_t* uid, const wchar_t* addressBytes, const wchar_t* dataBytes,
                        const wchar_t* addressLittle, const wchar_t* dataLittle) {
        return command(key, uid, {{L"AddrByteNum", addressBytes}, {L"DataByteNum", dataBytes},
                                  {L"AddressLittleEndian", addressLittle}, {L"DataLittleEndian", dataLittle}});
    };
    const IKV_CommandPtr bigAddress = vr(L"I2CRegisterReadVR", L"rd", L"2", L"2", L"false", L"true");
    const IKV_CommandPtr littleAddress = vr(L"I2CRegisterReadVR", L"rd2", L"2", L"2", L"true", L"true");
    const IKV_CommandPtr narrow1 = vr(L"I2CRegisterReadVR", L"rd3", L"1", L"1", L"false", L"true");
    const IKV_CommandPtr bigData = vr(L"I2CRegisterWriteVR", L"wr", L"1", L"2", L"false", L"false");
    // These commands get no I2CAddress and talk to the slave the feature was last set to, so the
    // chip has to be selected before it is used. "3d" becomes 0x3D * 2 = 0x7A. A failed ASSERT
    // leaves this lambda, not the test.
    const auto onSlave = [&](const char* address7) {
        ASSERT_EQ(IKV_I2CPtr(m_i2c)->SetAddress(m_transaction, std::stoi(address7, nullptr, 16) * 2), S_OK);
    };
    board("i2creg set 3d 1234 5678");
    board("i2creg set 3e 1234 9abc");
    board("i2c log");

    onSlave("3d");
    // BitSize is 8 here, yet two bytes are read: DataByteNum sets the width.
    EXPECT_EQ(read(bigAddress, registerAt(L"0x1234")), 0x5678u);
    EXPECT_EQ(board("i2c log"), "3dw:12 34:restart;3dr:78 56:stop");
    onSlave("3e");
    EXPECT_EQ(read(littleAddress, registerAt(L"0x1234")), 0x9ABCu);
    EXPECT_EQ(board("i2c log"), "3ew:34 12:restart;3er:bc 9a:stop");

    // One address byte: 0x1234 is refused before anything is sent; the value's maximum is 255.
    EXPECT_EQ(run(narrow1, {_variant_t(static_cast<IDispatch*>(registerAt(L"0x1234")))}), E_INVALIDARG);
    EXPECT_EQ(lastErrorText(), L"Invalid parameter.");
    EXPECT_EQ(board("i2c log"), "");
    SAFEARRAY* outputs = nullptr;
    // The description follows the loaded DataByteNum, without a successful run: one byte gives 2^8
    // - 1 = 255.
    ASSERT_EQ(narrow1->GetOutputDescriptions(&outputs), S_OK);
    const chaintest::Array heldOutputs(outputs);
    double maximum = 0;
    IKV_ValueDescriptionPtr(V_DISPATCH(&boardtest::valuesOf(outputs)[0]))->get_MaxValue(&maximum);
    EXPECT_EQ(maximum, 255.0);

    // A big-endian value: 0x1234 goes out as 12 34.
    onSlave("3f");
    ASSERT_EQ(write(bigData, registerAt(L"0x20"), 0x1234), S_OK) << narrow(lastErrorText());
    EXPECT_EQ(board("i2c log"), "3fw:20 12 34:stop");
    EXPECT_EQ(board("i2creg get 3f 20"), "1234");

    // A field of the command's own register read: 4..7 of 0xA5 is 0xA.
    onSlave("3d");
    board("i2creg set 3d 40 a5");
    // The two-byte register holds 0x00A5; 0xA5 >> 4 = 0xA, and the four bits of the field keep all
    // of it.
    EXPECT_EQ(read(bigAddress, fieldOf(registerAt(L"0x40"), L"4", L"7")), 0xAu);
}

TEST_F(I2CRegistersOnBoard, ConfigurableWidthFieldWritesMergeIntoTheRegisterReadByDBOValue)
{
    board("i2creg add-wide 3d 1 1 be le");
    // The list's backing array lives as long as this variable, so it can be passed on by name; a
    // list returned from a function would refer to an array that is already gone.
    const std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> widths = {
        {L"AddrByteNum", L"1"}, {L"DataByteNum", L"1"}, {L"AddressLittleEndian", L"false"}, {L"DataLittleEndian", L"true"}};
    const IKV_CommandPtr writer = command(L"I2CRegisterWriteVR", L"wr", widths);
    ASSERT_EQ(IKV_I2CPtr(m_i2c)->SetAddress(m_transaction, 0x7A), S_OK); // the chip at 3d
    const IKV_DatabaseObjectPtr holder = registerAt(L"0x10");
    board("i2creg set 3d 10 10");
    board("i2c log");

    // No "RegisterReadByDBO" on the component: E_POINTER before anything is sent.
    EXPECT_EQ(write(writer, fieldOf(holder, L"0", L"0"), 3), E_POINTER);
    EXPECT_EQ(board("i2c log"), "");

    // A register read of that name (here one of the same chip over I2C).
    const IKV_CommandPtr registerRead = m_chip->add(
        L"I2CRegisterReadVR", L"dbo",
        {{L"AddrByteNum", L"1"}, {L"DataByteNum", L"1"}, {L"AddressLittleEndian", L"false"}, {L"DataLittleEndian", L"true"},
         {L"Name", L"RegisterReadByDBO"}, {L"FeatureType", L"Command"}});
    // The writer was added and joined before this command existed, and the test does not connect
    // it again, so the lookup by name takes place when the write runs.
    ASSERT_EQ(IKV_ResourcePtr(registerRead)->JoinTransaction(m_transaction), S_OK);
    // 3 into field 0..0 of 0x10: the value is cut to the field, so bit 1 stays clear.
    ASSERT_EQ(write(writer, fieldOf(holder, L"0", L"0"), 3), S_OK) << narrow(lastErrorText());
    EXPECT_EQ(board("i2creg get 3d 10"), "11");
    EXPECT_EQ(board("i2c log"), "3dw:10:restart;3dr:10:stop;3dw:10 11:stop");
}

TEST(RegisterBytes, BytesToValueInBothOrders)
{
    SAFEARRAY* bytes = boardtest::variantArray({_variant_t(0x12L), _variant_t(0x34L)});
    const chaintest::Array held(bytes);
    // With true the first byte is the lowest, 0x12 + (0x34 << 8) = 0x3412; with false it is the
    // highest.
    EXPECT_EQ(CKavrel::bytesToValue(bytes, true), 0x3412u);
    EXPECT_EQ(CKavrel::bytesToValue(bytes, false), 0x1234u);
    const chaintest::Array none(boardtest::variantArray({}));
    EXPECT_EQ(CKavrel::bytesToValue(none.get(), true), 0u);
    // Beyond four bytes the shifts wrap: the fifth byte folds onto the lowest.
    const chaintest::Array five(boardtest::variantArray(
        {_variant_t(1L), _variant_t(0L), _variant_t(0L), _variant_t(0L), _variant_t(0x80L)}));
    // The fifth byte's shift of 32 counts as 0. 0x01 and 0x80 have no bit in common, so 0x81 shows
    // that both bytes are in the result.
    EXPECT_EQ(CKavrel::bytesToValue(five.get(), true), 0x81u);
}

} // namespace
