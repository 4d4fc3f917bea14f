// The I2C in and I2C out links over a scripted connection object.
#include "ChainFakes.h"
#include "MessengerCreationStrings.h"
#include "RecordingListener.h"

#include <ErrorInfoHook.h>

#include <gtest/gtest.h>

using namespace chaintest;

namespace {

// These hex literals have the top bit set and are therefore unsigned. The cast gives them the
// signed HRESULT type, so they compare cleanly with what the links return.
constexpr HRESULT kInvalidAddress = static_cast<HRESULT>(0x80045F35);
constexpr HRESULT kNotConnected = static_cast<HRESULT>(0x80045F33);

// The COM member is set up before the constructor body and torn down after the destructor body, so
// COM is initialised both when the creation strings are installed and when they are cleared. A
// Chip is a local of the test body and is gone before either happens.
class I2CLinksTest : public ::testing::Test {
protected:
    I2CLinksTest() { CKavrel::setProgramCreationStrings(CKavrel::messengerCreationStrings()); }
    ~I2CLinksTest() override { CKavrel::setProgramCreationStrings({}); }

    comsupp::ScopedComInit m_com{COINIT_MULTITHREADED};
};

TEST_F(I2CLinksTest, ConnectNeedsAConnectedConnectorAndFactoryAndAnObject)
{
    struct Case {
        const wchar_t* key;
        const char* breakage;
        HRESULT code;
        const wchar_t* text;
    };
    // Texts are compared whole, because the two links word the same code differently when the
    // connector is down. Changing a message in a link means changing it here too.
    const Case cases[] = {
        {L"I2CIn", "connector", kNotConnected, L"Feature is not connected."},
        {L"I2COut", "connector", kNotConnected, L"I2CIn feature is not connected."},
        {L"I2CIn", "factory", kNotConnected, L"Feature is not connected."},
        {L"I2CIn", "no factory", static_cast<HRESULT>(0x80045F75), L"Could not find the out pair"},
        {L"I2COut", "no factory", static_cast<HRESULT>(0x80045F75), L"Could not find the out pair"},
        {L"I2CIn", "no object", static_cast<HRESULT>(0x80045F32), L"Cannot find a compatible communication counterpart."},
        {L"I2COut", "no object", static_cast<HRESULT>(0x80045F32), L"Cannot find a compatible communication counterpart."},
    };
    for (const Case& c : cases) {
        // The fourth character tells the links apart: "I2CIn" has 'I' at index 3 and "I2COut" has
        // 'O'.
        SCOPED_TRACE(std::string(c.breakage) + (c.key[3] == L'I' ? " in" : " out"));
        // Each case damages its chip, so each one builds its own.
        Chip chip(c.key);
        const std::string breakage = c.breakage;
        if (breakage == "connector")
            chip.connector->Disconnect();
        else if (breakage == "factory")
            chip.factory->Disconnect();
        else if (breakage == "no factory")
            chip.connector->factory = nullptr;
        else
            chip.factory->made = nullptr;
        EXPECT_EQ(chip.link->Connect(), c.code);
        EXPECT_EQ(lastErrorText(), c.text);
        EXPECT_EQ(property(chip.link, L"Connected"), L"false");
        // Only the "no object" case gets as far as asking the factory, which counts the request
        // and then hands back null. The other breakages must be noticed before that, so their
        // count stays 0.
        EXPECT_EQ(chip.factory->creations, breakage == "no object" ? 1 : 0);
    }
}

TEST_F(I2CLinksTest, I2CInTransfersGoInwardAndAreReported)
{
    Chip chip(L"I2CIn");
    const IKV_I2CPtr i2c(chip.link);
    const auto transaction = chaintest::transaction();
    SAFEARRAY* read = nullptr;
    EXPECT_EQ(i2c->Read(transaction, 2, &read), kNotConnected);
    EXPECT_EQ(lastErrorText(), L"I2CIn feature is not connected.");
    // Joining is refused before Connect as well, since there is no connection object yet to pass
    // the transaction to.
    EXPECT_EQ(IKV_ResourcePtr(chip.link)->JoinTransaction(transaction), kNotConnected);

    const ATL::CComPtr<IKV_DumpListener> listener = dumptest::RecordingListener::create();
    ASSERT_EQ(IKV_DumpDispatcherPtr(chip.link)->AddDumpListener(listener), S_OK);
    ASSERT_EQ(chip.link->Connect(), S_OK);
    // A second Connect succeeds without doing anything new: the factory count below must still be
    // 1.
    ASSERT_EQ(chip.link->Connect(), S_OK);
    EXPECT_EQ(chip.factory->creations, 1);
    // No address was set on this link, so the factory is asked with the default text "0x0".
    EXPECT_EQ(chip.factory->askedAddress, L"0x0");
    EXPECT_EQ(property(chip.link, L"Connected"), L"true");

    ASSERT_EQ(IKV_ResourcePtr(chip.link)->JoinTransaction(transaction), S_OK);
    // Joining the same transaction twice is accepted, but the connection object hears of it once,
    // hence the single "Join" line.
    ASSERT_EQ(IKV_ResourcePtr(chip.link)->JoinTransaction(transaction), S_OK);
    EXPECT_EQ(chip.i2c->take(), L"Join\n");

    const Array written(byteArray({0x01, 0x02}));
    ASSERT_EQ(i2c->Write(transaction, written.get()), S_OK);
    ASSERT_EQ(i2c->WriteThenRead(transaction, written.get(), 2, &read), S_OK);
    Array held(read);
    EXPECT_EQ(bytesOf(read), (std::vector<unsigned char>{0xA0, 0xA1}));
    EXPECT_EQ(chip.i2c->take(), L"Write 01 02\nWriteThenRead 01 02 -> 2\n");
    // One Write gives one report and one WriteThenRead gives two, the bytes sent and then the
    // bytes received, which makes three. Direction 2 marks bytes going out to the chip and 1 marks
    // bytes coming back.
    const auto heard = dumptest::RecordingListener::of(listener).waitFor(3);
    // This has to be fatal, because the lines below index the first three entries.
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0].direction, 2);
    EXPECT_EQ(heard[1].direction, 2);
    EXPECT_EQ(heard[1].bytes, (std::vector<unsigned char>{0x01, 0x02}));
    EXPECT_EQ(heard[2].direction, 1);
    EXPECT_EQ(heard[2].bytes, (std::vector<unsigned char>{0xA0, 0xA1}));

    // An inner failure reaches the caller and reports nothing.
    chip.i2c->failNext = true;
    EXPECT_EQ(i2c->Write(transaction, written.get()), E_FAIL);
    EXPECT_EQ(IKV_DumpDispatcherPtr(chip.link)->RemoveDumpListener(listener), S_OK);
    EXPECT_EQ(dumptest::RecordingListener::of(listener).heard().size(), 3u);

    ASSERT_EQ(chip.link->Disconnect(), S_OK);
    // Disconnecting twice is allowed, just like connecting twice. After it the link refuses
    // transfers with the same code as before its first Connect.
    ASSERT_EQ(chip.link->Disconnect(), S_OK);
    EXPECT_EQ(property(chip.link, L"Connected"), L"false");
    EXPECT_EQ(i2c->Write(transaction, written.get()), kNotConnected);
}

