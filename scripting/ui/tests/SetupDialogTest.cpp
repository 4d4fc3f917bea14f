// The connection set-up sheet "CKavrelUI.SetupDialog" and the pin dialog
// "CKavrelUI.I2CPinAssignDlg", called through IDispatch as a script calls them. Each test gives
// the sheet a registry root of its own (SetContext) and removes it afterwards. Shown sheets are
// driven from a second thread; pictures go to artifacts/ui/.
#include "SetupSheetSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <thread>

namespace {

using namespace uitest;

constexpr int kSchemeName = 317;  // the Save As dialog's edit

// The tabs in display order, which is not the order of the mask bits: 0x002 adds Pin Assignments,
// fifth here, while 0x004 adds Serial, third. The first-display test uses the index as the page
// number and the text as the prefix of its result names.
const char* const kTabs[] = {"Connection", "I2C Connection", "Serial", "Parallel", "Pin Assignments",
                             "USB", "Delays and Buffer Size", "PROMJet", "Ethernet"};

// Needs COM initialised on the calling thread. The tests declare their ComApartment before the
// sheet, so that destruction in reverse order releases the sheet before CoUninitialize runs.
IDispatchPtr newSetupDialog()
{
    IDispatchPtr sheet;
    EXPECT_EQ(sheet.CreateInstance(L"CKavrelUI.SetupDialog"), S_OK);
    return sheet;
}

// Gives back the mask the sheet reports as added, which is 0 when the request names no page it
// has.
long addPages(IDispatch* sheet, long mask)
{
    return static_cast<long>(invoke(sheet, L"AddDefaultPages", DISPATCH_METHOD, {number(mask)}));
}

// A sheet with the pages of the mask under the test's root, titled for the driver to find.
IDispatchPtr sheetFor(const TestRoot& root, long mask, const char* caption)
{
    IDispatchPtr sheet = newSetupDialog();
    prepareSheet(sheet, root, mask, caption);
    return sheet;
}

// The _bstr_t that owns the characters lives to the end of the full expression, long enough for
// the returned string to copy them.
std::string getProperty(IDispatch* sheet, const wchar_t* name, const std::string& fallback)
{
    return static_cast<const char*>(
        _bstr_t(invoke(sheet, L"GetProperty", DISPATCH_METHOD, {_variant_t(name), _variant_t(fallback.c_str())})));
}

// Blanks become underscores for the file name: "Pin Assignments" gives
// "SetupDialog-Pin_Assignments".
std::string pictureName(const char* tab)
{
    std::string name = std::string("SetupDialog-") + tab;
    for (char& c : name)
        if (c == ' ')
            c = '_';
    return name;
}

// Without a window ----------------------------------------------------------------------------------

TEST(SetupDialog, PageMasksAndCalls)
{
    ComApartment com;
    IDispatchPtr sheet = newSetupDialog();
    EXPECT_EQ(tryInvoke(sheet, L"ShowDialog", DISPATCH_METHOD), E_FAIL) << "no sheet yet";
    EXPECT_EQ(tryInvoke(sheet, L"AddPage", DISPATCH_METHOD, {_variant_t(L"x")}), E_NOTIMPL);
    EXPECT_EQ(addPages(sheet, 0), 0);
    // The nine pages take the bits 0x001 to 0x100, so 0x200 is the first bit with no page behind
    // it.
    EXPECT_EQ(addPages(sheet, 0x200), 0);
    // A fresh sheet, so the result cannot depend on what the calls above left in the other one.
    EXPECT_EQ(addPages(newSetupDialog(), 0x1FF), 0x1FF);

    // Two collections exist, and any other number fails. Together their masks cover all nine
    // pages, 0x13F | 0xDA = 0x1FF; they share 0x1A, which is Pin Assignments, Parallel and USB.
    struct Case
    {
        int collection;
        HRESULT hr;
        long pages;
    } cases[] = {{0, S_OK, 0x13F}, {1, S_OK, 0xDA}, {2, E_FAIL, 0}, {-1, E_FAIL, 0}};
    for (const Case& c : cases)
    {
        _variant_t result;
        EXPECT_EQ(tryInvoke(newSetupDialog(), L"AddDefaultPagesFor", DISPATCH_METHOD, {number(c.collection)}, &result),
                  c.hr);
        if (c.hr == S_OK)
            EXPECT_EQ(static_cast<long>(result), c.pages) << c.collection;
    }
    // Just a number to store and read back: this sheet is not shown afterwards, so no window has
    // to stand behind the handle.
    put(sheet, L"ParentHandle", number(0x1234));
    EXPECT_EQ(getLong(sheet, L"ParentHandle"), 0x1234);
}

// The steps build on each other: first no context, then a context with a written value, then
// values missing from a key that exists, then a page whose key was never made. Reordering them
// changes which case each call meets.
TEST(SetupDialog, PropertiesUnderTheRootTheScriptChose)
{
    ComApartment com;
    TestRoot root("Properties");
    IDispatchPtr sheet = newSetupDialog();
    addPages(sheet, 0x00C);  // serial and parallel
    EXPECT_EQ(getProperty(sheet, L"ser_Baud", "x"), "x") << "no key path before SetContext or a display";
    call(sheet, L"SetContext", {_variant_t(root.path().c_str())});

    // This write also makes the Serial key that the missing-value cases below rely on. Nothing is
    // written for Parallel, so its key stays absent for the case of a page without one.
    invoke(sheet, L"SetProperty", DISPATCH_METHOD, {_variant_t(L"ser_Baud"), _variant_t(L"9600")});
    EXPECT_EQ(root.value("Serial", "ser_Baud"), "9600");
    EXPECT_EQ(getProperty(sheet, L"ser_Baud", "x"), "9600") << "a stored value, whatever the default";

    // A value missing from an existing key: a non-empty default is returned and stored.
    EXPECT_EQ(getProperty(sheet, L"ser_Port", "x"), "x");
    EXPECT_EQ(root.value("Serial", "ser_Port"), "x");
    EXPECT_EQ(getProperty(sheet, L"ser_Parity", ""), "");
    EXPECT_EQ(root.value("Serial", "ser_Parity"), std::nullopt);
    // No page key at all: an empty text, nothing stored.
    EXPECT_EQ(getProperty(sheet, L"par_Port", "x"), "");
    EXPECT_FALSE(root.exists("Parallel"));
    EXPECT_EQ(getProperty(sheet, L"conn_Device", "fallback"), "fallback") << "no page owns it";

    // The buffer holds 259 characters and the NUL; a longer value counts as missing.
    const std::string fits(259, 'a');
    root.set("Serial", "ser_DataBit", fits);
    EXPECT_EQ(getProperty(sheet, L"ser_DataBit", "8"), fits);
    // At 260 characters the value no longer fits, so the default 8 is returned and also replaces
    // the long text in the registry.
    root.set("Serial", "ser_DataBit", fits + "a");
    EXPECT_EQ(getProperty(sheet, L"ser_DataBit", "8"), "8");
    EXPECT_EQ(root.value("Serial", "ser_DataBit"), "8");

    // A name no page owns stores nothing: the message, and a failure.
    std::string message;
    // The message box is modal and holds up the SetProperty call until it is answered, so the
    // answering thread has to be started first. The join makes sure the message is complete before
    // it is compared.
    std::thread answer([&] { message = answerBox(kLibraryTitle, IDOK, "SetupDialog-PropertyNotFound"); });
    EXPECT_EQ(tryInvoke(sheet, L"SetProperty", DISPATCH_METHOD, {_variant_t(L"nothing"), _variant_t(L"1")}), E_FAIL);
    answer.join();
    EXPECT_EQ(message, "Error:  Property Not Found");
}

// The sheet shown ----------------------------------------------------------------------------------

// A page key that cannot be made (a key name beyond the registry's 255 characters) ends the
// sheet at the page's first display with the message.
TEST(SetupDialogShown, RegistryFailureEndsTheSheetWithTheMessage)
{
    ComApartment com;
    TestRoot root("Unwritable");
    IDispatchPtr sheet = newSetupDialog();
    addPages(sheet, 0x004);
    // SetContext still succeeds with this path, as call expects S_OK; the failure comes out when
    // the page first needs its key.
    const std::string tooLong = root.path() + "\\" + std::string(300, 'k');
    call(sheet, L"SetContext", {_variant_t(tooLong.c_str())});
    std::string message;
    std::thread answer([&] { message = answerBox(kLibraryTitle, IDOK); });
    EXPECT_EQ(tryInvoke(sheet, L"ShowDialog", DISPATCH_METHOD), E_FAIL);
    answer.join();
    EXPECT_EQ(message, "Error:  Property Not Found");

    // Emptied so that the second comparison cannot pass on the text of the first box.
    message.clear();
    std::thread answerWrite([&] { message = answerBox(kLibraryTitle, IDOK); });
    EXPECT_EQ(tryInvoke(sheet, L"SetProperty", DISPATCH_METHOD, {_variant_t(L"ser_Baud"), _variant_t(L"1")}), E_FAIL);
    answerWrite.join();
    EXPECT_EQ(message, "Error:  Property Not Found") << "a write that fails";
}

// Walks through all nine pages of a sheet whose root is still empty, notes what the controls show
// under names such as "Serial.319", and compares the notes after the sheet has closed. The
// registry is checked last, to tell what the display alone has stored.
TEST(SetupDialogShown, EveryPageFirstShowsItsRegistryDefaults)
{
    ComApartment com;
    TestRoot root("FirstDisplay");
    IDispatchPtr sheet = sheetFor(root, 0x1FF, "Setup first display");
    std::map<std::string, std::string> seen;
    std::vector<std::string> tabs;
    // ShowDialog does not return while the sheet is open, so the steps in the lambda run beside it
    // on the driving thread and hand their findings back through the captured locals.
    long result = showDriven(sheet, [&] {
        HWND hWnd = waitForSheet("Setup first display");
        if (!hWnd)
            return;
        HWND tabControl = reinterpret_cast<HWND>(SendMessageA(hWnd, PSM_GETTABCONTROL, 0, 0));
        for (int i = 0; i < TabCtrl_GetItemCount(tabControl); ++i)
        {
            char text[64] = "";
            TCITEMA item{TCIF_TEXT};
            item.pszText = text;
            item.cchTextMax = sizeof text;
            // The tab control writes the caption through the pointer in item, which works because
            // the sheet runs in the test's own process.
            SendMessageA(tabControl, TCM_GETITEMA, i, reinterpret_cast<LPARAM>(&item));
            tabs.emplace_back(text);
        }
        // Holds both when the button does not exist and when it exists but is hidden.
        EXPECT_FALSE(GetDlgItem(hWnd, 0x3021) && IsWindowVisible(GetDlgItem(hWnd, 0x3021))) << "no Apply button";
        for (int tab = 0; tab < 9; ++tab)
        {
            // SendMessage returns once the sheet has switched. A property page is created when it
            // is first shown, so the controls read below have their loaded values by then.
            SendMessageA(hWnd, PSM_SETCURSEL, tab, 0);
            HWND page = currentPage(hWnd);
            EXPECT_FALSE(kvtest::takeScreenshot(hWnd, "ui/" + pictureName(kTabs[tab])).empty());
            auto note = [&](const char* what, const std::string& text) { seen[std::string(kTabs[tab]) + "." + what] = text; };
            switch (tab)
            {
            case 0:
                note("device", comboSelection(page, 206));
                note("protocol", comboSelection(page, 205));
                note("protocols", std::to_string(comboEntries(page, 205).size()));
                note("print", IsDlgButtonChecked(page, 334) ? "checked" : "clear");
                break;
            case 1: note("device", comboSelection(page, 206)); break;
            case 2:
                // Port, baud rate, data bits, stop bits and parity, in this order; the edits 245
                // to 249 hold the five timing values, all 0 at first.
                for (int id : {318, 319, 320, 321, 322})
                    note(std::to_string(id).c_str(), comboSelection(page, id));
                for (int id : {245, 246, 247, 248, 249})
                    note(std::to_string(id).c_str(), itemText(page, id));
                break;
            case 3:
                note("port", itemText(page, 251));
                note("clock", comboSelection(page, 252));
                note("clocks", std::to_string(comboEntries(page, 252).size()));
                break;
            case 4:
                for (int id : {302, 304, 305, 306, 312})
                    note(std::to_string(id).c_str(), comboSelection(page, id));
                note("level enabled", enabled(page, 312) ? "yes" : "no");
                break;
            case 5:
                // The expected texts need a machine without a bridge: the speed query then throws,
                // and the page shows the reason and disables both the list and Save As.
                note("message", itemText(page, 333));
                note("list", enabled(page, 253) ? "enabled" : "disabled");
                note("save as", enabled(page, kSaveAs) ? "enabled" : "disabled");
                break;
            case 6:
                for (int id : {323, 325, 327, 328})
                    note(std::to_string(id).c_str(), itemText(page, id));
                break;
            case 7: note("port", itemText(page, 251)); break;
            case 8:
                note("port", itemText(page, 337));
                note("address", itemText(page, 336));
                break;
            }
            note("scheme", comboSelection(page, kSchemeCombo));
            note("delete", enabled(page, kDelete) ? "enabled" : "disabled");
        }
        // Ends the modal sheet, which lets ShowDialog return IDCANCEL to the main thread.
        post(hWnd, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(tabs, std::vector<std::string>(std::begin(kTabs), std::end(kTabs)));
    const std::map<std::string, std::string> expected = {
        {"Connection.device", "Parallel"}, {"Connection.protocol", "DDC2Bi3"}, {"Connection.protocols", "5"},
        {"Connection.print", "clear"}, {"I2C Connection.device", "Parallel"}, {"Serial.318", "COM1"},
        {"Serial.319", "115200"}, {"Serial.320", "8"}, {"Serial.321", "1"}, {"Serial.322", "None"},
        {"Serial.245", "0"}, {"Serial.246", "0"}, {"Serial.247", "0"}, {"Serial.248", "0"}, {"Serial.249", "0"},
        {"Parallel.port", "0x378"}, {"Parallel.clock", "60000"}, {"Parallel.clocks", "25"},
        {"Pin Assignments.302", "15"}, {"Pin Assignments.304", "17"}, {"Pin Assignments.305", "11"},
        {"Pin Assignments.306", "9"}, {"Pin Assignments.312", "active low"}, {"Pin Assignments.level enabled", "yes"},
        {"USB.message", std::string("Could not connect to USB device.  ") + kShownText}, {"USB.list", "disabled"},
        {"USB.save as", "disabled"}, {"Delays and Buffer Size.323", "1000"}, {"Delays and Buffer Size.325", "15000"},
        {"Delays and Buffer Size.327", ""}, {"Delays and Buffer Size.328", ""}, {"PROMJet.port", "0x378"},
        {"Ethernet.port", "8080"}, {"Ethernet.address", "0.0.0.0"}};
    // A name that was never noted reads as an empty text here, so a sheet that did not appear
    // shows up as a series of mismatches.
    for (const auto& [what, text] : expected)
        EXPECT_EQ(seen[what], text) << what;
    for (const char* tab : kTabs)
    {
        EXPECT_EQ(seen[std::string(tab) + ".scheme"], "<none>") << tab;
        EXPECT_EQ(seen[std::string(tab) + ".delete"], "disabled") << tab;
    }
    // The first display made each key with its registry defaults; Cancel wrote nothing more.
    EXPECT_EQ(root.value("Serial", "ser_Baud"), "115200");
    EXPECT_EQ(root.value("Serial", "ser_WriteConstant"), "0");
    // The first of the two defaults in the page's table, used when the key is made. The second, 0
    // for this value, is for a value missing from a key that exists.
    EXPECT_EQ(root.value("USB To I2C Settings", "usb_Speed"), "450000");
    // The two kinds of default can differ: control 327 is empty on this first display, but shows
    // 4096 in DelaysRangeAndSpinners, where the key exists beforehand.
    EXPECT_EQ(root.value("Buffers and Delays", "delay_BufSize"), "");
    EXPECT_EQ(root.value("Pin Assignments", "pinassign_SDA_out_Level"), "1");
    // Cancel leaves this value unwritten, whereas OK with no scheme selected stores an empty text,
    // as ProtocolsFollowTheDevice shows.
    EXPECT_EQ(root.value("Serial", "Last Scheme"), std::nullopt);
}

// One scheme goes through its whole life: saved under a valid name after two refused ones, dropped
// from the selection by an edit, chosen again, and deleted when the sheet is shown a second time.
// The second showing depends on the registry state that OK left after the first.
TEST(SetupDialogShown, SchemeSavedChosenAndDeleted)
{
    ComApartment com;
    TestRoot root("Schemes");
    IDispatchPtr sheet = sheetFor(root, 0x004, "Setup schemes");
    std::string refusal, afterEdit, chosenBaud, savedSelection;
    bool stayedOpen = false, deleteAfterEdit = true;
    long result = showDriven(sheet, [&] {
        HWND hWnd = waitForSheet("Setup schemes");
        if (!hWnd)
            return;
        HWND page = currentPage(hWnd);
        choose(page, 319, "9600");
        // Save As opens a modal dialog from within the click, so the click must not be waited for:
        // this thread has to go on and fill in that dialog.
        clickLater(page, kSaveAs);
        HWND saveAs = waitForDialog("Dialog");
        // The sheet has to be closed here as well, or ShowDialog would keep the main thread
        // waiting.
        if (!saveAs)
            return post(hWnd, IDCANCEL);
        EXPECT_FALSE(kvtest::takeScreenshot(saveAs, "ui/CSaveAsDlg").empty());
        // A backslash in the name would split it into two key levels, be and nch under Serial; the
        // check for "Serial\be" further down looks for just that. The variable keeps the message
        // of the last refusal.
        for (const char* refused : {"be;nch", "be\\nch"})
        {
            SetDlgItemTextA(saveAs, kSchemeName, refused);
            post(saveAs, IDOK);
            refusal = answerBox(kLibraryTitle, IDOK);
        }
        stayedOpen = IsWindowVisible(saveAs) != FALSE;
        SetDlgItemTextA(saveAs, kSchemeName, "bench");
        post(saveAs, IDOK);
        // The posted OK is handled later on the sheet's thread, so the new selection has to be
        // waited for.
        waitUntil([&] { return comboSelection(page, kSchemeCombo) == "bench"; });
        savedSelection = comboSelection(page, kSchemeCombo);

        choose(page, 319, "19200");
        afterEdit = comboSelection(page, kSchemeCombo);
        deleteAfterEdit = enabled(page, kDelete);
        // Choosing the scheme loads its values over the edit: the baud rate goes from 19200 back
        // to 9600, and that is what OK then stores in the page key.
        choose(page, kSchemeCombo, "bench");
        chosenBaud = comboSelection(page, 319);
        post(hWnd, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(refusal, "Please do not use special characters, such as ';', in the scheme name.");
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(savedSelection, "bench");
    EXPECT_EQ(afterEdit, "<none>") << "an edit clears the selection";
    EXPECT_FALSE(deleteAfterEdit);
    EXPECT_EQ(chosenBaud, "9600") << "the scheme's values";
    // A scheme holds all ten values of the page, not just the baud rate that was changed.
    for (const char* name : {"ser_Port", "ser_Baud", "ser_DataBit", "ser_StopBit", "ser_Parity", "ser_ReadInterval",
                             "ser_ReadMultiplier", "ser_ReadConstant", "ser_WriteMultiplier", "ser_WriteConstant"})
        EXPECT_TRUE(root.value("Serial\\bench", name).has_value()) << name;
    EXPECT_EQ(root.value("Serial\\bench", "ser_Baud"), "9600");
    EXPECT_EQ(root.value("Serial", "ser_Baud"), "9600");
    EXPECT_EQ(root.value("Serial", "Last Scheme"), "bench");
    EXPECT_FALSE(root.exists("Serial\\be")) << "nothing outside the page key";

    // Shown again: values were written, so no scheme is selected; Delete with Yes removes it.
    std::string question, selectionAtStart;
    // Starts with a dummy entry, so that an empty list at the end proves that the driving thread
    // got as far as reading it.
    std::vector<std::string> remaining{"?"};
    result = showDriven(sheet, [&] {
        HWND hWnd = waitForSheet("Setup schemes");
        if (!hWnd)
            return;
        HWND page = currentPage(hWnd);
        selectionAtStart = comboSelection(page, kSchemeCombo);
        choose(page, kSchemeCombo, "bench");
        clickLater(page, kDelete);
        question = answerBox(kLibraryTitle, IDYES);
        // The scheme is removed after the question has been answered, so the list is polled until
        // its one entry is gone.
        waitUntil([&] { return comboEntries(page, kSchemeCombo).empty(); });
        remaining = comboEntries(page, kSchemeCombo);
        post(hWnd, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(selectionAtStart, "<none>");
    EXPECT_EQ(question, "Are you sure you want to delete this scheme: bench?");
    EXPECT_TRUE(remaining.empty());
    EXPECT_FALSE(root.exists("Serial\\bench"));
    EXPECT_EQ(root.value("Serial", "Last Scheme"), "");
}

TEST(SetupDialogShown, StoredValuesAndTheLastScheme)
{
    ComApartment com;
    TestRoot root("Stored");
    // Keys holding every value, so that only the scheme decides what is selected.
    const char* serial[][2] = {{"ser_Port", "COM2"}, {"ser_Baud", "9600"}, {"ser_DataBit", "8"},
                               {"ser_StopBit", "1"}, {"ser_Parity", "None"}, {"ser_ReadInterval", "0"},
                               {"ser_ReadMultiplier", "0"}, {"ser_ReadConstant", "0"}, {"ser_WriteMultiplier", "0"},
                               {"ser_WriteConstant", "0"}, {"Last Scheme", "gone"}};
    for (auto& [name, value] : serial)
        root.set("Serial", name, value);
    root.set("Parallel", "par_Port", "0x1234");
    root.set("Parallel", "par_ClockFreq", "60000");
    root.set("Parallel", "Last Scheme", "bench");
    // The scheme holds another port than the page key, and the page is expected to show 0x1234: on
    // display the last scheme is selected by name, and its values are not loaded over the page's
    // own.
    root.set("Parallel\\bench", "par_Port", "0x278");
    // Neither pin can be used as stored. 16 is no input pin and shows as "unused"; 40, read when
    // the scheme odd is chosen, gives way to 11, the pin this signal has by default.
    root.set("Pin Assignments", "pinassign_SCL_in", "16");
    root.set("Pin Assignments\\odd", "pinassign_SDA_in", "40");
    IDispatchPtr sheet = sheetFor(root, 0x00E, "Setup stored");
    std::map<std::string, std::string> seen;
    long result = showDriven(sheet, [&] {
        HWND hWnd = waitForSheet("Setup stored");
        if (!hWnd)
            return;
        HWND page = currentPage(hWnd);
        seen["serial scheme"] = comboSelection(page, kSchemeCombo);
        seen["serial baud"] = comboSelection(page, 319);
        type(page, 245, "5");
        // Button 250 puts the serial defaults back, so the 5 just typed has to turn into 0 again.
        clickLater(page, 250);
        waitUntil([&] { return itemText(page, 245) == "0"; });
        seen["restored"] = itemText(page, 245);
        seen["scheme after restore"] = comboSelection(page, kSchemeCombo);

        // With the mask 0x00E the pages are Serial, Parallel and Pin Assignments, so the indexes 1
        // and 2 follow the tab order and not the bits.
        SendMessageA(hWnd, PSM_SETCURSEL, 1, 0);
        page = currentPage(hWnd);
        seen["parallel scheme"] = comboSelection(page, kSchemeCombo);
        seen["parallel delete"] = enabled(page, kDelete) ? "enabled" : "disabled";
        seen["port"] = comboSelection(page, 251);
        seen["ports"] = std::to_string(comboEntries(page, 251).size());

        SendMessageA(hWnd, PSM_SETCURSEL, 2, 0);
        page = currentPage(hWnd);
        seen["scl in"] = comboSelection(page, 302);
        choose(page, kSchemeCombo, "odd");
        seen["sda in after scheme"] = comboSelection(page, 305);
        post(hWnd, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    const std::map<std::string, std::string> expected = {
        {"serial scheme", "<none>"}, {"serial baud", "9600"}, {"restored", "0"},
        {"scheme after restore", "<none>"}, {"parallel scheme", "bench"}, {"parallel delete", "enabled"},
        {"port", "0x1234"}, {"ports", "5"}, {"scl in", "unused"}, {"sda in after scheme", "11"}};
    for (const auto& [what, text] : expected)
        EXPECT_EQ(seen[what], text) << what;
    // Choosing the scheme stored this default at once; the Cancel that followed did not take it
    // back.
    EXPECT_EQ(root.value("Pin Assignments\\odd", "pinassign_SCL_out"), "17") << "a scheme's missing value is stored";
}

TEST(SetupDialogShown, ProtocolsFollowTheDevice)
{
    ComApartment com;
    TestRoot root("Protocols");
    root.set("Connection", "conn_Device", "Serial");
    root.set("Connection", "conn_Protocol", "SERIAL1");
    // Stored as on, but the Serial device disables the box and clears it. Choosing Parallel
    // enables the box without bringing the check back, so OK stores 0.
    root.set("Connection", "conn_Print_Enable", "1");
    IDispatchPtr sheet = sheetFor(root, 0x001, "Setup protocols");
    std::vector<std::string> serialProtocols, parallelProtocols;
    std::string parallelChoice;
    // Each flag starts as the opposite of what is expected, so a driving thread that leaves early
    // cannot make the checks pass.
    bool printEnabled = true, printChecked = true, printEnabledAfter = false;
    long result = showDriven(sheet, [&] {
        HWND hWnd = waitForSheet("Setup protocols");
        if (!hWnd)
            return;
        HWND page = currentPage(hWnd);
        serialProtocols = comboEntries(page, 205);
        printEnabled = enabled(page, 334);
        printChecked = IsDlgButtonChecked(page, 334) == BST_CHECKED;
        // The choice of a device refills the protocol list and selects its first entry, here
        // DDC2Bi3 in place of SERIAL1.
        choose(page, 206, "Parallel");
        parallelProtocols = comboEntries(page, 205);
        parallelChoice = comboSelection(page, 205);
        printEnabledAfter = enabled(page, 334);
        post(hWnd, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(serialProtocols, std::vector<std::string>{"SERIAL1"});
    EXPECT_FALSE(printEnabled);
    EXPECT_FALSE(printChecked);
    EXPECT_EQ(parallelProtocols, (std::vector<std::string>{"DDC2Bi3", "DDC2Bi3a", "DDC2Bi3b", "DDC2Bi2", "DDC2Bi1"}));
    EXPECT_EQ(parallelChoice, "DDC2Bi3");
    EXPECT_TRUE(printEnabledAfter);
    EXPECT_EQ(root.value("Connection", "conn_Device"), "Parallel");
    EXPECT_EQ(root.value("Connection", "conn_Protocol"), "DDC2Bi3");
    EXPECT_EQ(root.value("Connection", "conn_Print_Enable"), "0");
    EXPECT_EQ(root.value("Connection", "Last Scheme"), "");
}

TEST(SetupDialogShown, DelaysRangeAndSpinners)
{
    ComApartment com;
    TestRoot root("Delays");
    // One value is enough to make the key exist, so the other controls are filled from the value
    // defaults instead of the registry defaults.
    root.set("Buffers and Delays", "delay_ShortDelay", "5");
    IDispatchPtr sheet = sheetFor(root, 0x020, "Setup delays");
    std::map<std::string, std::string> seen;
    std::string rangeMessage;
    bool keptOpen = false;
    long result = showDriven(sheet, [&] {
        HWND hWnd = waitForSheet("Setup delays");
        if (!hWnd)
            return;
        HWND page = currentPage(hWnd);
        seen["short"] = itemText(page, 323);
        seen["long"] = itemText(page, 325);
        seen["address"] = itemText(page, 327);
        // Plays the notification an up-down control sends its parent before it moves. The position
        // in it is 0 each time, so a step from 7 to 6 shows that the page counts from the text of
        // the edit.
        auto spin = [&](int delta) {
            NMUPDOWN step{{GetDlgItem(page, 324), 324, UDN_DELTAPOS}, 0, delta};
            SendMessageA(page, WM_NOTIFY, 324, reinterpret_cast<LPARAM>(&step));
            return itemText(page, 323);
        };
        // An empty edit counts as 0, so one step up gives 1; a step down from 0 stays at 0.
        type(page, 323, "");
        seen["up from empty"] = spin(1);
        type(page, 323, "0");
        seen["down from 0"] = spin(-1);
        type(page, 323, "7");
        seen["down from 7"] = spin(-1);
        // One above the upper limit: OK is refused with the range message and the sheet stays
        // open. The limit itself, 120000, is accepted and stored below.
        type(page, 323, "120001");
        post(hWnd, IDOK);
        rangeMessage = answerBox(kLibraryTitle, IDOK);
        keptOpen = IsWindowVisible(hWnd) && currentPage(hWnd);
        type(page, 323, "120000");
        post(hWnd, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(seen["short"], "5");
    EXPECT_EQ(seen["long"], "15000") << "a missing value gets the value default";
    EXPECT_EQ(seen["address"], "4096");
    EXPECT_EQ(seen["up from empty"], "1");
    EXPECT_EQ(seen["down from 0"], "0");
    EXPECT_EQ(seen["down from 7"], "6");
    EXPECT_EQ(rangeMessage, "Please enter an integer between 0 and 120000.");
    EXPECT_TRUE(keptOpen);
    EXPECT_EQ(root.value("Buffers and Delays", "delay_ShortDelay"), "120000");
    EXPECT_EQ(root.value("Buffers and Delays", "delay_LongDelay"), "15000");
}

TEST(SetupDialogShown, PinConflictKeepsThePageAndCancelWritesNothing)
{
    ComApartment com;
    TestRoot root("PinPage");
    IDispatchPtr sheet = sheetFor(root, 0x002, "Setup pins");
    std::string conflict;
    bool keptOpen = false, levelEnabled = true;
    long result = showDriven(sheet, [&] {
        HWND hWnd = waitForSheet("Setup pins");
        if (!hWnd)
            return;
        HWND page = currentPage(hWnd);
        // SCL in and SDA out both get pin 3, which is the one conflict expected. SCL out becomes
        // unused, which must disable its level box 310.
        choose(page, 302, "3", CBN_SELENDOK);
        choose(page, 306, "3", CBN_SELENDOK);
        choose(page, 304, "unused", CBN_SELENDOK);
        levelEnabled = enabled(page, 310);
        post(hWnd, IDOK);
        conflict = answerBox("Pin Conflicts Detected", IDOK, "PinConflicts");
        // The refused OK must leave the same page in front, not merely the sheet open.
        keptOpen = IsWindowVisible(hWnd) && currentPage(hWnd) == page;
        post(hWnd, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_FALSE(levelEnabled) << "an unused pin has no level";
    EXPECT_EQ(conflict, "The following pin conflicts were detected:\n- multiple signals assigned to pin 3\n\n"
                        "Please fix this error before continuing.");
    EXPECT_TRUE(keptOpen);
    // The 15 was stored by the first display; the 3 chosen on the page never reached the registry.
    EXPECT_EQ(root.value("Pin Assignments", "pinassign_SCL_in"), "15");

    // Shown again after Cancel: the pins of the last display.
    std::string sclIn;
    showDriven(sheet, [&] {
        HWND hWnd = waitForSheet("Setup pins");
        if (!hWnd)
            return;
        sclIn = comboSelection(currentPage(hWnd), 302);
        post(hWnd, IDOK);
    });
    EXPECT_EQ(sclIn, "15");
    EXPECT_EQ(root.value("Pin Assignments", "pinassign_SCL_out"), "17");
}

TEST(SetupDialogShown, UsbPageWithoutABridgeKeepsTheStoredChoice)
{
    ComApartment com;
    TestRoot root("UsbNone");
    // The index has to survive OK. With the list empty and disabled, its selection would read as
    // -1, so the page writes back the 2 it loaded.
    root.set("USB To I2C Settings", "usb_Speed", "2");
    IDispatchPtr sheet = sheetFor(root, 0x010, "Setup USB");
    std::string message;
    long result = showDriven(sheet, [&] {
        HWND hWnd = waitForSheet("Setup USB");
        if (!hWnd)
            return;
        message = itemText(currentPage(hWnd), 333);
        EXPECT_FALSE(kvtest::takeScreenshot(hWnd, "ui/SetupDialog-USB-NoBridge").empty());
        post(hWnd, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(message, std::string("Could not connect to USB device.  ") + kShownText);
    EXPECT_EQ(root.value("USB To I2C Settings", "usb_Speed"), "2");
}

// The pin dialog ------------------------------------------------------------------------------------

TEST(I2CPinAssignDlg, PinsAsNumbersNegativeWhenActiveLow)
{
    ComApartment com;
    IDispatchPtr dialog;
    ASSERT_EQ(dialog.CreateInstance(L"CKavrelUI.I2CPinAssignDlg"), S_OK);
    EXPECT_EQ(getLong(dialog, L"SDAOut"), 0);
    // The sign carries the level: -9 means pin 9, active low. A positive number put later changes
    // the pin but leaves the level as it was.
    put(dialog, L"SDAOut", number(-9));
    EXPECT_EQ(getLong(dialog, L"SDAOut"), -9);
    put(dialog, L"SDAOut", number(9));
    EXPECT_EQ(getLong(dialog, L"SDAOut"), -9) << "the mark stays";
    // Pin 16 is accepted without an error and stored as 0, no pin, whereas 26 lies past the last
    // pin and fails with either sign.
    put(dialog, L"SDAIn", number(16));
    EXPECT_EQ(getLong(dialog, L"SDAIn"), 0) << "not an input pin";
    put(dialog, L"SCLOut", number(17));
    EXPECT_EQ(getLong(dialog, L"SCLOut"), 17);
    EXPECT_EQ(tryInvoke(dialog, L"SCLIn", DISPATCH_PROPERTYPUT, {number(26)}), E_FAIL);
    EXPECT_EQ(tryInvoke(dialog, L"SCLIn", DISPATCH_PROPERTYPUT, {number(-26)}), E_FAIL);
    EXPECT_EQ(getText(dialog, L"StaticText"),
              "Please refer to the Kavrel documentation for directions on how to access this dialog again.");
}

TEST(I2CPinAssignDlg, ShownRefusesAConflictAndCancelRestores)
{
    ComApartment com;
    IDispatchPtr dialog;
    ASSERT_EQ(dialog.CreateInstance(L"CKavrelUI.I2CPinAssignDlg"), S_OK);
    // Two conflicts at once, on pins 2 and 5. The level plays no part in the comparison: -5
    // clashes with 5. The message lists both pins and ends in the plural, "these errors", unlike
    // the one for a single conflict.
    put(dialog, L"SCLIn", number(2));
    put(dialog, L"SCLOut", number(2));
    put(dialog, L"SDAIn", number(5));
    put(dialog, L"SDAOut", number(-5));
    put(dialog, L"StaticText", text(L"Set the pins of the bench cable."));
    const char* title = "I2C Parallel Port Pin Assignments";
    std::string conflict, shownText, level;
    bool keptOpen = false;
    long result = showDriven(dialog, [&] {
        HWND hWnd = waitForDialog(title);
        if (!hWnd)
            return;
        EXPECT_FALSE(kvtest::takeScreenshot(hWnd, "ui/I2CPinAssignDlg").empty());
        shownText = itemText(hWnd, 230);
        level = comboSelection(hWnd, 234);
        post(hWnd, IDOK);
        conflict = answerBox("Pin Conflicts Detected", IDOK);
        keptOpen = IsWindowVisible(hWnd) != FALSE;
        // Moving the two outputs, SCL to 17 and SDA to 9, resolves both conflicts, so the second
        // OK goes through. The level was not touched, hence SDAOut reads -9 afterwards.
        choose(hWnd, 224, "17", CBN_SELENDOK);
        choose(hWnd, 226, "9", CBN_SELENDOK);
        post(hWnd, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(shownText, "Set the pins of the bench cable.");
    EXPECT_EQ(level, "active low");
    EXPECT_EQ(conflict, "The following pin conflicts were detected:\n- multiple signals assigned to pin 2\n"
                        "- multiple signals assigned to pin 5\n\nPlease fix these errors before continuing.");
    EXPECT_TRUE(keptOpen);
    EXPECT_EQ(getLong(dialog, L"SCLOut"), 17);
    EXPECT_EQ(getLong(dialog, L"SDAOut"), -9);

    result = showDriven(dialog, [&] {
        HWND hWnd = waitForDialog(title);
        if (!hWnd)
            return;
        // Pin 7 would be a valid choice without a conflict, so it is Cancel alone that brings
        // SCLIn back to 2.
        choose(hWnd, 222, "7", CBN_SELENDOK);
        post(hWnd, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(getLong(dialog, L"SCLIn"), 2) << "Cancel restores the values shown";
}

} // namespace
