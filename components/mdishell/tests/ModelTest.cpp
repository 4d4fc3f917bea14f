// The shell's menu merging, toolbar catalogue, toolbar controls and registry over the test
// modules and the real component manager, without windows.
#include <afxwin.h>

#include <afxcmn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenuBarManager.h"
#include "ShellModule.h"
#include "ShellTestInterfaces.h"
#include "TestComponents.h"
#include "ToolBarManContainer.h"
#include "ToolBarManager.h"
#include "Zfw/Stingray/ToolbarControls.h"

using namespace MdiShellTest;
using Mdx::MenuBarManager;
using Mdx::ToolBarCombo;
using Mdx::ToolBarSlider;
using Zfw::Mfc::ToolBar;
using Zfw::Stingray::PostOfice;
using BarInfoContainer = Mdx::ToolBarManager::BarInfoContainer;

namespace {

CWinApp theApp("MdiShellModelTest");

// The shell's own copy in this program works with the test components' manager.
class ModelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Mdx::ShellModule::createComponentInstance(TestComponents::get().managerRef()); }
};

// A menu's items as lines: "-" a separator, "caption=id", "caption>" a submenu followed by its
// items indented by two blanks.
void describe(HMENU menu, std::vector<std::string>& lines, const std::string& indent = "")
{
    for (int i = 0, n = ::GetMenuItemCount(menu); i < n; ++i) {
        char text[128] = {};
        ::GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        if (HMENU submenu = ::GetSubMenu(menu, i)) {
            lines.push_back(indent + text + ">");
            describe(submenu, lines, indent + "  ");
        } else if (::GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR) {
            lines.push_back(indent + "-");
        } else {
            lines.push_back(indent + text + "=" + std::to_string(::GetMenuItemID(menu, i)));
        }
    }
}

std::vector<std::string> dropDown(MenuBarManager& manager, const char* caption)
{
    const Zfw::Mfc::MenuItemList& popups = manager.getPopups();
    for (size_t i = 0; i < popups.size(); ++i)
        if (dynamic_cast<Zfw::Mfc::MenuItem::ButtonText&>(*popups[i]).getTitle() == caption) {
            std::vector<std::string> lines;
            describe(manager.dropDownMenu(static_cast<int>(i)), lines);
            return lines;
        }
    return {"no popup " + std::string(caption)};
}

std::string id(unsigned int command)
{
    return std::to_string(command);
}

TEST_F(ModelTest, PopupsOfAllModulesMergeByOrderAndTheFirstLoadedDecidesAnOrder)
{
    MenuBarManager manager(nullptr);
    EXPECT_FALSE(manager.layOutMenuBar());  // no frame, so no menu bar; the popups are merged
    std::vector<std::string> popups;
    for (const auto& popup : manager.getPopups())
        popups.push_back(std::string(dynamic_cast<Zfw::Mfc::MenuItem::ButtonText&>(*popup).getTitle()) + " " +
                         std::to_string(popup->getPriority()));
    // The shell's own skeleton first; "&Tools": 10000 (the shell's and a's), not b's 500.
    EXPECT_EQ((std::vector<std::string>{"&File 0", "&Edit 1", "&View 2", "&Tools 10000", "&Window 11000", "&Help 12000"}),
              popups);
    EXPECT_FALSE(manager.dropDownMenu(6));
    EXPECT_FALSE(manager.dropDownMenu(-1));
}

TEST_F(ModelTest, DropDownsMergeEntriesOfAllModulesAndCollapseSeparators)
{
    MenuBarManager manager(nullptr);
    manager.layOutMenuBar();
    // Separators: none first, none twice, none last; popups inside themselves or without
    // entries left out; b's entries between a's by their order.
    EXPECT_EQ((std::vector<std::string>{"&Options=" + id(CmdOptions), "S&econd tool=" + id(CmdSecondTool), "-",
                                        "Re&set=" + id(CmdReset), "S&hared=" + id(CmdShared), "S&hared=" + id(CmdShared),
                                        "&Advanced>", "  &Deep=" + id(CmdDeep)}),
              dropDown(manager, "&Tools"));
    // The shell's print commands and Exit after a's entry.
    EXPECT_EQ((std::vector<std::string>{"&Open...\tCtrl+O=" + id(CmdOpen), "-", "&Print...\tCtrl+P=57607",
                                        "Print Pre&view=57609", "Pr&int Setup...=57606", "-", "E&xit=57665"}),
              dropDown(manager, "&File"));
    // A popup entry is dropped only when a popup the list starts with has its caption; the
    // shell's edit commands by their orders.
    EXPECT_EQ((std::vector<std::string>{"&Undo\tCtrl+Z=57643", "&Undo=" + id(CmdUndo), "&Redo\tCtrl+Y=57644", "-",
                                        "Cu&t\tCtrl+X=57635", "&Copy\tCtrl+C=57634", "&Paste\tCtrl+V=57637", "&Insert>",
                                        "  &More>", "    M&ore=" + id(CmdMore), "  &Row=" + id(CmdRow), "&Insert>", "  &More>",
                                        "    M&ore=" + id(CmdMore), "  &Row=" + id(CmdRow)}),
              dropDown(manager, "&Edit"));
    EXPECT_TRUE(dropDown(manager, "&Help").empty());
}

