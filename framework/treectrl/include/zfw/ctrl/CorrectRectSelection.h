#pragma once

#include <utility>
#include <vector>

#include "zfw/ctrl/MfcTypes.h"
#include "zfw/ctrl/TreeCtrlApi.h"

namespace Zfw::Ctrl {

class Entry;

// A band of a rubber-band move whose rows or cells come into the covered area (join) or drop
// out of it (leave). Rectangles in content pixels, all edges inclusive.
struct RectStrip {
    RECT rect{};
    bool join = false;
};

// The relation of a new interval to the old one: 1 grown at the end, 2 grown at the start,
// 3 shrunk at the end, 4 shrunk at the start, 5 flipped over the anchor, 6 both ends moved,
// 7 unchanged.
ZFW_TREECTRL_API int intervalChange(unsigned long oldStart, unsigned long oldEnd, unsigned long newStart,
                                    unsigned long newEnd);
// At most two strips that cover the symmetric difference of the two rectangles; caseCode gets
// the horizontal code + 10 x the vertical code (77: nothing changed, no strips).
ZFW_TREECTRL_API std::vector<RectStrip> rectSelectionStrips(const RECT& oldRect, const RECT& newRect, int& caseCode);

// A row as the rubber band sees it: its lines (content y) and its label extent (content x).
struct BandRow {
    Entry* entry = nullptr;
    int top = 0;
    int bottom = 0;
    int left = 0;
    int right = 0;
    bool wholeRow = false;
};

// What the corrector needs of the control: rows by position, columns and the selection.
class RectSelectionHost {
public:
    virtual ~RectSelectionHost() = default;
    // The rows whose lines meet [top, bottom], in display order; a bottom beyond the last row
    // ends at the last row.
    virtual std::vector<BandRow> rowsMeeting(int top, int bottom) = 0;
    virtual bool cellSelection() const = 0;
    // Left and right (content x) of every column in display order.
    virtual std::vector<std::pair<int, int>> columnSpans() = 0;
    virtual void setRowSelected(Entry* row, bool selected) = 0;
    virtual void setCellSelected(Entry* row, int column, bool selected) = 0;
};

// Applies a rubber-band move as the difference between the rectangle before and after it:
// only the rows or cells of the changed strips are selected or deselected.
class ZFW_TREECTRL_API CorrectRectSelection {
public:
    void bind(RectSelectionHost* host) { m_host = host; }
    // False when nothing changed (case 77).
    bool correct(const RECT& newRect, const RECT& oldRect);
    int lastCase() const { return m_lastCase; }

private:
    bool rowMeets(const BandRow& row, const RECT& rect) const;
    std::vector<int> columnsMeeting(const BandRow& row, const RECT& rect, const std::vector<std::pair<int, int>>& spans) const;

    RectSelectionHost* m_host = nullptr;
    int m_lastCase = 0;
};

} // namespace Zfw::Ctrl
