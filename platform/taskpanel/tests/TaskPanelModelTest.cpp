// The task-panel model without a window: insertion and moves keep the order asked for, ids
// are found across groups, and every group and item is deleted exactly once.
#include <taskpanel.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

int groupsDeleted = 0;
int itemsDeleted = 0;

class CountedGroup : public CXTPTaskPanelGroup
{
public:
    explicit CountedGroup(UINT id) { SetID(id); }
    ~CountedGroup() override { ++groupsDeleted; }
};

class CountedItem : public CXTPTaskPanelGroupItem
{
public:
    // Appended to its group when made, as the shell's items are.
    CountedItem(CXTPTaskPanelGroup* group, UINT id, XTPTaskPanelItemType type = xtpTaskItemTypeLink)
    {
        SetID(id);
        SetType(type);
        group->GetItems()->Add(this);
    }
    ~CountedItem() override { ++itemsDeleted; }
};

// Counts the lists' change reports.
class CountingPanel : public CXTPTaskPanel
{
public:
    int changes = 0;
    void OnItemsChanged() override
    {
        ++changes;
        CXTPTaskPanel::OnItemsChanged();
    }
};

std::vector<UINT> ids(const CXTPTaskPanelItems& items)
{
    std::vector<UINT> result;
    for (int i = 0; i < items.GetCount(); ++i)
        result.push_back(items.GetAt(i)->GetID());
    return result;
}

class TaskPanelModel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        groupsDeleted = itemsDeleted = 0;
        panel = new CountingPanel;
        first = static_cast<CountedGroup*>(panel->GetGroups()->Add(new CountedGroup(1)));
        second = static_cast<CountedGroup*>(panel->GetGroups()->Add(new CountedGroup(8)));
        for (UINT id : {2u, 3u, 4u, 5u})
            new CountedItem(first, id);
        new CountedItem(second, 30000);
        new CountedItem(second, 7, xtpTaskItemTypeText);
    }
    void TearDown() override { delete panel; }

    CountingPanel* panel = nullptr;
    CountedGroup* first = nullptr;
    CountedGroup* second = nullptr;
};

TEST_F(TaskPanelModel, MoveAndInsertKeepTheOrderAskedFor)
{
    struct Case
    {
        UINT moved;
        int index;
        std::vector<UINT> order;
    } cases[] = {
        {2, 2, {3, 4, 2, 5}},   // forwards
        {5, 0, {5, 2, 3, 4}},   // backwards to the front
        {3, 99, {2, 4, 5, 3}},  // beyond the end: last
        {4, -5, {4, 2, 3, 5}},  // before the front: first
        {3, 1, {2, 3, 4, 5}},   // where it is already
    };
    for (const Case& c : cases)
    {
        CXTPTaskPanelItems* items = first->GetItems();
        items->Clear(FALSE);
        for (UINT id : {2u, 3u, 4u, 5u})
            new CountedItem(first, id);
        items->Move(items->Find(c.moved), c.index);
        EXPECT_EQ(ids(*items), c.order) << "item " << c.moved << " to " << c.index;
        EXPECT_EQ(items->GetIndex(items->Find(c.moved)), items->GetCount() - 1 < c.index ? items->GetCount() - 1
                                                          : c.index < 0                 ? 0
                                                                                        : c.index);
    }

    // Insertion at the front, in the middle and outside the list (appends).
    CXTPTaskPanelItems* items = second->GetItems();
    items->InsertAt(0, new CountedItem(second, 9));  // made at the end, then put in front
    items->InsertAt(1, new CountedItem(second, 10));
    items->InsertAt(42, new CountedItem(second, 11));
    EXPECT_EQ(ids(*items), (std::vector<UINT>{9, 10, 30000, 7, 11}));
    EXPECT_EQ(items->GetAt(5), nullptr);
    EXPECT_EQ(items->GetAt(-1), nullptr);
    EXPECT_EQ(items->GetIndex(first->GetItems()->GetAt(0)), -1);

    // An item handed to another group leaves its first one; nothing is deleted.
    const int deletedBefore = itemsDeleted;
    CXTPTaskPanelItem* moved = items->Find(10);
    first->GetItems()->Add(moved);
    EXPECT_EQ(items->Find(10), nullptr);
    EXPECT_EQ(first->GetItems()->Find(10), moved);
    EXPECT_EQ(static_cast<CXTPTaskPanelGroupItem*>(moved)->GetParentGroup(), first);
    EXPECT_EQ(itemsDeleted, deletedBefore);
}

