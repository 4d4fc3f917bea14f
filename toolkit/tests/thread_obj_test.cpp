/*
 * Checks ztk::thread_obj, its message-pumping variant thread_obj_ex, and ztk::logger. A test hands
 * function_thread a lambda to run on the new thread, waits, and then reads the exit code and the
 * lines collected by recording_logger. Events hold a body at a known point while the test acts on
 * it. Thread objects are reference counted and keep a reference to themselves while they run, so
 * each test holds its own through an auto_ptr or inc_ref().
 */
#include "ztk/thread_obj.h"

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "ztk/event.h"

namespace {

// Records what reaches the outputs; writes come from one thread at a time in these tests.
struct recording_logger : ztk::logger {
    // Not guarded by a lock: the tests read the lines after wait() has returned.
    std::vector<ztk::string> lines;
    std::vector<ztk::string> grouped;

protected:
    void output_buffer(log_type, const ztk::string& text, const ztk::string&) override { lines.push_back(text); }
    void output_buffer_grouped(log_type, const ztk::string& group, const ztk::string& text,
                               const ztk::string&) override
    {
        // Group and text are joined, so "g" and "n0" are kept as "g:n0".
        grouped.push_back(group + ":" + text);
    }
};

// A thread whose body is a function; it notes the thread that destroyed it.
struct function_thread : ztk::thread_obj {
    // The parameters hide the members of the same name, so std::move takes the parameter. "worker"
    // turns up again in the expected log lines.
    function_thread(ztk::auto_ptr<ztk::logger> log, std::function<unsigned int()> body, DWORD* destroyed_on = nullptr)
        : ztk::thread_obj(log, "worker"), body(std::move(body)), destroyed_on(destroyed_on)
    {
    }
    ~function_thread() override
    {
        // Written by whichever thread drops the last reference; the DWORD must outlive the object.
        // Null turns the note off.
        if (destroyed_on)
            *destroyed_on = GetCurrentThreadId();
    }
    unsigned int run() override { return body(); }

