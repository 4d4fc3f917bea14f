/*
 * Writes a small chip database to the application data folder, starts COM and OLE, and only then
 * creates the three projects whose chips carry the UIDs and names of that database's chips. A
 * global gtest environment owns the projects, so the project accessors work only between its SetUp
 * and its TearDown. The free functions turn database uids and chips into registers, and registers
 * back into strings that tests can compare. The grid wrapper puts registers into its collection,
 * reloads the tree from there, and drives it with selections and menu commands.
 */
#include "TransferFixture.h"
#include "RegisterFeatures.h"

#include "boardsim/ServerChip.h"

#include <KavrelUtil/ObjectModel.h>
#include <KavrelUtil/Properties.h>
#include <ztk/win32/clipboard.h>

#include <ErrorInfoHook.h>

#include <cstdlib>
#include <fstream>

namespace transfertest {

namespace {

using gridtest::registerFeatures;

using serverchip::entry;

// The lower-case object uids, such as "a-ctrl", are what databaseObject and registerOf take. The
// braced form, such as {CHIP-A}, is the UID property that addChip repeats on a component.
const char* const kChipDatabase = R"(<?xml version="1.0" encoding="utf-8"?>
<database uid="TransferChips" version="1" file_version="2" ckavrel_version="7">
  <object uid="chip-a"><property name="ObjectType">ElectronicComponent</property>
    <property name="UID">{CHIP-A}</property><property name="Name">ChipA</property></object>
  <object uid="chip-b"><property name="ObjectType">ElectronicComponent</property>
    <property name="UID">{CHIP-B}</property><property name="Name">ChipB</property></object>
  <object uid="a-ctrl"><property name="ObjectType">Register</property><property name="Name">A_CTRL</property>
    <property name="Address">0x10</property><property name="Category">Control</property><property name="BitSize">8</property>
    <object_ref name="ParentElectronicComponent" uid="chip-a"/></object>
  <object uid="a-stat"><property name="ObjectType">Register</property><property name="Name">A_STAT</property>
    <property name="Address">0x11</property><property name="Category">Control</property><property name="BitSize">8</property>
    <object_ref name="ParentElectronicComponent" uid="chip-a"/></object>
  <object uid="b-mode"><property name="ObjectType">Register</property><property name="Name">B_MODE</property>
    <property name="Address">0x20</property><property name="Category">Mode</property><property name="BitSize">8</property>
    <object_ref name="ParentElectronicComponent" uid="chip-b"/></object>
  <object uid="loose"><property name="ObjectType">Register</property><property name="Name">LOOSE</property>
    <property name="Address">0x30</property><property name="BitSize">8</property></object>
</database>
)";

// A chip component whose "UID" and "Name" are those of the chip's database object.
IKV_ElectronicComponentPtr addChip(const IKV_ProjectPtr& project, const wchar_t* uid, const wchar_t* name)
{
    const IKV_MutableDatabaseObjectPtr description(entry(uid, nullptr, {{L"UID", uid}, {L"Name", name}}));
    // The features must be in the description before the component is created from it, because
    // registerOf later asks the component for its register accessor feature.
    for (const auto& feature : registerFeatures())
        description->AddToCollection(_bstr_t(L"Features"), feature);
    IKV_ElectronicComponentPtr chip;
    // An ASSERT cannot leave a function that returns a value, so a failure is recorded here and
    // the function still returns.
    EXPECT_HRESULT_SUCCEEDED(project->CreateElectronicComponent(IKV_DatabaseObjectPtr(description), &chip));
    return chip;
}

// Null before SetUp and after TearDown. They are plain pointers so that TearDown can release the
// COM pointers inside while COM is still running, which static destruction would do too late.
Project* projects[3] = {};

class TransferEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        // Held by pointer so that TearDown decides when COM ends: after the projects and after
        // OLE.
        m_com = new comsupp::ScopedComInit(COINIT_APARTMENTTHREADED);
        ASSERT_HRESULT_SUCCEEDED(m_com->result());
        // OLE, which needs the single-threaded apartment entered above, answers S_FALSE when COM
        // is already initialised on the thread. SUCCEEDED lets that pass where a comparison with
        // S_OK would not.
        ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
        const char* appData = std::getenv("KAVREL_APPDATA_FOLDER");
        ASSERT_TRUE(appData && *appData);
        // CreateDirectory makes one level at a time, so the parent comes first. The results are
        // ignored because the call also fails when the folder already exists.
        CreateDirectoryA(appData, nullptr);
        CreateDirectoryA((std::string(appData) + "\\Repository").c_str(), nullptr);
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the repository is requested.
        std::ofstream(std::string(appData) + "\\Repository\\transferchips.xml", std::ios::binary) << kChipDatabase;

