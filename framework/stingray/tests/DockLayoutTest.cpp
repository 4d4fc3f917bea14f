// The dock layout in an in-memory settings profile: the records' keys, the toolbar buttons by
// command name, and a frame's bars saved, rebuilt and restored.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include "MemoryProfile.h"
#include "PumpMessages.h"
#include "Zfw/Mfc/ControlBar.h"
#include "Zfw/Msg.h"
#include "Zfw/Stingray/ControlBarImpl.h"
#include "Zfw/Stingray/CustomBars.h"
#include "Zfw/Stingray/DockState.h"

using Zfw::Stingray::ControlBarInfo;
using Zfw::Stingray::ControlBarInfoEx;
using Zfw::Stingray::DockState;

using zfwstingraytest::pumpMessages;

namespace {

// Checks dock-layout persistence by saving with one set of objects and loading with fresh ones, so
// the in-memory profile is all that passes between the two sides. Most tests fill bar records by
// hand and need no window; one builds real frames and bars, and the last damages a stored layout
// at random. Toolbar records are saved with a null manager because the test attaches the extended
// record itself, but loaded through a manager that can create one. The application object is
// global because MFC expects exactly one before windows are made.
CWinApp theApp("ZfwStingrayLayoutTest");

// Adds binary values to the in-memory profile. They live in their own map under the same
// section-and-key string as the text values, so a test can damage or erase one kind and leave the
// other as it was.
class Profile : public zfwtest::MemoryProfile {
public:
    std::map<std::string, std::vector<BYTE>> blocks;
    void write_binary(const string& section, const string& key, const void* data, unsigned long size) override
    {
        const BYTE* bytes = static_cast<const BYTE*>(data);
        blocks[at(section, key)].assign(bytes, bytes + size);
    }
    unsigned long get_binary_size(const string& section, const string& key) override
    {
        auto found = blocks.find(at(section, key));
        // An absent block reports size 0, the same as an empty one.
        return found == blocks.end() ? 0 : static_cast<unsigned long>(found->second.size());
    }
    void read_binary(const string& section, const string& key, void* data, unsigned long size) override
    {
        // Throws std::out_of_range for an absent block, so the size has to be asked first. At most
        // the block's own length is copied; when the caller asks for more, the rest of its buffer
        // stays untouched.
        const std::vector<BYTE>& block = blocks.at(at(section, key));
        std::copy(block.begin(), block.begin() + std::min<size_t>(size, block.size()), static_cast<BYTE*>(data));
    }
    bool has(const std::string& section, const std::string& key) const { return values.count(at(section, key)) != 0; }
    // Throws for a missing key, which fails the test, whereas has() only asks.
    std::string get(const std::string& section, const std::string& key) const { return values.at(at(section, key)); }
};

// Gives every record the framework's toolbar record, as the shell's manager does.
class ToolBarManager : public SECControlBarManager {
public:
    CObject* CreateControlBarInfoEx(SECControlBarInfo*) override { return new ControlBarInfoEx; }
};

// Sections are formed by adding "-Summary" or "-Bar" and an index to this prefix. DockState::load
// takes only the part before "\\Tool Bars", while LoadState and SaveState take the whole prefix.
const char* const kPrefix = "ControlBars\\.Default\\Tool Bars";
const std::string kBar0 = std::string(kPrefix) + "-Bar0";

// Builds a toolbar's extended record by hand. A button's place in ids becomes the number in its
// stored key, so the third id is written as ButtonID2; an id of 0 stands for a separator. Callers
// hand the result to a bar record through m_pBarInfoEx and never delete it.
ControlBarInfoEx* toolbarRecord(const char* title, const std::vector<UINT>& ids)
{
    auto* extended = new ControlBarInfoEx;
    extended->m_strBarName = title;
    for (UINT id : ids) {
        SECBtnInfo button;
        button.m_nID = id;
        extended->m_btnInfo.push_back(button);
    }
    return extended;
}

} // namespace

