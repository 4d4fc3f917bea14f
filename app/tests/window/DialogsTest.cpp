// The Application page and the About box in this process, over the program's own library:
// the page with a recording settings store, the box with the built-in component.
#include <afxdlgs.h>
#include <afxwin.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "AboutDlg.h"
#include "AppSettingsDlg.h"
#include "DialogAnswerer.h"
#include "FrameCommon/AppSettings.h"
#include "FrameCommon/Event.h"
#include "LogoClassFactory.h"
#include "Resource.h"
#include "Screenshot.h"
#include "ShellServices.h"
#include "ztk/exception.h"

namespace {

using Lines = std::vector<std::string>;

// The settings store of the page's tests: values given, writes and saves recorded.
struct Store {
    // Keyed by setting name. A name left out stands for a setting that was never stored, which is
    // how the tests reach the page's defaults.
    std::map<std::string, std::string> values;
    // One "name=value" entry per setValue call, in call order, so a test can check the order and
    // repeats that the map would hide.
    Lines written;
    int saves = 0;
    Lines events;
    // Makes fireEvent throw once it has recorded the event.
    bool eventsThrow = false;
};

// Keeps its results in a Store it only refers to, so a test can still read them after the page has
// dropped this object. The Store must outlive it.
class RecordingSettings : public FrameCommon::IAppSettings {
public:
    explicit RecordingSettings(Store& store) : store(store) {}
    void setValue(const ztk::string& name, const ztk::string& value) override
    {
        store.written.push_back(name + "=" + value);
        store.values[name] = value;
    }
    // at() throws std::out_of_range for an absent name, so a caller has to ask hasValue first. The
    // case with no stored values relies on that.
    ztk::string getValue(const ztk::string& name) override { return store.values.at(name); }
    bool hasValue(const ztk::string& name) override { return store.values.count(name) != 0; }
    void removeValue(const ztk::string&) override {}
    void clear() override {}
    void removeValuesWithPrefix(const ztk::string&) override {}
    void getNames(std::vector<ztk::string>&) override {}
    void getNamesWithPrefix(const ztk::string&, std::vector<ztk::string>&) override {}
    void loadFromString(const ztk::string&) override {}
    ztk::string saveToString() override { return {}; }
    void save() override { ++store.saves; }

private:
    Store& store;
};

class RecordingNotifier : public FrameCommon::IEventNotifier {
public:
    explicit RecordingNotifier(Store& store) : store(store) {}
    void fireEvent(ztk::auto_ptr<FrameCommon::Event> event) override
    {
        // Recorded before the throw, so a test with eventsThrow set still sees that the event was
        // fired.
        store.events.push_back(std::to_string(event->getType()));
        if (store.eventsThrow)
            throw ztk::exception("a component failed");
    }

private:
    Store& store;
};

// Every object it makes refers to the one Store, so writes, saves and events end up together
// however often a service is requested.
class StoreModule : public Zcm::ClassFactory {
public:
    explicit StoreModule(Store& store) : store(store) {}
    ztk::auto_ptr<Zcm::Interface> createInterface(unsigned long id) override
    {
        if (id == FrameCommon::IAppSettings::ID)
            return new RecordingSettings(store);
        if (id == FrameCommon::IEventNotifier::ID)
            return new RecordingNotifier(store);
        return {};
    }

private:
    Store& store;
};

// The shell looks its services up in a manager of the test's own while it lives.
class Services {
public:
    // The factory is added before the manager is handed to the shell, so the first lookup can
    // already find its services.
    explicit Services(const ztk::auto_ptr<Zcm::ClassFactory>& factory) : manager(new Zcm::CompMgrImp)
    {
        if (factory)
            manager->addFactory(factory);
        ShellServices::setComponentManager(manager);
    }
    // The shell's manager is set through a static call and would outlast the test. Clearing it
    // keeps a later test from reaching a factory whose Store is gone.
    ~Services() { ShellServices::setComponentManager({}); }

private:
    ztk::auto_ptr<Zcm::CompMgrImp> manager;
};

// The order fixes the positions in the string from checks(): "10001" means the first and the last
// box are checked.
const int kBoxes[] = {IDC_LOAD_LAST_PROJECT, IDC_DONT_SHOW_UPDATE, IDC_DONT_SHOW_DB_UPDATE, IDC_DONT_SHOW_NEWS,
                      IDC_MARK_PENDING_REGISTERS};

// The check marks of the page's five boxes, "1" or "0" each.
std::string checks(HWND page)
{
    std::string marks;
    for (int box : kBoxes)
        marks += IsDlgButtonChecked(page, box) == BST_CHECKED ? '1' : '0';
    return marks;
}

// BM_SETCHECK changes the mark without notifying the parent, so the BN_CLICKED message that a real
// click would bring is sent to the page as well.
void click(HWND page, int box)
{
    HWND control = GetDlgItem(page, box);
    const bool checked = SendMessageA(control, BM_GETCHECK, 0, 0) == BST_CHECKED;
    SendMessageA(control, BM_SETCHECK, checked ? BST_UNCHECKED : BST_CHECKED, 0);
    SendMessageA(page, WM_COMMAND, MAKEWPARAM(box, BN_CLICKED), reinterpret_cast<LPARAM>(control));
}

// The check boxes are children of the page, not of the sheet, and GetDlgItem searches direct
// children only.
HWND currentPage(HWND sheet)
{
    return reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
}

// Runs the page in a sheet of its own; the answerer reads the page, may act on it, then OK.
std::string runPage(const std::function<void(HWND page)>& act = {}, const char* screenshot = nullptr)
{
    std::string shown;
    CPropertySheet sheet("Options");
    AppSettingsDlg* page = new AppSettingsDlg;
    sheet.AddPage(page);
    {
        kvtest::DialogAnswerer answerer(IDOK, [&](HWND window) {
            HWND current = currentPage(window);
            // Read before act runs, so the returned string is the state the page opened with,
            // whatever act clicks afterwards.
            shown = checks(current);
            if (act)
                act(current);
            if (screenshot)
                kvtest::takeScreenshot(window, screenshot);
        });
        // Blocks until the sheet closes, so the answerer has to exist before this call.
        sheet.DoModal();
        EXPECT_TRUE(answerer.answered());
    }
    // AddPage does not take ownership, so the page is freed here, after the modal loop has ended.
    delete page;
    return shown;
}

} // namespace

