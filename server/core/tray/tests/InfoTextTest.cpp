// The Info dialog's text over a fake object model.
#include "FakeObjectModel.h"
#include "InfoText.h"

#include <gtest/gtest.h>

namespace {

using namespace traytest;
using CKavrel::info::infoText;
using CKavrel::info::propertiesText;

// An empty model still gets the count line and the blank line after it, and no failure line.
TEST(InfoText, NoProjects)
{
    FakeObjectModel model({});
    EXPECT_EQ(L"Number of projects: 0\r\n\r\n", infoText(model));
}

// Compares the whole text at once, so a change of wording, order or line ending anywhere in it
// fails here. It covers a feature with every part, one that is disconnected and one with nothing
// but its UID.
TEST(InfoText, ProjectsWithComponentsAndFeatures)
{
    FakeObjectModel model({benchProject()});
    const std::wstring expected =
        L"Number of projects: 1\r\n\r\n"
        L"Project {P-1}\r\n"
        L"Project is connected\r\n"
        L"Project properties\r\n"
        L"Number of properties: 2\r\n"
        L"\"KeepAlive\" = \"true\"\r\n"
        L"\"Connected\" = \"1\"\t(flags: nonpersist)\r\n"
        L"Number of electronic components: 2\r\n"
        L"\r\n== Electronic component {C-PC} info\r\n"
        L"Electronic component properties\r\n"
        L"Number of properties: 1\r\n"
        L"\"DBObjectUID\" = \"{5B2764AF-0D4D-4D1E-8FEF-2769230A8823}\"\r\n"
        L"\r\nNumber of features: 1\r\n"
        L"Feature is connected\r\n"
        L"Feature UID = {F-1}\r\n"
        L"Feature properties\r\n"
        L"Number of properties: 1\r\n"
        L"\"Name\" = \"x\"\t(flags: private, readonly)\r\n"
        L"Feature is I2CIn. I2C address: 110\r\n"
        L"Feature is connector. BusId = I2C-0\r\n"
        L"Feature has ddc settings: frequency 100, address 55\r\n"
        L"Feature has serial settings.\r\n"
        L"Baud rate: 115200\r\n"
        L"Stop: 1\r\n"
        L"Parity: 0\r\n"
        L"Data: 8\r\n"
        L"Port: COM7\r\n"
        L"Feature is poller.\r\n"
        L"Polling time: 250\r\n"
        L"Polling is enabled\r\n"
        L"Feature is memory accessor.\r\n"
        L"Start memory: 4096\r\n"
        L"End memory: 8191\r\n"
        L"\r\n\r\n"
        L"== End of electronic component {C-PC} info\r\n"
        L"\r\n== Electronic component {C-CHIP} info\r\n"
        L"Electronic component properties\r\n"
        L"Number of properties: 0\r\n"
        L"\r\nNumber of features: 2\r\n"
        // Disconnected: no interface parts, although the feature has some.
        L"Feature is not connected\r\n"
        L"Feature UID = {F-2}\r\n"
        L"Feature properties\r\n"
        L"Number of properties: 0\r\n"
        L"\r\n\r\n"
        // Connected without properties or other interfaces.
        L"Feature is connected\r\n"
        L"Feature UID = {F-3}\r\n"
        L"\r\n\r\n"
        L"== End of electronic component {C-CHIP} info\r\n"
        L"== End of project {P-1} info\r\n";
    EXPECT_EQ(expected, infoText(model));

    // Only the UID is set, so the project is disconnected and both its counts are 0. The same
    // record is used twice to show that equal projects are listed one after the other and not
    // merged, with no blank line between them.
    ProjectRecord idle;
    idle.uid = L"{P-2}";
    FakeObjectModel two({idle, idle});
    EXPECT_EQ(L"Number of projects: 2\r\n\r\n"
              L"Project {P-2}\r\nProject is not connected\r\nProject properties\r\nNumber of properties: 0\r\n"
              L"Number of electronic components: 0\r\n== End of project {P-2} info\r\n"
              L"Project {P-2}\r\nProject is not connected\r\nProject properties\r\nNumber of properties: 0\r\n"
              L"Number of electronic components: 0\r\n== End of project {P-2} info\r\n",
              infoText(two));
}

// The flags are printed in another order than stored: "[readonly,private]Name" gives "(flags:
// private, readonly)". Quotes inside a value are not escaped, so a "b" becomes "a "b"", and an
// empty value still gets its pair of quotes. A name without brackets has no flags part and no tab.
TEST(InfoText, PropertyLinesShowFlagsApart)
{
    EXPECT_EQ(L"Number of properties: 3\r\n"
              L"\"Name\" = \"x\"\t(flags: private, readonly)\r\n"
              L"\"Plain\" = \"a \"b\"\"\r\n"
              L"\"Port\" = \"\"\t(flags: user)\r\n",
              propertiesText({{L"[readonly,private]Name", L"x"}, {L"Plain", L"a \"b\""}, {L"[user]Port", L""}}));
}

// What was read before the failure stays in the text, and the reason becomes its last line.
TEST(InfoText, AFailureReadingTheObjectModelEndsTheTextWithItsReason)
{
    // benchProject() returns a new record each time, so the change below stays in this test.
    ProjectRecord project = benchProject();
    // Fails at the first feature of the second component, which leaves the first component
    // complete.
    project.components[1].features[0].uidFails = true;
    FakeObjectModel model({project});
    const std::wstring text = infoText(model);
    // Position 0 means that the text starts with these lines, not merely that it contains them.
    EXPECT_EQ(0u, text.find(L"Number of projects: 1\r\n\r\nProject {P-1}\r\n"));
    EXPECT_NE(std::wstring::npos, text.find(L"== End of electronic component {C-PC} info\r\n"));
    // The failure line follows the feature count directly. The failing feature's connection line,
    // which normally stands before its UID, is missing as well.
    const std::wstring failure = L"\r\nNumber of features: 2\r\nCannot read the object model: The RPC server is unavailable.\r\n";
    // Stops the test when the text is too short: the unsigned subtraction in the next check would
    // wrap around and substr would throw.
    ASSERT_GE(text.size(), failure.size());
    EXPECT_EQ(failure, text.substr(text.size() - failure.size()));

    // No reader at all: the failure line alone.
    EXPECT_EQ(L"Cannot read the object model: The RPC server is unavailable.\r\n",
              infoText([]() -> std::unique_ptr<ObjectModelView> { failCall(); return nullptr; }));
    // A source that returns null without throwing gives no message to show, so the text names an
    // unknown reason.
    EXPECT_EQ(L"Cannot read the object model: Unknown reason.\r\n",
              infoText([]() -> std::unique_ptr<ObjectModelView> { return nullptr; }));
}

} // namespace