        const IKV_ProjectRepositoryPtr repository = KavrelUtil::GetRepository(0x06030000);
        ASSERT_TRUE(repository);
        for (Project*& made : projects) {
            // Stored in its slot before CreateProject is tried, so TearDown finds the object even
            // if that call fails.
            made = new Project;
            ASSERT_HRESULT_SUCCEEDED(repository->CreateProject(&made->project));
        }
        // A braced list is evaluated from left to right, which gives the creation order that chips
        // promises. In the second project, chips[0] and chips[1] are two components with the same
        // UID.
        projects[0]->chips = {addChip(projects[0]->project, L"{CHIP-A}", L"ChipA"),
                              addChip(projects[0]->project, L"{CHIP-B}", L"ChipB")};
        projects[1]->chips = {addChip(projects[1]->project, L"{CHIP-A}", L"ChipA"),
                              addChip(projects[1]->project, L"{CHIP-A}", L"ChipA"),
                              addChip(projects[1]->project, L"{CHIP-B}", L"ChipB")};
        projects[2]->chips = {addChip(projects[2]->project, L"{CHIP-B}", L"ChipB")};
    }
    void TearDown() override
    {
        // Deleting a project releases its interface pointers, so this must come before OLE and COM
        // are shut down. Slots that were never filled are null, and deleting null does nothing.
        for (Project*& made : projects) {
            delete made;
            made = nullptr;
        }
        OleUninitialize();
        delete m_com;
    }

private:
    comsupp::ScopedComInit* m_com = nullptr;
};

// Registered during static initialisation, before the tests run. gtest takes ownership of the
// environment and deletes it.
testing::Environment* const environment = testing::AddGlobalTestEnvironment(new TransferEnvironment);

} // namespace

Project& projectA() { return *projects[0]; }
Project& projectB() { return *projects[1]; }
Project& projectC() { return *projects[2]; }

