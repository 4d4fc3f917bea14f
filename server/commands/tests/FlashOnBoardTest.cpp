// The flash commands and the typed flash feature against boardsim.exe's flash, over a real
// messenger chain: "SerialStreamIn" through the serial plug-in and the COM7 bridge to the byte
// pipe, serial-one framing, in a project of this process. The fast blocks go unframed on the
// same stream. The flash read back equals each image; a byte corrupted on its way fails.
#include "BoardFakes.h"
#include "FlashTestValues.h"
#include "ComBridge.h"
#include "DatabaseEntry.h"
#include "PluginHostTestSupport.h"

#include "ChainLinks.h"
#include "CommandCreationStrings.h"
#include "MessengerCreationStrings.h"
#include "PcPluginFeatures.h"
#include "ServerTestSupport.h"
#include "project/PcElectronicComponent.h"
#include "project/ProjectTestSupport.h"
#include "transactions/ProjectTransactions.h"

#include "boardsim/BoardSimProcess.h"

#include <kcl/Conversions.h>
#include <kcl/VariantArray.h>

#include <cstdio>

namespace {

using flashtest::hexText;
using flashtest::imageValue;
using flashtest::pattern;
using streamtest::DatabaseObject;

// Expected when a byte of a framed write is corrupted on its way to the board.
constexpr HRESULT kNoAck = static_cast<HRESULT>(0x80045649);

std::string narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

// Unlike the aux chain, this one frames its commands through a messenger, so the messenger keys
// are joined with the command keys.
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

IKV_ElectronicComponentFeaturePtr featureOf(const IKV_ElectronicComponentPtr& component, const wchar_t* uid)
{
    IKV_ElectronicComponentFeaturePtr found;
    EXPECT_EQ(component->GetFeature(_bstr_t(uid), &found), S_OK);
    return found;
}

// The filter is a flat list of name and value pairs: FeatureType must be Connector and Name must
// be COM7. EXPECT does not stop the test, so SetUp checks the returned pointer itself.
IKV_ElectronicComponentFeaturePtr serialConnector(const IKV_ElectronicComponentPtr& pc)
{
    const auto filter = CKavrel::chain::filterOf({L"FeatureType", L"Connector", L"Name", L"COM7"});
    IKV_ElectronicComponentFeaturePtr found;
    EXPECT_EQ(pc->FindFeature(filter.get(), &found), S_OK);
    return found;
}

// Sets up the simulated board, bridges it to COM7 and connects a chip whose messenger talks over
// that port. Tests run commands through the project and compare the flash through m_board.query, a
// separate channel that does not pass through the code under test.
class FlashOnSerialBoard : public hosttest::HostTest {
protected:
    FlashOnSerialBoard()
    {
        CKavrel::setProgramCreationStrings(chainKeys());
        CKavrel::setPcFeatureBuild(&CKavrel::buildPluginFeatures);
    }
    ~FlashOnSerialBoard() override
    {
        if (m_project)
            m_project->Disconnect();
        m_project = nullptr;
        CKavrel::setPcFeatureBuild(nullptr);
        CKavrel::setProgramCreationStrings({});
    }

    void SetUp() override
    {
        // The chip is added first because the two flash lines refer to it by its address, 37. The
        // last one makes its flash expect the same framing as the chip's messenger.
        m_board.query("chip add 37");
        m_board.query("flash add 37");
        m_board.query("flash serial-one 37");
        // The bridge has to stand before the project is created, because the connector is then
        // looked up under the name COM7.
        m_bridge = std::make_unique<serial_test::ComBridge>(L"COM7", m_board);
        ASSERT_TRUE(load({servertest::besideTestProgram(L"Serial.ckvp")}));
        ASSERT_EQ(projecttest::localRepository()->CreateProject(&m_project), S_OK);
        const IKV_ElectronicComponentPtr pc = projecttest::componentsOf(m_project)[0];
        const IKV_ElectronicComponentFeaturePtr pcConnector = serialConnector(pc);
        ASSERT_TRUE(pcConnector != nullptr);
        DatabaseObject chip(L"flash-chip");
        chip.property(L"Name", L"Chip")
            .property(L"ChipBufferSize", L"0x400")
            .feature(DatabaseObject(L"chip-conn").property(L"CoClass", L"Connector"))
            .feature(DatabaseObject(L"stream")
                         .property(L"CoClass", L"SerialStreamIn")
                         .property(L"PhysicalConnector", L"chip-conn")
                         .property(L"FeatureType", L"Stream")
                         .property(L"ProtocolDirection", L"In"))
            .feature(DatabaseObject(L"serial-one")
                         .property(L"CoClass", L"SerialOneMessenger")
                         .property(L"Dependency", L"stream")
                         .property(L"FeatureType", L"Messenger")
                         .property(L"User", L"true")
                         .property(L"Raw", L"stream"));
        // FlashCommand2 is created here but left out of the join loop below, because its test lets
        // it open a transaction of its own.
        for (const wchar_t* key : {L"FlashWrite", L"FlashRead", L"FlashCRC", L"FlashID", L"FastFlashWrite", L"FlashCommand2"})
            chip.feature(DatabaseObject(key).property(L"CoClass", key));
        ASSERT_EQ(m_project->CreateElectronicComponent(chip.object(), &m_chip), S_OK) << narrow(hosttest::lastErrorText());
        for (const IKV_ElectronicComponentFeaturePtr& connector : {pcConnector, featureOf(m_chip, L"chip-conn")}) {
            // Equal BusId values tie the PC connector to the chip connector; they must be loaded
            // before Connect.
            IKV_PropertiesPtr(connector)->SetProperty(_bstr_t(L"BusId"), _bstr_t(L"bus-serial"));
            connector->LoadFromProperties();
        }
        ASSERT_EQ(m_project->Connect(), S_OK) << narrow(hosttest::lastErrorText());
        m_transaction = m_transactions.createTransaction(300000);
        for (const wchar_t* key : {L"FlashWrite", L"FlashRead", L"FlashCRC", L"FlashID", L"FastFlashWrite"})
            ASSERT_EQ(IKV_ResourcePtr(featureOf(m_chip, key))->JoinTransaction(m_transaction), S_OK)
                << narrow(hosttest::lastErrorText());
    }
    void TearDown() override
    {
        // A test may have closed the transaction and set it to null already.
        if (m_transaction)
            m_transaction->Close();
    }