TEST_F(ModelTest, MergingRecordsStatusTextsAndTooltipsTheLastAskedWins)
{
    MenuBarManager manager(nullptr);
    manager.mergeEntries("&Tools");
    manager.mergeEntries("&File");
    EXPECT_EQ("Shared, as b", manager.getStatusText(CmdShared));
    EXPECT_EQ("Opens a file", manager.getStatusText(CmdOpen));
    EXPECT_EQ("Open a file", manager.getTooltip(CmdOpen));
    EXPECT_EQ("Options", manager.getStatusText(CmdOptions));
    EXPECT_EQ("", manager.getStatusText(CmdArrange));  // "&Window" not merged yet
    EXPECT_EQ("", manager.getTooltip(0x7FFF));
}

const BarInfoContainer::ToolBars& catalogueToolBars(std::vector<std::string>& names)
{
    static BarInfoContainer::ToolBars kept;
    kept.assign(BarInfoContainer::get().toolBarsBegin(), BarInfoContainer::get().toolBarsEnd());
    for (const auto& toolBar : kept)
        names.push_back(toolBar->getName());
    return kept;
}

TEST_F(ModelTest, CatalogueJoinsToolBarsOfOneNameAndSortsThemByPriority)
{
    std::vector<std::string> names;
    catalogueToolBars(names);
    EXPECT_EQ((std::vector<std::string>{"Second", "Standard", "Other"}), names);

    BarInfoContainer& catalogue = BarInfoContainer::get();
    const auto standard = catalogue.findByName("Standard");
    ASSERT_NE(standard, catalogue.toolBarsEnd());
    EXPECT_EQ(catalogue.toolBarsEnd(), catalogue.findByName("standard"));
    EXPECT_TRUE((*standard)->isDefault());  // b's is, a's is not
    std::vector<std::string> items;
    for (auto item = (*standard)->getItemsBegin(); item != (*standard)->getItemsEnd(); ++item)
        items.push_back(std::to_string((*item)->getType()) + ":" + std::to_string((*item)->getMessageID()));
    // a's and b's items by order, then the shell's; b's button equal to a's dropped.
    EXPECT_EQ((std::vector<std::string>{"1:" + id(CmdOpen), "1:" + id(CmdSecondTool), "0:0", "2:" + id(CmdCombo),
                                        "3:" + id(CmdSlider), "0:0", "1:57635", "1:57634", "1:57637", "0:0", "1:57643",
                                        "1:57644", "0:0"}),
              items);
}

