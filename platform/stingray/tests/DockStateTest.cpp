// The kit's dock state under Xvfb: a layout of three bars (one floating, one hidden, two
// sharing a row) taken from a frame, saved through a dock state that keeps its records in an
// in-memory profile, and restored onto a rebuilt frame; taking a state twice keeps one record
// per bar.
#include "sample/KitFrame.h"
#include "KitTesting.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ostream>
#include <string>

namespace {

using kitsample::KitFrame;
using kitsample::ListBar;

// Derived from the output bar's id, so the two cannot share a BarID in the saved records.
constexpr UINT IdWatchBar = kitsample::IdOutputBar + 1;
const char* const watchLines[] = {"pc", "sp"};

// Values under "section\key", as a settings profile holds them.
class MemoryProfile
{
public:
    // Writing a key again replaces its value, so saving under the same prefix updates the records
    // in place.
    void write(const CString& section, const char* key, int value) { values[name(section, key)] = value; }
    // Looks the key up with find rather than the index operator, so reading a missing key returns
    // the fallback and leaves the map unchanged.
    int read(const CString& section, const char* key, int fallback) const
    {
        auto found = values.find(name(section, key));
        return found == values.end() ? fallback : found->second;
    }

private:
    // Section "Layout-Summary" and key "Bars" become "Layout-Summary\Bars".
    static std::string name(const CString& section, const char* key) { return std::string(section) + "\\" + key; }
    std::map<std::string, int> values;
};

// A record stored in the memory profile instead of the application's.
class MemoryBarInfo : public SECControlBarInfo
{
public:
    // The profile is held by reference and has to outlive the record.
    MemoryBarInfo(SECControlBarManager* manager, MemoryProfile& profile) : SECControlBarInfo(manager), profile(profile)
    {
    }
    using SECControlBarInfo::LoadState;
    using SECControlBarInfo::SaveState;

    // Returns FALSE with nothing written for a dock bar that holds no bars. The caller relies on
    // this to leave no gap in the indexes.
    BOOL SaveState(LPCSTR prefix, int index) override
    {
        if (IsEmptyDockBar())
            return FALSE;
        CString section = BarSection(prefix, index);
        for (auto [key, field] : intFields())
            profile.write(section, key, *field);
        // The share is stored in millionths and the cast drops any fraction: 0.25 is written as
        // 250000.
        profile.write(section, "PctWidth", static_cast<int>(m_fPctWidth / 1e-6f));
        // The count goes in beside the ids because LoadState has no other way to know how many
        // Bar# keys to read.
        profile.write(section, "Bars", static_cast<int>(m_arrBarID.GetSize()));
        for (int k = 0; k < m_arrBarID.GetSize(); ++k)
            profile.write(section, barKey(k), static_cast<int>(m_arrBarID[k]));
        return TRUE;
    }
    // Reads back what SaveState wrote under the same prefix and index. Each integer field falls
    // back to its present value, so a missing key leaves it as it was. The result is FALSE when
    // the bar id is still 0.
    BOOL LoadState(LPCSTR prefix, int index, SECDockState* dockState) override
    {
        CString section = BarSection(prefix, index);
        for (auto [key, field] : intFields())
            *field = profile.read(section, key, *field);
        m_fPctWidth = static_cast<float>(profile.read(section, "PctWidth", 0)) * 1e-6f;
        // Works on the position just read, so it must follow the loop above. dockState is
        // dereferenced here and may not be null.
        dockState->ScalePoint(m_pointPos);
        // Emptied first, so loading into a used record does not add to its old ids.
        m_arrBarID.RemoveAll();
        for (int k = 0, n = profile.read(section, "Bars", 0); k < n; ++k)
            m_arrBarID.Add(static_cast<UINT>(profile.read(section, barKey(k), 0)));
        return m_nBarID != 0;
    }

private:
    static CString barKey(int k)
    {
        CString key;
        key.Format("Bar#%d", k);
        return key;
    }
    // One table serves both saving and loading, so a field added here is handled in both
    // directions. The pointers refer to this record's own members, and a field must be the size of
    // an int for the cast to carry its whole value.
    std::map<const char*, int*> intFields()
    {
        auto asInt = [](auto& field) { return reinterpret_cast<int*>(&field); };
        return {{"BarID", asInt(m_nBarID)},         {"Visible", asInt(m_bVisible)},
                {"Horz", asInt(m_bHorz)},           {"Floating", asInt(m_bFloating)},
                {"DockBar", asInt(m_bDockBar)},     {"XPos", asInt(m_pointPos.x)},
                {"YPos", asInt(m_pointPos.y)},      {"MRUWidth", asInt(m_nMRUWidth)},
                {"ExStyle", asInt(m_dwExStyle)},    {"MRUFloatCX", asInt(m_szMRUFloat.cx)},
                {"MRUFloatCY", asInt(m_szMRUFloat.cy)}, {"MRUVertDockCX", asInt(m_szDockVert.cx)},
                {"MRUVertDockCY", asInt(m_szDockVert.cy)}};
    }
    MemoryProfile& profile;
};

// Saves and loads its records through the memory profile. Both directions agree on one numbering:
// records are dense from 0, and the summary section holds their count.
class MemoryDockState : public SECDockState
{
public:
    explicit MemoryDockState(MemoryProfile& profile) : profile(profile) {}
    using SECDockState::LoadState;
    using SECDockState::SaveState;

