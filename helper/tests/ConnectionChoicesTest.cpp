// The connection settings data's device id lists and new project names.
#include "ConnectionChoices.h"

#include <gtest/gtest.h>

namespace {

// Pins down two small rules: a device id must equal one comma-separated item of a list exactly,
// with blanks and case counting, and a new project's name is numbered from the project count.
TEST(ConnectionChoices, DeviceIdListsMatchItemsAsWritten)
{
    struct Case {
        const wchar_t* list;
        const wchar_t* id;
        bool supported;
    };
    const Case cases[] = {
        {L"A", L"A", true},
        {L"SIM0,SIM1", L"SIM1", true},
        {L"SIM0, SIM1", L"SIM1", false}, // not trimmed
        {L"SIM0, SIM1", L" SIM1", true},
        {L"sim1", L"SIM1", false},       // case-sensitive
        {L"SIM1,", L"SIM1", true},
        {L"", L"", false},
        {L",", L"", true},               // an empty item before the comma
        {L"SIM10", L"SIM1", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CKavrel::isSupportedDeviceId(c.list, c.id), c.supported)
            << std::string(c.list, c.list + wcslen(c.list));
}

// The search starts at the count plus one and moves up past names in use. With two projects and
// "Project 3" taken it gives 4, although 1 and 2 are free.
TEST(ConnectionChoices, ANewProjectTakesTheFirstFreeNumber)
{
    EXPECT_EQ(CKavrel::newProjectName(0, {}), L"Project 1");
    EXPECT_EQ(CKavrel::newProjectName(2, {L"Project 1", L"Project 2"}), L"Project 3");
    EXPECT_EQ(CKavrel::newProjectName(2, {L"", L"Project 3"}), L"Project 4");
    EXPECT_EQ(CKavrel::newProjectName(1, {L"Project 3"}), L"Project 2");
}

} // namespace
