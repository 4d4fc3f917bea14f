// The register accessor over a messenger on the real DDC2Bi chain (DDC2BI3 over DDCIn over the
// parallel-port plug-in) to the simulated board's DDC/CI chip, checked byte for byte in what
// the chip's firmware received.
#include "AccessCreationStrings.h"
#include "BoardChip.h"
#include "MessengerCreationStrings.h"
#include "PluginHostTestSupport.h"

#include "DDCFactoryImp.h"
#include "ServerTestSupport.h"

#include <kcl/VariantArray.h>

namespace {

using chaintest::board;
using chaintest::narrow;

constexpr wchar_t kDDCFilter[] = L"FeatureType DDCOut protocol_UID {D2EEAEDD-7160-45cb-8F5C-1AD1CB5914EA} ";

IKV_DatabaseObjectPtr newObject(const wchar_t* uid, std::initializer_list<std::pair<const wchar_t*, std::wstring>> properties)
{
    IKV_MutableDatabaseObjectPtr object;
    object.CreateInstance(L"CKavrelDatabase7.MutableDatabaseObject");
    EXPECT_TRUE(object != nullptr);
    object->SetUid(_bstr_t(uid));
    for (const auto& [name, value] : properties)
        object->SetProperty(_bstr_t(name), _bstr_t(value.c_str()));
    return IKV_DatabaseObjectPtr(object);
}

IKV_DatabaseObjectPtr chipRegister(const wchar_t* name, unsigned address, int bitSize)
{
    return newObject(name, {{L"ObjectType", L"Register"}, {L"Address", std::to_wstring(address)},
                            {L"BitSize", std::to_wstring(bitSize)}});
}

// Builds the VARIANT array a client passes to the accessor. The temporary smart pointer adds a
// reference and Detach() leaves it to the element, so destroying the array releases that reference
// and not the one the caller's vector holds.
SAFEARRAY* objectList(const std::vector<IKV_DatabaseObjectPtr>& objects)
{
    kcl::detail::NewVariantArray array(static_cast<long>(objects.size()));
    for (size_t i = 0; i < objects.size(); ++i) {
        V_VT(&array.elements()[i]) = VT_DISPATCH;
        V_DISPATCH(&array.elements()[i]) = IKV_DatabaseObjectPtr(objects[i]).Detach();
    }
    return array.release();
}

// A null array gives an empty list, so a call that returned no array shows up as a difference in
// the values and not as a crash.
std::vector<long> numbers(SAFEARRAY* array)
{
    std::vector<long> values;
    const chaintest::Array held(array);
    if (!array)
        return values;
    const kcl::detail::VariantArrayReader reader(array);
    for (long i = 0; i < reader.count(); ++i)
        values.push_back(static_cast<long>(_variant_t(reader.at(i))));
    return values;
}

class AccessOnBoardTest : public hosttest::HostTest {
protected:
    // Sets up the whole chain before each test. The creation strings are registered first, then
    // the simulated ports are described, and only then are the plug-in loaded and the features
    // built on top of it.
    AccessOnBoardTest()
    {
        for (const auto part : {CKavrel::messengerCreationStrings(), CKavrel::accessCreationStrings()})
            m_keys.insert(m_keys.end(), part.begin(), part.end());
        CKavrel::setProgramCreationStrings(m_keys);
        board("reset");
        // All four port bases are declared absent before 378 gets the board, so the plug-in is
        // loaded with one port present.
        for (const char* base : {"378", "278", "3bc", "2bc"})
            board(std::string("port ") + base + " absent");
        board("port 378 board");
        board("chip add 37");
        EXPECT_TRUE(load({servertest::besideTestProgram(L"ParPort.ckvp")}));
        m_factory = hosttest::createFactory<CKavrel::DDCFactoryImp>(0);
        m_chip = std::make_unique<chaintest::BoardChip>(m_factory, kDDCFilter);
        // The features refer to each other by uid: "ddcin" names the connector "conn", and
        // "ddc2bi" names "ddcin" as its dependency. They are added in that order, each after the
        // one it names.
        m_chip->add(L"DDCIn", L"ddcin", {{L"PhysicalConnector", L"conn"}});
        messenger = m_chip->add(L"DDC2BI3", L"ddc2bi", {{L"Dependency", L"ddcin"}, {L"DDC2BI3PollingTime", L"5"},
                                                         {L"FeatureType", L"Messenger"}, {L"User", L"true"}});
        const IKV_ElectronicComponentFeaturePtr feature = m_chip->add(L"RegAccessorMsgr", L"acc", {});
        accessor = feature;
        transaction = hosttest::FakeTransaction::create(7);
        EXPECT_EQ(IKV_ResourcePtr(feature)->JoinTransaction(transaction), S_OK) << narrow(chaintest::lastErrorText());
        // Drops whatever the setup sent to the chip, so the logs compared in the tests hold the
        // requests of the test alone.
        board("chip log 37 clear");
    }
    ~AccessOnBoardTest() override
    {
        // The chip goes before the creation strings are emptied, the reverse of the order in the
        // constructor.
        m_chip.reset();
        CKavrel::setProgramCreationStrings({});
    }

