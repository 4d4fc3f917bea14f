// A small host of the register grid for the tests: its own headers and collection, a project
// kept in the Global Interface Table for the grid's worker, and counts of what the grid told it.
#pragma once

#include <afxwin.h>

#include "grid/RegistersCtrl.h"

#include <chrono>
#include <kcl/GIT_Ptr.h>

#include <atomic>

namespace gridtest {

using KavrelCtrls::ColumnHeader;
using Zfw::Ctrl::Object;

// The grid calls back into this class through the overrides below, which answer from plain public
// members, so a test can set or inspect them directly.
class GridHost : public KavrelCtrls::RegistersCtrl {
public:
    // Default member initializers run before this body, so `columnCounter` is already 0 and the
    // six headers get the ids 0 to 5 in the listed order. Only "Name" starts with N and is given
    // 160, the others 90.
    GridHost()
    {
        for (const char* name : {"Name", "Address", "Bitfield", "BitSize", "Value", "SavedValue"})
            headers.push_back(ztk::auto_ptr<ColumnHeader>(new ColumnHeader(name, name[0] == 'N' ? 160 : 90, nextColumnId())));
    }
    // Stops the tasks while the members and overrides still exist. By the time the base destructor
    // runs, `project` and the counters are already gone.
    ~GridHost() override { getTaskGroup().stop(); }

    void markModified(bool) override { ++modified; }
    int nextColumnId() override { return columnCounter++; }
    void getProject(IKV_Project** out) override
    {
        // The table hands over one reference with each fetch, and it passes on to the caller.
        ++projectCalls;
        *out = project.get();
    }
    const Headers& getHeaders() const override { return headers; }
    Headers& getHeaders() override { return headers; }
    const KavrelCtrls::RegisterEntryCollection& getCollection() const override { return collection; }
    KavrelCtrls::RegisterEntryCollection& getCollection() override { return collection; }
    Components& getComponents() override { return components; }
    void mergeComponents(const Components& more) override { components.insert(more.begin(), more.end()); }
    bool isHighlightDifference() override { return highlight; }
    void setHighlightDifference(bool on) override { highlight = on; }
    bool isEditable() override { return true; }
    void showRegistersInCategory() override {}

    unsigned long columnOf(const char* name) const
    {
        for (const auto& header : headers)
            if (header->name == name)
                return static_cast<unsigned long>(header->columnId);
        // No id handed out by the counter comes near this value, so it marks an unknown column.
        return ~0ul;
    }

    using RegistersCtrl::addEntryHandlers;
    using RegistersCtrl::editSelectionValue;
    using RegistersCtrl::findHeader;

    Headers headers;
    KavrelCtrls::RegisterEntryCollection collection;
    Components components;
    kcl::GIT_Ptr<IKV_Project> project;
    bool highlight = false;
    int columnCounter = 0;
    // Atomic, so a count may be raised on the worker's thread while the test reads it.
    std::atomic<int> modified{0};
    std::atomic<int> projectCalls{0};
};

// Every message waiting now.
inline void dispatchPending()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // As MFC's pump: the windows (the tree-list, its controller) see keys first.
        if (CWnd::WalkPreTranslateTree(nullptr, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// Each round waits at most 5 ms for new input, so an idle call takes about 15 ms. Messages that
// arrive during the last wait stay queued for the next call.
inline void pump()
{
    for (int round = 0; round < 3; ++round) {
        dispatchPending();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

template <class Done>
bool waitFor(Done done, int milliseconds = 20000)
{
    // The condition is tested before the deadline, so one already met returns without pumping, and
    // one met during the last pump still counts.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        pump();
    }
    return true;
}

} // namespace gridtest
