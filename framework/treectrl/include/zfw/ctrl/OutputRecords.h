#pragma once

#include <list>
#include <vector>

#include "zfw/ctrl/Parameters.h"

namespace Zfw::Ctrl {

class Entry;

// One piece of a painted line, pointing into the cell's text (three make a ClipOutput).
struct TextFragment {
    bool visible = false;
    const wchar_t* chars = nullptr;
    int length = 0;
    int offsetX = 0;
    int widthPx = 0;
    int firstGlyph = 0;
    int lastGlyph = 0;
};

// The same piece kept in a line record, with its own copy of the characters.
struct StoredTextFragment {
    StoredTextFragment() = default;
    explicit StoredTextFragment(const TextFragment& fragment);

    string chars;
    bool visible = false;
    int offsetX = 0;
    int widthPx = 0;
    int firstGlyph = 0;
    int lastGlyph = 0;
};

// A line cut to its width: (whole), (head, dots), (head, dots, tail) or (dots, tail).
struct ClipOutput {
    TextFragment fragments[3];
};

class ZFW_TREECTRL_API SubitemSubstringOutputData : public ztk::ref_obj {
public:
    SubitemSubstringOutputData(int column_, int line_) : column(column_), line(line_) {}
    void storeFragments(const ClipOutput& clip);

    int column;
    int line;
    StoredTextFragment fragments[3];
    int left = 1;
    int right = -1;
};

class ZFW_TREECTRL_API CellOutputData : public ztk::ref_obj {
public:
    CellOutputData(int column_, bool selected_) : column(column_), selected(selected_) {}

    int column;
    std::vector<ztk::auto_ptr<SubitemSubstringOutputData>> lines;
    bool selected;
};

class ZFW_TREECTRL_API EntryOutputData : public ztk::ref_obj {
public:
    EntryOutputData(int centreY_, int rowTop_, int rowBottom_)
        : centreY(centreY_), rowTop(rowTop_), rowBottom(rowBottom_)
    {
    }

    std::vector<ztk::auto_ptr<CellOutputData>> cells;
    Entry* entry = nullptr;
    // Kinds 4 and 5 start as the active selection's colours.
    COLORREF colors[ColorKindCount] = {0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF};
    bool rowSelected = false;
    int highlightLeft = 1;
    int highlightTop = 1;
    int highlightRight = -1;
    int highlightBottom = -1;
    int textLeft = 0;
    int focusRight = 0;
    int centreY;
    int rowTop;
    int rowBottom;
};

class ZFW_TREECTRL_API ViewOutputData : public ztk::ref_obj {
public:
    std::list<ztk::auto_ptr<EntryOutputData>> entries;
    // The widest highlightRight of the pass.
    int maxTextWidth() const;
};

// A header column of the view port.
class ZFW_TREECTRL_API RealColumn : public ColumnHdr {
public:
    RealColumn(const string& title_, int width_, int identifier_, bool flag_ = false)
        : ColumnHdr(title_, width_, identifier_, flag_)
    {
    }

    bool selected = false;
};

} // namespace Zfw::Ctrl
