// A two-page property sheet of the sample program under Xvfb, driven from a second thread:
// only the page that was created is applied, a page can refuse to be left, Cancel resets the
// created pages; the OK button is reachable through GetDlgItem; a screenshot is kept.
#include "sample/SampleDialogs.h"
#include "Screenshot.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

// Runs modal property sheets on the test thread while a driver thread finds the window by title,
// changes it and posts OK or Cancel. DoModal blocks until the driver's last posted command, so the
// results are read after join. The fixture's pages count their applies, resets and activations,
// and those counts are what the tests compare. Waiting is done by polling, at most 400 rounds of
// 50 ms, about 20 seconds; a sheet counts as found once it is visible and has a current page.
HWND waitForSheet(const char* title)
{
    for (int i = 0; i < 400; ++i)
    {
        HWND hWnd = FindWindowA("#32770", title);
        if (hWnd && IsWindowVisible(hWnd) && SendMessageA(hWnd, PSM_GETCURRENTPAGEHWND, 0, 0))
            return hWnd;
        Sleep(50);
    }
    return nullptr;
}

// Polls for up to about 20 seconds, then asks once more, so a condition that turns true during the
// last sleep still counts.
template <typename Condition>
bool waitFor(Condition condition)
{
    for (int i = 0; i < 400 && !condition(); ++i)
        Sleep(50);
    return condition();
}

std::string itemText(HWND hWnd, int id)
{
    char text[128] = {};
    GetDlgItemTextA(hWnd, id, text, sizeof text);
    return text;
}

class TwoPageSheet : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Asks for a sheet without an Apply button; the OK test checks that none is visible.
        sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
        sheet.AddPage(&port);
        sheet.AddPage(&delays);
    }

    CPropertySheet sheet{"Sample sheet"};
    sample::PortPage port;
    sample::DelaysPage delays;
};

TEST_F(TwoPageSheet, OkAppliesOnlyTheCreatedPageAndAPageCanRefuseToBeLeft)
{
    // Both flags start at the value the test rejects, so the driver has to prove the opposite.
    bool applyButton = true, refusedKeptOpen = false;
    std::string okText, screenshot;
    std::thread driver([&] {
        HWND hWnd = waitForSheet("Sample sheet");
        if (!hWnd)
            return;
        applyButton = GetDlgItem(hWnd, 0x3021) && IsWindowVisible(GetDlgItem(hWnd, 0x3021));
        CWnd* ok = sheet.GetDlgItem(IDOK);
        ok->SetWindowText("Connect");
        ok->EnableWindow(TRUE);
        okText = itemText(hWnd, IDOK);
        auto page = reinterpret_cast<HWND>(SendMessageA(hWnd, PSM_GETCURRENTPAGEHWND, 0, 0));
        SetDlgItemTextA(page, IDC_SAMPLE_PORT, "0x278");
        screenshot = kvtest::takeScreenshot(hWnd, "mfc_sheet");

        port.refuseLeave = true;
        // Posted, not sent: the sheet's own thread handles OK in its modal loop while the driver
        // goes on to watch the outcome.
        PostMessageA(hWnd, WM_COMMAND, IDOK, 0);
        refusedKeptOpen = waitFor([&] { return port.refusals > 0; }) && IsWindow(hWnd) &&
                          SendMessageA(hWnd, PSM_GETCURRENTPAGEHWND, 0, 0) != 0;
        // Cleared only after the wait for the refusal, or the first OK might already be accepted
        // and close the sheet.
        port.refuseLeave = false;
        PostMessageA(hWnd, WM_COMMAND, IDOK, 0);
    });
    INT_PTR result = sheet.DoModal();
    // The driver writes the locals checked below, so it must have finished before they are read.
    driver.join();
    EXPECT_EQ(result, IDOK);
    EXPECT_FALSE(applyButton);
    EXPECT_EQ(okText, "Connect");
    EXPECT_TRUE(refusedKeptOpen);
    EXPECT_EQ(port.applies, 1);
    EXPECT_EQ(delays.applies, 0);  // never shown, never created
    EXPECT_EQ(delays.setActives, 0);
    EXPECT_STREQ(port.port, "0x278");
    EXPECT_EQ(sheet.m_hWnd, nullptr);
    EXPECT_EQ(port.m_hWnd, nullptr);
    EXPECT_FALSE(screenshot.empty());
}

TEST_F(TwoPageSheet, CancelResetsTheCreatedPagesAndTheStartPageIsKept)
{
    // Set before the window exists, so DoModal opens on the delays page, index 1, and the port
    // page is not created until the driver switches to it.
    sheet.SetActivePage(1);
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    int activeWhileShown = -1;
    std::thread driver([&] {
        HWND hWnd = waitForSheet("Sample sheet");
        if (!hWnd)
            return;
        // After this switch both pages have been created, which is why Cancel is expected to reset
        // each of them once.
        sheet.SetActivePage(0);  // the delays page is left for the port page
        activeWhileShown = sheet.GetActiveIndex();
        PostMessageA(hWnd, WM_COMMAND, IDCANCEL, 0);
    });
    INT_PTR result = sheet.DoModal();
    driver.join();
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(activeWhileShown, 0);
    EXPECT_EQ(delays.setActives, 1);
    EXPECT_EQ(port.setActives, 1);
    EXPECT_EQ(delays.resets, 1);
    EXPECT_EQ(port.resets, 1);
    EXPECT_EQ(port.applies + delays.applies, 0);
    port.SetModified();  // no window any more: nothing
}

// Renames its Cancel button once its window exists.
class RenamingSheet : public CPropertySheet
{
public:
    RenamingSheet() : CPropertySheet("Renaming sheet") {}
    BOOL OnInitDialog() override
    {
        // Zero would mean that the sheet has no current page yet when OnInitDialog runs.
        pagesAtInit = ::SendMessageA(m_hWnd, PSM_GETCURRENTPAGEHWND, 0, 0) != 0;
        SetDlgItemText(IDCANCEL, "Close");
        return TRUE;
    }
    bool pagesAtInit = false;
};

TEST(MfcSheet, OnInitDialogRunsOnceTheSheetHasItsFirstPage)
{
    RenamingSheet sheet;
    sample::PortPage port;
    sheet.AddPage(&port);
    std::string cancelText;
    std::thread driver([&] {
        HWND hWnd = waitForSheet("Renaming sheet");
        if (!hWnd)
            return;
        cancelText = itemText(hWnd, IDCANCEL);
        PostMessageA(hWnd, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    driver.join();
    EXPECT_TRUE(sheet.pagesAtInit);
    EXPECT_EQ(cancelText, "Close");
}

TEST(MfcSheet, APageNeverCreatedDoesNothing)
{
    sample::PortPage page;
    page.SetModified();
    // Without a window there is nothing to read from, so the call fails and the port keeps its
    // initial text.
    EXPECT_FALSE(page.UpdateData(TRUE));
    EXPECT_STREQ(page.port, "0x378");
}

} // namespace
