// Entry point of every test executable.
#include <windows.h>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // A crashing test must fail, not wait on an error box.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
