/*
 * Updates a rubber-band selection when its rectangle changes, touching only the area that differs.
 * Each axis is classified by how its edges moved, and the two codes decide which strips left the
 * old rectangle and which joined the new one. correct then asks the host for the rows under each
 * strip and switches rows or cells whose membership really changed.
 */
#include "zfw/ctrl/CorrectRectSelection.h"

#include <algorithm>

namespace Zfw::Ctrl {

// Returns 7 for no change, 1 or 3 when only the end grew or shrank, 2 or 4 when only the start
// grew or shrank, 5 when the new interval starts at the old end, and 6 for the rest.
int intervalChange(unsigned long os, unsigned long oe, unsigned long ns, unsigned long ne)
{
    if (ns == os && ne == oe)
        return 7;
    if (ns == os)
        return ne > oe ? 1 : 3;
    if (ne == oe)
        return ns < os ? 2 : 4;
    return ns == oe ? 5 : 6;
}

namespace {

bool grows(int code) { return code == 1 || code == 2; }

// The band between the old and new edge on one axis: [from, to] for the given code.
std::pair<long, long> band(int code, long os, long oe, long ns, long ne)
{
    // Both ends are inclusive, hence the steps of one. Old 10..20 and new 10..30 is code 1 and
    // gives 21..30; old 10..20 and new 15..20 is code 4 and gives 10..14.
    switch (code) {
    case 1:
        return {oe + 1, ne};
    case 2:
        return {ns, os - 1};
    case 3:
        return {ne + 1, oe};
    default:
        return {os, ns - 1};
    }
}

} // namespace

std::vector<RectStrip> rectSelectionStrips(const RECT& o, const RECT& n, int& caseCode)
{
    auto u = [](long v) { return static_cast<unsigned long>(v); };
    int h = intervalChange(u(o.left), u(o.right), u(n.left), u(n.right));
    int v = intervalChange(u(o.top), u(o.bottom), u(n.top), u(n.bottom));
    // The tens digit is the vertical code and the ones digit the horizontal one: a right edge that
    // grew with unchanged rows gives 71, and 77 means nothing moved.
    caseCode = h + 10 * v;
    std::vector<RectStrip> strips;
    if (caseCode == 77)
        return strips;
    // With both edges moved on an axis there is no single band, so the whole old rectangle leaves
    // and the whole new one joins. The overlap is sorted out in correct, which compares each row
    // or cell with both rectangles.
    if (h >= 5 && h <= 6 || v >= 5 && v <= 6) {
        strips.push_back(RectStrip{o, false});
        strips.push_back(RectStrip{n, true});
        return strips;
    }
    if (h == 7 || v == 7) {
        RectStrip strip;
        if (v == 7) {
            auto [from, to] = band(h, o.left, o.right, n.left, n.right);
            strip.rect = RECT{from, o.top, to, o.bottom};
            strip.join = grows(h);
        } else {
            auto [from, to] = band(v, o.top, o.bottom, n.top, n.bottom);
            strip.rect = RECT{o.left, from, o.right, to};
            strip.join = grows(v);
        }
        strips.push_back(strip);
        return strips;
    }
    // One edge moved on each axis: a column band over the common rows and a row band over
    // the full width of its own rectangle.
    auto [left, right] = band(h, o.left, o.right, n.left, n.right);
    long commonTop = std::max(o.top, n.top), commonBottom = std::min(o.bottom, n.bottom);
    strips.push_back(RectStrip{RECT{left, commonTop, right, commonBottom}, grows(h)});
    auto [top, bottom] = band(v, o.top, o.bottom, n.top, n.bottom);
    // A row band that joins lies in the new rectangle, one that leaves lies in the old. Growing
    // from 0..10 to 0..20 on both axes gives columns 11..20 over rows 0..10, then columns 0..20
    // over rows 11..20, with no overlap.
    const RECT& own = grows(v) ? n : o;
    strips.push_back(RectStrip{RECT{own.left, top, own.right, bottom}, grows(v)});
    return strips;
}

bool CorrectRectSelection::rowMeets(const BandRow& row, const RECT& rect) const
{
    return row.bottom >= rect.top && row.top <= rect.bottom && row.right >= rect.left && row.left <= rect.right;
}

std::vector<int> CorrectRectSelection::columnsMeeting(const BandRow& row, const RECT& rect,
                                                      const std::vector<std::pair<int, int>>& spans) const
{
    std::vector<int> columns;
    if (row.bottom < rect.top || row.top > rect.bottom)
        return columns;
    // A whole-row entry counts as a single cell, column 0, hit anywhere between the first span's
    // left and the last span's right. This relies on the spans running from left to right.
    if (row.wholeRow) {
        if (!spans.empty() && spans.back().second >= rect.left && spans.front().first <= rect.right)
            columns.push_back(0);
        return columns;
    }
    for (int i = 0; i < static_cast<int>(spans.size()); ++i)
        if (spans[static_cast<size_t>(i)].second >= rect.left && spans[static_cast<size_t>(i)].first <= rect.right)
            columns.push_back(i);
    return columns;
}

bool CorrectRectSelection::correct(const RECT& newRect, const RECT& oldRect)
{
    std::vector<RectStrip> strips = rectSelectionStrips(oldRect, newRect, m_lastCase);
    if (strips.empty() || !m_host)
        return false;
    bool cells = m_host->cellSelection();
    std::vector<std::pair<int, int>> spans = cells ? m_host->columnSpans() : std::vector<std::pair<int, int>>();
    // Leave strips first, then join strips: a cell in both ends selected.
    for (bool join : {false, true})
        for (const RectStrip& strip : strips) {
            if (strip.join != join)
                continue;
            for (const BandRow& row : m_host->rowsMeeting(strip.rect.top, strip.rect.bottom)) {
                if (!cells) {
                    if (!rowMeets(row, strip.rect))
                        continue;
                    // A row can touch a strip without changing sides. If the bottom edge moves
                    // from 10 to 15, a row at 8..20 meets the strip 11..15 but was already in the
                    // old rectangle, so it is left alone.
                    bool inNew = rowMeets(row, newRect), inOld = rowMeets(row, oldRect);
                    if (join && inNew && !inOld)
                        m_host->setRowSelected(row.entry, true);
                    else if (!join && inOld && !inNew)
                        m_host->setRowSelected(row.entry, false);
                    continue;
                }
                std::vector<int> inNew = columnsMeeting(row, newRect, spans);
                std::vector<int> inOld = columnsMeeting(row, oldRect, spans);
                for (int column : columnsMeeting(row, strip.rect, spans)) {
                    bool nowIn = std::count(inNew.begin(), inNew.end(), column) != 0;
                    bool wasIn = std::count(inOld.begin(), inOld.end(), column) != 0;
                    if (join && nowIn && !wasIn)
                        m_host->setCellSelected(row.entry, column, true);
                    else if (!join && wasIn && !nowIn)
                        m_host->setCellSelected(row.entry, column, false);
                }
            }
        }
    return true;
}

} // namespace Zfw::Ctrl
