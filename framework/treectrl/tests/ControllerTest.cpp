/*
 * Tests a tree controller without creating a window. Small controllers override just what each
 * test needs, and the checks cover the callbacks' default answers, the probe that tells whether
 * the bulk query is overridden, and the lifetime of the control owned by the controller. Later
 * tests fill the control's model directly and query it through the control, then send commands
 * through an MFC message map.
 */
#include <gtest/gtest.h>

#include <type_traits>

#include "zfw/ctrl/TreeCtrlImp.h"

using namespace Zfw::Ctrl;

namespace {

// A bare reference-counted object; the tests need rows only for their identity and reference
// count.
class Row : public ztk::ref_obj {};

// Overrides only what a read-only tree must.
class PlainController : public TreeCtrlController {
public:
    void onGetMainEntryParameters(Object, EntryQueryFlag, MainEntryParameters&) override {}
    void onGetMainSubitemParameters(Object, unsigned long, SubitemQueryFlag, MainSubitemParameters&) override {}
    void onBeforeDestroying() override { ++beforeDestroying; }
    // Static, so that it can still be read after the controller is destroyed.
    static inline int beforeDestroying = 0;
};

class BulkController : public PlainController {
public:
    void onGetTotalEntrySubitemsParameters(Object, MainEntryParameters& entry,
                                           std::list<MainSubitemParameters>& cells) override
    {
        // Recognisable values, by which the probe test sees that this override's output reaches
        // the caller.
        entry.childCount = 2;
        cells.emplace_back();
    }
};

} // namespace

// The control refers back to its controller through getController, a one-to-one tie that a copy
// would break.
static_assert(!std::is_copy_constructible_v<TreeCtrlController>);
static_assert(!std::is_copy_assignable_v<TreeCtrlController>);

TEST(TreeCtrlController, CallbackDefaults)
{
    PlainController c;
    Object row(new Row), other(new Row);
    MSG msg{};
    EXPECT_FALSE(c.preTranslateMessage(&msg));
    EXPECT_TRUE(c.onMouseClicked(ButtonLeft, row, 0));
    EXPECT_TRUE(c.onMouseDoubleClicked(ButtonRight, row, 1));
    EXPECT_FALSE(c.onBeginEditLabel(EditByF2Key, row, CRect(0, 0, 5, 5), 0));
    EXPECT_FALSE(c.onEndEditLabel(row, string(), 0));
    EXPECT_TRUE(c.onGetCtrlProfile().empty());
    EXPECT_FALSE(c.onExternalLeftCellsSpace());
    EXPECT_FALSE(c.onGetNeededExternalSort(3));
    EXPECT_TRUE(c.onDragColumn(1, 2, true));
    EXPECT_TRUE(c.onBeginDragHeaderColumn(1));
    EXPECT_TRUE(c.onColumnWidthIsAboutToChange(1, 40));
    EXPECT_EQ(c.onCmdMsg(100, 0, nullptr, nullptr), 0);

    // The outputs start with non-default values, so the checks show that the defaults actively
    // reset them.
    bool ownerDraw = true;
    ToolTipTextParams tip;
    tip.text = string(std::wstring(L"old"));
    c.onGetToolTipText(row, 0, ownerDraw, tip);
    EXPECT_FALSE(ownerDraw);
    EXPECT_TRUE(tip.text.empty());
    string description(std::wstring(L"x"));
    c.onGetToolTipDescription(row, 0, description);
    EXPECT_TRUE(description.empty());

    // In contrast to the tooltip outputs, the header list must come back as it was passed in.
    std::list<ztk::auto_ptr<ColumnHdr>> columns{new ColumnHdr(string(), 40, 7)};
    c.onGetHeaderColumns(columns);
    ASSERT_EQ(columns.size(), 1u);
    EXPECT_EQ(columns.front()->identifier, 7);

    // The defaults hold no reference to what they were given.
    EXPECT_EQ(row->ref_count(), 1u);
    EXPECT_EQ(other->ref_count(), 1u);
}

TEST(TreeCtrlController, FirstLessDataOrdersByAddress)
{
    PlainController c;
    Object a(new Row), b(new Row);
    // The allocator decides which address is lower, so the expected order is computed rather than
    // assumed. Comparing a row with itself must give false, as a strict ordering requires.
    bool aFirst = a.get() < b.get();
    EXPECT_EQ(c.onGetFirstLessData(a, false, b, true, 0), aFirst);
    EXPECT_EQ(c.onGetFirstLessData(b, false, a, false, 0), !aFirst);
    EXPECT_FALSE(c.onGetFirstLessData(a, false, a, false, 0));
}