TEST(ApplicationPage, ShowsTheStoredChoicesAndTheDefaultsOfAbsentOnes)
{
    // An absent LoadLastProject or MarkPendingRegisters shows as checked, the other three as
    // unchecked. In the third case "TRUE" and "1" both show as unchecked, giving "00001": of the
    // stored spellings used here, only "true" checks a box.
    struct Case {
        std::map<std::string, std::string> stored;
        const char* shown;
    } cases[] = {
        {{}, "10001"},
        {{{"LoadLastProject", "false"}}, "00001"},
        {{{"LoadLastProject", "TRUE"}, {"DontShowNews", "1"}}, "00001"},
        {{{"DontShowUpdate", "true"}, {"DontShowDbUpdate", "true"}, {"MarkPendingRegisters", "false"}}, "11100"},
    };
    for (const Case& c : cases) {
        Store store;
        store.values = c.stored;
        // Declared after the store, so it is destroyed first and the shell loses the manager while
        // the store still exists.
        Services services(new StoreModule(store));
        EXPECT_EQ(c.shown, runPage());
        // OK without a change writes nothing and tells no one.
        EXPECT_TRUE(store.written.empty());
        EXPECT_EQ(0, store.saves);
        EXPECT_TRUE(store.events.empty());
    }
}

TEST(ApplicationPage, AChangeWritesAllFiveSavesOnceAndTellsTheComponents)
{
    Store store;
    Services services(new StoreModule(store));
    EXPECT_EQ("10001", runPage([](HWND page) { click(page, IDC_DONT_SHOW_DB_UPDATE); }, "appkavrel/application_page"));
    // Only DontShowDbUpdate was clicked. The other four are written with the defaults the page
    // showed, though none of them was stored.
    EXPECT_EQ((Lines{"LoadLastProject=true", "DontShowUpdate=false", "DontShowDbUpdate=true", "DontShowNews=false",
                     "MarkPendingRegisters=true"}),
              store.written);
    EXPECT_EQ(1, store.saves);
    EXPECT_EQ(Lines{"11"}, store.events);

    // A component that fails on the news does not fail the page; checking twice is no change
    // of value but still a change to write.
    store = Store{};
    // The reset above assigns into the same object, so the factory's reference still holds and the
    // second run records into the emptied store.
    store.eventsThrow = true;
    store.values["LoadLastProject"] = "true";
    EXPECT_EQ("10001", runPage([](HWND page) {
        // Two clicks take the box from checked to unchecked and back, so the value written is
        // "true" again.
        click(page, IDC_LOAD_LAST_PROJECT);
        click(page, IDC_LOAD_LAST_PROJECT);
    }));
    EXPECT_EQ(5u, store.written.size());
    EXPECT_EQ("LoadLastProject=true", store.written.front());
    EXPECT_EQ(1, store.saves);
    EXPECT_EQ(Lines{"11"}, store.events);
}

TEST(AboutBox, ShowsTheVersionOfTheBuiltInComponent)
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // Uses the program's own factory instead of a recording one, so the version line comes from
    // the real component.
    Services services(new LogoClassFactory);
    AboutDlg dialog;
    std::string title;
    std::string line;
    {
        kvtest::DialogAnswerer answerer(IDOK, [&](HWND box) {
            // Shared by both reads. The title is copied into a string before the second call
            // overwrites it.
            char text[128] = {};
            GetWindowTextA(box, text, sizeof text);
            title = text;
            GetDlgItemTextA(box, IDC_ABOUT_VERSION, text, sizeof text);
            line = text;
            EXPECT_NE("", kvtest::takeScreenshot(box, "appkavrel/about"));
        });
        EXPECT_EQ(IDOK, dialog.DoModal());
    }
    EXPECT_EQ("About Kavrel", title);
    EXPECT_EQ("Kavrel 7.4 (Build 7.4.0.0)", line);
}
