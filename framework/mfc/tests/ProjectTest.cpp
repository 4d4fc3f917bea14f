// Project templates with resources from the module that holds them, and a project frame in the
// MDI frame: no new window for a project.
#include <gtest/gtest.h>

#include <afxwin.h>

#include "DialogSequence.h"
#include "DocumentFixture.h"
#include "Zfw/Mfc/Project.h"
#include "Zfw/Mfc/ProjectTemplate.h"

using namespace zfwmfctest;

namespace {

constexpr UINT kWindowNew = 57648;
// One id under which the template's strings, icon and accelerator table are all stored.
constexpr UINT kNotesResources = 300;

// The smallest project that works: its hooks report success without touching a file, and it
// contains none.
class NotesProject : public Zfw::Mfc::Project {
public:
    using Zfw::Mfc::Project::Project;
    ActionResult onCreate(const char*, const char*, bool) override { return success; }
    ActionResult onLoad() override { return success; }
    ActionResult onSave() override { return success; }
    bool containsFile(const char*) override { return false; }
    bool addFile(const char*) override { return false; }
};

class NotesTemplate : public Zfw::Mfc::ProjectTemplate {
public:
    // Names the test program as the module although that holds none of these resources, so the
    // template has to find them further along the chain.
    NotesTemplate() : ProjectTemplate(kNotesResources, ::GetModuleHandleA(nullptr), false) {}

protected:
    ztk::auto_ptr<Zfw::Project> createProjectInstance() override { return new NotesProject(*this); }
};

class NotesFrame : public Zfw::Mfc::ProjectFrame {
public:
    using Zfw::Mfc::ProjectFrame::ProjectFrame;
    void onUpdate(unsigned long, ztk::ref_obj*) override {}
};

// The resources live in an extension module loaded by the test, none in the test program.
class ProjectResources : public ::testing::Test {
protected:
    // Loading runs the DLL's DllMain, which links it into MFC's resource chain. This must happen
    // before a template is created, as that is when its resources are looked for.
    void SetUp() override { ASSERT_NE(module = ::LoadLibraryA("zfwmfctest_project_resources.dll"), nullptr); }
    void TearDown() override { ::FreeLibrary(module); }
    HMODULE module = nullptr;
};

TEST_F(ProjectResources, TheTemplateTakesItsTextIconAndKeysFromTheModuleHoldingThem)
{
    // Secures the premise: if the test program had the icon itself, finding it would say nothing
    // about the chain.
    ASSERT_EQ(::FindResourceA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kNotesResources), RT_GROUP_ICON), nullptr);
    ztk::auto_ptr<NotesTemplate> notes(new NotesTemplate);
    EXPECT_STREQ(notes->getDocString(3).c_str(), "Notes Projects (*.kvn)");
    EXPECT_STREQ(notes->getDocString(4).c_str(), ".kvn");
    // 0 means no match. The extension is given in capitals, so the comparison has to ignore case.
    EXPECT_NE(notes->matchDocType("C:\\work\\plan.KVN"), 0);

    ASSERT_NE(notes->getIcon(), nullptr);
    ICONINFO info{};
    // GetIconInfo hands out copies of both bitmaps, which the caller has to delete.
    ASSERT_TRUE(::GetIconInfo(notes->getIcon(), &info));
    BITMAP colour{};
    ::GetObjectA(info.hbmColor, sizeof colour, &colour);
    EXPECT_EQ(colour.bmWidth, 16);
    EXPECT_EQ(colour.bmHeight, 16);
    ::DeleteObject(info.hbmColor);
    ::DeleteObject(info.hbmMask);

    ASSERT_NE(notes->getAccelTable(), nullptr);
    ACCEL keys[4] = {};
    // There is room for four keys, so a result of 1 shows that the table holds exactly one entry
    // and was not cut short.
    ASSERT_EQ(::CopyAcceleratorTableA(notes->getAccelTable(), keys, 4), 1);
    EXPECT_EQ(keys[0].key, VK_F6);
    EXPECT_EQ(keys[0].cmd, 200);
}