TEST(TreeCtrlController, OverrideProbeFlipsOnlyWithoutABulkForm)
{
    PlainController plain;
    Object row(new Row);
    MainEntryParameters entry;
    std::list<MainSubitemParameters> cells;
    // Each query without a bulk override must change the probe again. Repeating it shows that the
    // value keeps changing instead of being set once.
    for (int i = 0; i < 3; ++i) {
        unsigned char before = ControllerAccess::probe(plain);
        EXPECT_FALSE(ControllerAccess::queryTotalParameters(plain, row, entry, cells));
        EXPECT_NE(ControllerAccess::probe(plain), before);
    }

    BulkController bulk;
    // With the override in place the query succeeds, the probe stays put and the filled values
    // come through.
    unsigned char before = ControllerAccess::probe(bulk);
    EXPECT_TRUE(ControllerAccess::queryTotalParameters(bulk, row, entry, cells));
    EXPECT_EQ(ControllerAccess::probe(bulk), before);
    EXPECT_EQ(entry.childCount, 2u);
    EXPECT_EQ(cells.size(), 1u);
}

TEST(TreeCtrlController, OwnsItsControlForLife)
{
    // The counter is shared by all instances, so counts from earlier tests are cleared first.
    PlainController::beforeDestroying = 0;
    {
        PlainController c;
        TreeCtrl& control = c.getTreeCtrl();
        EXPECT_EQ(control.getController(), &c);
        EXPECT_EQ(control.getWnd(), nullptr);
        auto* imp = dynamic_cast<TreeCtrlImp*>(&control);
        ASSERT_NE(imp, nullptr);
        EXPECT_FALSE(imp->hasWindow());
        EXPECT_EQ(control.getEntryCount(), 0u);
        Object none;
        // Starts at 5 so that the -1 for "no focus" is seen to be written.
        int column = 5;
        control.getFocusCell(none, column);
        EXPECT_EQ(column, -1);
    }
    // The window never existed: no onBeforeDestroying.
    EXPECT_EQ(PlainController::beforeDestroying, 0);
}

TEST(TreeCtrlController, ControlAnswersFromItsModel)
{
    PlainController c;
    auto& imp = dynamic_cast<TreeCtrlImp&>(c.getTreeCtrl());
    RealTreeCtrlModel& model = imp.model();
    Object top(new Row), child(new Row), stranger(new Row);
    // The parent joins the model before its child, and no window is needed for either.
    ztk::auto_ptr<Entry> topEntry(new Entry(&model, nullptr, top, nullptr));
    model.addTopEntry(topEntry, nullptr);
    model.addChildEntry(topEntry.get(), new Entry(&model, topEntry.get(), child, nullptr), nullptr);

    EXPECT_EQ(imp.getEntryCount(), 2u);
    EXPECT_TRUE(imp.containsEntry(child));
    EXPECT_FALSE(imp.containsEntry(stranger));
    Object parent;
    EXPECT_TRUE(imp.getParent(child, parent));
    EXPECT_EQ(parent.get(), top.get());
    EXPECT_FALSE(imp.getParent(stranger, parent));
    // An entry built this way counts as open without a call to open it.
    EXPECT_TRUE(imp.isEntryOpen(top));
    EXPECT_TRUE(imp.isParentOf(top, child));
    EXPECT_FALSE(imp.isParentOf(child, top));
    // Seeded with an unrelated row to show that getChildren replaces the list's content instead of
    // appending.
    std::list<Object> children{stranger};
    imp.getChildren(top, children);
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children.front().get(), child.get());
}

namespace {

// Counts how often its command handler runs, which shows whether routing reached the message map.
class CommandController : public TreeCtrlControllerCmd {
public:
    void onGetMainEntryParameters(Object, EntryQueryFlag, MainEntryParameters&) override {}
    void onGetMainSubitemParameters(Object, unsigned long, SubitemQueryFlag, MainSubitemParameters&) override {}
    void onRefresh() { ++refreshed; }
    int refreshed = 0;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CommandController, TreeCtrlControllerCmd)
    ON_COMMAND(0x9100, onRefresh)
END_MESSAGE_MAP()

} // namespace

TEST(TreeCtrlControllerCmd, RoutesCommandsToTheClientsMap)
{
    CommandController c;
    // MFC's OnCmdMsg and the controller's own onCmdMsg must both end in the same handler, so the
    // count rises by one for each. The second reports success as a non-zero int, where the plain
    // controller's default gives 0.
    EXPECT_TRUE(c.OnCmdMsg(0x9100, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(c.refreshed, 1);
    EXPECT_NE(c.onCmdMsg(0x9100, CN_COMMAND, nullptr, nullptr), 0);
    EXPECT_EQ(c.refreshed, 2);
    // An id absent from the map must be reported as unhandled.
    EXPECT_FALSE(c.OnCmdMsg(0x9101, CN_COMMAND, nullptr, nullptr));
}
