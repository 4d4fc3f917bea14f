// AfxMessageBox under the display: a box titled with the application's name, closed by a
// posted IDOK.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(MfcMessageBox, ShowsWithTheAppNameAndReturnsTheButton)
{
    CString title(AfxGetAppName());
    ASSERT_FALSE(title.IsEmpty());
    int result = 0;
    std::thread shower([&] { result = AfxMessageBox("Port closed.", MB_OK); });

    HWND box = nullptr;
    for (int i = 0; i < 200 && !box; ++i)  // up to 10 s
    {
        Sleep(50);
        box = FindWindowA("#32770", title);
    }
    ASSERT_NE(box, nullptr);
    char text[64] = {};
    EnumChildWindows(
        box,
        [](HWND child, LPARAM param) -> BOOL {
            char buffer[64];
            if (GetWindowTextA(child, buffer, sizeof buffer) && lstrcmpA(buffer, "Port closed.") == 0)
                lstrcpyA(reinterpret_cast<char*>(param), buffer);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "Port closed.");
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    shower.join();
    EXPECT_EQ(result, IDOK);
}

} // namespace