TEST_F(ModelTest, ButtonMapHoldsOneSortedEntryPerControlCommandAndEnds)
{
    const SECBtnMapEntry* map = BarInfoContainer::get().getButtonMap();
    ASSERT_NE(map, nullptr);
    struct Expected {
        SECButtonClass* buttonClass;
        UINT_PTR command;
        UINT_PTR data[5];
    };
    const Expected expected[] = {
        // Standard's combo comes before Other's of the same command: its width and height.
        {&Zfw::Stingray::CustomComboBtn::classCustomComboBtn, CmdCombo,
         {kComboControl, CBS_DROPDOWN | WS_VSCROLL, MAKELONG(120, 120), 160, 0}},
        {&Zfw::Stingray::CustomSliderBtn::classCustomSliderBtn, CmdSlider,
         {kSliderControl, TBS_HORZ | TBS_AUTOTICKS | 0x50000000, MAKELONG(100, 30), 22, 0}},
        {&Zfw::Stingray::CustomComboBtn::classCustomComboBtn, CmdOtherCombo,
         {kOtherComboControl, CBS_DROPDOWNLIST, MAKELONG(80, 80), 120, 0}},
    };
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i].buttonClass, map[i].m_pBtnClass);
        EXPECT_EQ(expected[i].command, map[i].m_nID);
        EXPECT_EQ(0x10000000u, map[i].m_nStyle);
        for (int w = 0; w < 5; ++w)
            EXPECT_EQ(expected[i].data[w], map[i].m_data[w]) << w;
    }
    const SECBtnMapEntry& end = map[3];
    EXPECT_EQ(nullptr, end.m_pBtnClass);
    EXPECT_EQ(0u, end.m_nID);
    EXPECT_EQ(0u, end.m_nStyle);
    for (UINT_PTR w : end.m_data)
        EXPECT_EQ(0u, w);

    // A catalogue without combos or sliders: the end entry alone.
    BarInfoContainer empty{Mdx::MenuHandlerList{}};
    EXPECT_EQ(nullptr, empty.getButtonMap()->m_pBtnClass);
    EXPECT_EQ(0u, empty.getButtonMap()->m_nID);
    EXPECT_EQ(empty.toolBarsBegin(), empty.toolBarsEnd());
}

ToolBar::Combo& comboItem(const char* toolBar, unsigned long command)
{
    BarInfoContainer& catalogue = BarInfoContainer::get();
    const auto bar = catalogue.findByName(toolBar);
    for (auto item = (*bar)->getItemsBegin(); item != (*bar)->getItemsEnd(); ++item)
        if ((*item)->getMessageID() == command)
            return dynamic_cast<ToolBar::Combo&>(**item);
    throw std::runtime_error("no combo");
}

ztk::auto_ptr<PostOfice::ComboData> comboInit(unsigned long command)
{
    ztk::auto_ptr<PostOfice::ComboData> record(new PostOfice::ComboData(command));
    PostOfice::sendControlData(PostOfice::getCombosInitUID(), record);
    return record;
}

TEST_F(ModelTest, ComboModelAnswersWithoutWindowsAndFeedsAWindowMadeLater)
{
    // Both catalogue combos of the command share one model.
    ToolBar::Combo& standard = comboItem("Standard", CmdCombo);
    ToolBar::Combo& other = comboItem("Other", CmdCombo);
    EXPECT_EQ(0u, standard.addString("alpha"));
    EXPECT_EQ(1u, other.addString("beta"));
    EXPECT_EQ(2u, standard.addString("gamma"));
    EXPECT_EQ(3u, other.getCount());
    EXPECT_EQ(0xFFFFFFFFu, standard.getCurSel());
    EXPECT_EQ(1u, standard.insertString(1, "alpha two"));
    EXPECT_EQ(0xFFFFFFFFu, standard.insertString(9, "too far"));
    EXPECT_EQ(2u, other.setCurSel(2));
    EXPECT_EQ(2u, standard.getCurSel());
    EXPECT_EQ("beta", standard.getLBText(2));
    EXPECT_EQ("", standard.getLBText(7));
    // The model searches as a combo box: a prefix, case ignored, after start, wrapping round.
    EXPECT_EQ(3u, standard.selectString(2, "GAM"));
    EXPECT_EQ(0u, standard.selectString(3, "alpha"));
    EXPECT_EQ(0xFFFFFFFFu, standard.selectString(0xFFFFFFFF, "delta"));
    EXPECT_EQ(0u, standard.getCurSel());  // a failed search keeps the selection
    EXPECT_EQ(3u, standard.removeString(1));
    EXPECT_EQ(0xFFFFFFFFu, standard.removeString(3));
    EXPECT_EQ(0xFFFFFFFFu, standard.setCurSel(5));
    EXPECT_EQ(0xFFFFFFFFu, standard.getCurSel());
    other.setCurSel(1);

    // The edit text goes to windows only: a window made later gets the attach-time text.
    standard.setEditText("typed");
    EXPECT_EQ("", standard.getEditText());
    const ztk::auto_ptr<PostOfice::ComboData> record = comboInit(CmdCombo);
    EXPECT_EQ((std::vector<ztk::string>{"alpha", "beta", "gamma"}), record->items);
    EXPECT_EQ(1, record->selection);
    EXPECT_EQ("Zoom", record->label);
    EXPECT_TRUE(record->labelLeft);

    // A selection reported by a window reaches the model.
    ztk::auto_ptr<PostOfice::ComboData> selected(new PostOfice::ComboData(CmdCombo));
    selected->selection = 2;
    PostOfice::sendControlData(PostOfice::getCombosSelectUID(), selected);
    EXPECT_EQ(2u, standard.getCurSel());
    // A message about a command without a control changes nothing.
    EXPECT_TRUE(comboInit(0x7FFE)->items.empty());
}