TEST_F(TaskPanelModel, IdsAreFoundAcrossGroups)
{
    EXPECT_EQ(panel->FindGroup(8), second);
    EXPECT_EQ(panel->FindGroup(1), first);
    EXPECT_EQ(panel->FindGroup(2), nullptr);  // an item, not a group
    CXTPTaskPanelGroupItem* document = panel->FindItem(30000);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->GetParentGroup(), second);
    EXPECT_EQ(document->GetTaskPanel(), panel);
    EXPECT_EQ(panel->FindItem(3)->GetParentGroup(), first);
    EXPECT_EQ(panel->FindItem(7)->GetType(), xtpTaskItemTypeText);
    EXPECT_EQ(panel->FindItem(8), nullptr);  // a group, not an item
    EXPECT_EQ(panel->FindItem(12345), nullptr);

    // Captions, tooltips, icons and data stay with the item.
    document->SetCaption("board.csv");
    document->SetTooltip("C:\\work\\board.csv");
    document->SetIconIndex(30000);
    document->SetItemData(0x1234);
    EXPECT_EQ(document->GetCaption(), "board.csv");
    EXPECT_EQ(document->GetTooltip(), "C:\\work\\board.csv");
    EXPECT_EQ(document->GetIconIndex(), 30000);
    EXPECT_EQ(document->GetItemData(), 0x1234u);
    second->SetSpecialGroup();
    EXPECT_TRUE(second->IsSpecialGroup());
}

TEST_F(TaskPanelModel, ClearDeletesEveryItemAndNotifiesOnlyWhenAsked)
{
    int changes = panel->changes;
    first->GetItems()->Clear(FALSE);
    EXPECT_EQ(itemsDeleted, 4);
    EXPECT_EQ(first->GetItems()->GetCount(), 0);
    EXPECT_EQ(panel->changes, changes);

    second->GetItems()->Clear(TRUE);
    EXPECT_EQ(itemsDeleted, 6);
    EXPECT_EQ(panel->changes, changes + 1);
    EXPECT_EQ(panel->FindItem(30000), nullptr);
}

TEST_F(TaskPanelModel, RemovingAGroupDeletesItAndItsItemsOnce)
{
    panel->GetGroups()->Remove(first);
    EXPECT_EQ(groupsDeleted, 1);
    EXPECT_EQ(itemsDeleted, 4);
    EXPECT_EQ(panel->FindGroup(1), nullptr);
    EXPECT_EQ(panel->FindItem(2), nullptr);
    EXPECT_EQ(panel->GetGroups()->GetCount(), 1);

    // An item removing itself; removing what is not in the list does nothing.
    panel->FindItem(7)->Remove();
    EXPECT_EQ(itemsDeleted, 5);
    CountedGroup outside(99);
    panel->GetGroups()->Remove(&outside);
    EXPECT_EQ(groupsDeleted, 1);

    // The panel takes the rest with it.
    delete panel;
    panel = nullptr;
    EXPECT_EQ(groupsDeleted, 2);
    EXPECT_EQ(itemsDeleted, 6);
}

TEST_F(TaskPanelModel, TheHeadlessLayoutStacksGroupsAndHitsTheirRows)
{
    panel->Reposition(FALSE);
    CRect caption = first->GetItemRect();
    CRect row2 = panel->FindItem(2)->GetItemRect();
    CRect row3 = panel->FindItem(3)->GetItemRect();
    CRect caption8 = second->GetItemRect();
    EXPECT_FALSE(caption.IsRectEmpty());
    EXPECT_LE(caption.bottom, row2.top);
    EXPECT_EQ(row2.bottom, row3.top);
    EXPECT_GT(caption8.top, panel->FindItem(5)->GetItemRect().bottom);
    EXPECT_EQ(panel->HitTest(row3.CenterPoint()), panel->FindItem(3));
    EXPECT_EQ(panel->HitTest(caption8.CenterPoint()), second);
    EXPECT_EQ(panel->HitTest(CPoint(1, 1)), nullptr);  // the margin

    // A text of two lines is taller; a closed group keeps only its caption.
    CXTPTaskPanelGroupItem* text = panel->FindItem(7);
    const int oneLine = text->GetItemRect().Height();
    text->SetCaption("Connections:\n - PC USB to Chip SDA");
    EXPECT_GT(text->GetItemRect().Height(), oneLine);
    first->SetExpanded(FALSE);
    EXPECT_TRUE(panel->FindItem(3)->GetItemRect().IsRectEmpty());
    EXPECT_EQ(panel->HitTest(row3.CenterPoint()), second);  // the second group moved up there
    EXPECT_LT(second->GetItemRect().top, caption8.top);
}

TEST(TaskPanelImages, IconsAreKeptByIdAndNearestWidth)
{
    CXTPImageManager images;
    HICON icon = ::LoadIcon(nullptr, IDI_APPLICATION);
    EXPECT_FALSE(images.SetIcon(nullptr, 1));
    EXPECT_TRUE(images.SetIcon(icon, 128, CSize(32, 32)));
    EXPECT_TRUE(images.SetIcon(icon, 128, CSize(16, 16)));
    EXPECT_TRUE(images.SetIcon(icon, 128, CSize(16, 16)));  // replaces
    EXPECT_TRUE(images.SetIcon(icon, 3));                    // its own size
    EXPECT_EQ(images.GetCount(), 3);
    EXPECT_NE(images.GetIcon(128, 16), nullptr);
    EXPECT_NE(images.GetIcon(128, 16), images.GetIcon(128, 32));
    EXPECT_NE(images.GetIcon(3, 16), nullptr);
    EXPECT_EQ(images.GetIcon(4, 16), nullptr);
    EXPECT_EQ(images.GetIcon(128, 16, xtpImageHot), nullptr);
}

} // namespace