    std::function<unsigned int()> body;
    DWORD* destroyed_on;
};

// Call it after wait(): for a thread still running, Windows reports STILL_ACTIVE instead of a
// result. If the query fails, the 0 set here is returned.
DWORD exit_code_of(const ztk::thread_obj& thread)
{
    DWORD code = 0;
    GetExitCodeThread(thread.get_handle(), &code);
    return code;
}

TEST(ZtkThreadObj, BodyResultBecomesTheExitCode)
{
    ztk::auto_ptr<recording_logger> log(new recording_logger);
    ztk::auto_ptr<function_thread> thread(new function_thread(log, [] { return 7u; }));
    EXPECT_FALSE(thread->is_started());
    thread->start();
    EXPECT_NE(thread->get_id(), 0u);
    thread->wait();
    EXPECT_EQ(exit_code_of(*thread), 7u);
    EXPECT_FALSE(thread->is_started());
    EXPECT_TRUE(log->lines.empty());  // started and finished lines are discarded
    // The reference that the running thread held on itself is gone by the time wait() returns.
    EXPECT_EQ(thread->ref_count(), 1u);
}

TEST(ZtkThreadObj, FailuresAreLoggedAndEndTheThreadWithMinusOne)
{
    ztk::auto_ptr<recording_logger> log(new recording_logger);
    // A lambda that only throws would be deduced to return void, so the return type has to be
    // written out.
    ztk::auto_ptr<function_thread> toolkit_failure(
        new function_thread(log, []() -> unsigned int { throw ztk::exception("x"); }));
    toolkit_failure->start();
    toolkit_failure->wait();
    // This is -1 seen as an unsigned exit code.
    EXPECT_EQ(exit_code_of(*toolkit_failure), 0xFFFFFFFFu);
    ASSERT_EQ(log->lines.size(), 1u);
    EXPECT_EQ(log->lines[0],
              ztk::string().format("Exception 'x' occured in thread (id=0x%lx) 'worker'!", toolkit_failure->get_id()));
    EXPECT_EQ(log->get_error_counter(), 1u);

    // An int isn't a ztk::exception, so this takes the other path, whose message can't quote any
    // text.
    ztk::auto_ptr<function_thread> other_failure(new function_thread(log, []() -> unsigned int { throw 5; }));
    other_failure->start();
    other_failure->wait();
    EXPECT_EQ(exit_code_of(*other_failure), 0xFFFFFFFFu);
    ASSERT_EQ(log->lines.size(), 2u);
    EXPECT_EQ(log->lines[1],
              ztk::string().format("Unknown exception occured in thread (id=0x%lx) 'worker'!", other_failure->get_id()));
    EXPECT_EQ(log->get_error_counter(), 2u);
}

TEST(ZtkThreadObj, KeepsItselfAliveWhileRunning)
{
    ztk::event release(false, true, nullptr);
    ztk::event finished(false, true, nullptr);
    DWORD destroyed_on = 0;
    {
        ztk::auto_ptr<function_thread> thread(new function_thread(
            ztk::auto_ptr<ztk::logger>(),
            [&] {
                // The body stays here until the test sets the event, long after the test's own
                // reference is gone. The event is captured by reference, so the test must not
                // return before the body is done.
                release.lock();
                return 0u;
            },
            &destroyed_on));
        thread->start();
        // A body that releases at once must not take the object away under start either.
        ztk::auto_ptr<function_thread> quick(new function_thread(ztk::auto_ptr<ztk::logger>(), [] { return 0u; }));
        quick->start();
        quick->wait();
    }
    // The block's end dropped the test's reference while the body was still waiting; a 0 here
    // shows that the thread's own reference kept the object.
    EXPECT_EQ(destroyed_on, 0u);
    release.set();
    // No holder is left to wait on, so the test polls, for at most 500 x 10 ms = 5 s.
    for (int i = 0; i < 500 && destroyed_on == 0; ++i)
        Sleep(10);
    EXPECT_NE(destroyed_on, 0u);
    // The last reference was dropped on the worker, so the destructor ran there.
    EXPECT_NE(destroyed_on, GetCurrentThreadId());
}

TEST(ZtkThreadObj, OperationsWithoutAThreadThrow)
{
    // start() is never called, so there is no thread to act on, and each control method has to
    // throw.
    ztk::auto_ptr<function_thread> thread(new function_thread(ztk::auto_ptr<ztk::logger>(), [] { return 0u; }));
    try {
        thread->wait();
        FAIL() << "no exception";
    } catch (const ztk::kernel_obj::exception& e) {
        EXPECT_EQ(e.get_type(), 2u);
        EXPECT_EQ(e.get_message(), "Ztk Kernel Exception: Failed To Create Object thread_obj::wait()");
    }
    EXPECT_THROW(thread->suspend(), ztk::kernel_obj::exception);
    EXPECT_THROW(thread->resume(), ztk::kernel_obj::exception);
    EXPECT_THROW(thread->get_priority(), ztk::kernel_obj::exception);
    EXPECT_THROW(thread->set_priority(0), ztk::kernel_obj::exception);
    EXPECT_THROW(thread->terminate(0), ztk::kernel_obj::exception);
}

TEST(ZtkThreadObj, ControlsTheRunningThread)
{
    ztk::event running(false, true, nullptr);
    ztk::event release(false, true, nullptr);
    ztk::auto_ptr<function_thread> thread(new function_thread(ztk::auto_ptr<ztk::logger>(), [&] {
        // Tells the test that the body has been entered.
        running.set();
        // Nothing sets release in this test, so the body stays here until terminate() ends the
        // thread.
        release.lock();
        return 1u;
    }));
    thread->start();
    // Terminating a thread that is still starting up would leave the loader lock held.
    ASSERT_TRUE(running.lock(10000));
    EXPECT_TRUE(thread->set_priority(THREAD_PRIORITY_BELOW_NORMAL));
    EXPECT_EQ(thread->get_priority(), THREAD_PRIORITY_BELOW_NORMAL);
    // Both calls return the suspend count from before the call: 0 while running, then 1 while
    // suspended.
    EXPECT_EQ(thread->suspend(), 0u);
    EXPECT_EQ(thread->resume(), 1u);
    EXPECT_TRUE(thread->terminate(3));
    thread->wait();
    // The code given to terminate() counts, not the 1 that the body would have returned.
    EXPECT_EQ(exit_code_of(*thread), 3u);
}

// Counts the messages its window receives.
struct message_window {
    // Static, because Windows calls it without an object; hence the static counter too. After the
    // counting, each message still gets the default handling.
    static LRESULT CALLBACK proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
    {
        if (msg == WM_APP)
            ++received;
        return DefWindowProcW(hwnd, msg, wp, lp);
    }

