/*
 * Gives window tests a live tree list to click and type into, with message pumping that lets
 * posted work finish before a check. The fixture creates the tree inside a shared host window, and
 * the controller answers the tree's queries from its list of rows, so a test fills that list and
 * then reloads the tree. Editors talk to the same controller: they read the base, the view mode
 * and the last clicked row from it, and hand finished text back to it. Tests set or read these
 * public fields directly.
 */
#pragma once

// A tree-list window under Xvfb over a grid-like controller derived from the library's tree
// base: rows 1..n (plain rows or register rows), a "Name" and a "Value" column, and a record of
// every finished label edit. One host window per program, a fresh controller per test.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "Screenshot.h"
#include "editors/BitFieldsHandler.h"
#include "grid/RegisterGridState.h"
#include "grid/TreeCtrlBase.h"
#include "model/RegisterEntry.h"

namespace ctltest {

using Zfw::Ctrl::Object;

// Pumps the thread's messages the way the application does, keys passing PreTranslateMessage.
inline void pump()
{
    // Handling one message can post others or start painting, so the queue is emptied three times
    // with a short wait after each.
    for (int round = 0; round < 3; ++round) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // A true result means that a window on the way up has consumed the message, which must
            // then be neither translated nor dispatched.
            if (!CWnd::WalkPreTranslateTree(nullptr, &msg)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        }
        // With no handles this waits for input only: it returns early when a message arrives and
        // after 5 ms otherwise, so an idle pump() takes about 15 ms.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

// The condition is tested before the clock, so one that already holds returns true without
// pumping. False means that the time ran out.
template <class Done>
bool waitFor(Done done, int milliseconds = 5000)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        pump();
    }
    return true;
}

// A row that is no RegisterEntry, so the grid finds no cell handler for it and shows plain text in
// both columns.
class PlainRow : public ztk::ref_obj {
public:
    explicit PlainRow(int id_) : id(id_) {}
    int id;
};

struct LabelEdit {
    Object row;
    std::wstring text;
    unsigned long column;
};

constexpr unsigned long kNameColumn = 0;
constexpr unsigned long kValueColumn = 1;

class GridTree : public KavrelCtrls::TreeCtrlBase, public KavrelCtrls::RegisterGridState {
public:
    std::vector<Object> rows;
    std::vector<LabelEdit> edits;
    KavrelCtrls::NumericBase base = KavrelCtrls::NumericBaseHex;
    Object lastClicked;
    bool customView = true;
    bool customEditActive = false;
    // Set by a test to pretend that an editor is open; setFocus() then leaves the focus where it
    // is.
    bool editorReportedActive = false;

    void onGetMainEntryParameters(Object row, Zfw::Ctrl::EntryQueryFlag query,
                                  Zfw::Ctrl::MainEntryParameters& params) override
    {
        // A null row stands for the invisible root. Only the root gets children, which makes the
        // list flat, and only the parameters named in the query are filled in.
        if (!row && (query & Zfw::Ctrl::EntryQueryChildCount))
            params.childCount = static_cast<unsigned long>(rows.size());
        if (!row && (query & Zfw::Ctrl::EntryQueryChildren))
            params.children.assign(rows.begin(), rows.end());
    }

    void onGetMainSubitemParameters(Object row, unsigned long column, Zfw::Ctrl::SubitemQueryFlag query,
                                    Zfw::Ctrl::MainSubitemParameters& params) override
    {
        auto* entry = dynamic_cast<KavrelCtrls::RegisterEntry*>(row.get());
        KavrelCtrls::RegisterEntryHandler* handler = entry ? entry->getCellHandler().get() : nullptr;
        // The handler draws the Value cell of a register row, so no text is supplied. All other
        // cells fall through to "Row n", with n counted from 1.
        if (column == kValueColumn && handler) {
            if (query & Zfw::Ctrl::SubitemQueryType)
                params.cellType = Zfw::Ctrl::HandlerCell;
            if (query & Zfw::Ctrl::SubitemQueryHandler)
                params.cellHandler = handler;
            return;
        }
        if (query & Zfw::Ctrl::SubitemQueryText)
            params.text = Zfw::Ctrl::string(std::wstring(L"Row ") + std::to_wstring(indexOf(row)));
    }