TEST_F(ModelTest, SliderTicFrequencyFollowsRangeAndTicCount)
{
    BarInfoContainer& catalogue = BarInfoContainer::get();
    const ztk::auto_ptr<ToolBarSlider> slider = catalogue.getControlManager().getSlider(CmdSlider);
    ASSERT_TRUE(slider);
    // The catalogue's slider item drives the same model.
    const auto standard = catalogue.findByName("Standard");
    auto found = (*standard)->getItemsBegin();
    while (found != (*standard)->getItemsEnd() && !dynamic_cast<ToolBar::Slider*>(found->get()))
        ++found;
    ASSERT_NE(found, (*standard)->getItemsEnd());
    auto& item = dynamic_cast<ToolBar::Slider&>(**found);
    item.setTicsCount(4);
    item.setRange(0, 100);
    EXPECT_EQ(25, slider->getTicFrequency());
    item.setRange(-30, 30);
    EXPECT_EQ(15, slider->getTicFrequency());
    item.setTicsCount(0);
    item.setRange(0, 7);
    EXPECT_EQ(15, slider->getTicFrequency());  // no tic count: left alone
    item.setTicFreq(3);
    EXPECT_EQ(3, slider->getTicFrequency());
    // Without a window the model answers the range and the position last set.
    item.setPos(5);
    EXPECT_EQ(5, item.getPos());
    EXPECT_EQ((std::pair<long, long>(0, 7)), item.getRange());

    ztk::auto_ptr<PostOfice::SliderData> record(new PostOfice::SliderData(CmdSlider));
    PostOfice::sendControlData(PostOfice::getSliderInitUID(), record);
    EXPECT_EQ(5, record->position);
    EXPECT_EQ(0, record->rangeMin);
    EXPECT_EQ(7, record->rangeMax);
    EXPECT_EQ(3, record->ticFrequency);
    EXPECT_TRUE(record->tics.empty());

    ztk::auto_ptr<PostOfice::SliderData> moved(new PostOfice::SliderData(CmdSlider));
    moved->position = 6;
    PostOfice::sendControlData(PostOfice::getSliderSynchroUID(), moved);
    EXPECT_EQ(6, item.getPos());
}

TEST_F(ModelTest, ControlManagerKeepsOneControlPerCommand)
{
    Mdx::TBCtrlManager& controls = BarInfoContainer::get().getControlManager();
    EXPECT_EQ(controls.getCombo(CmdCombo).get(), controls.getCombo(CmdCombo).get());
    EXPECT_FALSE(controls.getSlider(CmdCombo));  // a combo's id
    EXPECT_FALSE(controls.getCombo(CmdSlider));
    EXPECT_EQ(nullptr, controls.findControl(0x7FFD));
    const ztk::auto_ptr<ToolBarCombo> made = controls.getCombo(0x7FFD);
    ASSERT_TRUE(made);
    EXPECT_EQ(made.get(), dynamic_cast<ToolBarCombo*>(controls.findControl(0x7FFD)));
}

TEST_F(ModelTest, BroadcastWithoutFramesReachesNobody)
{
    Mdx::ToolBarManContainer& registry = Mdx::ToolBarManContainer::get();
    ASSERT_EQ(0u, registry.getCount());
    Zfw::Stingray::CustomToolbarBtn::InformData data{0, CB_GETCOUNT, 0, 0};
    LRESULT result = 77;
    registry.broadcast(CmdCombo, Zfw::Stingray::CustomToolbarBtn::sendMessageCode, &data, &result);
    EXPECT_EQ(77, result);

    // A manager made and removed again for a frame that has no window.
    CFrameWnd frame;
    Mdx::ToolBarManager* manager = registry.create(&frame, ztk::auto_ptr<ztk::iprofile>());
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(1u, registry.getCount());
    EXPECT_EQ(&frame, manager->getFrame());
    registry.broadcast(CmdCombo, Zfw::Stingray::CustomToolbarBtn::sendMessageCode, &data, &result);
    EXPECT_EQ(77, result);
    registry.remove(manager);
    EXPECT_EQ(0u, registry.getCount());
}

} // namespace
