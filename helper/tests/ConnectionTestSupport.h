// The connection settings tests' fixture: CKavrel.exe started with the parallel port's board
// (a DDC/CI chip at 0x37) and the repository; projects made through the records' apply.
#pragma once

#include "ConnectionSettingsDlg.h"
#include "HelperTestSupport.h"
#include "ObjectModelCalls.h"
#include "ServerTestSupport.h"

#include <KavrelUtil/Components.h>
#include <KavrelUtil/DatabaseQueries.h>
#include <KavrelUtil/ObjectModel.h>
#include <KavrelUtil/Properties.h>

#include <string>
#include <vector>

namespace connectiontest {

using CKavrel::ConnectionSettingsDlg;
using CKavrel::CSD_ChipData;
using CKavrel::CSD_ConnectionData;
using CKavrel::CSD_ProjectData;
using helpertest::takeError;

// UID of the PC's connector that projectWith looks for among a chip's connections.
// rememberParallelPortConnection spells the same text out for its feature lookup, so the two have
// to change together.
constexpr const wchar_t* kParallelConnector = L"PARALLEL_I2C_PLUGIN-CONNECTOR-UID-0";

// Cuts each wide character down to one char, which keeps ASCII text intact and nothing beyond it.
// The fixture uses it for failure messages only.
inline std::string narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

// The length is tested first because an empty _bstr_t may hold a null pointer, and a wstring
// cannot be built from null. Null and empty both give an empty string.
inline std::wstring text(const _bstr_t& value)
{
    return value.length() ? std::wstring(static_cast<const wchar_t*>(value)) : std::wstring();
}

// Passes "(missing)" as the fallback value, so that a failed comparison can show an absent
// property apart from an empty one.
inline std::wstring propertyOf(IUnknown* object, const wchar_t* name, const wchar_t* otherwise = L"(missing)")
{
    return text(KavrelUtil::GetProperty(IKV_PropertiesPtr(object), name, otherwise));
}

// Returns the first chip of that name, or null. The entry keeps ownership, so the pointer is good
// only while the entry still holds the chip.
inline const CSD_ChipData* chipNamed(const CSD_ProjectData& entry, const std::wstring& name)
{
    for (const auto& chip : entry.chips)
        if (chip->name == name)
            return chip.get();
    return nullptr;
}

// Returns the first connection marked as selected, or null when none is; like chipNamed, it hands
// out a pointer the chip still owns.
inline const CSD_ConnectionData* selectedConnection(const CSD_ChipData& chip)
{
    for (const auto& connection : chip.connections)
        if (connection->selected)
            return connection.get();
    return nullptr;
}

// The project's component list holds the PC itself too; it is filtered out here, and the chips
// keep their order.
inline std::vector<IKV_ElectronicComponentPtr> chipsOf(const IKV_ProjectPtr& project)
{
    std::vector<IKV_ElectronicComponentPtr> all, chips;
    KavrelUtil::GetAllElectronicComponents(project, all);
    for (const auto& component : all)
        if (!KavrelUtil::IsPcComponent(component))
            chips.push_back(component);
    return chips;
}

// Gives the first connector, or null for a component without one, so callers have to test the
// result.
inline IKV_ConnectorPtr connectorOf(const IKV_ElectronicComponentPtr& component)
{
    std::vector<IKV_ConnectorPtr> connectors;
    KavrelUtil::GetComponentConnectors(component, connectors);
    return connectors.empty() ? nullptr : connectors.front();
}

// CKavrel.exe started for this test with the board, and the project repository.
class ConnectionData : public helpertest::ComTest {
protected:
    // The order matters: the wait for an earlier server comes first, then the board setup, then
    // the repository call, and the setup is taken away again once that call is over.
    void SetUp() override
    {
        servertest::waitUntilNoServerRuns();
        // Port 378 occurs twice, first absent with the other ports and then as the board, so the
        // parts cannot be reordered freely. The chip's 37 matches the 0x37 in the Address property
        // of ChipA's connector in the test database.
        SetEnvironmentVariableA("KAVREL_DLPORTIO_SETUP", "reset;port 378 absent;port 278 absent;port 3bc absent;"
                                                         "port 2bc absent;port 378 board;chip add 37");
        // Catching the error here lets the line that clears the variable run even when the
        // repository could not be had. ADD_FAILURE records the failure without leaving the
        // function.
        try {
            m_repository = KavrelUtil::GetRepository(0x06030000);
        } catch (const _com_error& failure) {
            ADD_FAILURE() << "no repository: " << std::hex << failure.Error() << " "
                          << narrow(CKavrel::textOf(failure.Description()));
        }
        SetEnvironmentVariableA("KAVREL_DLPORTIO_SETUP", nullptr);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so tests can use
        // m_repository without checking it.
        ASSERT_TRUE(m_repository);
    }
    void TearDown() override
    {
        // The projects are let go before the repository that made them, and both before the base
        // class's COM initialisation ends.
        m_kept.clear();
        m_repository = nullptr;
    }

