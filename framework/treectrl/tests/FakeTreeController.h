/*
 * Plays the controller side of a tree control from tables that a test fills in, looked up by row
 * number or by row and column. Answers are written into the parameter structures passed in, and
 * calls are logged in vectors and counters for the test to compare. The tables are read at call
 * time, so a later change shows at the next query. A null object counts as row 0, which is also
 * the key for the children of the top level.
 */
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

    // Creates the object for a number on first use and returns the same one afterwards, so two
    // lookups of a row give the same pointer. The map keeps a reference to it.
    Object row(int id)
    {
        auto& slot = rows[id];
        if (!slot)
            slot = Object(new FakeRow(id));
        return slot;
    }
    // The cast is unchecked, so a non-null object must be a FakeRow.
    static int idOf(const Object& object) { return object ? static_cast<FakeRow*>(object.get())->id : 0; }

    // Parent 0 is the top level; ids are never 0.
    void addRows(int parent, std::vector<int> ids)
    {
        // The parent is stored for the walk up, the child list for the walk down. A second call
        // for the same parent appends after the earlier children.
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
        // Each group of fields is filled in only when its query bit is set; otherwise it stays as
        // the caller passed it.
        if (query & Zfw::Ctrl::EntryQueryAppearance) {
            params.wholeRow = wholeRows.count(id) != 0;
            params.hasCheckBox = !noCheckBox.count(id);
            // Image 1 for odd rows and 0 for even ones, with or without children.
            params.imageWithChildren = params.imageWithoutChildren = id % 2;
        }
        if (query & Zfw::Ctrl::EntryQueryCheck)
            params.checkBoxChecked = checked.count(id) != 0;
        if (query & Zfw::Ctrl::EntryQueryChildCount)
            params.childCount = static_cast<unsigned long>(children[id].size());
        if (query & Zfw::Ctrl::EntryQueryChildren)
            for (int child : children[id])
                params.children.push_back(row(child));
        // Walks up to the top level and inserts each ancestor in front, so the path runs from the
        // top down to the parent. With 5 under 3 under 1 it grows from 3 to 1, 3; parents[1] is 0
        // and ends the loop. The row itself is left out.
        if (query & Zfw::Ctrl::EntryQueryOtherObjects) {
            std::vector<int> path;
            for (int up = parents[id]; up; up = parents[up])
                path.insert(path.begin(), up);
            for (int step : path)
                params.otherObjects.push_back(row(step));
        }
    }

    void onGetMainSubitemParameters(Object object, unsigned long column, Zfw::Ctrl::SubitemQueryFlag query,
                                    Zfw::Ctrl::MainSubitemParameters& params) override
    {
        ++cellQueries;
        int id = idOf(object);
        if (query & Zfw::Ctrl::SubitemQueryText) {
            // The first source that applies wins: a cell text, then for columns other than 0 a
            // generated one such as R5C2, then the row text, then Row 5. A cell text therefore
            // overrides the row text in column 0 as well.
            auto cell = cellTexts.find({id, static_cast<int>(column)});
            auto text = texts.find(id);
            std::wstring shown = cell != cellTexts.end() ? cell->second
                                 : column != 0           ? L"R" + std::to_wstring(id) + L"C" + std::to_wstring(column)
                                 : text != texts.end()   ? text->second
                                                         : L"Row " + std::to_wstring(id);
            params.text = Zfw::Ctrl::string(shown);
        }
        // Unlike the text and the style, the widget is handed out whatever the query bits are.
        auto widget = widgets.find({id, static_cast<int>(column)});
        if (widget != widgets.end()) {
            params.cellType = Zfw::Ctrl::HandlerCell;
            params.cellHandler = widget->second;
        }
        // 0 means not set, so black cannot be chosen through this field.
        if ((query & Zfw::Ctrl::SubitemQueryStyle) && selectedCellColour)
            params.style.colors[Zfw::Ctrl::SelBackColor] = selectedCellColour;
        // Replaces the whole style, including the selection colour written just above.
        if (auto style = cellStyles.find({id, static_cast<int>(column)});
            style != cellStyles.end() && (query & Zfw::Ctrl::SubitemQueryStyle))
            params.style = style->second;
        // Runs once the answer is complete, so a test can act while the control is still in the
        // middle of its query.
        if (duringCellQuery)
            duringCellQuery(id);
    }

    void onSelChanged() override { ++selChanged; }
    // The sign carries the state: 7 when row 7 opens, -7 when it closes.
    void onOpenChanged(Object object, bool open) override { openChanges.push_back(open ? idOf(object) : -idOf(object)); }
    void onFocusChanged(Object oldRow, unsigned long, Object newRow, unsigned long) override
    {
        focusChanges.push_back({idOf(oldRow), idOf(newRow)});
    }
    void onBeforeDestroying() override { ++beforeDestroying; }
    void onGetHeaderColumns(std::list<ztk::auto_ptr<Zfw::Ctrl::ColumnHdr>>& columns) override
    {
        if (reviseColumns)
            reviseColumns(columns);
    }
    bool onDragColumn(unsigned long dragged, unsigned long target, bool leftSide) override
    {
        drags.push_back({static_cast<int>(dragged), static_cast<int>(target), leftSide ? 1 : 0});
        return allowColumnDrag;
    }
    bool onBeginDragHeaderColumn(unsigned long) override { return allowColumnDrag; }
    bool onColumnWidthIsAboutToChange(unsigned long column, unsigned long width) override
    {
        widthRequests.push_back({static_cast<int>(column), static_cast<int>(width)});
        return allowWidthChange;
    }
    void beginDrag(Zfw::Ctrl::ENUMButton button) override { dragStarts.push_back(static_cast<int>(button)); }
    void onContextMenu(CWnd*, CPoint) override { ++contextMenus; }
    void onCheckBoxClicked(Object object) override { checkClicks.push_back(idOf(object)); }
    bool onMouseClicked(Zfw::Ctrl::ENUMButton button, Object object, unsigned long column) override
    {
        clicks.push_back({static_cast<int>(button), idOf(object), static_cast<int>(column)});
        return true;
    }
    bool onMouseDoubleClicked(Zfw::Ctrl::ENUMButton button, Object object, unsigned long column) override
    {
        doubleClicks.push_back({static_cast<int>(button), idOf(object), static_cast<int>(column)});
        return true;
    }
    bool onBeginEditLabel(Zfw::Ctrl::ELabelEditSource source, Object object, CRect, unsigned long column) override
    {
        // Logged before the answer is chosen, so refused attempts are listed too.
        // defaultEditAnswer takes precedence over allowEdit and passes the question to the base
        // class.
        editStarts.push_back({static_cast<int>(source), idOf(object), static_cast<int>(column)});
        if (defaultEditAnswer)
            return TreeCtrlController::onBeginEditLabel(source, object, CRect(), column);
        return allowEdit;
    }
    bool onEndEditLabel(Object object, Zfw::Ctrl::string text, unsigned long column) override
    {
        // The text is logged even when it is refused. An accepted one goes into cellTexts, so the
        // next text query returns it.
        editEnds.push_back(std::wstring(text.data(), text.size()));
        if (acceptEdit)
            cellTexts[{idOf(object), static_cast<int>(column)}] = std::wstring(text.data(), text.size());
        return acceptEdit;
    }
    void onGetToolTipText(Object object, unsigned long, bool& ownerDraw, Zfw::Ctrl::ToolTipTextParams& params) override
    {
        int id = idOf(object);
        ++toolTipAsks;
        // An owner-drawn tip gets a fixed size of 60 by 30; a text from tipTexts is still set if
        // there is one.
        ownerDraw = ownerDrawnTips.count(id) != 0;
        if (ownerDraw) {
            params.width = 60;
            params.height = 30;
        }
        auto tip = tipTexts.find(id);
        if (tip != tipTexts.end())
            params.text = Zfw::Ctrl::string(tip->second);
        params.bold = boldTips;
    }
    void onDrawToolTip(CDC*, Object object, unsigned long) override { tipDrawings.push_back(idOf(object)); }
    void onVPosChanged(unsigned long, unsigned long newFirst) override { lastVPos = static_cast<int>(newFirst); }
    ztk::auto_ptr<ztk::iprofile> onGetCtrlProfile() override
    {
        ++profileRequests;
        return profile;
    }

    std::map<int, Object> rows;
    std::map<int, std::vector<int>> children;
    std::map<int, int> parents;
    std::map<int, std::wstring> texts;
    std::map<std::pair<int, int>, std::wstring> cellTexts; // (row, column id)
    std::map<std::pair<int, int>, Zfw::Ctrl::CellStyle> cellStyles; // (row, column id)
    std::set<int> wholeRows;
    std::map<int, std::wstring> tipTexts;
    std::set<int> ownerDrawnTips;
    bool boldTips = false;
    int toolTipAsks = 0;
    std::vector<int> tipDrawings;
    // Plain pointers without a reference: the test must keep a handler alive for as long as it can
    // be looked up here.
    std::map<std::pair<int, int>, Zfw::Ctrl::ICellHandler*> widgets; // (row, column id)
    COLORREF selectedCellColour = 0;
    std::function<void(std::list<ztk::auto_ptr<Zfw::Ctrl::ColumnHdr>>&)> reviseColumns;
    bool allowColumnDrag = true;
    bool allowWidthChange = true;
    bool allowEdit = true;
    bool defaultEditAnswer = false;
    bool acceptEdit = true;
    std::vector<std::vector<int>> drags;
    std::vector<std::pair<int, int>> widthRequests;
    std::vector<int> dragStarts;
    int contextMenus = 0;
    std::vector<int> checkClicks;
    std::vector<std::vector<int>> clicks;
    std::vector<std::vector<int>> doubleClicks;
    std::vector<std::vector<int>> editStarts;
    std::vector<std::wstring> editEnds;
    std::set<int> noCheckBox;
    std::set<int> checked;
    std::function<void(int)> duringCellQuery;
    int entryQueries = 0;
    int cellQueries = 0;
    int selChanged = 0;
    int beforeDestroying = 0;
    // Stays at -1 until the first onVPosChanged call.
    int lastVPos = -1;
    ztk::auto_ptr<ztk::iprofile> profile;
    int profileRequests = 0;
    std::vector<int> openChanges;
    std::vector<std::pair<int, int>> focusChanges;
};