    bool onEndEditLabel(Object row, Zfw::Ctrl::string text, unsigned long column) override
    {
        edits.push_back({row, text.convertToWide(), column});
        return true;
    }

    // The button is ignored, so a right click also changes the last clicked row that the editors
    // ask for.
    bool onMouseClicked(Zfw::Ctrl::ENUMButton, Object row, unsigned long) override
    {
        lastClicked = row;
        return false;
    }

    KavrelCtrls::NumericBase getNumericBase() const override { return base; }
    Object getLastClickedObject() const override { return lastClicked; }
    bool isShowCustomControl() const override { return customView; }
    void setCustomInlineEditActive(bool active) override { customEditActive = active; }

    // Counts from 1, which leaves 0 for a row that is not in the list.
    int indexOf(const Object& row) const
    {
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i] == row)
                return static_cast<int>(i) + 1;
        return 0;
    }

    using TreeCtrlBase::initialize;
    using TreeCtrlBase::runInlineComboEdit;

protected:
    bool isInlineEditorActive() override { return editorReportedActive || TreeCtrlBase::isInlineEditorActive(); }
};

// One visible host window for the whole program: hiding one takes long under Xvfb. Its white
// background covers what earlier tests left, so each screenshot shows only its own windows.
inline CWnd& host()
{
    // Made at the first call and never deleted, so it outlives every fixture.
    static CWnd* window = [] {
        auto* made = new CWnd;
        LPCSTR white = AfxRegisterWndClass(0, nullptr, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        // WS_CLIPCHILDREN keeps the host's white background from being painted over its child
        // windows.
        made->CreateEx(0, white, "controls host", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 40, 40, 420,
                       340, nullptr, nullptr);
        return made;
    }();
    return *window;
}

inline void repaintHost()
{
    // RDW_UPDATENOW paints before the call returns, so old pictures are gone before a test creates
    // its windows.
    host().RedrawWindow(nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

class EditorWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Moves the mouse pointer away from the host, which covers 40 to 460 across and 40 to 380
        // down, so that it does not hover over a cell.
        SetCursorPos(1200, 1000);
        repaintHost();
        grid = std::make_unique<GridTree>();
        ASSERT_TRUE(tree().create(WS_VISIBLE | WS_CHILD, CRect(0, 0, 380, 200), &host(), 100, true, nullptr));
        tree().setLineHeight(20);
        tree().setHeaderVisible(true);
        tree().addColumn(Zfw::Ctrl::string(std::wstring(L"Name")), kNameColumn, 120);
        tree().addColumn(Zfw::Ctrl::string(std::wstring(L"Value")), kValueColumn, 150);
        // Gives tests a window outside the tree to move the focus to.
        other.Create("EDIT", "elsewhere", WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 250, 200, 275), &host(), 300);
    }

    void TearDown() override
    {
        // The controller goes before the host's other child, and the final pump handles messages
        // still queued. A derived fixture may have reset the grid already; a second reset does
        // nothing.
        grid.reset();
        other.DestroyWindow();
        pump();
    }

    void plainRows(int count)
    {
        for (int id = 1; id <= count; ++id)
            grid->rows.push_back(Object(new PlainRow(id)));
        // The tree learns of the new rows only by asking the controller again, so the reload comes
        // after the list is filled.
        tree().reload();
        pump();
    }

    Zfw::Ctrl::TreeCtrl& tree() { return grid->getTreeCtrl(); }
    HWND treeWindow() { return tree().getWnd()->m_hWnd; }
    CRect cellOf(const Object& row, unsigned long column)
    {
        CRect rect;
        tree().getCellRect(rect, row, static_cast<int>(column));
        return rect;
    }

    std::unique_ptr<GridTree> grid;
    CWnd other;
};

} // namespace ctltest
