#pragma once

#include <memory>

#include "zfw/ctrl/MemoryPicture.h"

namespace Zfw::Ctrl {

// Checkerboard patterns of line height H, the sources of the dotted hierarchy lines: gap pixels
// (x + y even) in the background, dots (odd) in COLOR_BTNSHADOW.
class ZFW_TREECTRL_API hierarhyLines {
public:
    explicit hierarhyLines(int height);
    virtual ~hierarhyLines() = default;

    CDC* get(bool vertical, bool windowBackground);
    // Gives the gaps of the two window pictures the colour.
    void recolorLines(COLORREF color);

private:
    static void paint(MemoryPicture& picture, COLORREF gap, COLORREF dot);

    MemoryPicture m_verticalWindow;
    MemoryPicture m_verticalFace;
    MemoryPicture m_horizontalWindow;
    MemoryPicture m_horizontalFace;
};

// The plus (collapsed) and minus (expanded) boxes of one size.
class ZFW_TREECTRL_API sizedPlusBox {
public:
    static constexpr int margin = 2;

    explicit sizedPlusBox(int size);
    virtual ~sizedPlusBox() = default;

    CDC* get(bool collapsed) { return collapsed ? m_plus.dc() : m_minus.dc(); }

private:
    void paint(MemoryPicture& picture, bool withVerticalBar);

    int m_size;
    MemoryPicture m_plus;
    MemoryPicture m_minus;
};

// The four 15 x 15 check-box pictures of the library's resources and the picture they are
// drawn into.
class ZFW_TREECTRL_API unsizedCheckBox {
public:
    static constexpr int side = 15;

    unsizedCheckBox();
    virtual ~unsizedCheckBox() = default;

    // Once: the bitmaps 2008, 2010, 2011 and 2012 of the current resource module.
    void load();
    bool isLoaded() const { return m_loaded; }
    // Draws the state's picture and returns the DC that holds it.
    CDC* draw(bool checked, bool grayed);

private:
    bool m_loaded = false;
    MemoryPicture m_picture;
    CBitmap m_checkedGrayed;
    CBitmap m_checked;
    CBitmap m_grayed;
    CBitmap m_plain;
};

// The check boxes of one size: the source pictures stretched onto the top-left
// (size - 1) x (size - 1) of each bitmap.
class ZFW_TREECTRL_API sizedCheckBox {
public:
    sizedCheckBox(int size, unsizedCheckBox& source);
    virtual ~sizedCheckBox() = default;

    CDC* get(bool checked, bool grayed) { return m_pictures[index(checked, grayed)]->dc(); }

private:
    // (true, true), (true, false), (false, true), (false, false).
    static int index(bool checked, bool grayed) { return (checked ? 0 : 2) + (grayed ? 0 : 1); }

    std::unique_ptr<MemoryPicture> m_pictures[4];
};

} // namespace Zfw::Ctrl
