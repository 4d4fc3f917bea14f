// The command worker and its view without the core: the end report of a line that fails before
// the interpreter prints, a queued line cancelled before it ran, and a view going away while
// the worker sends it a message that only the view's own (the joining) thread can take.
#include <gtest/gtest.h>

#include "ExecuteCommandTask.h"
#include "TestObjects.h"

#include "kcl/ScopedCoInitialize.h"

#include <atomic>
#include <memory>
#include <vector>

using Console::ExecuteCommandTask;
using Console::ExecuteCommandTaskGroup;

namespace {

const UINT kReport = RegisterWindowMessageA("ConsoleWorkerTestReport");

// A message-only window of the test thread counting the reports sent to it.
class ReportWindow {
public:
    ReportWindow()
    {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = &ReportWindow::procedure;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "ConsoleWorkerTestWindow";
        RegisterClassA(&windowClass);
        handle = CreateWindowA(windowClass.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               windowClass.hInstance, nullptr);
    }
    ~ReportWindow() { DestroyWindow(handle); }

    HWND handle;
    static std::atomic<int> received;

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == kReport) {
            ++received;
            return 1;
        }
        return DefWindowProcA(window, message, wParam, lParam);
    }
};

std::atomic<int> ReportWindow::received{0};

struct Report {
    bool succeeded;
    std::wstring errorText;
};

// A view that records the reports; with a window, each end report is also a message sent to it
// (after `sending` is set), as the console view's are.
class RecordingView : public Console::CommandView {
public:
    Console::TerminalData& terminalData() override { return data; }
    int lineWidth() override { return 80; }
    void sendCommandOutput(const std::string& text) override { output += text; }
    void sendCommandFinished(bool succeeded, const _bstr_t& errorText) override
    {
        reports.push_back({succeeded, errorText.length() ? static_cast<const wchar_t*>(errorText) : L""});
        if (window) {
            SetEvent(sending);
            SendMessageA(window, kReport, 0, 0);
        }
        SetEvent(reported);
    }

    Console::TerminalData data;
    std::string output;
    std::vector<Report> reports;
    HWND window = nullptr;
    HANDLE sending = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    HANDLE reported = CreateEventA(nullptr, FALSE, FALSE, nullptr);
};

} // namespace

TEST(ConsoleWorkerTest, LineWithoutComponentSaysSoAndReportsUnknownError)
{
    const kcl::ScopedCoInitialize com(COINIT_APARTMENTTHREADED);
    RecordingView view;
    {
        ExecuteCommandTaskGroup group(&view);
        Console::queueCommandTask(group, "REG_A", &view);
        ASSERT_EQ(WaitForSingleObject(view.reported, 20000), WAIT_OBJECT_0);
    }
    EXPECT_EQ(view.output, "No valid electronic component\r\n");
    ASSERT_EQ(view.reports.size(), 1u);
    EXPECT_FALSE(view.reports[0].succeeded);
    EXPECT_EQ(view.reports[0].errorText, L"ExecuteCommandTask: Unknown error.");
}

// A view whose end reports are messages sent to a window of the test thread.
class ConsoleWorkerWindowTest : public testing::Test {
protected:
    ConsoleWorkerWindowTest() { view.window = window.handle; }

    const kcl::ScopedCoInitialize com{COINIT_APARTMENTTHREADED};
    ReportWindow window;
    RecordingView view;
    const int before = ReportWindow::received;
};

TEST_F(ConsoleWorkerWindowTest, QueuedLineCancelledBeforeItRanReportsNothing)
{
    {
        ExecuteCommandTaskGroup group(&view);
        // The first line's end report waits for this thread, so the second stays queued.
        Console::queueCommandTask(group, "first", &view);
        ASSERT_EQ(WaitForSingleObject(view.sending, 20000), WAIT_OBJECT_0);
        const ztk::auto_ptr<ExecuteCommandTask> second = Console::queueCommandTask(group, "second", &view);
        second->cancel();
        Console::queueCommandTask(group, "third", &view);
        // The worker goes on in order: the cancelled line, then the third, whose report comes next.
        ASSERT_TRUE(consoletest::handleMessagesUntil([&] { return ReportWindow::received >= before + 2; }));
    }
    EXPECT_EQ(view.reports.size(), 2u);
}

TEST_F(ConsoleWorkerWindowTest, ViewGoesAwayWhileTheWorkerSendsToIt)
{
    auto group = std::make_unique<ExecuteCommandTaskGroup>(&view);
    Console::queueCommandTask(*group, "line", &view);
    // The worker is inside its SendMessage to this thread, which handles no message meanwhile.
    ASSERT_EQ(WaitForSingleObject(view.sending, 20000), WAIT_OBJECT_0);
    // Joining the worker takes the message it is sending instead of waiting for ever.
    group.reset();
    EXPECT_EQ(ReportWindow::received, before + 1);
    EXPECT_EQ(view.reports.size(), 1u);
}
