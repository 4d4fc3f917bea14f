// Where an installed file lands: the source's own name inside the repository folder, and the
// names that would not stay a plain file of that folder.
#include "InstallTarget.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(InstallTarget, IsTheSourceNameInsideTheFolder)
{
    const struct {
        const char* source;
        const char* target;
    } cases[] = {
        {"C:\\chips\\scaler.xml", "R:\\Repository\\scaler.xml"},
        {"C:\\chips/sub\\timer.XML", "R:\\Repository\\timer.XML"},
        {"\\\\server\\share\\x y.xml", "R:\\Repository\\x y.xml"},
        {"plain.xml", "R:\\Repository\\plain.xml"},
        {"C:\\chips\\..xml", "R:\\Repository\\..xml"},
        {"C:\\chips\\COM10.xml", "R:\\Repository\\COM10.xml"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dbo::installTarget("R:\\Repository", c.source), c.target) << c.source;
}

TEST(InstallTarget, RefusesNamesThatLeaveTheFolderOrNameNoPlainFile)
{
    for (const char* source : {"C:\\chips\\", "C:\\chips\\..", "C:\\chips\\.", "..", "C:chip.xml",
                               "C:\\chips\\chip.xml:stream", "C:\\chips\\chip.xml.", "C:\\chips\\chip.xml ",
                               "C:\\chips\\a|b.xml", "C:\\chips\\a\tb.xml", "C:\\chips\\a*.xml", "NUL",
                               "C:\\chips\\nul.xml", "C:\\chips\\COM1.xml", "C:\\chips\\lpt9", "C:\\chips\\CON .xml",
                               "C:\\chips\\aux"}) {
        try {
            dbo::installTarget("R:\\Repository", source);
            ADD_FAILURE() << "accepted " << source;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "invalid input database file name.") << source;
        }
    }
}

} // namespace