// Two records are saved but one is counted: saving the dock bar returns false, so index 0 is used
// again and the ordinary bar lands in Bar0. The Pinned value the dock bar wrote there is replaced
// by the bar's own 1.
TEST(DockLayout, EmptyDockedDockBarWritesOnlyPinnedAndTakesNoIndex)
{
    ztk::auto_ptr<Profile> profile(new Profile);
    DockState state(nullptr, profile);
    auto* dockBar = new ControlBarInfo(nullptr, profile);
    dockBar->m_bDockBar = TRUE;
    dockBar->m_bVisible = TRUE;
    // Together with the visible flag and the lack of bar ids, this position makes the record count
    // as an empty docked dock bar.
    dockBar->m_pointPos = CPoint(-1, -1);
    dockBar->m_nBarID = AFX_IDW_DOCKBAR_TOP;
    auto* bar = new ControlBarInfo(nullptr, profile);
    bar->m_nBarID = 0xE905;
    // Stored as a whole number of millionths: 0.25 * 1,000,000 gives the text 250000.
    bar->m_fPctWidth = 0.25f;
    bar->setPinned(true);
    state.m_arrBarInfo.Add(dockBar);
    state.m_arrBarInfo.Add(bar);
    state.SaveState(kPrefix);

    EXPECT_EQ("1", profile->get(std::string(kPrefix) + "-Summary", "Bars"));
    EXPECT_EQ(std::to_string(0xE905), profile->get(kBar0, "BarID"));
    EXPECT_EQ("250000", profile->get(kBar0, "PctWidth"));
    EXPECT_EQ("1", profile->get(kBar0, "Pinned"));
    EXPECT_FALSE(profile->has(kBar0, "Bars")) << "one bar id or none writes no list";
}

TEST(DockLayout, RecordKeysReadBackWithTheirRules)
{
    ztk::auto_ptr<Profile> profile(new Profile);
    profile->write_int(kBar0, "BarID", 0xE906);
    // With Docking 0 the MRU values below are present but must be ignored, so 77 and 12 read back
    // as 0.
    profile->write_int(kBar0, "Docking", 0);
    profile->write_int(kBar0, "MRUDockID", 77);
    profile->write_int(kBar0, "MRUFloatXPos", 12);
    // A negative width is raised to 0 on loading.
    profile->write_string(kBar0, "PctWidth", "-5");
    profile->write_int(kBar0, "Pinned", 1);
    DockState state(nullptr, profile);
    ControlBarInfo info(nullptr, profile);
    EXPECT_TRUE(info.LoadState(kPrefix, 0, &state));
    EXPECT_EQ(0u, info.m_uMRUDockID);
    EXPECT_EQ(0, info.m_ptMRUFloatPos.x);
    EXPECT_EQ(0.0f, info.m_fPctWidth);
    EXPECT_TRUE(info.getPinned());
    // Neither the visible flag nor the MRU width was stored, so this line and the next check their
    // defaults: visible, and 32767.
    EXPECT_TRUE(info.m_bVisible);
    EXPECT_EQ(32767u, info.m_nMRUWidth);

    profile->write_int(kBar0, "Docking", 1);
    // A new record, so nothing can be left from the first load; the same profile now yields 77 and
    // 12 because only Docking changed.
    ControlBarInfo docking(nullptr, profile);
    docking.LoadState(kPrefix, 0, &state);
    EXPECT_EQ(77u, docking.m_uMRUDockID);
    EXPECT_EQ(12, docking.m_ptMRUFloatPos.x);
}

