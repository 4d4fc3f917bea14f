// The script runner over the real chip database (a repository of the test's own) and the real
// script host, with components of the test's own in the global interface table: only scripts
// whose validity function returns True are offered, a failing or unnamed script does not hide
// the ones after it, an endless validity function is given up at its limit, a click runs
// MainScript with the component, and a check given up holds no reference to it; the start-up
// profile's switch and limit.
#include <windows.h>

#include <gtest/gtest.h>

#include "CKavrel7.h"
#include "ClassFactory.h"
#include "ScriptRunnerSettings.h"
#include "UnusedCoreParts.h"
#include "ValidityCheck.h"

#include "cmn/testing/TempFolder.h"
#include "kcl/ScopedCoInitialize.h"
#include "ztk/ini_file.h"

#include <atlbase.h>
#include <atlcom.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// A component whose database uid and instance id are plain strings. Scripts read and write the id
// through COM, and the tests look at the field afterwards to see what a script did.
class ATL_NO_VTABLE FakeComponent : public kvtest::ComponentObject {
public:

    static ATL::CComPtr<FakeComponent> create(const std::wstring& databaseUid, const std::wstring& instance)
    {
        ATL::CComObject<FakeComponent>* made = nullptr;
        ATL::CComObject<FakeComponent>::CreateInstance(&made);
        // CreateInstance returns the object with a reference count of 0; this CComPtr takes the
        // first reference, and the object lives as long as such pointers to it.
        ATL::CComPtr<FakeComponent> held(made);
        held->databaseUid = databaseUid;
        held->instance = instance;
        return held;
    }

    std::wstring databaseUid;
    std::wstring instance;

    STDMETHODIMP get_InstanceId(BSTR* id) override
    {
        *id = SysAllocString(instance.c_str());
        return S_OK;
    }
    STDMETHODIMP put_InstanceId(BSTR id) override
    {
        // A null BSTR is COM's other form of the empty string, and a std::wstring must not be
        // assigned from null.
        instance = id ? id : L"";
        return S_OK;
    }
    STDMETHODIMP GetProperty(BSTR name, BSTR* value) override
    {
        // An empty uid fails like an unknown property, so a component created with L"" stands for
        // one that has no database object.
        if (!name || std::wstring(name) != L"DBObjectUID" || databaseUid.empty())
            return E_INVALIDARG;
        *value = SysAllocString(databaseUid.c_str());
        return S_OK;
    }
};

class TestModule : public ATL::CAtlModuleT<TestModule> {
};
// CComObject counts its objects in the global ATL module, so this one must exist before the first
// FakeComponent is created.
TestModule g_atlModule;

// One script object of the fixture database: its uid and its properties (VBScript on one line).
struct Script {
    const char* uid;
    std::vector<std::pair<const char*, const char*>> properties;
};

