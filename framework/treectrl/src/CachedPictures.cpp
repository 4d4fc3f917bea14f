/*
 * Paints small pictures into memory device contexts: dotted lines, plus and minus boxes, and check
 * boxes. The first two kinds are painted in their constructors, with the system colours of that
 * moment. Check boxes take two stages: unsizedCheckBox draws one state at a time into a single
 * shared picture, and sizedCheckBox stretches each state from there into a picture of its own
 * size.
 */
#include "zfw/ctrl/CachedPictures.h"

#include "Resource.h"

namespace Zfw::Ctrl {

// ---- dotted-line patterns

hierarhyLines::hierarhyLines(int height)
    : m_verticalWindow(2, height), m_verticalFace(2, height), m_horizontalWindow(height, 2),
      m_horizontalFace(height, 2)
{
    COLORREF dot = ::GetSysColor(COLOR_BTNSHADOW);
    paint(m_verticalWindow, ::GetSysColor(COLOR_WINDOW), dot);
    paint(m_verticalFace, ::GetSysColor(COLOR_BTNFACE), dot);
    paint(m_horizontalWindow, ::GetSysColor(COLOR_WINDOW), dot);
    paint(m_horizontalFace, ::GetSysColor(COLOR_BTNFACE), dot);
}

// Pixels with an even x + y get the gap colour and the others the dot, so a picture two wide
// starts gap, dot in row 0 and dot, gap in row 1.
void hierarhyLines::paint(MemoryPicture& picture, COLORREF gap, COLORREF dot)
{
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.dc()->SetPixel(x, y, (x + y) % 2 == 0 ? gap : dot);
}

CDC* hierarhyLines::get(bool vertical, bool windowBackground)
{
    if (vertical)
        return windowBackground ? m_verticalWindow.dc() : m_verticalFace.dc();
    return windowBackground ? m_horizontalWindow.dc() : m_horizontalFace.dc();
}

void hierarhyLines::recolorLines(COLORREF color)
{
    // Starting at 0 on even rows and at 1 on odd ones visits just the pixels with an even x + y,
    // which paint gave the gap colour; the dots and both face pictures keep theirs.
    for (MemoryPicture* picture : {&m_verticalWindow, &m_horizontalWindow})
        for (int y = 0; y < picture->height(); ++y)
            for (int x = (y % 2 == 0) ? 0 : 1; x < picture->width(); x += 2)
                picture->dc()->SetPixel(x, y, color);
}

// ---- plus and minus boxes

sizedPlusBox::sizedPlusBox(int size) : m_size(size), m_plus(size, size), m_minus(size, size)
{
    paint(m_plus, true);
    paint(m_minus, false);
}

void sizedPlusBox::paint(MemoryPicture& picture, bool withVerticalBar)
{
    CDC* dc = picture.dc();
    int last = m_size - 1;
    int half = m_size / 2;
    dc->FillSolidRect(0, 0, m_size, m_size, 0xFFFFFF);

    CPen frame(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
    HGDIOBJ previous = dc->SelectObject(frame.GetSafeHandle());
    // LineTo leaves out its end pixel, which the next side then draws as its first.
    dc->MoveTo(0, 0);
    dc->LineTo(last, 0);
    dc->LineTo(last, last);
    dc->LineTo(0, last);
    dc->LineTo(0, 0);

    CPen bar(PS_SOLID, 1, ::GetSysColor(COLOR_WINDOWTEXT));
    dc->SelectObject(bar.GetSafeHandle());
    dc->MoveTo(margin, half);
    dc->LineTo(m_size - margin, half);
    if (withVerticalBar) {
        dc->MoveTo(half, margin);
        dc->LineTo(half, m_size - margin);
    }
    // Both pens are deleted on return, and GDI does not delete a pen that is still selected.
    dc->SelectObject(previous);
}

// ---- check boxes

unsizedCheckBox::unsizedCheckBox() : m_picture(side, side) {}

// Has to run before draw, which does not load the bitmaps itself; repeated calls return at once.
void unsizedCheckBox::load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    m_checked.LoadBitmap(IDB_CHECKBOX_CHECKED);
    m_plain.LoadBitmap(IDB_CHECKBOX_UNCHECKED);
    m_grayed.LoadBitmap(IDB_CHECKBOX_UNCHECKED_GRAYED);
    m_checkedGrayed.LoadBitmap(IDB_CHECKBOX_CHECKED_GRAYED);
}

CDC* unsizedCheckBox::draw(bool checked, bool grayed)
{
    CBitmap& source = checked ? (grayed ? m_checkedGrayed : m_checked) : (grayed ? m_grayed : m_plain);
    ::DrawStateA(m_picture.dc()->GetSafeHdc(), nullptr, nullptr,
                 reinterpret_cast<LPARAM>(static_cast<HBITMAP>(source.GetSafeHandle())), 0, 0, 0, side, side,
                 DST_BITMAP);
    // The next call overwrites this picture, so the caller has to copy it first.
    return m_picture.dc();
}

sizedCheckBox::sizedCheckBox(int size, unsizedCheckBox& source)
{
    for (int checked = 1; checked >= 0; --checked)
        for (int grayed = 1; grayed >= 0; --grayed) {
            auto& picture = m_pictures[index(checked, grayed)];
            picture = std::make_unique<MemoryPicture>(size, size);
            CDC* from = source.draw(checked, grayed);
            picture->dc()->StretchBlt(0, 0, size - 1, size - 1, from, 0, 0, unsizedCheckBox::side,
                                      unsizedCheckBox::side, SRCCOPY);
        }
}

} // namespace Zfw::Ctrl
