// The kit's own forms of the bar records under a profile prefix, through the application's
// profile (the registry): what round-trips, what an empty docked dock bar leaves out, the width
// share in millionths, MRU keys read only for a docking bar, and a toolbar record's buttons.
#include <stingray.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The registry keeps its values from one test to the next, so each test writes under a prefix of
// its own.
class ProfileRecords : public ::testing::Test
{
protected:
    // Must come before any profile access: without a registry key, MFC sends profile calls to an
    // INI file.
    void SetUp() override { app.SetRegistryKey("Kavrel Tests"); }
    CWinApp app{"KitProfileRecordTest"};
};

// Makes the record through the state's own factory and hands it over; the caller may fill it in
// but must not delete it.
SECControlBarInfo* addRecord(SECDockState& state, UINT id)
{
    SECControlBarInfo* info = state.CreateCBInfoObject(nullptr);
    info->m_nBarID = id;
    state.m_arrBarInfo.Add(info);
    return info;
}

TEST_F(ProfileRecords, RecordsRoundTripAndEmptyDockBarsTakeNoIndex)
{
    SECDockState saved;
    SECControlBarInfo* emptyDock = addRecord(saved, AFX_IDW_DOCKBAR_TOP);
    // A visible dock bar that neither floats nor holds any bar ids, so saving must skip it.
    emptyDock->m_bDockBar = emptyDock->m_bVisible = TRUE;
    SECControlBarInfo* bar = addRecord(saved, 0xE8A0);
    bar->m_bVisible = TRUE;
    bar->m_bFloating = TRUE;
    bar->m_pointPos = CPoint(320, 220);
    bar->m_bDocking = TRUE;
    bar->m_uMRUDockID = AFX_IDW_DOCKBAR_LEFT;
    bar->m_rectMRUDockPos = CRect(1, 2, 3, 4);
    bar->m_fPctWidth = 0.25f;
    bar->m_dwExStyle = SECBAR_EX_STANDARD;
    bar->m_szMRUFloat = CSize(150, 120);
    bar->m_szDockVert = CSize(160, 300);
    bar->m_strClassName = "SECControlBar";
    bar->m_strWindowName = "Project";
    SECControlBarInfo* dock = addRecord(saved, AFX_IDW_DOCKBAR_LEFT);
    dock->m_bDockBar = dock->m_bVisible = TRUE;
    // Zeros mark the row ends, as in a dock bar's own array, with the one bar between them.
    for (UINT id : {0u, 0xE8A0u, 0u})
        dock->m_arrBarID.Add(id);
    saved.SaveState("KitLayout");

    // Three records were added and one was skipped. The bar added second is therefore saved as
    // Bar0, and the left dock bar as Bar1.
    EXPECT_EQ(app.GetProfileInt("KitLayout-Summary", "Bars", -1), 2u);
    EXPECT_EQ(app.GetProfileInt("KitLayout-Bar0", "BarID", 0), 0xE8A0u);
    // 0.25 in millionths, kept as text and not as a number.
    EXPECT_STREQ(app.GetProfileString("KitLayout-Bar0", "PctWidth"), "250000");

    SECDockState loaded;
    loaded.LoadState("KitLayout");
    ASSERT_EQ(loaded.m_arrBarInfo.GetSize(), 2);
    SECControlBarInfo* back = loaded.GetBarInfo(0);
    EXPECT_TRUE(back->m_bFloating);
    EXPECT_EQ(back->m_pointPos, CPoint(320, 220));
    EXPECT_EQ(back->m_rectMRUDockPos, CRect(1, 2, 3, 4));
    EXPECT_EQ(back->m_uMRUDockID, static_cast<UINT>(AFX_IDW_DOCKBAR_LEFT));
    EXPECT_FLOAT_EQ(back->m_fPctWidth, 0.25f);
    EXPECT_EQ(back->m_dwExStyle, static_cast<DWORD>(SECBAR_EX_STANDARD));
    EXPECT_EQ(back->m_szMRUFloat, CSize(150, 120));
    EXPECT_EQ(back->m_szDockVert, CSize(160, 300));
    EXPECT_STREQ(back->m_strClassName, "SECControlBar");
    EXPECT_STREQ(back->m_strWindowName, "Project");
    ASSERT_EQ(loaded.GetBarInfo(1)->m_arrBarID.GetSize(), 3);
    EXPECT_EQ(loaded.GetBarInfo(1)->m_arrBarID[1], 0xE8A0u);

    loaded.LoadState("KitLayout");  // a load appends
    EXPECT_EQ(loaded.m_arrBarInfo.GetSize(), 4);
}