// Makes the text fit for XML element content. Each character is handled once, so the ampersand of
// an entity just written is not escaped again. Quotes stay as they are, which would not do for an
// attribute value.
std::string escaped(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

// Puts "ran " before the instance id, so a run on "first" leaves "ran first": this shows both that
// the script ran and that it got the right component.
constexpr const char* kMain = "Sub MainScript(c) : c.InstanceId = \"ran \" & c.InstanceId : End Sub";

// The order matters: the expected captions follow it, and the tests pick commands by position. The
// failing, unnamed and endless scripts stand before offered ones, so a list that stopped at them
// would be too short. "s-always" and "s-broken" have no validity function and are offered all the
// same; "s-unnamed" has no ShortName and "s-nomain" no MainScript, and neither is offered.
const std::vector<Script> kScripts = {
    {"s-true", {{"ShortName", "Offered"}, {"ScriptIsValidScript", "Function ScriptIsValidScript(c) : ScriptIsValidScript = True : End Function"}, {"MainScript", kMain}}},
    {"s-false", {{"ShortName", "False"}, {"ScriptIsValidScript", "Function ScriptIsValidScript(c) : ScriptIsValidScript = False : End Function"}, {"MainScript", kMain}}},
    {"s-five", {{"ShortName", "Five"}, {"ScriptIsValidScript", "Function ScriptIsValidScript(c) : ScriptIsValidScript = 5 : End Function"}, {"MainScript", kMain}}},
    {"s-text", {{"ShortName", "Text"}, {"ScriptIsValidScript", "Function ScriptIsValidScript(c) : ScriptIsValidScript = \"x\" : End Function"}, {"MainScript", kMain}}},
    {"s-fails", {{"ShortName", "Fails"}, {"ScriptIsValidScript", "Function ScriptIsValidScript(c) : ScriptIsValidScript = 1 / 0 : End Function"}, {"MainScript", kMain}}},
    {"s-unnamed", {{"MainScript", kMain}}},
    {"s-endless", {{"ShortName", "Endless"}, {"ScriptIsValidScript", "Function ScriptIsValidScript(c) : Do : Loop : End Function"}, {"MainScript", kMain}}},
    {"s-first", {{"ShortName", "First only"}, {"ScriptIsValidScript", "Function ScriptIsValidScript(c) : ScriptIsValidScript = (c.InstanceId = \"first\") : End Function"}, {"MainScript", kMain}}},
    {"s-always", {{"ShortName", "Offered"}, {"MainScript", "Sub MainScript(c) : c.InstanceId = \"always\" : End Sub"}}},
    {"s-nomain", {{"ShortName", "No main"}}},
    {"s-broken", {{"ShortName", "Broken"}, {"MainScript", "Sub Other(c) : End Sub"}}},
};

// Writes a database with two chips: "sr-chip" refers to every entry of kScripts, in the table's
// order, and "sr-plain" has no ScriptCommands collection at all. The stream closes the file when
// the function returns.
void writeRepository(const std::string& appData)
{
    CreateDirectoryA(appData.c_str(), nullptr);
    CreateDirectoryA((appData + "\\Repository").c_str(), nullptr);
    std::ofstream xml(appData + "\\Repository\\scripts.xml", std::ios::binary);
    xml << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<database uid=\"DbScripts\" version=\"1\" file_version=\"2\" ckavrel_version=\"7\">\n"
        << "  <object uid=\"sr-chip\"><property name=\"ObjectType\">ElectronicComponent</property><property name=\"Name\">Scripted</property>\n"
        << "    <collection name=\"ScriptCommands\">";
    for (const Script& script : kScripts)
        xml << "<object_ref uid=\"" << script.uid << "\"/>";
    xml << "</collection></object>\n"
        << "  <object uid=\"sr-plain\"><property name=\"ObjectType\">ElectronicComponent</property><property name=\"Name\">Plain</property></object>\n";
    for (const Script& script : kScripts) {
        xml << "  <object uid=\"" << script.uid << "\">";
        for (const auto& [name, value] : script.properties)
            xml << "<property name=\"" << name << "\">" << escaped(value) << "</property>";
        xml << "</object>\n";
    }
    xml << "</database>\n";
}

class ScriptRunnerCommands : public testing::Test {
protected:
    // Runs once for the suite. The repository is written into the folder the variable names before
    // a handler exists. The test thread becomes a single-threaded apartment, into which the calls
    // of a check's worker come back.
    static void SetUpTestSuite()
    {
        folder = new cmn::testing::TempFolder;
        _putenv_s("KAVREL_APPDATA_FOLDER", folder->file("appdata").c_str());
        writeRepository(folder->file("appdata"));
        com = new kcl::ScopedCoInitialize(COINIT_APARTMENTTHREADED);
    }
    static void TearDownTestSuite()
    {
        // COM is closed on the thread that opened it, and the folder goes last, in the reverse
        // order of the set-up.
        delete com;
        delete folder;
    }

    // Starts from an empty list on each call, so the result holds just what this one listing put
    // there.
    std::vector<ztk::auto_ptr<FrameCommon::CommandDescriptor>> listFor(IKV_ElectronicComponent* component)
    {
        FrameCommon::CommandDescriptors commands;
        handler.listCommands(new FrameCommon::CommandTargetGIT(component), commands);
        return commands;
    }

    static std::vector<std::string> captions(const FrameCommon::CommandDescriptors& commands)
    {
        std::vector<std::string> texts;
        for (const auto& command : commands)
            texts.push_back(command->getText());
        return texts;
    }

    static cmn::testing::TempFolder* folder;
    static kcl::ScopedCoInitialize* com;
    // gtest builds a new fixture object for each test, so each test has its own handler, while the
    // folder and COM are shared by the suite.
    ScriptRunner::ImpClassFactory::ImpIComponentCommandHandler handler;
};

cmn::testing::TempFolder* ScriptRunnerCommands::folder = nullptr;
kcl::ScopedCoInitialize* ScriptRunnerCommands::com = nullptr;

TEST_F(ScriptRunnerCommands, OnlyScriptsValidForTheComponentAreOfferedAndAClickRunsMainScriptWithIt)
{
    const ATL::CComPtr<FakeComponent> first = FakeComponent::create(L"sr-chip", L"first");
    const DWORD start = GetTickCount();
    FrameCommon::CommandDescriptors commands = listFor(first);
    // The unsigned difference stays right even when the tick count wraps to 0 between the two
    // readings.
    const DWORD spent = GetTickCount() - start;
    // "Offered" comes from "s-true" and again from "s-always"; "First only" is there because this
    // component's id is "first".
    EXPECT_EQ(captions(commands), (std::vector<std::string>{"Offered", "First only", "Offered", "Broken"}));
    // The limit is 5000 ms by default; 4500 leaves some room for the coarse tick count. Three
    // checks running to the limit would take 15000, so the upper bound allows for less than that.
    EXPECT_GE(spent, 4500u) << "the endless check ran to its limit";
    EXPECT_LT(spent, 15000u);
    for (const auto& command : commands) {
        EXPECT_EQ(command->getId(), "DBScriptCommand");
        EXPECT_EQ(command->getKind(), 2);
        EXPECT_TRUE(command->getIcon());
    }

    // The same caption twice: each descriptor runs its own script.
    ASSERT_EQ(commands.size(), 4u);
    // Index 0 is "s-true" with kMain, index 2 is "s-always", which sets a fixed text. Had the
    // second click been resolved by its caption, it could have run kMain again and left "ran ran
    // first".
    EXPECT_TRUE(handler.executeCommand(commands[0]));
    EXPECT_EQ(first->instance, L"ran first");
    EXPECT_TRUE(handler.executeCommand(commands[2]));
    EXPECT_EQ(first->instance, L"always");
    // A MainScript source without the procedure fails with the interpreter's error.
    EXPECT_THROW(handler.executeCommand(commands[3]), _com_error);

    // The endless check is not run again; another component does not get "First only".
    const ATL::CComPtr<FakeComponent> second = FakeComponent::create(L"sr-chip", L"second");
    const DWORD again = GetTickCount();
    // With the id "second" the comparison in "s-first" gives False, so three of the four captions
    // remain.
    EXPECT_EQ(captions(listFor(second)), (std::vector<std::string>{"Offered", "Offered", "Broken"}));
    // The bound lies under the 5000 ms limit, so running the endless check once more would fail
    // here.
    EXPECT_LT(GetTickCount() - again, 4000u);
}

TEST_F(ScriptRunnerCommands, ComponentsWithoutScriptsAndOtherTargetsGetNone)
{
    // Three ways to have no scripts: a known chip without the collection, a uid the database does
    // not hold, and a component whose DBObjectUID cannot be read.
    EXPECT_TRUE(listFor(FakeComponent::create(L"sr-plain", L"p")).empty());
    EXPECT_TRUE(listFor(FakeComponent::create(L"unknown-uid", L"p")).empty());
    EXPECT_TRUE(listFor(FakeComponent::create(L"", L"p")).empty());
    // The list starts with one null descriptor, so finding it empty afterwards shows that
    // listCommands clears what it is given even when it has nothing to offer.
    FrameCommon::CommandDescriptors commands{ztk::auto_ptr<FrameCommon::CommandDescriptor>()};
    handler.listCommands(new FrameCommon::CommandTargetProject, commands);
    EXPECT_TRUE(commands.empty());

    // Another module's descriptor is not this module's.
    class Other : public FrameCommon::CommandDescriptor {
    public:
        ztk::string getId() const override { return "ViewDump"; }
        int getKind() const override { return KindView; }
        ztk::string getText() const override { return "Dump"; }
        HICON getIcon() const override { return nullptr; }
    };
    // A foreign command is answered with false, not with an exception.
    EXPECT_FALSE(handler.executeCommand(new Other));
}

TEST(ScriptRunnerSettings, TheStartUpProfileTurnsDatabaseScriptsOffAndSetsTheLimit)
{
    const cmn::testing::TempFolder folder;
    const std::string path = folder.file("AppKavrel.ini");
    // The temporary stream is destroyed at the end of this statement, which closes the file before
    // ini_file reads it. Both values differ from the defaults, so a key that was not read would
    // show.
    std::ofstream(path) << "[ScriptRunner]\nDatabaseScripts=0\nValidityTimeLimit=250\n";
    ztk::ini_file startup(path.c_str());
    const ScriptRunner::ScriptRunnerSettings off = ScriptRunner::settingsFrom(&startup);
    EXPECT_FALSE(off.databaseScripts);
    EXPECT_EQ(off.validityTimeLimitMs, 250u);
    const ScriptRunner::ScriptRunnerSettings defaults = ScriptRunner::settingsFrom(nullptr);
    EXPECT_TRUE(defaults.databaseScripts);
    EXPECT_EQ(defaults.validityTimeLimitMs, 5000u);
}

} // namespace

