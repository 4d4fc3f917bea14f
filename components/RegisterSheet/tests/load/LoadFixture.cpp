/*
 * Builds what the load tests stand on and answers the dialogs they raise. A global environment
 * writes the chip database, enters a COM apartment and makes the shared projects, held in g_core;
 * the accessor functions read them there until its TearDown releases them. For each test LoadTest
 * sets up a component manager and a factory, from which newDocument makes documents.
 * ScriptedDialogs answers the load's questions and records them, and described turns the loaded
 * registers into strings to compare. DialogWatcher works apart from these: its own thread
 * enumerates windows and passes new dialogs to a handler.
 */
#include "LoadFixture.h"

#include "BoardFixture.h"
#include "ClassFactory.h"
#include "DocumentSpecialProperty.h"
#include "ModuleFakes.h"
#include "ModuleState.h"

#include "KavrelUtil/ObjectModel.h"
#include "KavrelUtil/Properties.h"
#include "kcl/VariantArray.h"
#include "kcl/ScopedCoInitialize.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <thread>

namespace loadtest {

// Each link stands twice, in the owner's collection and as the member's reference back, so an edit
// has to touch both to keep them in step. FIRST and SECOND have one address in two notations, 0x30
// and 48 (3 * 16 = 48). LOW covers bits 0-7 and so overlaps both MODE and EN.
const char* const kChipDatabase = R"(<?xml version="1.0" encoding="utf-8"?>
<database uid="DbRegLoad" version="1" file_version="2" ckavrel_version="7">
  <object uid="chipA"><property name="ObjectType">ElectronicComponent</property><property name="Name">CHIP-A</property>
    <collection name="Registers"><object_ref uid="a-ctrl"/><object_ref uid="a-status"/><object_ref uid="a-first"/>
      <object_ref uid="a-second"/><object_ref uid="a-twin1"/><object_ref uid="a-twin2"/></collection></object>
  <object uid="chipB"><property name="ObjectType">ElectronicComponent</property><property name="Name">CHIP-B</property>
    <collection name="Registers"><object_ref uid="b-ctrl"/><object_ref uid="b-gamma"/></collection></object>
  <object uid="a-ctrl"><property name="ObjectType">Register</property><property name="Name">CTRL</property>
    <property name="Address">0x10</property><property name="BitSize">8</property>
    <object_ref name="ParentElectronicComponent" uid="chipA"/>
    <collection name="Bitfields"><object_ref uid="a-mode"/><object_ref uid="a-en"/><object_ref uid="a-low"/></collection></object>
  <object uid="a-mode"><property name="ObjectType">Bitfield</property><property name="Name">MODE</property>
    <property name="StartBit">4</property><property name="EndBit">7</property><object_ref name="Register" uid="a-ctrl"/></object>
  <object uid="a-en"><property name="ObjectType">Bitfield</property><property name="Name">EN</property>
    <property name="StartBit">3</property><property name="EndBit">3</property><object_ref name="Register" uid="a-ctrl"/></object>
  <object uid="a-low"><property name="ObjectType">Bitfield</property><property name="Name">LOW</property>
    <property name="StartBit">0</property><property name="EndBit">7</property><object_ref name="Register" uid="a-ctrl"/></object>
  <object uid="a-status"><property name="ObjectType">Register</property><property name="Name">STATUS</property>
    <property name="Address">0x20</property><object_ref name="ParentElectronicComponent" uid="chipA"/></object>
  <object uid="a-first"><property name="ObjectType">Register</property><property name="Name">FIRST</property>
    <property name="Address">0x30</property><object_ref name="ParentElectronicComponent" uid="chipA"/></object>
  <object uid="a-second"><property name="ObjectType">Register</property><property name="Name">SECOND</property>
    <property name="Address">48</property><object_ref name="ParentElectronicComponent" uid="chipA"/></object>
  <object uid="a-twin1"><property name="ObjectType">Register</property><property name="Name">TWIN</property>
    <property name="Address">0x40</property><object_ref name="ParentElectronicComponent" uid="chipA"/></object>
  <object uid="a-twin2"><property name="ObjectType">Register</property><property name="Name">TWIN</property>
    <property name="Address">0x41</property><object_ref name="ParentElectronicComponent" uid="chipA"/></object>
  <object uid="b-ctrl"><property name="ObjectType">Register</property><property name="Name">CTRL</property>
    <property name="Address">0x10</property><object_ref name="ParentElectronicComponent" uid="chipB"/></object>
  <object uid="b-gamma"><property name="ObjectType">Register</property><property name="Name">GAMMA</property>
    <property name="Address">0x50</property><object_ref name="ParentElectronicComponent" uid="chipB"/></object>
</database>
)";

