/*
 * Tests the table in Zfw::Msg that maps message names to ids and back: sharing between DLLs,
 * ranges, fixed ids, unknown names and requests from several threads. The tests work on the one
 * table of the process and entries stay in it, so a test either uses names of its own or repeats a
 * request that gives the same ids again.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <set>

#include "Zfw/Msg.h"

using Zfw::Msg;

namespace {

// The members stand in the order in which moduleIds fills its array, because loadModule passes the
// address of the first one as that array.
struct ModuleIds {
    unsigned int fileSave, fileClose, appProp, openWith;
};

// Loading the DLL runs its static initialisation, which takes the ids; moduleIds only copies them
// out. On a failed load the test goes on with four zeros.
ModuleIds loadModule(const char* file)
{
    HMODULE module = LoadLibraryA(file);
    EXPECT_NE(module, nullptr) << file;
    ModuleIds ids{};
    if (!module)
        return ids;
    auto read = reinterpret_cast<void (*)(unsigned int*)>(GetProcAddress(module, "moduleIds"));
    EXPECT_NE(read, nullptr);
    if (read)
        read(&ids.fileSave);
    return ids;
}

bool inOwnBlock(unsigned int id)
{
    return id >= Msg::kFirstId && id <= Msg::kLastId;
}

} // namespace

TEST(ZfwMsg, TwoModulesShareOneTableWhateverTheLoadOrder)
{
    // B has to come first: the expectations below on early and late requests fit only this order.
    ModuleIds b = loadModule("zfwtest_ids_b.dll");
    ModuleIds a = loadModule("zfwtest_ids_a.dll");

    EXPECT_EQ(a.appProp, b.appProp);
    EXPECT_TRUE(inOwnBlock(a.appProp));
    EXPECT_EQ(a.openWith, b.openWith);

    // B requested "MID_FILE_SAVE" before A reserved it; A requested "MID_FILE_CLOSE" after B
    // reserved it. Either way the name now stands for the fixed id.
    EXPECT_EQ(a.fileSave, 57603u);
    EXPECT_EQ(Msg::requestExistingWindowMessage("MID_FILE_SAVE"), 57603u);
    EXPECT_EQ(Msg::requestWindowMessage("MID_FILE_SAVE"), 57603u);
    EXPECT_EQ(b.fileClose, 57602u);
    EXPECT_EQ(a.fileClose, 57602u);
    EXPECT_EQ(Msg::getStringID(57602), "MID_FILE_CLOSE");
    // The id B got by its early request keeps its name.
    EXPECT_EQ(Msg::getStringID(b.fileSave), "MID_FILE_SAVE");
}

TEST(ZfwMsg, RangeIsConsecutiveAndEveryIdRoundTrips)
{
    unsigned int first = Msg::requestWindowMessageRange("MID_TEST_RANGE", 20);
    unsigned int single = Msg::requestWindowMessage("MID_TEST_AFTER_RANGE");
    ASSERT_NE(first, 0u);
    // The block covers first to first + 19, so a single id may lie on either side of it but not
    // inside.
    EXPECT_TRUE(single < first || single >= first + 20);
    EXPECT_EQ(Msg::getStringID(first), "MID_TEST_RANGE");
    // Ids after the first are named by their offset, so the last of 20 is "+19".
    EXPECT_EQ(Msg::getStringID(first + 19), "MID_TEST_RANGE+19");
    for (unsigned int id = first; id < first + 20; ++id)
        EXPECT_EQ(Msg::requestExistingWindowMessage(Msg::getStringID(id).c_str()), id);
    EXPECT_EQ(Msg::getStringID(single), "MID_TEST_AFTER_RANGE");
    // Asking for the range again gives the same block.
    EXPECT_EQ(Msg::requestWindowMessageRange("MID_TEST_RANGE", 20), first);
}

TEST(ZfwMsg, RequestsAvoidFixedAndReservedIds)
{
    // Reserve the next ids of the own block before anyone requests them.
    unsigned int probe = Msg::requestWindowMessage("MID_TEST_PROBE");
    Msg::reserveWindowsMessage("MID_TEST_FIXED_1", probe + 1);
    Msg::reserveWindowsMessage("MID_TEST_FIXED_2", probe + 3);
    // With probe at 100, ids 101 and 103 are taken and 102 is free but alone. Two consecutive ids
    // do not fit there, so the range has to start at 104 or later.
    unsigned int range = Msg::requestWindowMessageRange("MID_TEST_GAP_RANGE", 2);
    EXPECT_GT(range, probe + 3);

    std::set<unsigned int> seen;
    for (int i = 0; i < 200; ++i) {
        char name[32];
        wsprintfA(name, "MID_TEST_MANY_%d", i);
        unsigned int id = Msg::requestWindowMessage(name);
        EXPECT_TRUE(inOwnBlock(id)) << id;
        EXPECT_NE(id, probe + 1);
        EXPECT_NE(id, probe + 3);
        // insert reports false for an id already in the set, which catches a repeat among the 200
        // requests.
        EXPECT_TRUE(seen.insert(id).second) << "handed out twice: " << id;
        EXPECT_EQ(Msg::getStringID(id), name);
    }
}

TEST(ZfwMsg, UnknownNamesAndIds)
{
    struct Case {
        const char* name;
    } cases[] = {{"MID_NEVER_SEEN"}, {""}, {"MID_TEST_RANGE+20"}, {"MID_TEST_RANGE+x"},
                 {"MID_TEST_RANGE+"}, {"+1"}, {"MID_TEST_RANGE+01"}};
    // The base range must exist, or the suffixed names would fail for want of it and not for their
    // suffix. Offsets run from 0 to 19, so "+20" is one past the end, and "+01" is not the form
    // getStringID gives.
    Msg::requestWindowMessageRange("MID_TEST_RANGE", 20);
    for (const Case& c : cases)
        EXPECT_EQ(Msg::requestExistingWindowMessage(c.name), 0u) << c.name;
    EXPECT_EQ(Msg::requestExistingWindowMessage(nullptr), 0u);
    EXPECT_EQ(Msg::requestWindowMessage(nullptr), 0u);
    EXPECT_EQ(Msg::getStringID(0), "");
    EXPECT_EQ(Msg::getStringID(Msg::kLastId), "");
}

TEST(ZfwMsg, ConcurrentRequestsOfOneNameGetOneId)
{
    // Each thread writes only its own slot, so the array needs no lock. Being static, it outlives
    // the test body even if a thread is still running when the wait times out.
    static unsigned int results[8];
    HANDLE threads[8];
    for (int i = 0; i < 8; ++i)
        threads[i] = CreateThread(
            nullptr, 0,
            [](void* slot) -> DWORD {
                *static_cast<unsigned int*>(slot) = Msg::requestWindowMessage("MID_TEST_RACE");
                return 0;
            },
            &results[i], 0, nullptr);
    WaitForMultipleObjects(8, threads, TRUE, 10000);
    for (HANDLE thread : threads)
        CloseHandle(thread);
    for (unsigned int id : results)
        EXPECT_EQ(id, results[0]);
    // Eight failed requests would all be 0 and pass the comparison above.
    EXPECT_NE(results[0], 0u);
}