TEST_F(I2CLinksTest, I2CInSettingsNeedTheHeldOpenTransaction)
{
    Chip chip(L"I2CIn");
    const IKV_I2CPtr i2c(chip.link);
    ASSERT_EQ(chip.link->Connect(), S_OK);
    const auto held = chaintest::transaction();
    const auto other = chaintest::transaction();
    // Being connected is not enough: until a transaction has joined, a setting is refused even
    // with valid values.
    EXPECT_EQ(i2c->SetAddress(held, 0x50), static_cast<HRESULT>(0x80045601));
    EXPECT_EQ(lastErrorText(), L"Transaction is invalid");
    ASSERT_EQ(IKV_ResourcePtr(chip.link)->JoinTransaction(held), S_OK);
    // 256 and -1 lie just outside the range 0 to 255 on either side. The held transaction is used,
    // so the address itself is what gets refused.
    for (long address : {256L, -1L}) {
        EXPECT_EQ(i2c->SetAddress(held, address), kInvalidAddress);
        EXPECT_EQ(lastErrorText(), L"Invalid I2C address. Should by one byte long.");
    }
    // A transaction other than the joined one gets the same code as when none had joined.
    EXPECT_EQ(i2c->SetAddress(other, 0x50), static_cast<HRESULT>(0x80045601));
    // Throws away the "Join" line recorded so far, so that the check below sees the two settings
    // alone.
    chip.i2c->take();
    ASSERT_EQ(i2c->SetAddress(held, 0x50), S_OK);
    ASSERT_EQ(i2c->SetFrequency(held, 400000), S_OK);
    // The fake writes the address in decimal, so 0x50 shows up as 80.
    EXPECT_EQ(chip.i2c->take(), L"SetAddress 80\nSetFrequency 400000\n");
    long value = 0;
    EXPECT_EQ(i2c->Address(&value), S_OK);
    EXPECT_EQ(value, 0x50);
    // A failing inner address call stores nothing; a failing frequency call still stores.
    chip.i2c->failNext = true;
    EXPECT_EQ(i2c->SetAddress(held, 0x51), E_FAIL);
    chip.i2c->failNext = true;
    EXPECT_EQ(i2c->SetFrequency(held, 1000), E_FAIL);
    // The failed SetAddress left 0x50 in place, not 0x51, while the failed SetFrequency did
    // replace 400000 with 1000. The saved properties below show the same pair as hex text, 1000
    // being 0x3e8.
    i2c->Address(&value);
    EXPECT_EQ(value, 0x50);
    i2c->Frequency(&value);
    EXPECT_EQ(value, 1000);
    ASSERT_EQ(chip.link->SaveToProperties(), S_OK);
    EXPECT_EQ(property(chip.link, L"I2CAddress"), L"0x50");
    EXPECT_EQ(property(chip.link, L"Frequency"), L"0x3e8");

    // The transaction is still the held one, but its status now rules it out. That gives a
    // different code and text from those for a transaction that never joined.
    setStatus(held, 2);
    EXPECT_EQ(i2c->SetFrequency(held, 100000), static_cast<HRESULT>(0x80045600));
    EXPECT_EQ(lastErrorText(), L"Transaction has expired");
}