namespace {

// COM gives the count only as the result of AddRef and Release, so a pair of calls reads it: with
// 2 references AddRef makes 3 and Release returns 2. It needs the direct pointer, since a proxy
// would return its own count.
ULONG referencesOf(IKV_ElectronicComponent* object)
{
    object->AddRef();
    return object->Release();
}

} // namespace

TEST_F(ScriptRunnerCommands, AValidityCheckGivenUpHoldsNoReferenceToTheComponent)
{
    const ATL::CComPtr<FakeComponent> component = FakeComponent::create(L"sr-chip", L"checked");
    // The count before a check is the baseline; the exact number does not matter, only that the
    // checks leave it unchanged.
    const ULONG before = referencesOf(component);
    EXPECT_EQ(ScriptRunner::checkValidity(L"Function ScriptIsValidScript(c) : Do : Loop : End Function", component, 300),
              ScriptRunner::Validity::TimedOut);
    // The script never ends, so its worker is still running at this point, and the equal count
    // shows that even a live worker keeps nothing of the component.
    EXPECT_EQ(referencesOf(component), before) << "the endless worker is cut off from the component";

    // The worker still reaches the component through the caller's apartment.
    EXPECT_EQ(ScriptRunner::checkValidity(
                  L"Function ScriptIsValidScript(c) : ScriptIsValidScript = (c.InstanceId = \"checked\") : End Function",
                  component, 10000),
              ScriptRunner::Validity::Offered);
    // A check that ended in time must give its references back too. Its Offered result needed the
    // real id "checked", so the script did reach the component.
    EXPECT_EQ(referencesOf(component), before);
}
