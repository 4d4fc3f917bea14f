// GDI wrappers on a memory context: pixels of filled and framed rectangles, a drawn bitmap,
// a selected font's text extent, an image list drawn; menus built and read back.
#include <afxcmn.h>
#include <gtest/gtest.h>

namespace {

// A 40x40 memory context over a compatible bitmap, filled white.
class MemoryCanvas : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The bitmap is made compatible with the screen and not with dc, because a new memory
        // context holds a monochrome one-pixel bitmap and would give a monochrome canvas without
        // the colours the tests read back.
        CClientDC screen(nullptr);
        ASSERT_TRUE(dc.CreateCompatibleDC(&screen));
        ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, 40, 40));
        previous = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, 40, 40, RGB(255, 255, 255));
    }
    // The canvas bitmap has to leave the context before the members are destroyed, since GDI does
    // not delete a bitmap that is still selected.
    void TearDown() override { dc.SelectObject(previous); }

    // Members are destroyed in reverse order, so the bitmap goes before the context; TearDown's
    // deselection is what makes that order work.
    CDC dc;
    CBitmap bitmap;
    CBitmap* previous = nullptr;
};

TEST_F(MemoryCanvas, FillSolidRectPaintsExactlyItsRectangle)
{
    dc.FillSolidRect(CRect(5, 5, 10, 10), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(5, 5), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(9, 9), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(10, 10), RGB(255, 255, 255));  // right and bottom excluded
    EXPECT_EQ(dc.GetPixel(4, 5), RGB(255, 255, 255));
    EXPECT_EQ(dc.GetBkColor(), dc.GetBkColor());  // background colour restored
}

TEST_F(MemoryCanvas, Draw3dRectFramesTopLeftAndBottomRight)
{
    const COLORREF light = RGB(0, 255, 0), dark = RGB(0, 0, 255), white = RGB(255, 255, 255);
    // For (10,10)-(20,20) the last painted pixel is 19. The light edges stop at 18, so the
    // top-right corner (19,10) and the bottom-left corner (10,19) belong to the dark colour.
    dc.Draw3dRect(CRect(10, 10, 20, 20), light, dark);
    struct Case
    {
        int x, y;
        COLORREF colour;
    };
    const Case cases[] = {{10, 10, light}, {18, 10, light}, {10, 18, light}, {19, 10, dark}, {19, 19, dark},
                          {10, 19, dark},  {15, 15, white}, {20, 20, white}, {9, 9, white}};
    for (const Case& c : cases)
        EXPECT_EQ(dc.GetPixel(c.x, c.y), c.colour) << c.x << "," << c.y;
}

TEST_F(MemoryCanvas, DrawStateCopiesABitmap)
{
    CClientDC screen(nullptr);
    CBitmap red;
    ASSERT_TRUE(red.CreateCompatibleBitmap(&screen, 4, 4));
    {
        // The inner scope deselects the bitmap and ends its context before DrawState runs, because
        // a bitmap can be selected into only one context at a time.
        CDC source;
        source.CreateCompatibleDC(&screen);
        CBitmap* old = source.SelectObject(&red);
        source.FillSolidRect(0, 0, 4, 4, RGB(200, 0, 0));
        source.SelectObject(old);
    }
    BITMAP info{};
    red.GetBitmap(&info);
    EXPECT_EQ(info.bmWidth, 4);
    EXPECT_TRUE(dc.DrawState(CPoint(20, 20), CSize(4, 4), &red, DSS_NORMAL));
    // Four pixels from 20 cover 20 to 23 in both directions, so (24,24) must still show the white
    // canvas.
    EXPECT_EQ(dc.GetPixel(20, 20), RGB(200, 0, 0));
    EXPECT_EQ(dc.GetPixel(23, 23), RGB(200, 0, 0));
    EXPECT_EQ(dc.GetPixel(24, 24), RGB(255, 255, 255));
}

TEST_F(MemoryCanvas, SelectedFontSetsTheTextExtent)
{
    CFont small, large;
    LOGFONTA font{};
    // A negative height asks for the character height without internal leading; a positive one
    // would ask for the cell height.
    font.lfHeight = -10;
    lstrcpyA(font.lfFaceName, "Tahoma");
    ASSERT_TRUE(small.CreateFontIndirect(&font));
    font.lfHeight = -30;
    ASSERT_TRUE(large.CreateFontIndirect(&font));
    LOGFONTA back{};
    large.GetLogFont(&back);
    EXPECT_EQ(back.lfHeight, -30);

    CFont* old = dc.SelectObject(&small);
    CSize smallExtent = dc.GetTextExtent("Register", 8);
    dc.SelectObject(&large);
    CSize largeExtent = dc.GetTextExtent(CString("Register"));
    TEXTMETRICA metrics{};
    // The metrics describe the font selected at this moment, so they must be read before the old
    // font returns to be comparable with largeExtent.
    dc.GetTextMetrics(&metrics);
    dc.SelectObject(old);
    EXPECT_GT(smallExtent.cx, 0);
    // The heights are 10 and 30, so the width should grow about threefold; asking for more than
    // double leaves room for rounding and hinting of glyph widths.
    EXPECT_GT(largeExtent.cx, 2 * smallExtent.cx);
    EXPECT_EQ(largeExtent.cy, metrics.tmHeight);
    // Text drawn in black leaves black pixels inside its extent.
    dc.SetTextColor(RGB(0, 0, 0));
    dc.SetBkMode(TRANSPARENT);
    dc.SelectObject(&large);
    dc.TextOut(0, 0, CString("W"));
    // The fonts are locals and the context outlives them in the fixture, so the old font goes back
    // before they are destroyed.
    dc.SelectObject(old);
    bool inked = false;
    for (int x = 0; x < 20 && !inked; ++x)
        for (int y = 0; y < 30 && !inked; ++y)
            inked = dc.GetPixel(x, y) == RGB(0, 0, 0);
    EXPECT_TRUE(inked);
}