namespace {

// The COM pointers sit in one heap object so that TearDown can release them while the apartment
// still exists; as plain globals they would be released at static destruction, after it has ended.
struct Core {
    IKV_ProjectPtr project;
    IKV_ProjectPtr empty;
    IKV_ElectronicComponentPtr a;
    IKV_ElectronicComponentPtr b;
};

Core* g_core = nullptr;

// Turns a failed HRESULT into an exception, which CoreEnvironment::SetUp reports as a test
// failure. Success codes other than S_OK, such as S_FALSE, pass.
void check(HRESULT result, const char* what)
{
    if (FAILED(result))
        throw std::runtime_error(std::string(what) + " failed");
}

IKV_ElectronicComponentPtr addChip(const IKV_ProjectPtr& project, const IKV_DatabasePtr& database, const wchar_t* uid)
{
    IKV_DatabaseObjectPtr chip;
    check(database->GetObject(_bstr_t(uid), &chip), "GetObject");
    IKV_ElectronicComponentPtr component;
    check(project->CreateElectronicComponent(chip, &component), "CreateElectronicComponent");
    return component;
}

class CoreEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        // A server left from an earlier run would have started without this folder, so it has to
        // be gone first. The file and the variable must then be in place before GetRepository and
        // GetDatabaseManager are called below.
        appkavreltest::waitForServerToLeave();
        const std::string repository = data.file("Repository");
        CreateDirectoryA(repository.c_str(), nullptr);
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the database is asked for.
        std::ofstream(repository + "\\regload.xml", std::ios::binary) << kChipDatabase;
        _putenv_s("KAVREL_APPDATA_FOLDER", data.path().c_str());
        com = std::make_unique<kcl::ScopedCoInitialize>(COINIT_APARTMENTTHREADED);
        g_core = new Core;
        // A failure leaves g_core in place with the pointers made so far. Without a project
        // LoadTest::SetUp stops each test; if only addChip fails, project() is set but that chip
        // stays null.
        try {
            const IKV_ProjectRepositoryPtr repositoryObject = KavrelUtil::GetRepository(0x06030000);
            if (!repositoryObject)
                throw std::runtime_error("no repository");
            check(repositoryObject->CreateProject(&g_core->project), "CreateProject");
            check(repositoryObject->CreateProject(&g_core->empty), "CreateProject");
            const IKV_DatabasePtr database = KavrelUtil::GetDatabaseManager();
            if (!database)
                throw std::runtime_error("no database");
            g_core->a = addChip(g_core->project, database, L"chipA");
            g_core->b = addChip(g_core->project, database, L"chipB");
        } catch (const std::exception& error) {
            ADD_FAILURE() << "the core project: " << error.what();
        }
    }
    void TearDown() override
    {
        // The order matters: the interface pointers are released while the apartment is open, then
        // the apartment ends, and only then can the server be expected to leave.
        delete g_core;
        g_core = nullptr;
        com.reset();
        EXPECT_TRUE(appkavreltest::serverLeft(60)) << "CKavrel.exe did not leave";
    }

private:
    // Kept to the end of the process: the database stays mapped while its library is loaded.
    cmn::testing::TempFolder& data = *new cmn::testing::TempFolder;
    std::unique_ptr<kcl::ScopedCoInitialize> com;
};

// The initialiser registers the environment during static initialisation, before main runs the
// tests. googletest takes ownership and deletes it, so nothing here does.
testing::Environment* const environment = testing::AddGlobalTestEnvironment(new CoreEnvironment);

// An empty _bstr_t may convert to a null pointer, from which a std::string must not be built, so
// the length is tested first.
std::string text(const _bstr_t& value)
{
    return value.length() ? static_cast<const char*>(value) : "";
}

} // namespace

// Null before the environment's SetUp and after its TearDown, as with the three accessors below;
// LoadTest::SetUp relies on this to stop a test early.
IKV_ProjectPtr project()
{
    return g_core ? g_core->project : nullptr;
}

IKV_ElectronicComponentPtr chipA()
{
    return g_core ? g_core->a : nullptr;
}

IKV_ElectronicComponentPtr chipB()
{
    return g_core ? g_core->b : nullptr;
}

IKV_ProjectPtr projectWithoutChips()
{
    return g_core ? g_core->empty : nullptr;
}