// Saves three buttons, shifts the ids inside the stored block, then loads and expects this run's
// ids in the original order. The later parts save over the same index 0, so keys from earlier
// saves are still in the profile unless the new save overrides them.
TEST(DockLayout, ToolbarButtonsAreStoredByNameAndTakeTheLoadingRunsIds)
{
    // The names were registered in another order by the saving run: the block's numbers are
    // that run's; this run's ids come from the names.
    const UINT paste = Zfw::Msg::requestWindowMessage("MID_LAYOUT_TEST_PASTE");
    const UINT copy = Zfw::Msg::requestWindowMessage("MID_LAYOUT_TEST_COPY");
    const UINT find = Zfw::Msg::requestWindowMessage("MID_LAYOUT_TEST_FIND");
    ztk::auto_ptr<Profile> profile(new Profile);
    {
        ControlBarInfo saved(nullptr, profile);
        saved.m_nBarID = 0xE907;
        auto* extended = toolbarRecord("Edit", {copy, paste, find});
        // The index must match the combo's place in the list above: find is third, hence 2. The
        // rectangle is stored by size as well, and 110 - 10 gives the CX of 100 checked below.
        extended->storeComboData(2, find, CRect(10, 2, 110, 22), CBS_DROPDOWN);
        saved.m_pBarInfoEx = extended;
        ASSERT_TRUE(saved.SaveState(kPrefix, 0));
    }
    EXPECT_EQ("MID_LAYOUT_TEST_COPY", profile->get(kBar0 + "\\ButtonIDs", "ButtonID0"));
    EXPECT_EQ("Combo", profile->get(kBar0 + "\\ButtonIDs\\ButtonID2", "Type"));
    EXPECT_EQ("100", profile->get(kBar0 + "\\ButtonIDs\\ButtonID2", "CX"));

    // Scramble the numbers of the stored block the way another run's ids would differ.
    ControlBarInfoEx other;
    // The block is decoded and encoded again by the kit's own functions, so it stays well formed
    // and only the ids differ.
    other.MakeBtnInfoFromBinary(profile->blocks.at(Profile::at(kBar0, "Buttons")).data(),
                                profile->blocks.at(Profile::at(kBar0, "Buttons")).size());
    // A loader that trusted the block would return copy + 1000 for the first button, and the id
    // checks after the load would fail.
    for (SECBtnInfo& button : other.m_btnInfo)
        button.m_nID += 1000;
    std::vector<BYTE> block;
    other.MakeBinaryBtnInfo(block);
    profile->write_binary(kBar0, "Buttons", block.data(), static_cast<unsigned long>(block.size()));

    // The load asks this manager for the extended record; the cast to ControlBarInfoEx below
    // depends on it.
    ToolBarManager manager;
    DockState state(&manager, profile);
    ControlBarInfo loaded(&manager, profile);
    loaded.LoadState(kPrefix, 0, &state);
    auto* extended = dynamic_cast<ControlBarInfoEx*>(loaded.m_pBarInfoEx);
    ASSERT_NE(nullptr, extended);
    ASSERT_EQ(3u, extended->GetBtnCount());
    EXPECT_EQ(copy, extended->m_btnInfo[0].m_nID);
    EXPECT_EQ(paste, extended->m_btnInfo[1].m_nID);
    EXPECT_EQ(find, extended->m_btnInfo[2].m_nID);
    ASSERT_EQ(1ul, extended->getToolBarControlsNumber());
    auto combo = extended->getToolBarControl(0);
    EXPECT_EQ(2ul, combo->index);
    EXPECT_EQ(CRect(10, 2, 110, 22), dynamic_cast<ControlBarInfoEx::ToolBarComboInfo*>(combo.get())->rect);

    // A later save that puts a plain button where the combo was, and back: no stale value wins.
    {
        ControlBarInfo resaved(nullptr, profile);
        resaved.m_nBarID = 0xE907;
        // No combo data is stored this time, though the earlier save marked ButtonID2 as "Combo".
        // The load must then find no controls at all.
        resaved.m_pBarInfoEx = toolbarRecord("Edit", {copy, paste, find});
        resaved.SaveState(kPrefix, 0);
    }
    ControlBarInfo plain(&manager, profile);
    plain.LoadState(kPrefix, 0, &state);
    EXPECT_EQ(0ul, dynamic_cast<ControlBarInfoEx*>(plain.m_pBarInfoEx)->getToolBarControlsNumber());
    {
        ControlBarInfo resaved(nullptr, profile);
        resaved.m_nBarID = 0xE907;
        auto* again = toolbarRecord("Edit", {copy, paste, find});
        again->storeComboData(2, find, CRect(0, 0, 50, 20), 0);
        resaved.m_pBarInfoEx = again;
        resaved.SaveState(kPrefix, 0);
    }
    ControlBarInfo comboAgain(&manager, profile);
    comboAgain.LoadState(kPrefix, 0, &state);
    EXPECT_EQ(1ul, dynamic_cast<ControlBarInfoEx*>(comboAgain.m_pBarInfoEx)->getToolBarControlsNumber());

    // A separator has no command name and comes back as a separator.
    {
        ControlBarInfo resaved(nullptr, profile);
        resaved.m_nBarID = 0xE907;
        // The 0 sits between two commands so that a lost separator would show both in the count
        // and in the position of paste.
        resaved.m_pBarInfoEx = toolbarRecord("Edit", {copy, 0, paste});
        resaved.SaveState(kPrefix, 0);
    }
    ControlBarInfo separated(&manager, profile);
    ASSERT_NO_THROW(separated.LoadState(kPrefix, 0, &state));
    auto* withSeparator = dynamic_cast<ControlBarInfoEx*>(separated.m_pBarInfoEx);
    ASSERT_EQ(3u, withSeparator->GetBtnCount());
    EXPECT_EQ(copy, withSeparator->m_btnInfo[0].m_nID);
    EXPECT_EQ(0u, withSeparator->m_btnInfo[1].m_nID);
    EXPECT_EQ(paste, withSeparator->m_btnInfo[2].m_nID);
}

