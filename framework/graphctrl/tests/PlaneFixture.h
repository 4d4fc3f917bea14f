/*
 * Gives the block-diagram tests a bitmap to draw on and builders for the items they check. Canvas
 * holds a memory DC and its bitmap; a test draws through dc() and reads pixels back with at() or
 * anyInk(). makeEntry and makeLine register no bindings, so a test that needs one registers it
 * with the document, using the port number from addPortAt. chainOf and text turn a line into a
 * string that is easy to compare.
 */
#pragma once

// Helpers for the block-diagram tests: a memory canvas, a document with a recording
// controller, and short ways to make entries, ports and connections.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Printers.h"
#include "zfw/graph/plane/LibConnection.h"
#include "zfw/graph/plane/LibDoc.h"
#include "zfw/graph/plane/LibEntry.h"

using namespace Zfw::Graph;
using namespace Zfw::Graph::PlaneCtrl;

// A white 32-bit picture to draw items on.
class Canvas {
public:
    Canvas(int width, int height) : m_width(width), m_height(height)
    {
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        m_dc = CreateCompatibleDC(nullptr);
        m_bitmap = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, nullptr, nullptr, 0);
        // The DC's former bitmap is kept so that the destructor can put it back.
        m_old = SelectObject(m_dc, m_bitmap);
        RECT all{0, 0, width, height};
        FillRect(m_dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        m_cdc.Attach(m_dc);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    ~Canvas()
    {
        // Detach comes first because the CDC destructor would otherwise delete the handle a second
        // time. The bitmap is deselected before it is deleted, since GDI does not delete a bitmap
        // that is still selected.
        m_cdc.Detach();
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    CDC* dc() { return &m_cdc; }
    // Outside the bitmap GetPixel returns CLR_INVALID, which is not white, so anyInk reports ink
    // for a rectangle that leaves the canvas.
    COLORREF at(int x, int y) const { return GetPixel(m_dc, x, y); }
    bool isWhite(int x, int y) const { return at(x, y) == RGB(255, 255, 255); }
    // Whether any pixel of the rectangle (edges included) is not white.
    bool anyInk(int left, int top, int right, int bottom) const
    {
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                if (!isWhite(x, y))
                    return true;
        return false;
    }

private:
    int m_width, m_height;
    HDC m_dc;
    HBITMAP m_bitmap;
    HGDIOBJ m_old;
    CDC m_cdc;
};

inline ztk::auto_ptr<LibEntry> makeEntry(IDocForEntry* doc, CPoint place, CSize size, bool determined = false)
{
    ztk::auto_ptr<LibEntry> entry(new LibEntry(doc, 0));
    LibChipInfo chip;
    chip.name = string(std::wstring(L"chip"));
    // Both sizes are equal, so opening or closing the entry does not change the size given here.
    chip.openedSizeX = chip.closedSizeX = size.cx;
    chip.openedSizeY = chip.closedSizeY = size.cy;
    chip.determinedPorts = determined;
    entry->setChipInfo(chip);
    entry->setPlace_VC(place);
    return entry;
}

inline unsigned long addPortAt(const ztk::auto_ptr<LibEntry>& entry, CPoint place_EC,
                               PortDirection direction = DirectionBoth, LibPortType type = 0)
{
    unsigned long number = 0;
    entry->addPort(entry->convertECtoVC(place_EC), type, direction, number);
    return number;
}

inline ztk::auto_ptr<LibConnection> makeLine(IDocForConnection* doc, std::vector<CPoint> points)
{
    ztk::auto_ptr<LibConnection> line(new LibConnection(doc, {}, 0, {}, 0, 1));
    for (const CPoint& p : points)
        line->addPoint(p);
    return line;
}

inline PointList chainOf(LibConnection& line)
{
    PointList points;
    line.getFullChain(points);
    return points;
}

inline std::string text(const PointList& points)
{
    std::string out;
    for (const CPoint& p : points)
        out += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    return out;
}
