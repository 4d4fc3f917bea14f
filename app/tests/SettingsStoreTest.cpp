// The application settings through the helper library's settings object and "Settings.xml".
#include <afxwin.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "AppSettings.h"
#include "LogoClassFactory.h"
#include "TestApp.h"
#include "cmn/testing/TempFolder.h"
#include "kcl/ScopedCoInitialize.h"

namespace {

using Names = std::vector<ztk::string>;

// Read in binary, so that comparisons see the exact bytes; a file that cannot be opened gives an
// empty text.
std::string contentOf(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

// Files and folders directly inside the folder. The tests compare this set with "Settings.xml"
// alone to prove that saving leaves no second file behind.
std::set<std::string> namesIn(const std::string& folder)
{
    std::set<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        if (std::string(found.cFileName) != "." && std::string(found.cFileName) != "..")
            names.insert(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

// A settings object of the helper library, on its own.
class Store {
public:
    // The false makes the smart pointer take over the pointer from get() without adding a
    // reference.
    Store() : holder(SettingsFile::createSettingsObject()), object(holder.get(), false) {}
    IKV_Settings* get() const { return object; }
    bool has(const wchar_t* name) const
    {
        // Preset, so a failed HasValue call reads as absent.
        VARIANT_BOOL present = VARIANT_FALSE;
        object->HasValue(_bstr_t(name), &present);
        return present == VARIANT_TRUE;
    }
    std::wstring value(const wchar_t* name) const
    {
        BSTR text = nullptr;
        EXPECT_EQ(S_OK, object->GetValue(_bstr_t(name), &text)) << name;
        // The false attaches the returned string instead of copying it, so the wrapper frees it.
        const _bstr_t value(text, false);
        // An empty BSTR may be a null pointer, from which a std::wstring must not be built.
        return value.length() ? static_cast<const wchar_t*>(value) : L"";
    }
    // A failed ASSERT returns from this method only; the calling test goes on.
    void set(const wchar_t* name, const wchar_t* value) { ASSERT_EQ(S_OK, object->SetValue(_bstr_t(name), _bstr_t(value))); }

private:
    // Must stay declared before object: members are initialised in declaration order, and object
    // takes its pointer from here.
    kcl::GIT_Ptr<IKV_Settings> holder;
    IKV_SettingsPtr object;
};

ztk::auto_ptr<FrameCommon::IAppSettings> settingsOf(const ztk::auto_ptr<LogoClassFactory>& factory)
{
    // The factory returns the base interface; the cast gives null if the object does not implement
    // the settings interface.
    const ztk::auto_ptr<Zcm::Interface> found = factory->createInterface(FrameCommon::IAppSettings::ID);
    return dynamic_cast<FrameCommon::IAppSettings*>(found.get());
}

// SetUp runs before each test, so startShell is called again for every one. The tests also share
// theApp and its settings, which is why those that count names clear them first.
class SettingsStore : public ::testing::Test {
protected:
    void SetUp() override { theApp.startShell(); }
};

} // namespace

TEST_F(SettingsStore, TheFolderIsMadeWhenThePathIsFirstNeeded)
{
    cmn::testing::TempFolder data;
    EXPECT_EQ(data.file("KavrelApp\\Settings.xml"), SettingsFile::pathIn(data.path()));
    EXPECT_NE(0u, GetFileAttributesA(data.file("KavrelApp").c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(data.file("KavrelApp\\Settings.xml"), SettingsFile::pathIn(data.path())); // there already

    // A plain file with the folder's name makes creating the folder impossible, which has to
    // surface as an exception and not as an unusable path.
    cmn::testing::TempFolder blocked;
    std::ofstream(blocked.file("KavrelApp")) << "a file in the way";
    try {
        SettingsFile::pathIn(blocked.path());
        ADD_FAILURE() << "no folder, yet a path";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("Couln't create KavrelApp folder", e.what());
    }

    // The program's own path: in the data folder of this run, computed once.
    EXPECT_EQ(theApp.dataFolder() + "\\KavrelApp\\Settings.xml", SettingsFile::path());
}

TEST_F(SettingsStore, ValuesGoThroughTheFileAndBackOnlyWhenSaved)
{
    cmn::testing::TempFolder data;
    const std::string path = SettingsFile::pathIn(data.path());
    Store first;
    ASSERT_TRUE(first.get()) << "CKavrelHelper7.Settings is not registered";
    first.set(L"LoadLastProject", L"false");
    // The path holds a character outside ASCII, so the round trip also covers the file's text
    // encoding.
    first.set(L"LastProjectPath", L"C:\\Boards\\b\u00e4r.kv7-cfg");
    SettingsFile::save(first.get(), path);
    first.set(L"UpdateVersion", L"7.4.1.0"); // not saved

    // A second object has no values of its own, so what it returns can only have come from the
    // file.
    Store second;
    SettingsFile::load(second.get(), path);
    EXPECT_EQ(L"false", second.value(L"LoadLastProject"));
    EXPECT_EQ(L"C:\\Boards\\b\u00e4r.kv7-cfg", second.value(L"LastProjectPath"));
    EXPECT_FALSE(second.has(L"UpdateVersion"));
    EXPECT_EQ(std::set<std::string>{"Settings.xml"}, namesIn(data.file("KavrelApp")));

    // A missing or unloadable file leaves what was there.
    SettingsFile::load(second.get(), data.file("KavrelApp\\missing.xml"));
    // The element is never closed, so the text is not well-formed XML and the load must fail
    // without clearing the values.
    std::ofstream(data.file("KavrelApp\\broken.xml")) << "<settings FormatVersion=\"9\">";
    SettingsFile::load(second.get(), data.file("KavrelApp\\broken.xml"));
    EXPECT_EQ(L"false", second.value(L"LoadLastProject"));
    // Without a settings object nothing is read or written.
    const std::string before = contentOf(path);
    SettingsFile::load(nullptr, path);
    SettingsFile::save(nullptr, path);
    EXPECT_EQ(before, contentOf(path));
}

TEST_F(SettingsStore, ADirectoryInThePlaceOfTheFileIsNeitherReadNorReplaced)
{
    cmn::testing::TempFolder data;
    const std::string path = SettingsFile::pathIn(data.path());
    ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr));
    Store store;
    SettingsFile::load(store.get(), path);
    SAFEARRAY* names = nullptr;
    ASSERT_EQ(S_OK, store.get()->GetNames(&names));
    // The array's first dimension counts the names: loading from a directory must add none to the
    // new object.
    EXPECT_EQ(0u, names->rgsabound[0].cElements);
    // GetNames hands the array over to the caller, who has to destroy it.
    SafeArrayDestroy(names);

    store.set(L"DontShowNews", L"true");
    SettingsFile::save(store.get(), path);
    // The directory bit shows that saving did not swap the directory for a file.
    EXPECT_NE(0u, GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(std::set<std::string>{"Settings.xml"}, namesIn(data.file("KavrelApp")));
}

TEST_F(SettingsStore, AFailedWriteKeepsTheOldFile)
{
    cmn::testing::TempFolder data;
    const std::string path = SettingsFile::pathIn(data.path());
    Store store;
    store.set(L"DontShowUpdate", L"true");
    SettingsFile::save(store.get(), path);
    const std::string before = contentOf(path);
    ASSERT_NE(std::string::npos, before.find("DontShowUpdate"));

    // Held open by another program that does not let it go: it cannot be replaced.
    HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    // The handle shares reading only, so as long as it is open others can neither write, delete
    // nor rename over the file.
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    store.set(L"DontShowUpdate", L"false");
    store.set(L"DontShowDbUpdate", L"true");
    SettingsFile::save(store.get(), path);
    CloseHandle(held);
    EXPECT_EQ(before, contentOf(path));
    EXPECT_EQ(std::set<std::string>{"Settings.xml"}, namesIn(data.file("KavrelApp")));

    // With the handle closed the same store saves normally: the failed attempt cost the object
    // none of its values.
    SettingsFile::save(store.get(), path);
    EXPECT_NE(std::string::npos, contentOf(path).find("DontShowDbUpdate"));
}

TEST_F(SettingsStore, TheInterfaceMapsEachOperationOntoTheSharedObject)
{
    const auto factory = theApp.getFactory();
    const auto settings = settingsOf(factory);
    // Two interface objects from one factory: values set through the first and read through the
    // second prove that both work on one shared settings object.
    const auto other = settingsOf(factory);
    ASSERT_TRUE(settings && other);
    settings->clear();
    settings->setValue("RecentDocuments", "a.csv|b.csv");
    settings->setValue("db.{1}", "3");
    settings->setValue("db.{2}", "4");
    EXPECT_TRUE(other->hasValue("RecentDocuments"));
    EXPECT_EQ("a.csv|b.csv", other->getValue("RecentDocuments"));
    // Names are case-sensitive.
    EXPECT_FALSE(other->hasValue("recentdocuments"));

    // The old entry shows that the call replaces the vector's contents; were names appended,
    // "stale" would still be in front.
    Names names{"stale"};
    other->getNamesWithPrefix("db.", names);
    EXPECT_EQ((Names{"db.{1}", "db.{2}"}), names);
    other->getNamesWithPrefix("nothing", names);
    EXPECT_TRUE(names.empty());
    other->removeValuesWithPrefix("db.");
    other->getNames(names);
    EXPECT_EQ(Names{"RecentDocuments"}, names);
    other->removeValue("RecentDocuments");
    other->removeValue("RecentDocuments"); // absent: no error
    other->getNames(names);
    EXPECT_TRUE(names.empty());

    try {
        settings->getValue("Missing");
        ADD_FAILURE() << "an absent name was read";
    } catch (const _com_error& e) {
        // The source interface and the description come from COM error information, so this checks
        // that the details reach the caller and not just a bare error code.
        EXPECT_TRUE(IsEqualGUID(IID_IKV_Settings, e.GUID_()));
        EXPECT_NE(std::wstring::npos, std::wstring(static_cast<const wchar_t*>(e.Description())).find(L"does not exist"));
    }

    settings->setValue("MarkPendingRegisters", "false");
    const ztk::string xml = settings->saveToString();
    // Cleared in between, so the value read afterwards can only come from the text.
    settings->clear();
    settings->loadFromString(xml);
    EXPECT_EQ("false", settings->getValue("MarkPendingRegisters"));
    EXPECT_THROW(settings->loadFromString("not xml"), _com_error);

    // save writes the program's file; a value set afterwards is lost to a restart.
    settings->save();
    settings->setValue("UpdateVersion", "7.5.0.0");
    // A fresh object loaded from the program's file plays the part of the restarted program.
    Store restarted;
    SettingsFile::load(restarted.get(), SettingsFile::path());
    EXPECT_EQ(L"false", restarted.value(L"MarkPendingRegisters"));
    EXPECT_FALSE(restarted.has(L"UpdateVersion"));
}

// The update check and the component workers use the settings while the GUI thread does: each
// thread reads back exactly what it wrote, whatever the others do meanwhile.
TEST_F(SettingsStore, ThreadsOfBothApartmentKindsShareTheObjectWithTheGuiThread)
{
    const ztk::auto_ptr<LogoClassFactory> factory(new LogoClassFactory);
    ASSERT_FALSE(factory->getSettings().empty());
    settingsOf(factory)->clear();
    // Each round adds a name of its own and takes it away again.
    const auto useOnce = [&factory](const std::string& owner, int round) {
        const auto settings = settingsOf(factory);
        const std::string value = std::to_string(round);
        const ztk::string name((owner + "." + value).c_str());
        settings->setValue(name, value.c_str());
        if (!settings->hasValue(name) || settings->getValue(name) != value.c_str())
            return false;
        std::vector<ztk::string> names;
        settings->getNamesWithPrefix((owner + ".").c_str(), names);
        settings->removeValue(name);
        return names.size() == 1 && !settings->hasValue(name);
    };
    constexpr int kRounds = 200;
    // One slot for each worker, so the counters need no lock, and the expectations can stay on the
    // main thread.
    std::vector<int> wrongAnswers(4, 0);
    std::vector<std::thread> workers;
    for (int index = 0; index < 4; ++index)
        workers.emplace_back([&, index] {
            // COM is initialised per thread: workers 1 and 3 get a single-threaded apartment, 0
            // and 2 join the multithreaded one. It has to outlive the loop, whose calls depend on
            // it.
            const kcl::ScopedCoInitialize com(index % 2 ? COINIT_APARTMENTTHREADED : COINIT_MULTITHREADED);
            for (int round = 0; round < kRounds; ++round) {
                // An exception leaving a thread function would terminate the whole test program,
                // so a COM error is counted as a wrong answer instead.
                try {
                    if (!useOnce("Worker" + std::to_string(index), round))
                        ++wrongAnswers[index];
                } catch (const _com_error&) {
                    ++wrongAnswers[index];
                }
            }
        });
    int guiWrong = 0;
    for (int round = 0; round < kRounds; ++round) {
        const kcl::GIT_Ptr<IKV_Settings> copy = factory->getSettings();
        try {
            if (!useOnce("Gui", round))
                ++guiWrong;
        } catch (const _com_error&) {
            ++guiWrong;
        }
    }
    // The counters may be read only after the joins; before that the workers could still be
    // writing them.
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(0, guiWrong);
    EXPECT_EQ(std::vector<int>(4, 0), wrongAnswers);
    std::vector<ztk::string> names;
    settingsOf(factory)->getNames(names);
    // Every round took its own name away, so a name left here means a removal was lost.
    EXPECT_TRUE(names.empty());
}

TEST_F(SettingsStore, WithoutASettingsObjectOperationsFailAndSavingDoesNothing)
{
    const ztk::auto_ptr<LogoClassFactory> factory(new LogoClassFactory);
    // From here on the factory has no settings object, yet it still hands out the interface, whose
    // operations must then report the lack themselves.
    factory->releaseSettings();
    EXPECT_TRUE(factory->getSettings().empty());
    const auto settings = settingsOf(factory);
    try {
        settings->hasValue("LoadLastProject");
        ADD_FAILURE() << "no settings object, yet an answer";
    } catch (const _com_error& e) {
        EXPECT_EQ(E_POINTER, e.Error());
    }
    Names names{"stale"};
    EXPECT_THROW(settings->getNames(names), _com_error);
    // The vector is emptied even though the call throws, so a caller cannot mistake old names for
    // an answer.
    EXPECT_TRUE(names.empty());
    const std::string before = contentOf(SettingsFile::path());
    EXPECT_NO_THROW(settings->save());
    EXPECT_EQ(before, contentOf(SettingsFile::path()));
}

TEST_F(SettingsStore, AMutatedFileEitherLoadsWholeOrLeavesTheSettingsAlone)
{
    cmn::testing::TempFolder data;
    const std::string path = SettingsFile::pathIn(data.path());
    Store original;
    original.set(L"LoadLastProject", L"true");
    original.set(L"LastProjectPath", L"C:\\boards\\one.kv7-cfg");
    original.set(L"RecentDocuments", L"a.csv|b.csv");
    SettingsFile::save(original.get(), path);
    const std::string good = contentOf(path);
    // contentOf gives an empty text for an unreadable file, and without this check the edit loop
    // would have nothing to change.
    ASSERT_FALSE(good.empty());

    // A fixed seed gives the same edits in every run, so a failing round can be repeated.
    unsigned seed = 20240611;
    // A linear congruential generator; unsigned arithmetic wraps by definition. The shift drops
    // the low bits, which repeat after short periods, and the mask leaves 24 bits.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFFFF; };
    int loaded = 0;
    Store store;
    for (int round = 0; round < 80; ++round) {
        // Each round starts from the good file, so edits do not pile up, whereas the store is
        // carried over from round to round.
        std::string bytes = good;
        // One to four edits. Truncating at 0 or erasing can empty the text, and the loop then
        // stops before the remainder by size would divide by zero.
        for (unsigned edits = 1 + next() % 4; edits > 0 && !bytes.empty(); --edits) {
            const size_t at = next() % bytes.size();
            switch (next() % 4) {
            case 0: bytes[at] = static_cast<char>(next() & 0xFF); break;
            // Removes 1 to 8 bytes; erase stops at the end of the text by itself.
            case 1: bytes.erase(at, 1 + next() % 8); break;
            // Seven characters with meaning in XML or to a parser, the sixth a zero byte; the
            // index from 0 to 6 never reaches the literal's own terminator.
            case 2: bytes.insert(at, 1, "<>\"=/\0&"[next() % 7]); break;
            default: bytes.resize(at); break;
            }
        }
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        // The good file has no such name, so a load that replaces the settings removes it and a
        // rejected one must leave it with its value.
        store.set(L"Sentinel", L"kept");
        SettingsFile::load(store.get(), path);
        // Replaced whole, or not touched at all.
        if (!store.has(L"Sentinel"))
            ++loaded;
        else
            EXPECT_EQ(L"kept", store.value(L"Sentinel")) << round;
    }
    SAFEARRAY* names = nullptr;
    // After all the damaged input the object must still answer.
    EXPECT_EQ(S_OK, store.get()->GetNames(&names));
    SafeArrayDestroy(names);
    // The count is printed and not checked, because how many edits leave a loadable file is up to
    // the parser.
    std::printf("%d of 80 mutated files loaded\n", loaded);
}
