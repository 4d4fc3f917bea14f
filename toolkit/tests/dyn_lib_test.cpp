/*
 * Checks that dyn_lib loads a library when load is called rather than on construction, finds
 * exports in it, and reports failures as exceptions that carry a kind and the library name.
 */
#include "ztk/dyn_lib.h"

#include <gtest/gtest.h>

using ztk::dyn_lib;

TEST(DynLibTest, LoadsAndFindsExports)
{
    dyn_lib library("kernel32.dll", true);
    EXPECT_FALSE(library.loaded());
    library.load();
    library.load(); // a second load does nothing
    EXPECT_TRUE(library.loaded());
    EXPECT_NE(library.get_proc_addr("GetTickCount"), nullptr);
    library.unload();
    EXPECT_FALSE(library.loaded());
}

TEST(DynLibTest, FailuresThrowWithTheLibraryName)
{
    // The same missing export is looked up twice. Without a prior load the object reports kind 3,
    // although kernel32 is present in the process anyway; after load it reports kind 2.
    struct {
        const char* library;
        bool load_first;
        unsigned long kind;
        const char* message;
    } const cases[] = {
        {"kernel32.dll", false, 3, "Cannot load file component  kernel32.dll"},
        {"kernel32.dll", true, 2, "Ztk Dyn_Lib Exception: exported procedure not found  kernel32.dll"},
    };
    for (const auto& c : cases) {
        dyn_lib library(c.library, true);
        if (c.load_first)
            library.load();
        try {
            library.get_proc_addr("NoSuchExport");
            ADD_FAILURE() << c.kind;
        } catch (const dyn_lib::exception& e) {
            EXPECT_EQ(e.get_type(), c.kind);
            EXPECT_EQ(e.get_message(), c.message);
        }
    }

    dyn_lib missing("no-such-library-here.dll", true);
    try {
        missing.load();
        FAIL() << "loaded a missing library";
    } catch (const dyn_lib::exception& e) {
        EXPECT_EQ(e.get_type(), 3u);
        // A failed load must leave the object in its unloaded state.
        EXPECT_FALSE(missing.loaded());
    }
}
