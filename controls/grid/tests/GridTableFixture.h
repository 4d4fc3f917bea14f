// The hidden window, row makers and fixture of the register grid's table tests: a grid over the
// real tree-list control, created in a hidden parent for every test.
#pragma once

#include "GridTestHost.h"
#include "ModelTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace gridtest {

using KavrelCtrls::RegisterEntry;
using KavrelCtrls::RegisterEntryGroup;

// The first call creates the window and later calls return the same one, so the tests share one
// parent. The style has no WS_VISIBLE, which keeps the grids inside it off the screen as well. It
// is not deleted, so the pointer stays valid until the process ends.
inline CWnd& hiddenParent()
{
    static CWnd* window = [] {
        auto* made = new CWnd;
        made->CreateEx(0, AfxRegisterWndClass(0), "grid host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 600, 400,
                       nullptr, nullptr);
        return made;
    }();
    return *window;
}

// Builds a row from property texts, with the bit size fixed at 8. Rows made with equal categories
// fall into the same group once fill() has passed them on.
inline ztk::auto_ptr<RegisterEntry> rowOf(const wchar_t* name, const wchar_t* category, const wchar_t* address = L"0x10")
{
    return ctltest::rowWith({{L"ObjectType", L"Register"}, {L"Name", name}, {L"Address", address},
                             {L"BitSize", L"8"}, {L"Category", category}});
}

// Groups get the prefix "group " so that an expected list can tell a group "Video" from a register
// of that name. A row of another kind, or an empty one, gives "?".
inline std::wstring textOf(const Object& row)
{
    if (auto* info = dynamic_cast<KavrelCtrls::RegisterEntryInfo*>(row.get()))
        return Zfw::Ctrl::string(info->getText()).convertToWide();
    if (auto* entry = dynamic_cast<RegisterEntry*>(row.get()))
        return Zfw::Ctrl::string(entry->getRegister()->getAllValueString("Name")).convertToWide();
    if (auto* group = dynamic_cast<RegisterEntryGroup*>(row.get()))
        return L"group " + Zfw::Ctrl::string(group->get_name()).convertToWide();
    return L"?";
}

class GridTable : public testing::Test {
protected:
    void SetUp() override
    {
        grid = std::make_unique<GridHost>();
        // Fatal on purpose: the next line already needs the created tree control, and gtest skips
        // the test body when SetUp fails this way.
        ASSERT_TRUE(grid->create(&hiddenParent()));
        tree().setWindowRect(CRect(0, 0, 580, 380), false);
    }
    void TearDown() override
    {
        // The grid is destroyed before the pump runs, so what it left in the queue is dealt with
        // before the next test creates its own grid.
        grid.reset();
        gridtest::pump();
    }

    Zfw::Ctrl::TreeCtrl& tree() { return grid->getTreeCtrl(); }

    // The root's rows as the grid gives them to the tree control, each held by the tree.
    std::vector<std::wstring> rootTexts()
    {
        tree().reload();
        std::vector<std::wstring> texts;
        for (const Object& child : rootRows()) {
            // rootRows() asks the grid again after the reload, so register and group rows must be
            // the ones the tree already holds. The information row is exempt from that.
            EXPECT_TRUE(tree().containsEntry(child) || dynamic_cast<KavrelCtrls::RegisterEntryInfo*>(child.get()));
            texts.push_back(textOf(child));
        }
        return texts;
    }

    // Asks for the children of an empty Object, which stands for the root.
    std::list<Object> rootRows()
    {
        Zfw::Ctrl::MainEntryParameters params;
        grid->onGetMainEntryParameters(Object(), Zfw::Ctrl::EntryQueryChildren, params);
        return params.children;
    }

    // Passes on only the registers. A test that needs the entries the grid works with takes them
    // from the collection, as firstRow() does.
    void fill(std::initializer_list<ztk::auto_ptr<RegisterEntry>> rows)
    {
        std::vector<ztk::auto_ptr<KavrelCtrls::Register>> registers;
        for (const auto& row : rows)
            registers.push_back(row->getRegister());
        grid->collection.setRegisters(registers);
    }

    // The text starts as "<default>", so a cell the grid leaves untouched can be told from one it
    // sets to an empty text.
    Zfw::Ctrl::MainSubitemParameters cell(const Object& row, const char* column)
    {
        Zfw::Ctrl::MainSubitemParameters params;
        params.text = Zfw::Ctrl::string(std::wstring(L"<default>"));
        grid->onGetMainSubitemParameters(row, grid->columnOf(column), Zfw::Ctrl::SubitemQueryAll, params);
        return params;
    }

    // Needs a filled collection, since at(0) has no row to return otherwise.
    ztk::auto_ptr<RegisterEntry> firstRow()
    {
        RegisterEntry::Rows rows;
        grid->collection.getTopLevelRegisterEntries(rows, false);
        return rows.at(0);
    }

    std::unique_ptr<GridHost> grid;
};

} // namespace gridtest
