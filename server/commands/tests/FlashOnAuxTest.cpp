// The aux flash commands, VersionReadAux and FlashAuxCommand over the real AUX chain: the aux
// memory-in feature, the plug-in memory of the DisplayPort plug-in (DpAmd.ckvp) and the
// simulated sink behind the AMD display library stand-in, whose flash mailbox answers, in a
// project of this process.
#include "AccessCreationStrings.h"
#include "AuxTestSupport.h"
#include "BoardFakes.h"
#include "FlashTestValues.h"
#include "DatabaseEntry.h"
#include "PcPluginFeatures.h"
#include "PluginHostTestSupport.h"
#include "ServerTestSupport.h"
#include "project/PcElectronicComponent.h"
#include "project/ProjectTestSupport.h"

#include "CommandCreationStrings.h"

#include <kcl/VariantArray.h>

#include <chrono>
#include <cstdio>

namespace {

using flashtest::hexText;
using flashtest::imageValue;
using flashtest::pattern;
using streamtest::DatabaseObject;

// Expected in two cases here: a write block spoilt on its way to the sink, and an erase the sink
// still refuses when its limit is reached.
constexpr HRESULT kNoAck = static_cast<HRESULT>(0x80045649);
// Expected when the sink withholds its answer to an erase that reads only once; an explicit
// refusal gives kNoAck instead.
constexpr HRESULT kUnexpectedReply = static_cast<HRESULT>(0x80045648);

std::string narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

// Joins the access keys and the command keys, since the chain under test needs both the memory-in
// feature and the commands. The function-local static is filled on the first call and lives until
// the program ends, so the returned reference stays valid from one fixture to the next.
const std::vector<CKavrel::CreationString>& chainKeys()
{
    static const std::vector<CKavrel::CreationString> keys = [] {
        std::vector<CKavrel::CreationString> all;
        for (const auto part : {CKavrel::accessCreationStrings(), CKavrel::commandCreationStrings()})
            all.insert(all.end(), part.begin(), part.end());
        return all;
    }();
    return keys;
}

// Uses EXPECT because an ASSERT cannot return from a function with a result. A missing uid
// therefore records a failure and the test runs on with whatever GetFeature left in the pointer.
IKV_ElectronicComponentFeaturePtr featureOf(const IKV_ElectronicComponentPtr& component, const wchar_t* uid)
{
    IKV_ElectronicComponentFeaturePtr found;
    EXPECT_EQ(component->GetFeature(_bstr_t(uid), &found), S_OK) << narrow(uid);
    return found;
}

// Keeps the low 16 bits, so the text has exactly four digits and fits the buffer: 0x1EB62 becomes
// "eb62", and 0x2A becomes "002a".
std::string hex4(long value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04lx", value & 0xFFFF);
    return text;
}

// Each text serves both as CoClass and as uid, so run() can find a command by its key. SetUp walks
// the list twice, once to create the features and once to join them to the transaction.
const wchar_t* const kCommands[] = {L"FlashIDAux", L"FlashCRCAux", L"FlashEraseAux", L"FlashWriteAux",
                                    L"FastFlashWriteAux", L"FastFastFlashWriteAux", L"VersionReadAux"};

// Builds a project whose chip holds the aux commands and connects it to the plug-in's connector.
// Tests drive the commands through run() and then ask m_sink what its flash holds, so each result
// is checked from the far end of the chain and not by the commands themselves.
class FlashOnAux : public hosttest::HostTest {
protected:
    FlashOnAux()
    {
        CKavrel::setProgramCreationStrings(chainKeys());
        CKavrel::setPcFeatureBuild(&CKavrel::buildPluginFeatures);
    }
    ~FlashOnAux() override
    {
        // The project is disconnected and released by hand because members are destroyed only
        // after this body, which would be too late: the feature builder and the creation keys are
        // taken away just below.
        if (m_project)
            m_project->Disconnect();
        m_project = nullptr;
        CKavrel::setPcFeatureBuild(nullptr);
        CKavrel::setProgramCreationStrings({});
    }
    void SetUp() override
    {
        ASSERT_EQ(m_sink("reset"), "ok");
        ASSERT_TRUE(load({servertest::besideTestProgram(L"DpAmd.ckvp")}));
        ASSERT_EQ(projecttest::localRepository()->CreateProject(&m_project), S_OK);
        DatabaseObject chip(L"aux-flash-chip");
        chip.property(L"Name", L"Chip")
            .feature(DatabaseObject(L"chip-conn").property(L"CoClass", L"Connector"))
            .feature(DatabaseObject(L"mem")
                         .property(L"CoClass", L"AuxMemIn")
                         .property(L"PhysicalConnector", L"chip-conn")
                         .property(L"FeatureType", L"MemoryIn"));
        // The commands name the same physical connector as "mem", which places them all on the one
        // aux connection of the chip.
        for (const wchar_t* key : kCommands)
            chip.feature(DatabaseObject(key).property(L"CoClass", key).property(L"PhysicalConnector", L"chip-conn"));
        // "typed" is kept out of kCommands so that it never joins the fixture's transaction; its
        // test calls it with none.
        chip.feature(DatabaseObject(L"typed").property(L"CoClass", L"FlashAuxCommand").property(L"PhysicalConnector", L"chip-conn"));
        ASSERT_EQ(m_project->CreateElectronicComponent(chip.object(), &m_chip), S_OK) << narrow(hosttest::lastErrorText());
        const IKV_ElectronicComponentFeaturePtr pcConnector =
            featureOf(projecttest::componentsOf(m_project)[0], L"AUXAMD_PLUGIN-CONNECTOR-UID-0");
        // The chip and the PC meet through an equal BusId on their connectors; the text itself is
        // arbitrary. LoadFromProperties makes each feature take up the value just set, so both
        // steps have to come before Connect.
        for (const IKV_ElectronicComponentFeaturePtr& connector : {pcConnector, featureOf(m_chip, L"chip-conn")}) {
            IKV_PropertiesPtr(connector)->SetProperty(_bstr_t(L"BusId"), _bstr_t(L"bus-aux"));
            connector->LoadFromProperties();
        }
        ASSERT_EQ(m_project->Connect(), S_OK) << narrow(hosttest::lastErrorText());
        ASSERT_EQ(IKV_TransactionManagerPtr(m_project)->CreateTransaction(300000, &m_transaction), S_OK);
        for (const wchar_t* key : kCommands)
            ASSERT_EQ(IKV_ResourcePtr(featureOf(m_chip, key))->JoinTransaction(m_transaction), S_OK)
                << narrow(hosttest::lastErrorText());
    }
    void TearDown() override
    {
        // The pointer is null when SetUp stopped early or when a test has already closed the
        // transaction and cleared it.
        if (m_transaction)
            m_transaction->Close();
    }