// A nameless button makes the whole layout load throw, yet the same data loads once the record's
// title is that of the menu bar.
TEST(DockLayout, AButtonWithoutCommandFailsTheLoadUnlessItIsTheMenuBar)
{
    const UINT open = Zfw::Msg::requestWindowMessage("MID_LAYOUT_TEST_OPEN");
    ztk::auto_ptr<Profile> profile(new Profile);
    {
        ControlBarInfo saved(nullptr, profile);
        saved.m_nBarID = 0xE908;
        saved.m_pBarInfoEx = toolbarRecord("File", {open, open, open, open});
        saved.SaveState(kPrefix, 0);
    }
    // The binary block still holds four buttons, so the load looks for a fourth name and finds
    // neither that nor combo data.
    profile->values.erase(Profile::at(kBar0 + "\\ButtonIDs", "ButtonID3"));
    // Saving a single record writes no summary, and DockState needs the bar count from it to know
    // how many records to read.
    profile->write_int(std::string(kPrefix) + "-Summary", "Bars", 1);

    ToolBarManager manager;
    DockState state(&manager, profile);
    EXPECT_THROW(state.load("ControlBars\\.Default"), Zfw::Mfc::DockState::load_exception);
    EXPECT_EQ(0, state.m_arrBarInfo.GetSize()) << "a failed load leaves no partial layout";

    // Only the title changes; the fourth button still has no name.
    profile->write_string(kBar0, "Title", "Menu bar");
    EXPECT_TRUE(state.load("ControlBars\\.Default"));
    EXPECT_TRUE(state.load("ControlBars\\.Default"));
    EXPECT_EQ(1, state.m_arrBarInfo.GetSize()) << "a second load replaces the records";

    // A profile with nothing stored makes load return false instead of throwing.
    DockState empty(&manager, ztk::auto_ptr<Profile>(new Profile));
    EXPECT_FALSE(empty.load("ControlBars\\.Default"));
}

TEST(DockLayout, FrameLayoutSavedRebuiltAndRestored)
{
    ztk::auto_ptr<Profile> profile(new Profile);
    struct Bars {
        Zfw::Mfc::BaseControlBar left, bottom;
    };
    // Used for both frames, so the bars get the same ids each time and the saved records find
    // their counterparts in the rebuilt frame. Docking is enabled on the frame and on each bar
    // before any bar is docked. The lambda returns void because the ASSERT macros require it.
    auto build = [](SECMDIFrameWnd*& frame, Bars& bars) {
        frame = new SECMDIFrameWnd;
        ASSERT_TRUE(frame->Create(nullptr, "Layout", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 640, 480)));
        frame->EnableDocking(CBRS_ALIGN_ANY);
        theApp.m_pMainWnd = frame;
        ASSERT_TRUE(bars.left.create(frame, "Left", WS_CHILD | WS_VISIBLE | CBRS_LEFT, 0x40000, 0xE950, nullptr, CSize(0, 0)));
        ASSERT_TRUE(bars.bottom.create(frame, "Bottom", WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, 0x40000, 0xE951, nullptr, CSize(0, 0)));
        bars.left.enableDocking(CBRS_ALIGN_ANY);
        bars.bottom.enableDocking(CBRS_ALIGN_ANY);
        frame->DockControlBar(bars.left.getControlBar(), AFX_IDW_DOCKBAR_LEFT);
        frame->DockControlBar(bars.bottom.getControlBar(), AFX_IDW_DOCKBAR_BOTTOM);
        frame->RecalcLayout();
        pumpMessages();
    };

    SECMDIFrameWnd* first = nullptr;
    {
        Bars bars;
        build(first, bars);
        // Move the left bar to the right, hide the bottom one, pin the right one.
        first->DockControlBar(bars.left.getControlBar(), AFX_IDW_DOCKBAR_RIGHT);
        auto* right = dynamic_cast<Zfw::Stingray::PinnedControlbarImpl*>(bars.left.getControlBar());
        first->RecalcLayout();
        pumpMessages();
        // Read only after the layout and the pending messages are done, since docking on the other
        // side can resize the bar and move its pin. The click uses the same client coordinates.
        const CRect pin = right->getPinRect();
        right->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pin.CenterPoint().x, pin.CenterPoint().y));
        ASSERT_TRUE(bars.left.isPinned());
        bars.bottom.setVisible(false);
        pumpMessages();

        DockState state(nullptr, profile);
        state.getState(first);
        state.SaveState(kPrefix);
        // The bars are destroyed before their frame, and the inner scope ends before the second
        // frame is built, so only the profile carries the layout across.
        bars.left.destroyWindow();
        bars.bottom.destroyWindow();
        first->DestroyWindow();
        pumpMessages();
    }

    SECMDIFrameWnd* second = nullptr;
    Bars bars;
    build(second, bars);
    DockState restored(nullptr, profile);
    restored.LoadState(kPrefix);
    ASSERT_GT(restored.m_arrBarInfo.GetSize(), 0);
    EXPECT_EQ(1, restored.SetDockState(second));
    pumpMessages();
    CControlBar* left = bars.left.getControlBar();
    ASSERT_NE(nullptr, left->m_pDockBar);
    // The second frame was built with this bar on the left, so finding it on the right proves the
    // stored layout was applied.
    EXPECT_EQ(UINT(AFX_IDW_DOCKBAR_RIGHT), UINT(left->m_pDockBar->GetDlgCtrlID()));
    EXPECT_TRUE(bars.left.isPinned());
    EXPECT_TRUE(bars.left.isWindowVisible());
    EXPECT_FALSE(bars.bottom.isWindowVisible());
    EXPECT_FALSE(bars.bottom.isPinned());
    bars.left.destroyWindow();
    bars.bottom.destroyWindow();
    // Cleared first because MFC posts a quit message when the application's main window is
    // destroyed.
    theApp.m_pMainWnd = nullptr;
    second->DestroyWindow();
    pumpMessages();
}