TEST_F(I2CLinksTest, I2CInLoadsItsSettingTexts)
{
    Chip chip(L"I2CIn");
    EXPECT_EQ(property(chip.link, L"I2CAddress"), L"0x0");
    EXPECT_EQ(property(chip.link, L"Frequency"), L"0x0");
    struct Case {
        const wchar_t* address;
        const wchar_t* frequency;
        HRESULT code;
        long wantAddress;
        long wantFrequency;
    };
    // The rows run in order on one link. An address may have trailing letters, so "80zz" loads as
    // 80, and an empty one loads as 0, but a frequency such as "100k" is refused. Both accept
    // decimal and hex in either case: 0x61a80 is 400000 and 0X10 is 16.
    const Case cases[] = {
        {L"0x6E", L"0x61a80", S_OK, 0x6E, 400000},
        {L"80zz", L"100000", S_OK, 80, 100000},
        {L"", L"0X10", S_OK, 0, 16},
        {L"0x100", L"1", kInvalidAddress, 0, 16},
        {L"-1", L"1", kInvalidAddress, 0, 16},
        {L"0x50", L"100k", static_cast<HRESULT>(0x80045F42), 0, 16},
    };
    const IKV_I2CPtr i2c(chip.link);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(_bstr_t(c.address)) + " " + std::string(_bstr_t(c.frequency)));
        IKV_PropertiesPtr(chip.link)->SetProperty(_bstr_t(L"I2CAddress"), _bstr_t(c.address));
        IKV_PropertiesPtr(chip.link)->SetProperty(_bstr_t(L"Frequency"), _bstr_t(c.frequency));
        EXPECT_EQ(chip.link->LoadFromProperties(), c.code);
        if (c.code == static_cast<HRESULT>(0x80045F42))
            EXPECT_EQ(lastErrorText(), L"Invalid I2C speed.");
        // The values are compared just for rows that load; for the others the code alone is
        // checked.
        if (c.code == S_OK) {
            // No row expects -1, so a getter that leaves its argument untouched fails the
            // comparison.
            long address = -1;
            long frequency = -1;
            i2c->Address(&address);
            i2c->Frequency(&frequency);
            EXPECT_EQ(address, c.wantAddress);
            EXPECT_EQ(frequency, c.wantFrequency);
        }
    }
    // The loaded address reaches the next connection object through the chain properties.
    IKV_PropertiesPtr(chip.link)->SetProperty(_bstr_t(L"I2CAddress"), _bstr_t(L"0x3a"));
    // Nothing loads the properties between the new address and this call, and Frequency still
    // holds the refused "100k". Connect has to succeed all the same and pass on the address text
    // as it was written.
    ASSERT_EQ(chip.link->Connect(), S_OK);
    EXPECT_EQ(chip.factory->askedAddress, L"0x3a");
}