    message_window()
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"ztk_test_message_window";
        RegisterClassW(&wc);
        // HWND_MESSAGE makes a message-only window, which is never shown but can still be posted
        // to.
        hwnd = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    }
    ~message_window() { DestroyWindow(hwnd); }

    static inline int received = 0;
    HWND hwnd;
};

struct posting_thread : ztk::thread_obj_ex {
    posting_thread(HWND target, DWORD owner) : ztk::thread_obj_ex(ztk::auto_ptr<ztk::logger>(), "poster"), target(target), owner(owner) {}
    unsigned int run() override
    {
        for (int i = 0; i < 5; ++i) {
            PostMessageW(target, WM_APP, 0, 0);
            // Spreads the messages over the wait, so they don't all sit in the queue when it
            // begins.
            Sleep(20);
        }
        PostThreadMessageW(owner, WM_QUIT, 42, 0);
        // The quit arrives while the thread is still running, so a wait that stopped at it would
        // return too early and miss the exit code 9.
        Sleep(50);
        return 9;
    }
    HWND target;
    DWORD owner;
};

TEST(ZtkThreadObjEx, WaitDispatchesMessagesAndKeepsTheQuit)
{
    message_window window;
    ASSERT_NE(window.hwnd, nullptr);
    message_window::received = 0;
    // The window belongs to the current thread, so messages posted to it arrive in the queue that
    // wait_msg_loop() has to serve.
    posting_thread thread(window.hwnd, GetCurrentThreadId());
    EXPECT_THROW(thread.wait_msg_loop(), ztk::kernel_obj::exception);
    thread.inc_ref();  // owned by this frame: never let a count reach zero
    thread.start();
    thread.wait_msg_loop();
    EXPECT_EQ(exit_code_of(thread), 9u);
    EXPECT_EQ(message_window::received, 5);
    EXPECT_EQ(thread.ref_count(), 1u);

    MSG msg;
    // The quit must still be in the queue after the wait, for the caller's own loop to see.
    // PM_REMOVE takes it out so that it can't disturb later tests, and 42 shows that its code was
    // kept.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 42u);
}

TEST(ZtkLogger, TypesDecideCountersAndOutput)
{
    ztk::auto_ptr<recording_logger> log(new recording_logger);
    log->write(ztk::logger::info, "i%d", 1);
    log->write(ztk::logger::error, "e");
    log->write(ztk::logger::warning, "w");
    log->write(ztk::logger::message, "m");
    log->write(ztk::logger::discard, "d");
    // A value outside the named types is written out but raises none of the three counters.
    log->write(static_cast<ztk::logger::log_type>(9), "other");
    log->write_url(ztk::logger::info, nullptr, "u");
    EXPECT_EQ(log->lines, (std::vector<ztk::string>{"i1", "e", "w", "m", "other", "u"}));
    // "i1" and "u" make 2; the message type isn't counted as info.
    EXPECT_EQ(log->get_info_counter(), 2u);
    EXPECT_EQ(log->get_error_counter(), 1u);
    EXPECT_EQ(log->get_warning_counter(), 1u);
}

TEST(ZtkLogger, GroupsStopAtTheLimitationButStillCount)
{
    ztk::auto_ptr<recording_logger> log(new recording_logger);
    // Each group may put out two lines: n0 and n1 pass, n2 and n3 only raise the counter to 4.
    // Group h has its own allowance.
    log->set_group_limitation(2);
    for (int i = 0; i < 4; ++i)
        log->write_grouped(ztk::logger::warning, "g", "n%d", i);
    log->write_grouped_url(ztk::logger::info, "url", "h", "other group");
    EXPECT_EQ(log->grouped, (std::vector<ztk::string>{"g:n0", "g:n1", "h:other group"}));
    EXPECT_EQ(log->get_warning_counter(), 4u);

    // Discarded writes still use up the group.
    log->write_grouped(ztk::logger::discard, "d", "x");
    log->write_grouped(ztk::logger::discard, "d", "x");
    log->write_grouped(ztk::logger::info, "d", "late");
    // The two discarded writes used up group d, so "late" is dropped and the size stays at 3.
    EXPECT_EQ(log->grouped.size(), 3u);

    // Resets the counters and the use of each group, so g can put out lines again.
    log->clean();
    EXPECT_EQ(log->get_warning_counter(), 0u);
    EXPECT_EQ(log->get_info_counter(), 0u);
    log->write_grouped(ztk::logger::warning, "g", "again");
    EXPECT_EQ(log->grouped.back(), "g:again");
}

} // namespace