// Runs 200 rounds from a fixed seed, so a failing round can be repeated. Each round must either
// load or throw; after a load_exception the state must hold no records.
TEST(DockLayout, SeededMutationsOfAStoredLayoutLoadOrFailCleanly)
{
    const UINT cut = Zfw::Msg::requestWindowMessage("MID_LAYOUT_TEST_CUT");
    ztk::auto_ptr<Profile> original(new Profile);
    {
        DockState state(nullptr, original);
        auto* bar = new ControlBarInfo(nullptr, original);
        bar->m_nBarID = 0xE960;
        auto* extended = toolbarRecord("Edit", {cut, cut, cut});
        // Gives the middle button combo data, so that the combo's keys are among the values that
        // can be damaged.
        extended->storeComboData(1, cut, CRect(0, 0, 40, 20), 0);
        bar->m_pBarInfoEx = extended;
        state.m_arrBarInfo.Add(bar);
        state.SaveState(kPrefix);
    }
    const char* const numbers[] = {"0", "1", "-1", "3", "1025", "2147483647", "-2147483648", "x", ""};
    std::mt19937 random(0xD0C5);
    for (int round = 0; round < 200; ++round) {
        ztk::auto_ptr<Profile> profile(new Profile);
        // Each round starts from the undamaged layout, so damage never builds up from one round to
        // the next.
        profile->values = original->values;
        profile->blocks = original->blocks;
        for (int edit = 0; edit < 4; ++edit) {
            auto entry = profile->values.begin();
            std::advance(entry, random() % profile->values.size());
            // About two edits in three put in one of the nine edge-case texts, and the modulus
            // must match that list's length. The others put in 1 to 40 copies of one capital
            // letter. Keys are never added or removed, and one value may be hit twice.
            entry->second = random() % 3 ? numbers[random() % 9] : std::string(1 + random() % 40, char('A' + random() % 26));
        }
        // Relies on the toolbar save above having stored at least one block.
        std::vector<BYTE>& block = profile->blocks.begin()->second;
        if (!block.empty() && random() % 2)
            block[random() % block.size()] ^= BYTE(1u << (random() % 8));
        // In about a quarter of the rounds the block is cut to a length from 0 up to its full
        // size, so it can end in the middle of a button or become empty.
        if (random() % 4 == 0)
            block.resize(random() % (block.size() + 1));
        ToolBarManager manager;
        DockState state(&manager, profile);
        try {
            state.LoadState(kPrefix);
        } catch (const Zfw::Mfc::DockState::load_exception&) {
            EXPECT_EQ(0, state.m_arrBarInfo.GetSize());
        } catch (const std::exception&) {
            // std::stol of a damaged number in the test profile itself
        }
    }
}
