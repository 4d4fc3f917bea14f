// A gtest program that ends the way KV_HARNESS_END says in its second of three tests, for the
// tests of tools/gtest-run: "crash", "abort", "exit" (exit code 0), "exit-process" (ExitProcess(0)),
// "fail", "crash-at-exit" (after gtest's summary); unset, all three pass.
#include <windows.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

std::string endMode()
{
    const char* mode = std::getenv("KV_HARNESS_END");
    return mode ? mode : "";
}

// An access violation: a write to an address outside any process's space (a write to address 0
// does not always fault under Wine).
void crash()
{
    volatile int* nowhere = reinterpret_cast<volatile int*>(std::uintptr_t{0xdead} << 48);
    *nowhere = 1;
}

// Crashes as the process's statics are destroyed, after main has returned.
struct CrashAtExit {
    ~CrashAtExit()
    {
        if (endMode() == "crash-at-exit")
            crash();
    }
} crashAtExit;

TEST(HarnessProbe, FirstPasses)
{
    EXPECT_EQ(2, 1 + 1);
}

TEST(HarnessProbe, SecondEndsAsAsked)
{
    const std::string mode = endMode();
    if (mode == "crash")
        crash();
    else if (mode == "abort")
        std::abort();
    else if (mode == "exit")
        std::exit(0);
    else if (mode == "exit-process")
        ExitProcess(0);
    EXPECT_NE("fail", mode);
}

TEST(HarnessProbe, ThirdPasses)
{
    EXPECT_EQ(4, 2 + 2);
}

}  // namespace