// A failed lookup is recorded as a test failure naming the uid, but does not stop the test.
// Without a database manager the result is null and no failure is recorded here.
IKV_DatabaseObjectPtr databaseObject(const wchar_t* uid)
{
    const IKV_DatabasePtr database = KavrelUtil::GetDatabaseManager();
    IKV_DatabaseObjectPtr found;
    if (database)
        EXPECT_HRESULT_SUCCEEDED(database->GetObject(_bstr_t(uid), &found)) << text(uid);
    return found;
}

bool ScriptedDialogs::mapChips(const std::vector<std::string>& projectChips, const std::vector<std::string>& documentChips,
                               std::vector<std::string>& mapped)
{
    // The call is recorded before the answer is worked out, so a test sees the question even when
    // its function refuses the mapping.
    ++mapCalls;
    choices = projectChips;
    names = documentChips;
    if (map)
        return map(projectChips, documentChips, mapped);
    // The answer goes by position: mapped[i] belongs to documentChips[i]. With the choices CHIP-A
    // and CHIP-B, the names CHIP-A and OLD give "CHIP-A" and "".
    const std::set<std::string> known(projectChips.begin(), projectChips.end());
    mapped.clear();
    for (const std::string& name : documentChips)
        mapped.push_back(known.count(name) ? name : std::string());
    return true;
}

IKV_ElectronicComponentPtr ScriptedDialogs::askForChip(const IKV_ProjectPtr& project)
{
    // Counted before choose runs, since choose may throw to play a cancelled or failed choice; the
    // exception then passes on to the load.
    ++chooseCalls;
    const std::string name = choose ? choose() : "CHIP-A";
    const std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer> filter(
        KavrelUtil::CreateProperties({L"Name", _bstr_t(name.c_str())}));
    IKV_ElectronicComponentPtr component;
    EXPECT_HRESULT_SUCCEEDED(project->FindElectronicComponent(filter.get(), &component));
    return component;
}

std::vector<std::string> described(const RegisterDocument::RegisterSheet& document)
{
    KavrelCtrls::RegisterEntryCollection::Registers registers;
    document.registers().getRegisters(registers);
    std::vector<std::string> texts;
    for (const auto& entry : registers) {
        ztk::string chip;
        RegisterDocument::documentSpecialProperty("ChipID", chip, entry);
        const IKV_DatabaseObjectPtr object(entry->getDBObject().get(), false);
        BSTR uid = nullptr;
        // get_Uid hands over a string that the caller must free; _bstr_t(uid, false) takes it over
        // without a copy and frees it.
        std::string line = std::string(chip.c_str()) + ":" +
                           (object && SUCCEEDED(object->get_Uid(&uid)) ? text(_bstr_t(uid, false)) : "<none>");
        // The default marks a property that is not there, which keeps it apart from an empty one:
        // "CHIP-A:a-en" has no saved value, "CHIP-A:a-en=" has an empty one.
        const ztk::string none("<none>");
        const ztk::string saved = entry->getDynamicProperty("SavedValue", none);
        if (std::string(saved.c_str()) != "<none>")
            line += "=" + std::string(saved.c_str());
        texts.push_back(line);
    }
    return texts;
}

void LoadTest::SetUp()
{
    // On failure this returns at once with manager and factory unset. googletest then skips the
    // test body but still runs TearDown.
    ASSERT_TRUE(project()) << "no core project";
    manager = new Zcm::CompMgrImp;
    // The shell's factory is added before the module's component is created over the same manager.
    manager->addFactory(ztk::auto_ptr<Zcm::ClassFactory>(new sheettest::FakeShell));
    factory = RegisterDocument::createComponentInstance(manager);
}

void LoadTest::TearDown()
{
    // Documents go before the templates that made them, and both before the module's factory and
    // manager are reset, so that no state of this test reaches the next.
    documents.clear();
    templates.clear();
    RegisterDocument::setClassFactory({});
    RegisterDocument::setComponentManager({});
}

// The reference stays valid until documents is cleared. Further calls may move the list's pointers
// but not the documents, so a test can hold several at once.
RegisterDocument::RegisterSheet& LoadTest::newDocument(const std::string& path)
{
    const ztk::auto_ptr<Zcm::Interface> found = factory->createInterface(Zfw::IDocumentComponent::ID);
    auto* component = dynamic_cast<Zfw::IDocumentComponent*>(found.get());
    templates.push_back(component->getTemplate(0));
    const ztk::auto_ptr<Zfw::Document> document = templates.back()->createDocument(path.c_str());
    documents.emplace_back(dynamic_cast<RegisterDocument::RegisterSheet*>(document.get()));
    return *documents.back();
}

