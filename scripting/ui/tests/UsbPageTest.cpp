// The USB page of the set-up sheet with a bridge: CKavrelUISim, the library over a scripted
// EZ-USB driver, loaded by its file. The script of each case sits in KV_EZUSB_SCRIPT.
#include "SetupSheetSupport.h"

#include <CKavrelUI.h>

#include <gtest/gtest.h>

namespace {

using namespace uitest;

constexpr int kSpeedList = 253;
constexpr int kMessage = 333;

// A SetupDialog of the twin library, made through its class factory.
class SimLibrary
{
public:
    // A failed load leaves the module null; the tests assert loaded() before they ask for a sheet.
    SimLibrary() : m_module(LoadLibraryA("CKavrelUISim.dll")) {}
    // Sheets run code of this module, so they must be released before it is freed; showUsbPage
    // keeps its sheet local for that reason.
    ~SimLibrary()
    {
        if (m_module)
            FreeLibrary(m_module);
    }
    // Asks the loaded module for its class factory directly, so the sheet comes from this module
    // whatever library is registered for the class. The pointer stays empty when a step fails.
    IDispatchPtr newSetupDialog()
    {
        using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
        auto getClassObject = reinterpret_cast<GetClassObject>(GetProcAddress(m_module, "DllGetClassObject"));
        IDispatchPtr sheet;
        IClassFactory* factory = nullptr;
        if (getClassObject && SUCCEEDED(getClassObject(CLSID_SetupDialog, IID_IClassFactory, reinterpret_cast<void**>(&factory))))
        {
            factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&sheet));
            // The factory is a raw pointer, so its reference is given back by hand; the sheet
            // holds its own.
            factory->Release();
        }
        return sheet;
    }
    bool loaded() const { return m_module != nullptr; }

private:
    HMODULE m_module;
};

struct UsbPageView
{
    std::vector<std::string> entries;
    // -2 means the list was not read at all, as CB_GETCURSEL itself answers -1 for no selection.
    long selection = -2;
    bool listEnabled = false;
    bool saveAsEnabled = false;
    std::string message;
    std::string box;
};

// Shows the USB page with the bridge script, notes what it shows (and the message box it
// brings, when one is expected), then presses OK.
UsbPageView showUsbPage(SimLibrary& library, const TestRoot& root, const char* script, const std::string& picture = "",
                        bool expectBox = false)
{
    // The variable belongs to the whole process and stays until the next call, so it is set before
    // the sheet is made.
    SetEnvironmentVariableA("KV_EZUSB_SCRIPT", script);
    IDispatchPtr sheet = library.newSetupDialog();
    UsbPageView view;
    if (!sheet)
        return view;
    prepareSheet(sheet, root, 0x010, "Setup USB bridge");
    // The message box gets a thread of its own, started before the modal call blocks this one. The
    // driver cannot answer it, being busy waiting for the sheet and reading it.
    std::thread boxes([&] {
        if (expectBox)
            view.box = answerBox(kLibraryTitle, IDOK);
    });
    // ShowDialog runs on this thread, and its message loop answers the driver's queries. The
    // driver and the box thread write different members of the view.
    long result = showDriven(sheet, [&] {
        HWND hWnd = waitForSheet("Setup USB bridge");
        if (!hWnd)
            return;
        HWND page = currentPage(hWnd);
        view.entries = comboEntries(page, kSpeedList);
        view.selection = static_cast<long>(SendMessageA(GetDlgItem(page, kSpeedList), CB_GETCURSEL, 0, 0));
        view.listEnabled = enabled(page, kSpeedList);
        view.saveAsEnabled = enabled(page, kSaveAs);
        view.message = itemText(page, kMessage);
        if (!picture.empty())
            EXPECT_FALSE(kvtest::takeScreenshot(hWnd, "ui/" + picture).empty());
        // Posted, so the driver does not wait while the sheet handles OK and closes.
        post(hWnd, IDOK);
    });
    // The view may be returned once this thread has finished writing its box text.
    boxes.join();
    EXPECT_EQ(result, IDOK) << script;
    return view;
}

// Three speeds of 300, 300 and 150 kHz, with index 2 as the bridge's current one.
const char* const kSpeeds = "pipes=4;pipe=1;reply=01 02 03 2C 01 2C 01 96 00";

TEST(UsbPage, ListsTheBridgeSpeedsAndStoresTheIndex)
{
    ComApartment com;
    SimLibrary library;
    ASSERT_TRUE(library.loaded());
    TestRoot root("UsbBridge");

    UsbPageView view = showUsbPage(library, root, kSpeeds, "SetupDialog-USB-Bridge");
    EXPECT_EQ(view.entries, (std::vector<std::string>{"300000", "300000", "150000"}));
    EXPECT_EQ(view.selection, 2) << "the registry default 450000 keeps the bridge's current entry";
    EXPECT_TRUE(view.listEnabled);
    EXPECT_TRUE(view.saveAsEnabled);
    EXPECT_EQ(view.message, "");
    // The index is stored, not the speed: "2" stands for the entry 150000.
    EXPECT_EQ(root.value("USB To I2C Settings", "usb_Speed"), "2");

    // A stored index within the list wins over the bridge's current entry 2. Entries 0 and 1 have
    // the same text, so getting 1 back shows that the choice is made by index.
    root.set("USB To I2C Settings", "usb_Speed", "1");
    EXPECT_EQ(showUsbPage(library, root, kSpeeds).selection, 1);
    EXPECT_EQ(root.value("USB To I2C Settings", "usb_Speed"), "1");

    view = showUsbPage(library, root, "reply=01 00 00");
    EXPECT_TRUE(view.entries.empty());
    EXPECT_TRUE(view.listEnabled) << "count 0: an empty list, enabled";
    // OK with nothing selected stores -1 over the earlier "1".
    EXPECT_EQ(root.value("USB To I2C Settings", "usb_Speed"), "-1");
}

TEST(UsbPage, BridgeFailuresShowTheirTextAndKeepTheStoredValue)
{
    ComApartment com;
    SimLibrary library;
    ASSERT_TRUE(library.loaded());
    TestRoot root("UsbFailures");
    // Stored beforehand so that the loop can tell a kept value from one rewritten by OK.
    root.set("USB To I2C Settings", "usb_Speed", "1");
    struct Case
    {
        const char* script;
        const char* text;
    } cases[] = {
        {"device=0", "Could not connect to USB device.  "},
        {"pipes=3", "Could not retrieve pipe information from the USB device.  "},
        {"free=0", "Could not connect to a free pipe on the USB device.  "},
        {"pipes=2;pipe=1", "Invalid pipe number.  "},
        {"info=0", "Could not retrieve speeds from the USB device.  "},
    };
    for (const Case& c : cases)
    {
        UsbPageView view = showUsbPage(library, root, c.script);
        // The two spaces ending each text separate it from the sentence that follows.
        EXPECT_EQ(view.message, std::string(c.text) + kShownText) << c.script;
        EXPECT_FALSE(view.listEnabled) << c.script;
        EXPECT_FALSE(view.saveAsEnabled) << c.script;
        EXPECT_EQ(root.value("USB To I2C Settings", "usb_Speed"), "1") << c.script;
    }

    // Two bytes end before the count, so this is a failed read and not an empty list: it brings a
    // message box, where the count of 0 above showed an empty list without one.
    UsbPageView view = showUsbPage(library, root, "reply=01 02", "", true);
    EXPECT_EQ(view.box, "Could not read speeds.");
    EXPECT_TRUE(view.entries.empty());
}

} // namespace
