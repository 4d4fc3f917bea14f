// The connection settings dialog's records and its apply step, over CKavrel.exe's repository
// and real PC connectors (the parallel port's board with its DDC/CI chip at 0x37, whose device
// id the autodetection reads) and a fixture chip database.
#include "ConnectionTestSupport.h"

#include <KavrelUtil/Components.h>
#include <KavrelUtil/DatabaseQueries.h>
#include <KavrelUtil/ObjectModel.h>
#include <KavrelUtil/Properties.h>

#include <memory>
#include <regex>

namespace {

using namespace connectiontest;

// Compared as text with each connector's Bus property, so the braces and the letter case must
// match exactly what the repository reports.
constexpr const wchar_t* kI2cBus = L"{92C92146-67EB-4c81-B594-5436D628B4D8}";


// The records are read directly after buildData(), without a window: detection has already run
// when that call returns, and its outcome is in the selected flags.
TEST_F(ConnectionData, TheNewEntryOffersTheDatabaseChipsAndDetectsTheBoardsChip)
{
    rememberParallelPortConnection();
    ConnectionSettingsDlg dialog;
    dialog.buildData(nullptr, nullptr);
    // Other open projects may add entries behind the new one, so only a lower bound holds. The new
    // entry is relied on to come first.
    ASSERT_GE(dialog.projects().size(), 1u);
    const CSD_ProjectData& entry = *dialog.projects().front();
    EXPECT_EQ(entry.name, L"New Connection");
    EXPECT_TRUE(entry.isNew && entry.selected && !entry.locked && !entry.current);
    ASSERT_TRUE(entry.project);
    ASSERT_EQ(entry.chips.size(), 3u);
    const CSD_ChipData& chipA = *entry.chips[0];
    const CSD_ChipData& chipB = *entry.chips[1];
    EXPECT_EQ(chipA.name, L"ChipA");
    EXPECT_FALSE(chipA.noRegisters);
    // The suffix is part of the record's name, so other tests have to look this chip up by the
    // whole text.
    EXPECT_EQ(chipB.name, L"ChipB (no registers)");
    EXPECT_TRUE(chipB.noRegisters);
    // A chip offered from the database has a description but no component. The component comes
    // into being in the project only when apply() runs.
    EXPECT_TRUE(chipA.isNew && chipA.description && !chipA.component);

    // One pairing per PC connector on the I2C bus, named after both connectors.
    ASSERT_FALSE(chipA.connections.empty());
    for (const auto& connection : chipA.connections) {
        EXPECT_TRUE(connection->isNew && connection->chipConnectorDescription && !connection->chipConnector);
        EXPECT_EQ(propertyOf(connection->pcConnector, L"Bus"), kI2cBus);
        // A PC connector named "X" gives the pairing "X to I2C A".
        EXPECT_EQ(connection->name, propertyOf(connection->pcConnector, L"Name") + L" to I2C A");
        EXPECT_FALSE(connection->isActive());
        EXPECT_FALSE(connection->isModified());
    }
    // The connection's properties: the connector's features, the connector, the chip.
    std::vector<std::wstring> shown;
    // Each property is flattened to name=value@owner, so a single comparison covers order, values
    // and owners: the address 0x37 held by connA becomes "I2C A.Address=0x37@connA".
    for (const auto& property : chipA.connections.front()->properties)
        shown.push_back(property->displayName + L"=" + property->value + L"@" + property->objectUid);
    // The order matters beyond this test: others reach the speed, the address and the mode as
    // properties 0, 1 and 2.
    EXPECT_EQ(shown, (std::vector<std::wstring>{L"DdcA.Speed=100000@featA", L"I2C A.Address=0x37@connA",
                                                L"ChipA.Mode=fast@chipA"}));

    // The board's DDC/CI chip answers "KAVREL-SIM", the second id of ChipA's list: ChipA and
    // its pairing with the parallel port's connector are chosen.
    EXPECT_TRUE(chipA.selected);
    EXPECT_FALSE(chipB.selected);
    const CSD_ConnectionData* detected = selectedConnection(chipA);
    ASSERT_TRUE(detected);
    // Several PC connectors may share the I2C bus, so the UID is what proves that the parallel
    // port's own one was picked.
    EXPECT_EQ(propertyOf(detected->pcConnector, L"UID"), L"PARALLEL_I2C_PLUGIN-CONNECTOR-UID-0");
}

// Beside a connected project the probes would open its ports and take its links over: the
// board is not asked, and the project stays connected.
TEST_F(ConnectionData, NoDeviceIsProbedWhileAProjectIsConnected)
{
    IKV_ProjectPtr live;
    // Given an address, the helper also hands out the project, which is still connected when the
    // dialog is built.
    rememberParallelPortConnection(std::addressof(live));
    ASSERT_TRUE(live);
    ConnectionSettingsDlg dialog;
    dialog.buildData(live, nullptr);
    const CSD_ChipData* chipA = chipNamed(*dialog.projects().front(), L"ChipA");
    ASSERT_TRUE(chipA);
    EXPECT_FALSE(chipA->selected) << "the board's chip was detected";
    EXPECT_FALSE(selectedConnection(*chipA));
    // Starts as false so that a call leaving the variable untouched cannot pass the check below.
    VARIANT_BOOL connected = VARIANT_FALSE;
    ASSERT_EQ(live->IsConnected(&connected), S_OK);
    EXPECT_EQ(connected, VARIANT_TRUE);
}

// The chip and the pairing are handed to apply() explicitly, so the outcome does not depend on
// what detection selected.
TEST_F(ConnectionData, ApplyingTheNewEntryMakesTheChipJoinedByANewBusIdAndNamesTheProject)
{
    ConnectionSettingsDlg dialog;
    dialog.buildData(nullptr, nullptr);
    CSD_ProjectData& entry = *dialog.projects().front();
    // chipNamed() returns a const pointer while apply() and the edits need a mutable record, hence
    // the cast. The record belongs to the dialog and must not be used after it.
    auto* chip = const_cast<CSD_ChipData*>(chipNamed(entry, L"ChipA"));
    ASSERT_TRUE(chip);
    CSD_ConnectionData* connection = chip->connections.front().get();
    // Property 0 is the DDC speed, 100000 until now. No chip exists yet, so the record alone holds
    // the 400000 until apply() writes it to the feature.
    connection->properties[0]->setValue(L"400000");
    EXPECT_TRUE(connection->isModified());
    ASSERT_TRUE(dialog.apply(entry, chip, connection));
    const IKV_ProjectPtr project = dialog.result();
    ASSERT_TRUE(project);
    m_kept.push_back(project);
    // apply() fills the project the entry already held and returns that same object, not another
    // one.
    EXPECT_TRUE(CKavrel::sameObject(project, entry.project));

    const std::vector<IKV_ElectronicComponentPtr> chips = chipsOf(project);
    ASSERT_EQ(chips.size(), 1u);
    EXPECT_EQ(propertyOf(chips[0], L"DBObjectUID"), L"chipA");
    // A shared BusId is what joins the two sides: the chip's connector and the PC connector must
    // carry the same value.
    const std::wstring busId = propertyOf(connectorOf(chips[0]), L"BusId");
    // The whole text must match: braces around 8-4-4-4-12 hexadecimal digits, with upper-case
    // letters only.
    EXPECT_TRUE(std::regex_match(narrow(busId), std::regex(R"(\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\})")))
        << narrow(busId);
    EXPECT_EQ(propertyOf(connection->pcConnector, L"BusId"), busId);
    // The number is left open, since it may differ with the projects made before this one.
    EXPECT_TRUE(std::regex_match(narrow(propertyOf(project, L"Name")), std::regex("Project [0-9]+")));
    IKV_ElectronicComponentFeaturePtr ddc;
    ASSERT_EQ(chips[0]->GetFeature(_bstr_t(L"featA"), &ddc), S_OK);
    EXPECT_EQ(propertyOf(ddc, L"Speed"), L"400000");
}

// apply() must be all or nothing: after a failure the project has no chip and no name, and the PC
// connector has its former bus id again.
TEST_F(ConnectionData, AFailedApplyTakesBackWhatItChanged)
{
    ConnectionSettingsDlg dialog;
    dialog.buildData(nullptr, nullptr);
    CSD_ProjectData& entry = *dialog.projects().front();
    auto* chip = const_cast<CSD_ChipData*>(chipNamed(entry, L"ChipA"));
    ASSERT_TRUE(chip);
    CSD_ConnectionData* connection = chip->connections.front().get();
    // Taken before the attempt, as the value that the undoing has to bring back.
    const std::wstring pcBusId = propertyOf(connection->pcConnector, L"BusId");
    // No object has this uid, so apply() fails when it looks for the property's owner. The changed
    // value gives it something to write there.
    connection->properties[0]->objectUid = L"nowhere";
    connection->properties[0]->setValue(L"1");
    try {
        dialog.apply(entry, chip, connection);
        // Records the failure without leaving the test, so the checks of the restored state still
        // run.
        ADD_FAILURE() << "applied";
    } catch (const std::runtime_error& failure) {
        EXPECT_STREQ(failure.what(), "Failed to retreive property object for nowhere");
    }
    EXPECT_FALSE(dialog.result());
    EXPECT_TRUE(chipsOf(entry.project).empty());
    EXPECT_EQ(propertyOf(connection->pcConnector, L"BusId"), pcBusId);
    EXPECT_EQ(propertyOf(entry.project, L"Name", L""), L"");

    // A new entry needs both a chip and a pairing. A locked project, in contrast, accepts a null
    // connection.
    EXPECT_THROW(dialog.apply(entry, nullptr, connection), std::runtime_error);
    EXPECT_THROW(dialog.apply(entry, chip, nullptr), std::runtime_error);
}

TEST_F(ConnectionData, OpenProjectsAreCurrentOrAttachedAndANewChipReplacesTheOldOne)
{
    // Both projects hold the same chip, so only object identity can tell the current one from the
    // attached one.
    const IKV_ProjectPtr project = projectWith(L"ChipA");
    ASSERT_TRUE(project);
    const IKV_ProjectPtr other = projectWith(L"ChipA");
    ASSERT_TRUE(other);

    ConnectionSettingsDlg dialog;
    dialog.buildData(project, nullptr);
    const auto& entries = dialog.projects();
    // At least the new entry and the two projects made here; other open projects may add more.
    ASSERT_GE(entries.size(), 3u);
    // When a project is passed in, its own entry is preselected instead of the new one.
    EXPECT_FALSE(entries[0]->selected);
    CSD_ProjectData* current = nullptr;
    int attached = 0;
    for (size_t i = 1; i < entries.size(); ++i) {
        if (CKavrel::sameObject(entries[i]->project, project)) {
            current = entries[i].get();
            EXPECT_TRUE(current->current && current->selected);
            EXPECT_EQ(current->name, L"Current: " + propertyOf(project, L"Name"));
        } else {
            EXPECT_FALSE(entries[i]->current || entries[i]->selected);
            // Searching backwards from position 0 can match only at the very start, which makes
            // this a prefix test.
            EXPECT_EQ(entries[i]->name.rfind(L"Attach: ", 0), 0u) << narrow(entries[i]->name);
            ++attached;
        }
    }
    ASSERT_TRUE(current);
    EXPECT_GE(attached, 1);
    // One chip leaves the project editable; it takes a second one to lock it.
    EXPECT_FALSE(current->locked);

    // ChipA is the project's, joined; ChipB comes from the database.
    auto* chipA = const_cast<CSD_ChipData*>(chipNamed(*current, L"ChipA"));
    auto* chipB = const_cast<CSD_ChipData*>(chipNamed(*current, L"ChipB (no registers)"));
    ASSERT_TRUE(chipA && chipB);
    EXPECT_FALSE(chipA->isNew);
    EXPECT_TRUE(chipB->isNew);
    // The project's own chip also lists pairings that could replace the present one, so the active
    // ones are counted: exactly one is joined.
    int active = 0;
    for (const auto& connection : chipA->connections)
        active += connection->isActive() ? 1 : 0;
    EXPECT_EQ(active, 1);

    // Unchanged: nothing to do, the project is the result.
    const CSD_ConnectionData* joined = nullptr;
    for (const auto& connection : chipA->connections)
        if (connection->isActive())
            joined = connection.get();
    // A new join would bring a new bus id, so an unchanged id shows that the first apply() left
    // the connection alone.
    const std::wstring oldBusId = propertyOf(joined->pcConnector, L"BusId");
    ASSERT_TRUE(dialog.apply(*current, chipA, const_cast<CSD_ConnectionData*>(joined)));
    EXPECT_TRUE(CKavrel::sameObject(dialog.result(), project));
    EXPECT_EQ(propertyOf(joined->pcConnector, L"BusId"), oldBusId);

    // ChipB replaces ChipA: ChipA's connection released, ChipB joined anew.
    CSD_ConnectionData* toB = chipB->connections.front().get();
    ASSERT_TRUE(dialog.apply(*current, chipB, toB));
    const std::vector<IKV_ElectronicComponentPtr> chips = chipsOf(project);
    // Still one chip: ChipB took ChipA's place instead of being added beside it.
    ASSERT_EQ(chips.size(), 1u);
    EXPECT_EQ(propertyOf(chips[0], L"DBObjectUID"), L"chipB");
    const std::wstring newBusId = propertyOf(connectorOf(chips[0]), L"BusId");
    EXPECT_FALSE(newBusId.empty());
    EXPECT_NE(newBusId, oldBusId);
    EXPECT_EQ(propertyOf(toB->pcConnector, L"BusId"), newBusId);
}

// The first dialog lives in its own block, so it is gone before the second one reads the project
// with its added chip.
TEST_F(ConnectionData, AttachingWritesTheChangedPropertiesAndALockedProjectStaysAsItIs)
{
    const IKV_ProjectPtr project = projectWith(L"ChipA");
    ASSERT_TRUE(project);
    {
        // Opened without a project: every open project is an "Attach: " entry.
        ConnectionSettingsDlg dialog;
        dialog.buildData(nullptr, nullptr);
        CSD_ProjectData* entry = nullptr;
        for (const auto& candidate : dialog.projects())
            if (CKavrel::sameObject(candidate->project, project))
                entry = candidate.get();
        ASSERT_TRUE(entry);
        EXPECT_FALSE(entry->current);
        auto* chipA = const_cast<CSD_ChipData*>(chipNamed(*entry, L"ChipA"));
        ASSERT_TRUE(chipA);
        CSD_ConnectionData* joined = nullptr;
        for (const auto& connection : chipA->connections)
            if (connection->isActive())
                joined = connection.get();
        ASSERT_TRUE(joined);
        std::vector<std::wstring> names;
        for (const auto& property : joined->properties)
            names.push_back(property->displayName);
        // Stops the test if the order differs, because the edits below address the properties by
        // index.
        ASSERT_EQ(names, (std::vector<std::wstring>{L"DdcA.Speed", L"I2C A.Address", L"ChipA.Mode"}));
        // The two edits have different owners: the address goes to the chip's connector and the
        // mode to the chip itself.
        joined->properties[1]->setValue(L"0x38");
        joined->properties[2]->setValue(L"slow");
        ASSERT_TRUE(dialog.apply(*entry, chipA, joined));
        EXPECT_TRUE(CKavrel::sameObject(dialog.result(), project));
        const IKV_ElectronicComponentPtr chip = chipsOf(project).at(0);
        EXPECT_EQ(propertyOf(connectorOf(chip), L"Address"), L"0x38");
        EXPECT_EQ(propertyOf(chip, L"Mode"), L"slow");
        // Writing properties must not break the join, so both ends still carry one bus id.
        EXPECT_EQ(propertyOf(connectorOf(chip), L"BusId"), propertyOf(joined->pcConnector, L"BusId"));
    }

    // A second chip locks the project: only its chips and their joined pairings are offered.
    IKV_ElectronicComponentPtr second;
    KavrelUtil::DatabaseObjects descriptions;
    KavrelUtil::GetPreloadedElectronicComponentObjects(descriptions);
    // Index 1 is ChipB. It is created directly in the project and joined to nothing, which is why
    // its list of pairings is empty below.
    ASSERT_EQ(project->CreateElectronicComponent(descriptions.at(1), &second), S_OK) << narrow(takeError().description);
    ConnectionSettingsDlg dialog;
    dialog.buildData(project, nullptr);
    CSD_ProjectData* locked = nullptr;
    for (const auto& candidate : dialog.projects())
        if (candidate->current)
            locked = candidate.get();
    ASSERT_TRUE(locked);
    EXPECT_TRUE(locked->locked);
    // Two of the database's three chips: ChipC is not offered, because a locked project takes no
    // further chip.
    ASSERT_EQ(locked->chips.size(), 2u);
    for (const auto& chip : locked->chips)
        EXPECT_FALSE(chip->isNew);
    EXPECT_EQ(chipNamed(*locked, L"ChipA")->connections.size(), 1u);
    EXPECT_TRUE(chipNamed(*locked, L"ChipB (no registers)")->connections.empty());
    auto* chipB = const_cast<CSD_ChipData*>(chipNamed(*locked, L"ChipB (no registers)"));
    // ChipB has no pairing to pass, so null is valid here and apply() succeeds with both chips
    // left in place.
    ASSERT_TRUE(dialog.apply(*locked, chipB, nullptr));
    EXPECT_TRUE(CKavrel::sameObject(dialog.result(), project));
    EXPECT_EQ(chipsOf(project).size(), 2u);
}

} // namespace