std::string LoadTest::writeFile(const std::string& name, const std::string& bytes) const
{
    const std::string path = folder.file(name);
    // Binary mode keeps line ends and zero bytes exactly as given, and the stream closes here, so
    // the load can open the file as soon as the path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// ---- dialogs of any thread ----

namespace {

struct Found {
    std::set<HWND>* seen;
    HWND window = nullptr;
};

// "#32770" is the window class of standard dialogs, message boxes included. Returning FALSE ends
// the enumeration at the first match, so one pass finds one dialog and the next pass another.
BOOL CALLBACK findNewDialog(HWND window, LPARAM param)
{
    auto* found = reinterpret_cast<Found*>(param);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    char name[16] = {};
    GetClassNameA(window, name, sizeof name);
    if (process == GetCurrentProcessId() && std::string(name) == "#32770" && IsWindowVisible(window) &&
        !found->seen->count(window)) {
        found->window = window;
        return FALSE;
    }
    return TRUE;
}

// Empty texts are left out and get no separator: "A", "" and "B" become "A|B".
BOOL CALLBACK collectStatic(HWND window, LPARAM param)
{
    char name[16] = {};
    GetClassNameA(window, name, sizeof name);
    if (std::string(name) == "Static") {
        auto* texts = reinterpret_cast<std::string*>(param);
        const std::string text = windowText(window);
        if (!text.empty())
            *texts += (texts->empty() ? "" : "|") + text;
    }
    return TRUE;
}

struct ClassSearch {
    const char* name;
    HWND found = nullptr;
};

// Compares without case, as Windows does for class names. The buffer holds 31 characters, so a
// longer class name can't be found.
BOOL CALLBACK findClass(HWND window, LPARAM param)
{
    auto* search = reinterpret_cast<ClassSearch*>(param);
    char name[32] = {};
    GetClassNameA(window, name, sizeof name);
    if (_stricmp(name, search->name) == 0) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

} // namespace

// The thread starts in the body, when all members have their initial values. It keeps the address
// of this object, which is why the object must stay where it is.
DialogWatcher::DialogWatcher(std::function<void(HWND)> handler_) : handler(std::move(handler_))
{
    thread = CreateThread(nullptr, 0, &DialogWatcher::run, this, 0, nullptr);
}

DialogWatcher::~DialogWatcher()
{
    // The loop looks at the flag between dialogs, so a running handler is finished first. The wait
    // has no limit: a handler that never returns would block here.
    stopping = true;
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
}

DWORD WINAPI DialogWatcher::run(void* self)
{
    auto* watcher = static_cast<DialogWatcher*>(self);
    std::set<HWND> seen;
    while (!watcher->stopping) {
        // Windows may give a closed window's handle to a new one. Dropping dead handles lets a
        // later dialog with the same value count as new.
        for (auto window = seen.begin(); window != seen.end();)
            window = IsWindow(*window) ? std::next(window) : seen.erase(window);
        Found found{&seen};
        EnumWindows(findNewDialog, reinterpret_cast<LPARAM>(&found));
        if (!found.window) {
            Sleep(30);
            continue;
        }
        // Marked before the handler runs, so a dialog still on screen afterwards is not answered
        // again.
        seen.insert(found.window);
        Sleep(300); // let it finish its initialisation and paint
        watcher->handler(found.window);
        // Raised after the handler returns, so answered() counts finished answers, not dialogs
        // merely found.
        ++watcher->count;
    }
    return 0;
}

// The window may belong to a busy thread, so the request is given up after 10 seconds or when that
// thread hangs; the zeroed buffer then gives an empty string. Longer texts are cut to 1023
// characters.
std::string windowText(HWND window)
{
    char text[1024] = {};
    SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 10000,
                        nullptr);
    return text;
}

std::string staticTexts(HWND window)
{
    std::string texts;
    EnumChildWindows(window, collectStatic, reinterpret_cast<LPARAM>(&texts));
    return texts;
}

// EnumChildWindows also visits children of children, so the match may lie deeper; null when there
// is none.
HWND childOfClass(HWND parent, const char* className)
{
    ClassSearch search{className};
    EnumChildWindows(parent, findClass, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool waitFor(const std::function<bool()>& condition, int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // limit of 0, and it gets a last test after the final wait.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        MSG msg;
        // Windows and COM calls of this thread's apartment need its messages handled; without this
        // loop, a condition that depends on them would not come true.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        // Wakes on a message, or after 20 ms so that a change made by another thread without one
        // is noticed too.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    return true;
}

} // namespace loadtest
