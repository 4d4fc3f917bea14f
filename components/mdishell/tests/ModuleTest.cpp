// The real "MdiShell.zcm" loaded by the real component manager beside the test modules: its
// factory table, its identity, its notifications and the ids it binds by name when it loads.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Mdx/IMdiShell.h"
#include "TestComponents.h"
#include "Zfw/Mfc/ControlBar.h"
#include "Zfw/Mfc/IAppWnd.h"
#include "Zfw/Mfc/Interfaces.h"
#include "Zcm/Interfaces.h"
#include "Zfw/Msg.h"

using MdiShellTest::TestComponents;
using MdiShellTest::TitlePart;

namespace {

// MFC expects one application object per program, and as a global it is built before a test runs.
CWinApp theApp("MdiShellModuleTest");

// Finds the shell by its component name, so the tests don't depend on its load index. The check
// for a negative index matters because the cast would turn -1 into a huge unsigned index; the
// caller gets an empty pointer instead.
ztk::auto_ptr<Zcm::ClassFactory> shellFactory()
{
    TestComponents& components = TestComponents::get();
    const int index = components.indexOf("MdiShell");
    return index < 0 ? ztk::auto_ptr<Zcm::ClassFactory>() : components.manager().getClassFactory(static_cast<unsigned long>(index));
}

// Gives null both for an empty pointer and for an object that does not implement T, so one
// comparison covers both failures. The result is only borrowed: it is valid as long as the
// auto_ptr passed in, or another one, still holds the object.
template <class T>
T* as(const ztk::auto_ptr<Zcm::Interface>& found)
{
    return dynamic_cast<T*>(found.get());
}

TEST(MdiShellModule, LoadsAfterTheProgramAndBeforeTheTestModules)
{
    TestComponents& components = TestComponents::get();
    // The four are the program's own factory, the shell and the two test modules. The program's
    // factory is added first and takes index 0, which leaves index 1 for the shell.
    ASSERT_EQ(4u, components.manager().getComponentsNumber());
    EXPECT_EQ(1, components.indexOf("MdiShell"));
}

TEST(MdiShellModule, FactoryMakesANewObjectPerRequestAndServesOnlyItsIds)
{
    const ztk::auto_ptr<Zcm::ClassFactory> factory = shellFactory();
    ASSERT_TRUE(factory);
    // Both objects are held at the same time on purpose. Had the first been freed already, the
    // second could get the same address, and comparing the pointers would prove nothing.
    const ztk::auto_ptr<Zcm::Interface> info = factory->createInterface(3);
    const ztk::auto_ptr<Zcm::Interface> infoAgain = factory->createInterface(3);
    ASSERT_NE(as<Zcm::IComponentInfo>(info), nullptr);
    ASSERT_NE(as<Zcm::IComponentInfo>(infoAgain), nullptr);
    EXPECT_NE(info.get(), infoAgain.get());
    EXPECT_STREQ(as<Zcm::IComponentInfo>(info)->getName(), as<Zcm::IComponentInfo>(infoAgain)->getName());
    EXPECT_STREQ(as<Zcm::IComponentInfo>(info)->getDescription(), as<Zcm::IComponentInfo>(infoAgain)->getDescription());
    EXPECT_NE(as<Zcm::INotifyRecipient>(factory->createInterface(6)), nullptr);
    // The two temporaries live until the end of the whole expression, so they exist side by side
    // and their addresses can be compared without named variables.
    EXPECT_NE(factory->createInterface(6).get(), factory->createInterface(6).get());

    // The main window's interfaces; not the document component's ids nor the logo's.
    EXPECT_NE(as<Zfw::Mfc::IAppWnd>(factory->createInterface(53)), nullptr);
    EXPECT_NE(as<Zfw::Mfc::IMenuHandler>(factory->createInterface(101)), nullptr);
    EXPECT_NE(as<Zfw::Mfc::IBarManager>(factory->createInterface(565)), nullptr);
    EXPECT_NE(as<Mdx::IMdiShell>(factory->createInterface(0xA00015)), nullptr);
    EXPECT_NE(factory->createInterface(0xA00015).get(), factory->createInterface(0xA00015).get());
    // An id outside the factory's table must give an empty pointer. The id is streamed into the
    // message because the loop would otherwise not tell which one failed.
    for (unsigned long id : {0ul, 1ul, 5ul, 309ul, 1397ul, 0x10002ul})
        EXPECT_FALSE(factory->createInterface(id)) << id;
}

// No main frame is created here, so there is no active worksheet and there are no bars to find.
// Queries have to come back empty and requests have to be refused, also when the worksheet passed
// in is null.
TEST(MdiShellModule, WithoutAMainFrameTheWindowInterfacesFindNothingAndOpenNothing)
{
    const ztk::auto_ptr<Zcm::ClassFactory> factory = shellFactory();
    ASSERT_TRUE(factory);
    // The auto_ptr keeps the object alive for the reference taken from it on the next line.
    // Calling as() on a temporary here would leave that reference dangling.
    const ztk::auto_ptr<Zcm::Interface> shellFound = factory->createInterface(0xA00015);
    Mdx::IMdiShell& shell = *as<Mdx::IMdiShell>(shellFound);
    EXPECT_EQ(nullptr, shell.getActiveWorksheet());
    EXPECT_FALSE(shell.openWorksheet(nullptr, 0));
    EXPECT_FALSE(shell.reopenWorksheet(nullptr, 0));
    // These three return nothing, so the test is that they come back at all when given a null
    // worksheet.
    shell.activateWorksheet(nullptr);
    shell.showWorksheet(nullptr);
    shell.hideWorksheet(nullptr);

    const ztk::auto_ptr<Zcm::Interface> barsFound = factory->createInterface(565);
    Zfw::Mfc::IBarManager& bars = *as<Zfw::Mfc::IBarManager>(barsFound);
    EXPECT_FALSE(bars.getBar(3));
    EXPECT_FALSE(bars.removeBar(3));
}

TEST(MdiShellModule, TellsItsNameVersionAndIdAndAgreesToItsLifeCycle)
{
    const ztk::auto_ptr<Zcm::ClassFactory> factory = shellFactory();
    ASSERT_TRUE(factory);
    const ztk::auto_ptr<Zcm::Interface> found = factory->createInterface(3);
    Zcm::IComponentInfo& info = *as<Zcm::IComponentInfo>(found);
    EXPECT_STREQ("MdiShell", info.getName());
    EXPECT_STREQ("Implements default MDI Interface", info.getDescription());
    EXPECT_EQ(0x04030900ul, info.getVersion().getValue());
    EXPECT_EQ(0xABCD0001ul, info.getId());
    // The life cycle calls come in their natural order, start, question, end, and each has to
    // agree by returning true.
    EXPECT_TRUE(info.initialize());
    EXPECT_TRUE(info.queryClose());
    EXPECT_TRUE(info.shutdown());
}

// Sends notification codes straight to the shell's recipient and checks two things apart: whether
// it answers, and which title parts it adds. The shell module serves the same interface id as the
// program's factory, but the parts are expected at the program's RecordingShell, where the test
// can read them.
TEST(MdiShellModule, AnswersTheControlBarAndTitleNotificationsOnly)
{
    TestComponents& components = TestComponents::get();
    const ztk::auto_ptr<Zcm::Interface> found = shellFactory()->createInterface(6);
    Zcm::INotifyRecipient& recipient = *as<Zcm::INotifyRecipient>(found);
    struct Case {
        const char* what;
        unsigned long code;
        bool hasLogo;
        const char* appName;
        bool answer;
        std::vector<TitlePart> parts;
    };
    // An answer of true with no parts means that the code was recognised but there was nothing to
    // show, as with an empty name or no logo. With the name "Kavrel Bench" exactly one part of
    // order 200 is expected. The last two codes must be left unanswered even though a logo is
    // there.
    const Case cases[] = {
        {"control bars", 0x00210045, true, "Kavrel", true, {}},
        {"title with a name", 0xB9624654, true, "Kavrel Bench", true, {{200, "Kavrel Bench"}}},
        {"title with an empty name", 0xB9624654, true, "", true, {}},
        {"title without a logo", 0xB9624654, false, "Kavrel", true, {}},
        {"main frame shown", 0x7B264957, true, "Kavrel", false, {}},
        {"open document", 0xCBFFFC41, true, "Kavrel", false, {}},
    };
    for (const Case& c : cases) {
        // The logo and its name are read when the shell asks for them, so they have to be set
        // before notify. Without the clearing, the part {200, "Kavrel Bench"} of the second case
        // would still be there in the third, which expects none.
        components.hasLogo = c.hasLogo;
        components.appName = c.appName;
        components.titleParts.clear();
        EXPECT_EQ(c.answer, recipient.notify(c.code, nullptr)) << c.what;
        EXPECT_EQ(c.parts, components.titleParts) << c.what;
    }
    // The component set is shared by the whole process, so later tests must find the logo switched
    // off again.
    components.hasLogo = false;
}

TEST(MdiShellModule, BindsItsIdsByNameWhenItLoadsAndTheModulesShareThem)
{
    // Loading the modules is what binds the names. Without this call the test would depend on
    // another one having run first.
    TestComponents::get();
    using Zfw::Msg;
    std::set<unsigned int> requested;
    for (const char* name : {"MID_VIEW_WORKBOOK", "MID_WINDOW_CLOSE", "MID_WINDOW_CLOSE_ALL", "MID_WINDOW_NEXT",
                             "MID_WINDOW_PREV", "MID_BARS_CUSTOMIZE", "TOOLBAR_NAMES_MENU_ITEMS", "MID_STATUS_BAR_ITEM_FIRST"}) {
        const unsigned int id = Msg::requestExistingWindowMessage(name);
        EXPECT_NE(0u, id) << name;
        requested.insert(id);
    }
    // A set drops duplicates, so eight entries from eight names mean that no two names share an
    // id.
    EXPECT_EQ(8u, requested.size());
    // The edit commands keep MFC's ids under their names.
    EXPECT_EQ(57634u, Msg::requestExistingWindowMessage("ID_EDIT_COPY"));
    EXPECT_EQ(57635u, Msg::requestExistingWindowMessage("ID_EDIT_CUT"));
    EXPECT_EQ(57637u, Msg::requestExistingWindowMessage("ID_EDIT_PASTE"));
    EXPECT_EQ(57643u, Msg::requestExistingWindowMessage("ID_EDIT_UNDO"));
    EXPECT_EQ(57644u, Msg::requestExistingWindowMessage("ID_EDIT_REDO"));
    // Two ranges of 100.
    for (const char* name : {"MID_STATUS_BAR_ITEM_FIRST", "TOOLBAR_NAMES_MENU_ITEMS"}) {
        // A "+n" suffix addresses a place within a range. If first were 40000, "+99" would give
        // 40099, the last id of the range, while "+100" lies just past the end and gives 0, the
        // answer for a name that is not bound.
        const unsigned int first = Msg::requestExistingWindowMessage(name);
        EXPECT_EQ(first + 99, Msg::requestExistingWindowMessage((std::string(name) + "+99").c_str())) << name;
        EXPECT_EQ(0u, Msg::requestExistingWindowMessage((std::string(name) + "+100").c_str())) << name;
    }

    // Each test module asked for the same names while it loaded, after the shell.
    const std::string expected = std::to_string(Msg::requestExistingWindowMessage("MID_STATUS_BAR_ITEM_FIRST")) + " 57634 " +
                                 std::to_string(Msg::requestExistingWindowMessage("MID_WINDOW_CLOSE"));
    // The text has the form that CreateComponentInstance of the test modules logs, and "a" comes
    // before "b" because that is their load order.
    const std::vector<std::string> idLines{"a ids " + expected, "b ids " + expected};
    std::vector<std::string> logged;
    // Position 1 fits because a module's name is a single letter. The lines are read in place and
    // not taken, so the log stays whole for other tests.
    for (const std::string& line : TestComponents::get().lines)
        if (line.find(" ids ") == 1)
            logged.push_back(line);
    EXPECT_EQ(idLines, logged);
}

TEST(MdiShellModule, HoldsTheMainAcceleratorsAndTheEditImages)
{
    TestComponents::get();
    // The module is already loaded by the component manager. This call adds no reference, so there
    // is nothing to free afterwards.
    HMODULE module = ::GetModuleHandleA("MdiShell.zcm");
    ASSERT_NE(module, nullptr);
    HACCEL table = ::LoadAcceleratorsA(module, MAKEINTRESOURCEA(128));
    ASSERT_NE(table, nullptr);
    // Room for 32 entries is more than the 15 expected, so surplus entries in the table would show
    // up in the comparison instead of being cut off unnoticed.
    ACCEL keys[32];
    const int count = ::CopyAcceleratorTableA(table, keys, 32);
    std::set<std::string> found;
    // Turns each entry into text, with the modifiers in a fixed order so that equal entries give
    // equal strings. Control with key 90 and command 57643 becomes "Ctrl+90=57643", where 90 is
    // the virtual key code of Z and 57643 the id bound to "ID_EDIT_UNDO".
    for (int i = 0; i < count; ++i) {
        std::string modifiers;
        if (keys[i].fVirt & FCONTROL)
            modifiers += "Ctrl+";
        if (keys[i].fVirt & FSHIFT)
            modifiers += "Shift+";
        if (keys[i].fVirt & FALT)
            modifiers += "Alt+";
        found.insert(modifiers + std::to_string(keys[i].key) + "=" + std::to_string(keys[i].cmd));
    }
    // Compared as sets, so the order of the entries in the resource doesn't matter, but a missing
    // or an additional key fails the test.
    const std::set<std::string> expected{
        "Ctrl+90=57643",  "Alt+8=57643",        "Ctrl+89=57644",     "Ctrl+88=57635",  "Shift+46=57635",
        "Ctrl+67=57634",  "Ctrl+45=57634",      "Ctrl+86=57637",     "Shift+45=57637", "Ctrl+65=57642",
        "Ctrl+80=57607",  "117=57680",          "Shift+117=57681",   "Ctrl+9=548",     "Ctrl+117=548"};
    EXPECT_EQ(expected, found);
    ::DestroyAcceleratorTable(table);

    for (int id : {1013, 1024}) {
        HBITMAP image = ::LoadBitmapA(module, MAKEINTRESOURCEA(id));
        ASSERT_NE(image, nullptr) << id;
        BITMAP info{};
        ::GetObjectA(image, sizeof info, &info);
        EXPECT_EQ(16, info.bmWidth) << id;
        EXPECT_EQ(15, info.bmHeight) << id;
        ::DeleteObject(image);
    }
}

} // namespace
