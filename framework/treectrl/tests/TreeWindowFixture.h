#pragma once

// The control window under Xvfb over a scripted controller: one host window per program,
// a fresh panel and control per test.
#include <gtest/gtest.h>

#include <memory>

#include "Artifact.h"
#include "FakeTreeController.h"
#include "Screenshot.h"
#include "zfw/ctrl/TreeCtrlImp.h"

#include <afxcmn.h>
#include <commctrl.h>

using namespace Zfw::Ctrl;

inline void pump()
{
    for (int round = 0; round < 4; ++round) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

// One visible host window for the whole program: hiding one takes long under Xvfb.
inline CWnd& host()
{
    static CWnd* window = [] {
        auto* made = new CWnd;
        made->CreateEx(0, nullptr, "tree host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 360, 300, nullptr, nullptr);
        return made;
    }();
    return *window;
}

class TreeWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Scroll messages count as the mouse's while the cursor is over the rows; another
        // program's test may have left it anywhere on the shared display.
        SetCursorPos(1200, 1000);
        panel.CreateEx(0, nullptr, "panel", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 320, 240), &host(),
                       1);
        controller = std::make_unique<FakeTreeController>();
        ASSERT_TRUE(control().create(WS_VISIBLE, CRect(0, 0, 300, 220), &panel, 100, true, nullptr));
        control().setLineHeight(17);
    }

    void TearDown() override
    {
        controller.reset();
        panel.DestroyWindow();
        pump();
    }

    TreeCtrl& control() { return controller->getTreeCtrl(); }
    TreeCtrlImp& imp() { return dynamic_cast<TreeCtrlImp&>(controller->getTreeCtrl()); }
    TreeCtrlViewPort& view() { return imp().viewPort(); }
    Entry* entry(int id) { return imp().model().findEntry(controller->row(id)); }
    Object row(int id) { return controller->row(id); }
    COLORREF pixel(int x, int y) { return GetPixel(view().rowImageDC(), x, y); }

    void load(int count)
    {
        std::vector<int> ids;
        for (int id = 1; id <= count; ++id)
            ids.push_back(id);
        controller->addRows(0, ids);
        control().reload();
        pump();
    }

    std::vector<int> displayOrder()
    {
        std::vector<int> ids;
        for (Entry* e : imp().model().visibleEntries())
            ids.push_back(FakeTreeController::idOf(e->getObject()));
        return ids;
    }

    CWnd panel;
    std::unique_ptr<FakeTreeController> controller;
};