    // Runs a command inside the fixture's transaction. The output values are read before the array
    // is destroyed, and the HRESULT goes back unchecked so that tests can also expect failures.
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

    long openTransactions()
    {
        SAFEARRAY* open = nullptr;
        IKV_TransactionManagerPtr(m_project)->GetTransactions(&open);
        // A missing array counts as -1, so a failed query cannot pass for "no open transactions".
        const long count = open ? kcl::detail::VariantArrayReader(open).count() : -1;
        if (open)
            SafeArrayDestroy(open);
        return count;
    }

    // Declared first and so destroyed last, after the project and chip pointers that reach the
    // sink are gone.
    kvp_test::StandInControl m_sink{L"atiadlxx.dll"};
    IKV_ProjectPtr m_project;
    IKV_ElectronicComponentPtr m_chip;
    IKV_TransactionPtr m_transaction;
};

TEST_F(FlashOnAux, CrcIdAndTheWritesReadBackFromTheSinksFlash)
{
    ASSERT_EQ(m_sink("aux flash-set 123456 61 62 63"), "ok");
    std::vector<_variant_t> results;
    ASSERT_EQ(run(L"FlashCRCAux", {_variant_t(0x123456L), _variant_t(3L)}, &results), S_OK) << narrow(hosttest::lastErrorText());
    // The arguments are start address and length: three bytes from 0x123456, the ones set just
    // above.
    EXPECT_EQ(V_UI2(&results[0]), 0xEB62);
    ASSERT_EQ(m_sink("aux flash-id c2 20"), "ok");
    ASSERT_EQ(run(L"FlashIDAux", {}, &results), S_OK) << narrow(hosttest::lastErrorText());
    EXPECT_EQ(V_UI2(&results[0]), 0xC220);

    const std::vector<uint8_t> lines = pattern(600, 1);
    ASSERT_EQ(run(L"FlashWriteAux", {imageValue(lines)}), S_OK) << narrow(hosttest::lastErrorText());
    // The sink takes the address in hex and the count in decimal. An image with lower bound 0 and
    // no offset argument is found at 0x20000.
    EXPECT_EQ(m_sink("aux flash-get 20000 600"), "ok " + hexText(lines));
    const std::vector<uint8_t> fast = pattern(500, 2);
    // The array's lower bound is added to the offset argument: 0x40 + 0x1000 = 0x1040, where the
    // bytes are read back.
    ASSERT_EQ(run(L"FastFlashWriteAux", {imageValue(fast, 0x40), _variant_t(0x1000L)}), S_OK) << narrow(hosttest::lastErrorText());
    EXPECT_EQ(m_sink("aux flash-get 1040 500"), "ok " + hexText(fast));
    const std::vector<uint8_t> frames = pattern(1100, 3);
    ASSERT_EQ(run(L"FastFastFlashWriteAux", {imageValue(frames, 0x3000)}), S_OK) << narrow(hosttest::lastErrorText());
    EXPECT_EQ(m_sink("aux flash-get 3000 1100"), "ok " + hexText(frames));

    ASSERT_EQ(m_sink("aux flash-fault corrupt 1"), "ok");
    EXPECT_EQ(run(L"FastFastFlashWriteAux", {imageValue(pattern(100, 4), 0x5000)}), kNoAck);
    // The command reports the failure, and the start of the target range still reads as erased
    // flash.
    EXPECT_EQ(m_sink("aux flash-get 5000 2"), "ok ff ff");
}

TEST_F(FlashOnAux, VersionAfterItsDelayAndEraseLimits)
{
    ASSERT_EQ(m_sink("aux flash-version 2 10 100"), "ok");
    std::vector<_variant_t> results;
    ASSERT_EQ(run(L"VersionReadAux", {}, &results), S_OK) << narrow(hosttest::lastErrorText());
    const hosttest::Array held(boardtest::variantArray(results));
    BSTR text = nullptr;
    ASSERT_EQ(IKV_CommandPtr(featureOf(m_chip, L"VersionReadAux"))->GetResultText(held.get(), 80, 0, &text), S_OK);
    // Passing false hands the BSTR to the _bstr_t without a copy, so it is freed there and needs
    // no SysFreeString.
    EXPECT_EQ(std::wstring(_bstr_t(text, false)), L"Firmware Version: 2.10\r\n");

    // A refusal is told at the limit: CommandTimeout 1500 polls one second; 999 reads once.
    const IKV_ElectronicComponentFeaturePtr erase = featureOf(m_chip, L"FlashEraseAux");
    IKV_PropertiesPtr(erase)->SetProperty(_bstr_t(L"CommandTimeout"), _bstr_t(L"1500"));
    erase->LoadFromProperties();
    ASSERT_EQ(m_sink("aux flash-fault refuse 1"), "ok");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(run(L"FlashEraseAux", {_variant_t(1L)}), kNoAck);
    // The two waits add up to 1500 ms; the bound leaves 100 ms of slack for timer granularity.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1400)); // 500 ms, then 1 s
    IKV_PropertiesPtr(erase)->SetProperty(_bstr_t(L"CommandTimeout"), _bstr_t(L"999"));
    erase->LoadFromProperties();
    ASSERT_EQ(m_sink("aux flash-fault withhold 1"), "ok");
    EXPECT_EQ(run(L"FlashEraseAux", {_variant_t(1L)}), kUnexpectedReply);
    // Clears a byte to 00 first, because erased flash reads ff anyway and the check below would
    // prove nothing. The success also shows that each fault was used up by one command.
    ASSERT_EQ(m_sink("aux flash-set 1000 00"), "ok");
    EXPECT_EQ(run(L"FlashEraseAux", {_variant_t(1L)}), S_OK);
    EXPECT_EQ(m_sink("aux flash-get 1000 1"), "ok ff");
}

TEST_F(FlashOnAux, TheTypedFeatureWithoutATransactionLeavesNoneOpen)
{
    // With the fixture's own transaction closed, anything still counted at the end must come from
    // the typed calls.
    m_transaction->Close();
    m_transaction = nullptr;
    const IKV_FlashPtr typed(featureOf(m_chip, L"typed"));
    ASSERT_TRUE(typed != nullptr);
    const std::vector<uint8_t> image = pattern(700, 5);
    std::vector<_variant_t> values;
    for (const uint8_t byte : image)
        values.emplace_back(byte);
    hosttest::Array data(boardtest::variantArray(values));
    SAFEARRAY* array = data.get();
    // Here the address is an argument of its own, and the array simply starts at index 0. `data`
    // keeps ownership of the array.
    ASSERT_EQ(typed->Write(nullptr, &array, _variant_t(0x6000L, VT_I4)), S_OK) << narrow(hosttest::lastErrorText());
    EXPECT_EQ(m_sink("aux flash-get 6000 700"), "ok " + hexText(image));
    VARIANT crc;
    VariantInit(&crc);
    ASSERT_EQ(typed->GetCRC(nullptr, _variant_t(0x6000L, VT_I4), _variant_t(700L, VT_I4), &crc), S_OK);
    // Compared with the sink's own CRC over the same 700 bytes, so no expected number has to be
    // kept here.
    EXPECT_EQ(m_sink("aux flash-crc 6000 700"), "ok " + hex4(V_I4(&crc)));
    VARIANT id;
    VariantInit(&id);
    ASSERT_EQ(typed->GetID(nullptr, &id), S_OK);
    EXPECT_EQ(V_I4(&id), 0xC220);
    ASSERT_EQ(typed->EraseAll(nullptr), S_OK) << narrow(hosttest::lastErrorText());
    EXPECT_EQ(m_sink("aux flash-get 6000 1"), "ok ff");
    EXPECT_EQ(openTransactions(), 0);
}

} // namespace
