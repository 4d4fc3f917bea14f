// Replies of an I2C feature that a sound bus never gives: a read answered with more or fewer
// bytes than asked fails with "Unexpected command reply" in both I2C register protocols.
#include "BoardFakes.h"
#include "ScriptedI2C.h"
#include "TypedFixture.h"

#include <gtest/gtest.h>

namespace {

constexpr HRESULT kUnexpectedReply = static_cast<HRESULT>(0x80045648);

IKV_DatabaseObjectPtr registerAt(const wchar_t* address, const wchar_t* bitSize)
{
    CLSID classId;
    IKV_MutableDatabaseObjectPtr object;
    CLSIDFromProgID(L"CKavrelDatabase7.MutableDatabaseObject", &classId);
    CoCreateInstance(classId, nullptr, CLSCTX_ALL, IID_IKV_MutableDatabaseObject, reinterpret_cast<void**>(&object));
    object->SetUid(_bstr_t(L"reg"));
    object->SetProperty(_bstr_t(L"ObjectType"), _bstr_t(L"Register"));
    object->SetProperty(_bstr_t(L"Address"), _bstr_t(address));
    object->SetProperty(_bstr_t(L"BitSize"), _bstr_t(bitSize));
    return IKV_DatabaseObjectPtr(object);
}

TEST(I2CRegisterReplies, AReadReplyOfTheWrongLengthIsRefused)
{
    typedtest::TypedBoard chip;
    IKV_ElectronicComponentFeaturePtr i2cHolder;
    typedtest::ScriptedI2C* i2c = boardtest::make<typedtest::ScriptedI2C>(i2cHolder);
    ASSERT_EQ(chip.board.add(i2cHolder, L"i2c"), S_OK);
    const IKV_CommandPtr header = chip.add(L"I2CRegisterRead", L"rd");
    const IKV_CommandPtr wide = chip.add(L"I2CRegisterReadVR", L"vr",
                                         {{L"AddrByteNum", L"1"}, {L"DataByteNum", L"2"},
                                          {L"AddressLittleEndian", L"false"}, {L"DataLittleEndian", L"true"}});
    struct Case {
        IKV_Command* command;
        const wchar_t* bitSize;
        std::vector<unsigned char> reply;
        HRESULT expected;
    };
    const Case cases[] = {
        {header, L"8", {0x12, 0x34}, kUnexpectedReply}, // two bytes for an 8-bit register
        {header, L"16", {0x12}, kUnexpectedReply},
        {header, L"16", {0x78, 0x56}, S_OK},
        {wide, L"8", {0x12}, kUnexpectedReply}, // DataByteNum 2, whatever the BitSize
        {wide, L"8", {0x12, 0x34, 0x56}, kUnexpectedReply},
        {wide, L"8", {0x78, 0x56}, S_OK},
    };
    for (const Case& c : cases) {
        i2c->reply = c.reply;
        const boardtest::Array arguments(
            boardtest::variantArray({_variant_t(static_cast<IDispatch*>(registerAt(L"0x1A", c.bitSize)))}));
        SAFEARRAY* results = nullptr;
        EXPECT_EQ(c.command->Execute(nullptr, arguments.get(), &results), c.expected) << c.reply.size();
        const boardtest::Array held(results);
        if (c.expected == S_OK) {
            EXPECT_EQ(V_UI4(&boardtest::valuesOf(results)[0]), 0x5678u);
        } else {
            EXPECT_EQ(boardtest::lastErrorText(), L"Unexpected command reply");
        }
    }
}

// The device id's reply is the board's: seeded random replies give the text after an echo of
// 0x30, or fail cleanly with "Unexpected command reply" or the character conversion's error.
TEST(DeviceIdReplies, RandomRepliesAnswerRightOrFailCleanly)
{
    typedtest::TypedBoard chip;
    const IKV_DeviceIDPtr deviceId = chip.add(L"DeviceIDCommand", L"id");
    unsigned seed = 28;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    std::vector<unsigned char> reply;
    chip.board.messenger->firmware.setHandler(0x30, [&reply](const boardsim::ChipFirmware::Bytes&) { return reply; });
    for (int round = 0; round < 300; ++round) {
        reply.clear();
        const unsigned length = next() % 12;
        for (unsigned i = 0; i < length; ++i) {
            const unsigned pick = next();
            reply.push_back(static_cast<unsigned char>(i == 0 && pick % 3 != 0 ? 0x30 : pick & 0xFF));
        }
        BSTR id = nullptr;
        const HRESULT hr = deviceId->ReadDeviceId(nullptr, static_cast<long>(next() % 300), &id);
        const _bstr_t held(id, false);
        if (SUCCEEDED(hr)) {
            ASSERT_FALSE(reply.empty());
            EXPECT_EQ(reply[0], 0x30);
            std::wstring expected;
            for (size_t i = 1; i < reply.size(); ++i)
                expected.push_back(static_cast<wchar_t>(reply[i]));
            EXPECT_EQ(std::wstring(held.length() ? static_cast<const wchar_t*>(held) : L""), expected);
        } else {
            EXPECT_TRUE(hr == E_INVALIDARG || hr == static_cast<HRESULT>(0x80045648) || hr == DISP_E_OVERFLOW ||
                        hr == static_cast<HRESULT>(0x800455F0))
                << std::hex << hr;
        }
    }
    EXPECT_EQ(chip.openTransactions(), 0);
}

} // namespace

namespace {

// A load without the widths fails with the missing property's code and no text; the
// descriptions keep their construction maxima until a load succeeds.
TEST(I2CRegisterVRLoad, MissingWidthsFailWithTheBaseCodeAndNoText)
{
    typedtest::TypedBoard chip;
    HRESULT hr = S_OK;
    const IKV_CommandPtr command = chip.add(L"I2CRegisterReadVR", L"vr", {}, false, &hr);
    EXPECT_EQ(hr, static_cast<HRESULT>(0x80045623));
    EXPECT_EQ(boardtest::lastErrorText(), L"");
    SAFEARRAY* outputs = nullptr;
    ASSERT_EQ(command->GetOutputDescriptions(&outputs), S_OK);
    const boardtest::Array held(outputs);
    double maximum = 0;
    IKV_ValueDescriptionPtr(V_DISPATCH(&boardtest::valuesOf(outputs)[0]))->get_MaxValue(&maximum);
    EXPECT_EQ(maximum, 4294967295.0);
}

} // namespace