TEST_F(I2CLinksTest, I2COutSetsAddressAndFrequencyOnlyOnChange)
{
    Chip chip(L"I2COut");
    const IKV_I2COutPtr i2c(chip.link);
    ASSERT_TRUE(i2c != nullptr);
    const auto transaction = chaintest::transaction();
    SAFEARRAY* read = nullptr;
    EXPECT_EQ(i2c->Read(transaction, 0x50, 100000, 1, &read), kNotConnected);
    EXPECT_EQ(lastErrorText(), L"I2CIn feature is not connected.");
    EXPECT_EQ(IKV_ResourcePtr(chip.link)->JoinTransaction(transaction), kNotConnected);

    // The connection object starts at address 0x37 and 100000 Hz.
    ASSERT_EQ(chip.link->Connect(), S_OK);
    // The first round sets both values because they differ from 0x37 and 100000; the second finds
    // them current and sends just the read. Each Read returns a new array, which is freed before
    // the pointer is reused.
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(i2c->Read(transaction, 0x50, 400000, 1, &read), S_OK);
        SafeArrayDestroy(read);
    }
    ASSERT_EQ(i2c->Read(transaction, 0x51, 400000, 2, &read), S_OK);
    EXPECT_EQ(bytesOf(read), (std::vector<unsigned char>{0xA0, 0xA1}));
    SafeArrayDestroy(read);
    const Array written(byteArray({0x07}));
    ASSERT_EQ(i2c->Write(transaction, 0x51, 100000, written.get()), S_OK);
    // Going back to 0x37 needs a new SetAddress, because the comparison is with the address last
    // set (0x51) and not with the one at connect time.
    ASSERT_EQ(i2c->WriteThenRead(transaction, 0x37, 100000, written.get(), 1, &read), S_OK);
    SafeArrayDestroy(read);
    // Addresses are in decimal here: 80, 81 and 55 are 0x50, 0x51 and 0x37. Each setting line
    // stands directly before the transfer that needed it.
    EXPECT_EQ(chip.i2c->take(), L"SetAddress 80\nSetFrequency 400000\nRead 1\nRead 1\n"
                                L"SetAddress 81\nRead 2\nSetFrequency 100000\nWrite 07\n"
                                L"SetAddress 55\nWriteThenRead 07 -> 1\n");

    // A failed setting is tried again by the next call; after a reconnect the object's values count.
    chip.i2c->failNext = true;
    // The failure hits SetAddress, the first inner call, so the write is never sent. The fake
    // records the failed call too, which is why "SetAddress 82" appears twice below with a single
    // write.
    EXPECT_EQ(i2c->Write(transaction, 0x52, 100000, written.get()), E_FAIL);
    ASSERT_EQ(i2c->Write(transaction, 0x52, 100000, written.get()), S_OK);
    EXPECT_EQ(chip.i2c->take(), L"SetAddress 82\nSetAddress 82\nWrite 07\n");
    ASSERT_EQ(chip.link->Disconnect(), S_OK);
    EXPECT_EQ(i2c->Write(transaction, 0x52, 100000, written.get()), kNotConnected);
    ASSERT_EQ(chip.link->Connect(), S_OK);
    // The object still stands at 0x52 and 100000 from before the disconnect, so the write goes out
    // with no setting ahead of it.
    ASSERT_EQ(i2c->Write(transaction, 0x52, 100000, written.get()), S_OK);
    EXPECT_EQ(chip.i2c->take(), L"Write 07\n");
}

} // namespace
