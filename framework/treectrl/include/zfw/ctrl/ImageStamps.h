#pragma once

#include "zfw/ctrl/TreeCtrlApi.h"

#include <windows.h>
#include <commctrl.h>

#include <map>
#include <memory>

namespace Zfw::Ctrl {

// The images of one image list, each drawn once into bitmaps of its own, so that drawing a
// row's image is one or two blits: under Wine an image-list draw costs about 0.3 ms, a page
// of rows 10-15 ms. What a blit draws is what ImageList_DrawIndirect draws with ILD_NORMAL and
// the default colours; an image whose pixels carry alpha is drawn through the list. The stamps are made again when the list, its image count, image size or background
// colour change; an image replaced in place is seen once the list is attached again (clear).
class ZFW_TREECTRL_API ImageStamps {
public:
    ImageStamps();
    ImageStamps(const ImageStamps&) = delete;
    ImageStamps& operator=(const ImageStamps&) = delete;
    ~ImageStamps();

    // The part (sourceX, sourceY, width, height) of the list's image `index` at (x, y) of dc.
    void draw(HIMAGELIST images, int index, HDC dc, int x, int y, int width, int height, int sourceX, int sourceY);
    void clear();
    // The number of images drawn into stamps since the last clear.
    int stampsMade() const { return m_made; }

private:
    struct Stamp;

    // False when the list is to be drawn through itself.
    bool prepare(HIMAGELIST images);
    const Stamp* stamp(HIMAGELIST images, int index);

    HIMAGELIST m_list = nullptr;
    int m_count = -1;
    int m_width = 0;
    int m_height = 0;
    COLORREF m_background = CLR_NONE;
    bool m_throughList = true;
    bool m_masked = false;
    // 32 bits a pixel: an image whose pixels carry alpha is drawn through the list.
    bool m_deep = false;
    int m_made = 0;
    std::map<int, std::unique_ptr<Stamp>> m_stamps;
};

} // namespace Zfw::Ctrl