// Writes the keys by hand to reach combinations that a normal save would not give.
TEST_F(ProfileRecords, NegativeShareLoadsAsNoneAndMRUKeysNeedDocking)
{
    app.WriteProfileInt("Odd-Bar0", "BarID", 0xE8A1);
    app.WriteProfileString("Odd-Bar0", "PctWidth", "-5");
    app.WriteProfileInt("Odd-Bar0", "Docking", 0);
    // Present in the profile but not to be used, because Docking is 0; the id must stay 0 after
    // loading.
    app.WriteProfileInt("Odd-Bar0", "MRUDockID", 0xE81B);
    SECControlBarInfo info;
    // A record can be loaded without a dock state.
    EXPECT_TRUE(info.LoadState("Odd", 0, nullptr));
    EXPECT_EQ(info.m_fPctWidth, 0.0f);
    EXPECT_EQ(info.m_uMRUDockID, 0u);
    SECControlBarInfo missing;
    // Nothing is stored under this prefix, so no bar id is found and the load reports failure.
    EXPECT_FALSE(missing.LoadState("Missing", 0, nullptr));
}

TEST_F(ProfileRecords, AToolBarRecordKeepsItsTitleAndButtons)
{
    SECToolBarManager manager;
    // The manager is passed in so that loading can create the button record that belongs to a
    // toolbar's type.
    SECDockState saved(&manager);
    SECControlBarInfo* bar = addRecord(saved, 0xE805);
    bar->m_bVisible = TRUE;
    bar->m_dwTypeID = SEC_TYPEID_CUSTOMTOOLBAR;
    auto* buttons = new SECCustomToolBarInfoEx;
    buttons->m_strBarName = "Standard";
    buttons->m_btnInfo = {{0xE100, 0, {}}, {0, TBBS_SEPARATOR, {}}, {0x8100, 0, {1, 2, 3, 4}}};
    // The record takes the button list over. The pointer is read again further down, which works
    // because saved is still alive.
    bar->m_pBarInfoEx = buttons;
    saved.SaveState("KitTools");

    SECDockState loaded(&manager);
    loaded.LoadState("KitTools");
    ASSERT_EQ(loaded.m_arrBarInfo.GetSize(), 1);
    auto* back = dynamic_cast<SECCustomToolBarInfoEx*>(loaded.GetBarInfo(0)->m_pBarInfoEx);
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->m_strBarName, "Standard");
    EXPECT_EQ(back->m_btnInfo, buttons->m_btnInfo);

    // A damaged block loads as no buttons; a plain bar's record has no button record.
    app.WriteProfileString("KitTools-Bar0", "Buttons", "53424931zz");
    // A fresh state, since loading into the earlier one would append and record 0 would still be
    // the intact one.
    SECDockState damaged(&manager);
    damaged.LoadState("KitTools");
    back = dynamic_cast<SECCustomToolBarInfoEx*>(damaged.GetBarInfo(0)->m_pBarInfoEx);
    // Only the list is lost: the button record itself is still created, from the type id.
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->m_btnInfo.empty());
    // Replaces the toolbar type saved earlier, while the other toolbar keys stay in the profile.
    // The type alone decides whether a button record is made.
    app.WriteProfileInt("KitTools-Bar0", "TypeID", 0);
    SECDockState plain(&manager);
    plain.LoadState("KitTools");
    EXPECT_EQ(plain.GetBarInfo(0)->m_pBarInfoEx, nullptr);
}

} // namespace