    // A project made by applying a new chip to the "New Connection" entry.
    IKV_ProjectPtr projectWith(const std::wstring& chipName)
    {
        // The dialog object is used for its data alone: buildData fills the entries, and apply
        // turns the chosen chip and connection into a project.
        ConnectionSettingsDlg dialog;
        dialog.buildData(nullptr, nullptr);
        CSD_ProjectData& entry = *dialog.projects().front();
        // chipNamed returns a pointer to const, but the entry itself is not const here, so the
        // cast only gives back the access that apply is called with.
        auto* chip = const_cast<CSD_ChipData*>(chipNamed(entry, chipName));
        // The ASSERT macros need a function returning void, so the failure is recorded with EXPECT
        // and the null return follows by hand.
        EXPECT_TRUE(chip && !chip->connections.empty());
        if (!chip || chip->connections.empty())
            return nullptr;
        // The first connection is the fallback; the loop replaces it when a connection's PC
        // connector has the parallel port's UID.
        CSD_ConnectionData* connection = chip->connections.front().get();
        for (const auto& candidate : chip->connections)
            if (propertyOf(candidate->pcConnector, L"UID") == kParallelConnector)
                connection = candidate.get();
        EXPECT_TRUE(dialog.apply(entry, chip, connection));
        // Held until TearDown, so the project outlives the dialog and a caller that drops the
        // returned pointer.
        m_kept.push_back(dialog.result());
        return dialog.result();
    }

    // A factory reads device ids over the connection settings it last connected with: a chip
    // connected once over the parallel port's DDC leaves them. With `live`, that project stays
    // connected there.
    void rememberParallelPortConnection(IKV_ProjectPtr* live = nullptr)
    {
        IKV_ProjectPtr project;
        ASSERT_EQ(m_repository->CreateProject(&project), S_OK);
        IKV_ElectronicComponentFeaturePtr pcConnector;
        ASSERT_EQ(KavrelUtil::GetPcComponent(project)->GetFeature(_bstr_t(L"PARALLEL_I2C_PLUGIN-CONNECTOR-UID-0"), &pcConnector),
                  S_OK);
        // The property is set before LoadFromProperties is called. The chip's connector below is
        // given the same BusId, so both ends name one bus.
        IKV_PropertiesPtr(pcConnector)->SetProperty(_bstr_t(L"BusId"), _bstr_t(L"bus-lpt"));
        pcConnector->LoadFromProperties();
        IKV_MutableDatabaseObjectPtr chip(helpertest::databaseEntry(L"earlier-chip", nullptr, {{L"Name", L"Earlier"}}));
        chip->AddToCollection(_bstr_t(L"Features"),
                              helpertest::databaseEntry(L"chip-connector", L"Connector", {{L"BusId", L"bus-lpt"}}));
        // PhysicalConnector holds the uid of the connector entry added just above, so the two
        // texts must stay equal.
        chip->AddToCollection(_bstr_t(L"Features"),
                              helpertest::databaseEntry(L"ddc-in", L"DDCIn", {{L"PhysicalConnector", L"chip-connector"}}));
        IKV_ElectronicComponentPtr component;
        // The streamed part is evaluated only when the assertion fails, so takeError does not
        // clear the thread's error information after a success.
        ASSERT_EQ(project->CreateElectronicComponent(IKV_DatabaseObjectPtr(chip), &component), S_OK)
            << narrow(takeError().description);
        ASSERT_EQ(project->Connect(), S_OK) << narrow(takeError().description);
        // m_kept holds a second reference, so the connected project lives until TearDown even if
        // the caller lets go of its own.
        if (live) {
            m_kept.push_back(project);
            *live = project;
            return;
        }
        project->Disconnect();
    }

    // Without the settings a factory last connected with, no device id is read.
    static void forgetParallelPortConnection()
    {
        // The same variable that the test database's environment sets before the tests, so the
        // files are looked for under the temporary folder.
        char folder[MAX_PATH] = {};
        GetEnvironmentVariableA("KAVREL_APPDATA_FOLDER", folder, MAX_PATH);
        const std::string cache = std::string(folder) + "\\Autodetection\\";
        WIN32_FIND_DATAA found;
        const HANDLE search = FindFirstFileA((cache + "*.txt").c_str(), &found);
        // FindFirstFileA also gives this value when no file matches, which is the plain case of
        // nothing remembered. There is no search handle to close then.
        if (search == INVALID_HANDLE_VALUE)
            return;
        // cFileName is the bare name without its folder, hence the prefix on each delete.
        do
            DeleteFileA((cache + found.cFileName).c_str());
        while (FindNextFileA(search, &found));
        FindClose(search);
    }

    IKV_ProjectRepositoryPtr m_repository;
    // Projects that have to stay alive until the end of the test; emptied in TearDown before
    // m_repository is released.
    std::vector<IKV_ProjectPtr> m_kept;
};

} // namespace connectiontest
