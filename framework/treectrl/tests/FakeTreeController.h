#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "zfw/ctrl/TreeCtrlController.h"

// A client object of the fake tree: a number.
class FakeRow : public ztk::ref_obj {
public:
    explicit FakeRow(int id_) : id(id_) {}
    int id;
};

// A scripted controller: rows are numbers, children and texts come from tables, every callback
// the control makes is counted.
class FakeTreeController : public Zfw::Ctrl::TreeCtrlController {
public:
    using Object = Zfw::Ctrl::Object;

    Object row(int id)
    {
        auto& slot = rows[id];
        if (!slot)
            slot = Object(new FakeRow(id));
        return slot;
    }
    static int idOf(const Object& object) { return object ? static_cast<FakeRow*>(object.get())->id : 0; }

    // Parent 0 is the top level; ids are never 0.
    void addRows(int parent, std::vector<int> ids)
    {
        for (int id : ids)
            parents[id] = parent;
        auto& list = children[parent];
        list.insert(list.end(), ids.begin(), ids.end());
    }

    void onGetMainEntryParameters(Object object, Zfw::Ctrl::EntryQueryFlag query,
                                  Zfw::Ctrl::MainEntryParameters& params) override
    {
        ++entryQueries;
        int id = idOf(object);
        if (query & Zfw::Ctrl::EntryQueryAppearance) {
            params.hasCheckBox = !noCheckBox.count(id);
            params.imageWithChildren = params.imageWithoutChildren = id % 2;
        }
        if (query & Zfw::Ctrl::EntryQueryCheck)
            params.checkBoxChecked = checked.count(id) != 0;
        if (query & Zfw::Ctrl::EntryQueryChildCount)
            params.childCount = static_cast<unsigned long>(children[id].size());
        if (query & Zfw::Ctrl::EntryQueryChildren)
            for (int child : children[id])
                params.children.push_back(row(child));
        if (query & Zfw::Ctrl::EntryQueryOtherObjects) {
            std::vector<int> path;
            for (int up = parents[id]; up; up = parents[up])
                path.insert(path.begin(), up);
            for (int step : path)
                params.otherObjects.push_back(row(step));
        }
    }

    void onGetMainSubitemParameters(Object object, unsigned long, Zfw::Ctrl::SubitemQueryFlag query,
                                    Zfw::Ctrl::MainSubitemParameters& params) override
    {
        ++cellQueries;
        int id = idOf(object);
        if (query & Zfw::Ctrl::SubitemQueryText) {
            auto text = texts.find(id);
            params.text = Zfw::Ctrl::string(text != texts.end() ? text->second : L"Row " + std::to_wstring(id));
        }
        if (duringCellQuery)
            duringCellQuery(id);
    }

    void onSelChanged() override { ++selChanged; }
    void onOpenChanged(Object object, bool open) override { openChanges.push_back(open ? idOf(object) : -idOf(object)); }
    void onFocusChanged(Object oldRow, unsigned long, Object newRow, unsigned long) override
    {
        focusChanges.push_back({idOf(oldRow), idOf(newRow)});
    }
    void onBeforeDestroying() override { ++beforeDestroying; }
    void onVPosChanged(unsigned long, unsigned long newFirst) override { lastVPos = static_cast<int>(newFirst); }

    std::map<int, Object> rows;
    std::map<int, std::vector<int>> children;
    std::map<int, int> parents;
    std::map<int, std::wstring> texts;
    std::set<int> noCheckBox;
    std::set<int> checked;
    std::function<void(int)> duringCellQuery;
    int entryQueries = 0;
    int cellQueries = 0;
    int selChanged = 0;
    int beforeDestroying = 0;
    int lastVPos = -1;
    std::vector<int> openChanges;
    std::vector<std::pair<int, int>> focusChanges;
};