CWnd& hostWindow()
{
    // Made on the first call and then shared by all grids; it lives until the process ends.
    static CWnd* window = [] {
        auto* made = new CWnd;
        LPCSTR white = AfxRegisterWndClass(0, nullptr, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        made->CreateEx(0, white, "register transfers", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 10, 10,
                       820, 420, nullptr, nullptr);
        return made;
    }();
    return *window;
}

// Without a database manager the failure is recorded and the result is null, so the calling test
// carries on.
IKV_DatabaseObjectPtr databaseObject(const wchar_t* uid)
{
    const IKV_DatabasePtr database = KavrelUtil::GetDatabaseManager();
    IKV_DatabaseObjectPtr found;
    EXPECT_TRUE(database);
    if (database) {
        EXPECT_EQ(database->GetObject(_bstr_t(uid), &found), S_OK) << "no object " << static_cast<const char*>(_bstr_t(uid));
    }
    return found;
}

ztk::auto_ptr<Register> registerOf(const wchar_t* uid, const IKV_ElectronicComponentPtr& chip)
{
    // A name followed by its value: look for the feature whose FeatureType is RegisterAccessor.
    const std::vector<_bstr_t> pairs{L"FeatureType", L"RegisterAccessor"};
    SAFEARRAY* filter = KavrelUtil::CreateProperties(pairs);
    IKV_ElectronicComponentFeaturePtr feature;
    EXPECT_EQ(chip->FindFeature(filter, &feature), S_OK);
    // The array is needed only for the search and is freed here, before the feature is used.
    SafeArrayDestroy(filter);
    return new Register(databaseObject(uid), IKV_RegisterAccessorPtr(feature), chip);
}

std::wstring instanceIdOf(const IKV_ElectronicComponentPtr& chip)
{
    if (!chip)
        return L"";
    BSTR id = nullptr;
    chip->get_InstanceId(&id);
    // False makes the _bstr_t take over the string instead of copying it, so it is freed exactly
    // once. A null string has length 0, and the length test keeps a null pointer out of the
    // std::wstring.
    const _bstr_t held(id, false);
    return held.length() ? static_cast<const wchar_t*>(held) : L"";
}

std::wstring instanceIdOf(const ztk::auto_ptr<Register>& reg)
{
    return instanceIdOf(IKV_ElectronicComponentPtr(reg->getElectronicComponent().get(), false));
}

std::string uidOf(const ztk::auto_ptr<Register>& reg)
{
    const IKV_DatabaseObjectPtr object(reg->getDBObject().get(), false);
    BSTR uid = nullptr;
    object->get_Uid(&uid);
    const _bstr_t held(uid, false);
    return held.length() ? static_cast<const char*>(held) : "";
}

TransferGrid::TransferGrid(const Project& owner, CRect place)
{
    project = kcl::GIT_Ptr<IKV_Project>(owner.project);
    // gtest's ASSERT macros cannot be used in a constructor, so a failed creation is recorded and
    // construction goes on.
    EXPECT_TRUE(create(&hostWindow()));
    getTreeCtrl().setWindowRect(place, true);
    setReadOnly(false);
}

// The rows returned come from the collection just filled and can be passed straight to select.
RegisterEntry::Rows TransferGrid::show(const std::vector<ztk::auto_ptr<Register>>& registers)
{
    collection.setRegisters(registers);
    reloadOpen();
    return rows();
}

void TransferGrid::reloadOpen()
{
    getTreeCtrl().reload();
    expandGroups();
}

RegisterEntry::Rows TransferGrid::rows() const
{
    RegisterEntry::Rows all;
    collection.getTopLevelRegisterEntries(all, false);
    return all;
}

// Gives the database uid alone, so rows of one register on two chips read the same here;
// instanceIdOf tells them apart.
std::vector<std::string> TransferGrid::uids() const
{
    std::vector<std::string> out;
    for (const auto& row : rows())
        out.push_back(uidOf(row->getRegister()));
    return out;
}

// Clears first and then adds row by row, so an empty list leaves nothing selected.
void TransferGrid::select(const RegisterEntry::Rows& rows)
{
    getTreeCtrl().clearSelection(false);
    for (const auto& row : rows)
        getTreeCtrl().selectEntry(Object(row), true, false);
}

void TransferGrid::command(unsigned int id)
{
    // SendMessage returns only after the command has been handled, so a test can check the outcome
    // on its next line. The zero high word and LPARAM are those of a menu command.
    SendMessageA(treeWindow(), WM_COMMAND, id, 0);
}

namespace {

// Records the call to Enable instead of changing a menu item. The value stays -1 when no update
// handler calls Enable.
struct CommandState : CCmdUI {
    void Enable(BOOL on) override { enabled = on ? 1 : 0; }
    int enabled = -1;
};

} // namespace

int TransferGrid::enabled(unsigned int id)
{
    CommandState state;
    state.m_nID = id;
    OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state, nullptr);
    return state.enabled;
}

void putClipboardText(const char* format, const std::string& text)
{
    // The size passed leaves out the terminating zero of c_str.
    ztk::win32::clipboard(format).put(text.c_str(), static_cast<unsigned long>(text.size()));
}

std::string clipboardText(const char* format)
{
    ztk::win32::clipboard clipboard(format);
    return clipboard.is_data_available() ? clipboard.get() : "";
}

} // namespace transfertest