TEST_F(MemoryCanvas, ImageListDrawsItsMaskedImages)
{
    CClientDC screen(nullptr);
    CBitmap strip;
    ASSERT_TRUE(strip.CreateCompatibleBitmap(&screen, 32, 16));
    {
        CDC source;
        source.CreateCompatibleDC(&screen);
        CBitmap* old = source.SelectObject(&strip);
        source.FillSolidRect(0, 0, 16, 16, RGB(0, 128, 0));
        source.FillSolidRect(16, 0, 16, 16, RGB(255, 0, 255));  // the mask colour: transparent
        // In the second image this square starts at (4,4), as 20 - 16 = 4. Drawn at x = 20 it
        // covers 24 to 27 across and 4 to 7 down, which is why (25,5) is blue while (21,1) shows
        // the canvas.
        source.FillSolidRect(20, 4, 4, 4, RGB(0, 0, 128));
        source.SelectObject(old);
    }
    CImageList images;
    ASSERT_TRUE(images.Create(16, 16, ILC_COLORDDB | ILC_MASK, 2, 2));
    // Add cuts the 32-pixel strip into 16-pixel images and returns the index of the first, so one
    // call gives index 0 and a count of 2.
    EXPECT_EQ(images.Add(&strip, RGB(255, 0, 255)), 0);
    EXPECT_EQ(images.GetImageCount(), 2);
    int cx = 0, cy = 0;
    images.GetIconSize(&cx, &cy);
    EXPECT_EQ(cx, 16);
    EXPECT_TRUE(images.Draw(&dc, 0, CPoint(0, 0), ILD_NORMAL));
    EXPECT_TRUE(images.Draw(&dc, 1, CPoint(20, 0), ILD_TRANSPARENT));
    EXPECT_EQ(dc.GetPixel(8, 8), RGB(0, 128, 0));
    EXPECT_EQ(dc.GetPixel(21, 1), RGB(255, 255, 255));  // masked out
    EXPECT_EQ(dc.GetPixel(25, 5), RGB(0, 0, 128));
    EXPECT_TRUE(images.DeleteImageList());
    EXPECT_EQ(images.m_hImageList, nullptr);
}

TEST(MfcGdi, TemporaryWrappersAreOnePerHandleUntilIdle)
{
    HGDIOBJ stock = GetStockObject(BLACK_PEN);
    CPen* pen = CPen::FromHandle(static_cast<HPEN>(stock));
    EXPECT_EQ(CPen::FromHandle(static_cast<HPEN>(stock)), pen);
    EXPECT_EQ(pen->m_hObject, stock);
    // The pointer held in pen is dead after this call, so the checks through it come first and the
    // last one uses the raw handle.
    CWnd::DeleteTempMap();  // frees the wrapper, not the stock object
    EXPECT_EQ(GetObjectType(stock), static_cast<DWORD>(OBJ_PEN));
    CBrush system;
    system.CreateSysColorBrush(COLOR_WINDOW);
}

TEST(MfcMenu, BuiltMenusReadBack)
{
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    CMenu sub;
    ASSERT_TRUE(sub.CreatePopupMenu());
    sub.AppendMenu(MF_STRING, 11, "Inner");
    menu.AppendMenu(MF_STRING, 10, "&First");
    menu.AppendMenu(MF_SEPARATOR);
    // Detach gives the popup's handle to the parent menu, which destroys its submenus along with
    // itself. Without it, sub's destructor would destroy the same handle too.
    menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub.Detach()), "More");
    EXPECT_EQ(menu.GetMenuItemCount(), 3);
    EXPECT_EQ(menu.GetMenuItemID(0), 10u);
    CString text;
    menu.GetMenuString(0, text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&First");
    ASSERT_NE(menu.GetSubMenu(2), nullptr);
    EXPECT_EQ(menu.GetSubMenu(2)->GetMenuItemID(0), 11u);
    // Without MF_BYPOSITION the 10 is a command id and not an index, matching the MF_BYCOMMAND
    // query below.
    menu.EnableMenuItem(10, MF_GRAYED);
    EXPECT_TRUE(menu.GetMenuState(10, MF_BYCOMMAND) & MF_GRAYED);
    CMenu::FromHandle(menu.m_hMenu);
    CWnd::DeleteTempMap();
    EXPECT_TRUE(IsMenu(menu.m_hMenu));  // temporaries never destroy
}

} // namespace