    // Returns the command's HRESULT untouched, for success and expected failure alike, and copies
    // the output values before their array is destroyed.
    HRESULT run(const wchar_t* key, const std::vector<_variant_t>& arguments, std::vector<_variant_t>* results = nullptr)
    {
        const hosttest::Array given(boardtest::variantArray(arguments));
        SAFEARRAY* out = nullptr;
        const HRESULT hr = IKV_CommandPtr(featureOf(m_chip, key))->Execute(m_transaction, given.get(), &out);
        if (results)
            *results = boardtest::valuesOf(out);
        if (out)
            SafeArrayDestroy(out);
        return hr;
    }

    CKavrel::ProjectTransactions m_transactions;
    boardsim::BoardSimProcess m_board;
    // Built on m_board, so it is declared after it: members are destroyed in reverse order and the
    // bridge goes before the board.
    std::unique_ptr<serial_test::ComBridge> m_bridge;
    IKV_ProjectPtr m_project;
    IKV_ElectronicComponentPtr m_chip;
    ATL::CComPtr<IKV_Transaction> m_transaction;
};

TEST_F(FlashOnSerialBoard, WriteThroughTheChipBufferThenCrcReadAndId)
{
    const std::vector<uint8_t> image = pattern(0x900, 1);
    ASSERT_EQ(run(L"FlashWrite", {imageValue(image, 0x2000)}), S_OK) << narrow(hosttest::lastErrorText());
    // The board reads the address as hex and the count as decimal; 2304 is 0x900, the whole image.
    EXPECT_EQ(m_board.query("flash get 37 2000 2304"), hexText(image));

    std::vector<_variant_t> results;
    ASSERT_EQ(run(L"FlashCRC", {_variant_t(0x2000L), _variant_t(0x900L)}, &results), S_OK);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(kcl::format("%04x", V_UI2(&results[0])), m_board.query("flash crc 37 2000 2304"));

    ASSERT_EQ(run(L"FlashRead", {_variant_t(0x2000L), _variant_t(300L)}, &results), S_OK);
    ASSERT_EQ(results.size(), 1u);
    const std::vector<_variant_t> read = [&] {
        SAFEARRAY* array = V_ARRAY(&results[0]);
        std::vector<_variant_t> values;
        // The returned array is indexed by flash address and not from 0: element 0x2000 belongs to
        // image[0], and the last of the 300 is 0x212B.
        for (long i = 0x2000; i < 0x2000 + 300; ++i) {
            // A fresh variant on each pass, because SafeArrayGetElement overwrites its target
            // without releasing what it held.
            _variant_t element;
            SafeArrayGetElement(array, &i, &element);
            values.push_back(element);
        }
        return values;
    }();
    for (size_t i = 0; i < read.size(); ++i)
        ASSERT_EQ(kcl::detail::toByte(read[i]), image[i]) << i;

    m_board.query("flash id 37 c2 20");
    ASSERT_EQ(run(L"FlashID", {}, &results), S_OK);
    EXPECT_EQ(V_UI2(&results[0]), 0xC220);
}

TEST_F(FlashOnSerialBoard, ACorruptedByteFailsTheWriteAndFastBlocksGoUnframed)
{
    m_board.query("flash fault 37 corrupt 1");
    EXPECT_EQ(run(L"FlashWrite", {imageValue(pattern(200, 2), 0)}), kNoAck);
    // The board still reads erased bytes at the start of the range, so the spoilt block was not
    // stored there.
    EXPECT_EQ(m_board.query("flash get 37 0 4"), "ff ff ff ff");

    const std::vector<uint8_t> image = pattern(0x600, 3);
    ASSERT_EQ(run(L"FastFlashWrite", {imageValue(image, 0x100), _variant_t(0x8000L)}), S_OK)
        << narrow(hosttest::lastErrorText());
    // Lower bound and offset argument add up, 0x100 + 0x8000 = 0x8100, and 1536 is 0x600 in
    // decimal.
    EXPECT_EQ(m_board.query("flash get 37 8100 1536"), hexText(image));

    // The typed feature through the chip buffer, in its own transaction.
    const IKV_FlashPtr typed(featureOf(m_chip, L"FlashCommand2"));
    ASSERT_TRUE(typed != nullptr);
    // Closed first so that the typed feature, called with a null transaction, works without the
    // fixture's one.
    m_transaction->Close();
    m_transaction = nullptr;
    // The empty variant in the middle stands for an address without a value. Written at 0x300, the
    // image reads back as ab at 0x300, ff at 0x301 and cd at 0x302.
    hosttest::Array data(boardtest::variantArray({_variant_t(static_cast<unsigned char>(0xAB)), _variant_t(),
                                                  _variant_t(static_cast<unsigned char>(0xCD))}));
    SAFEARRAY* array = data.get();
    ASSERT_EQ(typed->Write(nullptr, &array, _variant_t(0x300L, VT_I4)), S_OK) << narrow(hosttest::lastErrorText());
    EXPECT_EQ(m_board.query("flash get 37 300 3"), "ab ff cd");
}

} // namespace
