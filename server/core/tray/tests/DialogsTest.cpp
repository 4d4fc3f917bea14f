// The About and Info dialogs, shown modally under the display and driven from a second thread.
#include "AboutDlg.h"
#include "FakeObjectModel.h"
#include "InfoDlg.h"
#include "InfoText.h"
#include "ObjectModelAccess.h"
#include "TrayTestSupport.h"

#include <gtest/gtest.h>
#include <kcl/Exception.h>

#include <atomic>
#include <thread>

namespace {

using CKavrel::AboutDlg;
using CKavrel::InfoDlg;
using namespace traytest;

// The sources of a server whose application object cannot be made.
CKavrel::info::ObjectModelSources withoutApplication()
{
    return CKavrel::objectModelOf([]() -> IKV_CKavrelPtr {
        throw kcl::Exception(L"The application object is not available.", E_NOTIMPL);
    });
}

// What the second thread saw of a dialog.
struct DialogSeen {
    std::wstring text;        // of the control asked for
    RECT place{};             // of the dialog
    bool keptOpen = false;    // after Escape and the close request
};

// Shows the dialog without owner; another thread waits for it (at most 20 s), reads control
// `id`, asks it to close without OK, then presses OK. DoModal's result.
template <class Dialog>
INT_PTR showAndClose(Dialog& dialog, const wchar_t* caption, int id, DialogSeen& seen)
{
    std::thread driver([&] {
        HWND window = findWindowOf(GetCurrentProcessId(), L"#32770", caption);
        if (!window)
            return;
        seen.text = ATL::CWindow(window).GetDlgItemText(id);
        GetWindowRect(window, &seen.place);
        SendMessageW(window, WM_COMMAND, IDCANCEL, 0);
        SendMessageW(window, WM_CLOSE, 0, 0);
        seen.keptOpen = IsWindow(window) && IsWindowVisible(window);
        PostMessageW(window, WM_COMMAND, IDOK, 0);
    });
    const INT_PTR result = dialog.DoModal(nullptr);
    driver.join();
    return result;
}

TEST(AboutDialog, VersionText)
{
    EXPECT_EQ(L"CKavrel 7.4.0.0", AboutDlg::versionText(0x07040000));
    EXPECT_EQ(L"CKavrel 255.1.2.3", AboutDlg::versionText(static_cast<LONG>(0xFF010203)));
    EXPECT_EQ(L"Cannot create CKavrel application object. No version available.", AboutDlg::versionText(std::nullopt));
}

TEST(AboutDialog, ShowsTheVersionCentredAndClosesOnlyOnOK)
{
    AboutDlg dialog([] { return LONG(0x07040000); });
    DialogSeen seen;
    EXPECT_EQ(0, showAndClose(dialog, L"About CKavrel", IDC_VERSION_TEXT, seen));
    EXPECT_EQ(L"CKavrel 7.4.0.0", seen.text);
    EXPECT_TRUE(seen.keptOpen);
    RECT area{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    EXPECT_NEAR((area.left + area.right) / 2, (seen.place.left + seen.place.right) / 2, 2);
    EXPECT_NEAR((area.top + area.bottom) / 2, (seen.place.top + seen.place.bottom) / 2, 2);
}

TEST(AboutDialog, WithoutAnApplicationObjectShowsTheErrorLine)
{
    AboutDlg dialog(withoutApplication().serverVersion);
    DialogSeen seen;
    EXPECT_EQ(0, showAndClose(dialog, L"About CKavrel", IDC_VERSION_TEXT, seen));
    EXPECT_EQ(L"Cannot create CKavrel application object. No version available.", seen.text);
}

TEST(InfoDialog, ShowsTheTextOfTheObjectModel)
{
    InfoDlg dialog([] { return std::make_unique<FakeObjectModel>(std::vector<ProjectRecord>{benchProject()}); });
    DialogSeen seen;
    EXPECT_EQ(IDOK, showAndClose(dialog, L"CKavrel7 Information", IDC_INFO_TEXT, seen));
    FakeObjectModel model({benchProject()});
    EXPECT_EQ(CKavrel::info::infoText(model), seen.text);
    EXPECT_TRUE(seen.keptOpen);
}

TEST(InfoDialog, AnObjectModelThatCannotBeReadShowsAsText)
{
    InfoDlg dialog(withoutApplication().objectModel);
    DialogSeen seen;
    EXPECT_EQ(IDOK, showAndClose(dialog, L"CKavrel7 Information", IDC_INFO_TEXT, seen));
    EXPECT_EQ(0u, seen.text.find(L"Cannot read the object model: "));
}

} // namespace