    // The index advances only when a record was written. With a bar, an empty dock bar and another
    // bar, the bars take indexes 0 and 1 and the summary says 2.
    void SaveState(LPCSTR prefix) override
    {
        int saved = 0;
        for (int i = 0; i < m_arrBarInfo.GetSize(); ++i)
            if (GetBarInfo(i)->SaveState(prefix, saved))
                ++saved;
        profile.write(SummarySection(prefix), "Bars", saved);
    }
    // Appends to the records already held; nothing is cleared first. A missing summary reads as 0
    // and adds none.
    void LoadState(LPCSTR prefix) override
    {
        for (int i = 0, n = profile.read(SummarySection(prefix), "Bars", 0); i < n; ++i)
        {
            // Goes through the virtual factory, so the record is one that reads this profile.
            SECControlBarInfo* info = CreateCBInfoObject(m_pManager);
            m_arrBarInfo.Add(info);
            info->LoadState(prefix, i, this);
        }
    }
    SECControlBarInfo* CreateCBInfoObject(SECControlBarManager* manager) override
    {
        return new MemoryBarInfo(manager, profile);
    }

private:
    MemoryProfile& profile;
};

// Screen coordinates let a docked bar and a floating frame be measured alike.
CRect screenRect(CWnd& wnd)
{
    CRect rect;
    wnd.GetWindowRect(&rect);
    return rect;
}

// A sample frame with a third bar docked at the bottom.
struct ThreeBarFrame
{
    ThreeBarFrame()
    {
        frame = new KitFrame;
        // The watch bar is attempted only once the sample exists. If either fails, created stays
        // false and the constructor stops before docking, so a test has to check it first.
        created = frame->CreateSample() &&
                  watch.CreateBar(frame, "Watch", IdWatchBar, CBRS_BOTTOM, watchLines, 2);
        if (!created)
            return;
        // The bar has to allow docking before the frame is asked to dock it.
        watch.EnableDocking(CBRS_ALIGN_ANY);
        frame->DockControlBar(&watch, AFX_IDW_DOCKBAR_BOTTOM);
        frame->InitialUpdateFrame(nullptr, TRUE);
        frame->RecalcLayout();
    }
    ~ThreeBarFrame()
    {
        if (::IsWindow(frame->m_hWnd))
            frame->DestroyWindow();  // the frame deletes itself
    }
    ListBar watch;  // outlives the frame's window
    KitFrame* frame;
    bool created = false;
};

TEST(KitDockState, ALayoutOfThreeBarsRoundTripsThroughAProfile)
{
    MemoryProfile profile;
    CRect projectRect, outputRect;
    float projectShare = 0, watchShare = 0;
    {
        // The inner scope destroys the first frame before the second is built, so only the profile
        // and the measured values carry over.
        ThreeBarFrame built;
        ASSERT_TRUE(built.created);
        KitFrame* frame = built.frame;
        // Joins the project bar's row on the left, second in line and with a share of 3.
        frame->DockControlBarEx(&built.watch, AFX_IDW_DOCKBAR_LEFT, 1, 0, 3.0f, 160);
        frame->FloatControlBar(&frame->outputBar, CPoint(320, 220));
        // Hidden only after docking, so the saved state has to carry both its place and its
        // invisibility.
        frame->ShowControlBar(&built.watch, FALSE, FALSE);
        frame->RecalcLayout();
        projectRect = screenRect(frame->projectBar);
        outputRect = screenRect(*frame->outputBar.GetDockingFrame());
        projectShare = frame->projectBar.m_fPctWidth;
        watchShare = built.watch.m_fPctWidth;

        MemoryDockState state(profile);
        state.GetDockState(frame);
        state.SaveState("Layout");
    }
    // More than the three bars, since dock bars that hold a bar are recorded as well.
    EXPECT_GT(profile.read("Layout-Summary", "Bars", 0), 3);

    // Starts from the default layout, with the watch bar visible at the bottom and the output bar
    // docked, so the checks below can pass only through the restore.
    ThreeBarFrame rebuilt;
    ASSERT_TRUE(rebuilt.created);
    KitFrame* frame = rebuilt.frame;
    MemoryDockState state(profile);
    state.LoadState("Layout");
    EXPECT_EQ(state.SetDockState(frame), 1);
    frame->RecalcLayout();

    EXPECT_FALSE(frame->projectBar.IsFloating());
    EXPECT_EQ(screenRect(frame->projectBar), projectRect);
    EXPECT_FLOAT_EQ(frame->projectBar.m_fPctWidth, projectShare);
    EXPECT_FLOAT_EQ(rebuilt.watch.m_fPctWidth, watchShare);
    EXPECT_EQ(rebuilt.watch.m_pDockBar, frame->GetDockBar(AFX_IDW_DOCKBAR_LEFT));
    EXPECT_FALSE(rebuilt.watch.IsVisible());
    ASSERT_TRUE(frame->outputBar.IsFloating());
    // Only the floating frame's corner is compared, not its size.
    EXPECT_EQ(screenRect(*frame->outputBar.GetDockingFrame()).TopLeft(), outputRect.TopLeft());
    EXPECT_TRUE(frame->outputBar.IsVisible());
}

TEST(KitDockState, TakingAStateTwiceKeepsOneRecordPerBar)
{
    ThreeBarFrame built;
    ASSERT_TRUE(built.created);
    SECDockState state;
    state.GetDockState(built.frame);
    INT_PTR records = state.m_arrBarInfo.GetSize();
    EXPECT_GE(records, 3);
    state.GetDockState(built.frame);
    // Taking a state replaces the earlier records, unlike MemoryDockState's LoadState, which
    // appends.
    EXPECT_EQ(state.m_arrBarInfo.GetSize(), records);
    EXPECT_EQ(state.SetDockState(built.frame), 1);
    EXPECT_EQ(state.SetDockState(nullptr), 0);
    // The watch bar is still docked at the bottom after one restore and one refused call.
    EXPECT_EQ(built.frame->GetDockBar(AFX_IDW_DOCKBAR_BOTTOM)->GetDockedCount(), 1);
}

} // namespace