    HRESULT read(const std::vector<IKV_DatabaseObjectPtr>& objects, std::vector<long>& values)
    {
        const chaintest::Array list(objectList(objects));
        SAFEARRAY* out = nullptr;
        const HRESULT hr = accessor->ReadRegisters(transaction, list.get(), &out);
        values = numbers(out);
        return hr;
    }
    std::wstring property(const wchar_t* name)
    {
        BSTR value = nullptr;
        if (FAILED(IKV_PropertiesPtr(accessor)->GetProperty(_bstr_t(name), &value)))
            return L"<none>";
        // The false makes the _bstr_t take over the returned BSTR without a copy, so it is freed
        // here once the text is in the wstring.
        return static_cast<const wchar_t*>(_bstr_t(value, false));
    }

    IKV_MessengerPtr messenger;
    IKV_RegisterAccessorPtr accessor;
    ATL::CComPtr<IKV_Transaction> transaction;

private:
    std::vector<CKavrel::CreationString> m_keys;
    ATL::CComPtr<IUnknown> m_factory;
    std::unique_ptr<chaintest::BoardChip> m_chip;
};

// Checks the address width, the byte order and the error results on single registers. The width
// stays on the accessor as "MaxAddressByteNum" between calls, so the steps depend on their order.
TEST_F(AccessOnBoardTest, RequestsReachTheChipByteForByte)
{
    board("chip set 37 12 5a");
    board("chip set 37 1234 ab cd");
    std::vector<long> values;
    ASSERT_EQ(read({chipRegister(L"R12", 0x12, 8), chipRegister(L"R1234", 0x1234, 16)}, values), S_OK)
        << narrow(chaintest::lastErrorText());
    // Both registers travel in one read at width 2, the width 0x1234 needs: 00 12 with one byte,
    // then 12 34 with two. The short address is padded to the common width.
    EXPECT_EQ(board("chip log 37"), "46 02 00 12 01 12 34 02");
    EXPECT_EQ(values, (std::vector<long>{0x5A, 0xABCD}));
    EXPECT_EQ(property(L"MaxAddressByteNum"), L"2");
    // A width wider than the address is kept: 0x12 now goes out as 00 00 12.
    IKV_PropertiesPtr(accessor)->SetProperty(_bstr_t(L"MaxAddressByteNum"), _bstr_t(L"3"));
    _variant_t value;
    board("chip log 37 clear");
    ASSERT_EQ(accessor->ReadRegister(transaction, chipRegister(L"R12", 0x12, 8), &value), S_OK);
    EXPECT_EQ(board("chip log 37"), "46 03 00 00 12 01");

    const IKV_DatabaseObjectPtr r20 = chipRegister(L"R20", 0x20, 16);
    // The width does not shrink by itself. Without this the write would still carry the address
    // 0x20 in three bytes, and the expected bytes below would not match.
    IKV_PropertiesPtr(accessor)->SetProperty(_bstr_t(L"MaxAddressByteNum"), _bstr_t(L"1"));
    board("chip log 37 clear");
    ASSERT_EQ(accessor->WriteRegister(transaction, r20, _variant_t(0x1234L)), S_OK) << narrow(chaintest::lastErrorText());
    EXPECT_EQ(board("chip log 37"), "47 01 20 02 12 34");
    EXPECT_EQ(board("chip get 37 20 2"), "12 34");
    // The fault is set again before each call. A refusal gives 0x80045649, while an answer of the
    // wrong length or with a wrong first byte gives 0x80045648.
    board("chip fault 37 nak 1");
    EXPECT_EQ(accessor->WriteRegister(transaction, r20, _variant_t(1L)), static_cast<HRESULT>(0x80045649));
    board("chip fault 37 wronglength 1");
    EXPECT_EQ(accessor->WriteRegister(transaction, r20, _variant_t(1L)), static_cast<HRESULT>(0x80045648));
    board("chip fault 37 wrongfirst 1");
    EXPECT_EQ(accessor->ReadRegister(transaction, r20, &value), static_cast<HRESULT>(0x80045648));
}

// Checks that a bit field is read and written through its register, and that a list mixing
// registers and fields returns its values in the caller's order.
TEST_F(AccessOnBoardTest, FieldsAndListsKeepTheirOrder)
{
    const IKV_DatabaseObjectPtr r30 = chipRegister(L"R30", 0x30, 8);
    IKV_MutableDatabaseObjectPtr field;
    field.CreateInstance(L"CKavrelDatabase7.MutableDatabaseObject");
    field->SetUid(_bstr_t(L"R30.High"));
    field->SetProperty(_bstr_t(L"ObjectType"), _bstr_t(L"Bitfield"));
    field->SetProperty(_bstr_t(L"StartBit"), _bstr_t(L"4"));
    field->SetProperty(_bstr_t(L"EndBit"), _bstr_t(L"7"));
    // The field has no address of its own; this reference leads to the register that holds it.
    field->SetReference(_bstr_t(L"Register"), r30);
    const IKV_DatabaseObjectPtr high(field);

    board("chip set 37 30 a5");
    _variant_t value;
    // Bits 4 to 7 of 0xA5 are 0xA.
    ASSERT_EQ(accessor->ReadRegister(transaction, high, &value), S_OK) << narrow(chaintest::lastErrorText());
    EXPECT_EQ(static_cast<long>(value), 0xA);
    // Writing 3 replaces the upper four bits only: 0xA5 becomes 0x35, so the 5 in the lower bits
    // must survive.
    ASSERT_EQ(accessor->WriteRegister(transaction, high, _variant_t(3L)), S_OK);
    EXPECT_EQ(board("chip get 37 30 1"), "35");

    // Two bytes from address 0x31 on: 0x31 holds 1 and 0x32 holds 2.
    board("chip set 37 31 01 02");
    board("chip log 37 clear");
    std::vector<long> values;
    ASSERT_EQ(read({chipRegister(L"R31", 0x31, 8), high, chipRegister(L"R32", 0x32, 8)}, values), S_OK);
    // The field in the middle splits the list into three messages, sent in list order. Its value 3
    // comes from the 0x35 written above.
    EXPECT_EQ(board("chip log 37"), "46 01 31 01; 46 01 30 01; 46 01 32 01");
    EXPECT_EQ(values, (std::vector<long>{1, 3, 2}));
}

// Checks the splitting against the limits the messenger itself reports, so the number of registers
// follows from them and is not fixed here.
TEST_F(AccessOnBoardTest, ACallSplitsAtTheMessengersLimits)
{
    long maxSend = 0;
    long maxReceive = 0;
    ASSERT_EQ(messenger->MaxSendSize(&maxSend), S_OK);
    ASSERT_EQ(messenger->MaxReceiveSize(&maxReceive), S_OK);
    // One-byte registers at one-byte addresses: two request bytes and one reply byte each.
    const long perRequest = std::min((maxSend - 2) / 2, maxReceive - 2);
    ASSERT_GT(perRequest, 0);
    // Two full messages and one register more, which makes three messages.
    const long count = perRequest * 2 + 1;
    std::vector<IKV_DatabaseObjectPtr> registers;
    std::string expected;
    for (long i = 0; i < count; ++i) {
        // The one-byte address assumed above holds up to 0xFF, that is for at most 192 registers
        // from 0x40 on. Each register holds its own index, so a lost or swapped value is noticed
        // at its place.
        const unsigned address = 0x40 + static_cast<unsigned>(i);
        registers.push_back(chipRegister(L"R", address, 8));
        char command[40];
        snprintf(command, sizeof command, "chip set 37 %x %02lx", address, i);
        board(command);
    }
    board("chip log 37 clear");
    std::vector<long> values;
    ASSERT_EQ(read(registers, values), S_OK) << narrow(chaintest::lastErrorText());
    // Stops the test on a wrong size, as the loop below indexes the vector by count.
    ASSERT_EQ(values.size(), static_cast<size_t>(count));
    for (long i = 0; i < count; ++i)
        EXPECT_EQ(values[static_cast<size_t>(i)], i);
    const std::string log = board("chip log 37");
    // The log separates messages with semicolons, so there is one message more than there are
    // semicolons.
    size_t messages = 1;
    for (char c : log)
        messages += c == ';' ? 1 : 0;
    EXPECT_EQ(messages, 3u) << log << " (send " << maxSend << ", receive " << maxReceive << ")";
}

} // namespace