// asked tells a handler that disabled the item from no handler at all, and enabled starts as true
// so that false can only come from a call.
class WindowNewState : public CCmdUI {
public:
    void Enable(BOOL on) override
    {
        asked = true;
        enabled = on != FALSE;
    }
    bool asked = false, enabled = true;
};

class ProjectFrames : public MdiTest {};

TEST_F(ProjectFrames, NewWindowIsGreyedAndInertOnAProjectFrame)
{
    ztk::auto_ptr<NotesTemplate> notes(new NotesTemplate);
    ztk::auto_ptr<Zfw::Project> created = notes->createProject("C:\\work\\plan.kvn");
    auto& project = dynamic_cast<NotesProject&>(*created);
    auto* frame = new NotesFrame(project);
    ChildInitializer initializer(main);
    ASSERT_TRUE(initializer.initialize(frame));
    pumpMessages();
    ASSERT_EQ(main->childCount(), 1);
    EXPECT_TRUE(frame->IsKindOf(RUNTIME_CLASS(Zfw::Mfc::ProjectFrame)));

    WindowNewState state;
    // Goes through the main frame, so the request takes the same route to the active project frame
    // as a real menu update.
    main->OnCmdMsg(kWindowNew, CN_UPDATE_COMMAND_UI, &state, nullptr);
    EXPECT_TRUE(state.asked);
    EXPECT_FALSE(state.enabled);
    // Sends the command despite the greyed item: neither a second child window nor a second view
    // of the project may appear.
    main->SendMessage(WM_COMMAND, kWindowNew, 0);
    pumpMessages();
    EXPECT_EQ(main->childCount(), 1);
    EXPECT_EQ(project.getViewsNumber(), 1u);

    // From here on the frame pointer is not used again. Closing must remove the child window and
    // also take the view off the project's list.
    EXPECT_TRUE(frame->close());
    pumpMessages();
    EXPECT_EQ(main->childCount(), 0);
    EXPECT_EQ(project.getViewsNumber(), 0u);
}

// A template naming its toolbar in every layout its worksheets load.
class ToolsTemplate : public NotesTemplate {
public:
    void prepareDockStateLoad(Zfw::Mfc::DockState& state) override { state.addToolbar("Project tools"); }
};

TEST(ProjectTemplateHooks, DefaultsAddNothingAndADerivedTemplateNamesItsToolbars)
{
    ztk::auto_ptr<NotesTemplate> plain(new NotesTemplate);
    EXPECT_EQ(0ul, plain->getMenuButtonNumber());
    // With a count of 0 even index 0 is out of range, and the answer is an empty pointer.
    EXPECT_FALSE(plain->getMenuButton(0));
    EXPECT_EQ(0ul, plain->getBitmapsNumber());
    EXPECT_FALSE(plain->getBitmap(0));
    Zfw::Mfc::MenuItemList entries;
    plain->getMenuItemList(entries, "&File", nullptr);
    EXPECT_TRUE(entries.empty());

    Zfw::Mfc::DockState state(nullptr);
    plain->prepareDockStateLoad(state);
    plain->prepareDockStateSave(state);
    // Neither default hook has added a bar, and the state still counts as initial. The same state
    // is used again below, so the one bar found there comes from the derived template.
    EXPECT_EQ(state.getBarsBegin(), state.getBarsEnd());
    EXPECT_TRUE(state.isInitial());

    ztk::auto_ptr<NotesTemplate> tools(new ToolsTemplate);
    // Called through the base type, so the override is reached only by virtual dispatch.
    Zfw::Mfc::ProjectTemplate& base = *tools;
    base.prepareDockStateLoad(state);
    ASSERT_EQ(1, state.getBarsEnd() - state.getBarsBegin());
    EXPECT_EQ(ztk::string("Project tools"), *state.getBarsBegin());
}

} // namespace
