/*
 * Checks the drawing resources a tree control reuses: box pictures, dotted line patterns, cursors,
 * fonts, the text buffer and the saved background under an insertion mark. Pictures are checked by
 * reading pixels back from the device context. Repeated requests are compared by pointer and
 * through the cache's counters, to show that equal keys lead to one object. Expected system
 * colours and the message font are read at run time, because they differ between machines.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "zfw/ctrl/ControlFonts.h"
#include "zfw/ctrl/InsertionMarkUnderground.h"
#include "zfw/ctrl/TextCalculationBuffer.h"
#include "zfw/ctrl/TreeCtrlGDIObjectsCash.h"

using namespace Zfw::Ctrl;

namespace {

// The picture as rows of characters, one per pixel, from a colour legend.
std::vector<std::string> picture(CDC* dc, int width, int height, const std::vector<std::pair<COLORREF, char>>& legend)
{
    // A pixel gets the mark of the first matching legend entry, so the order matters if two system
    // colours are equal. A colour outside the legend shows as a question mark and makes the
    // comparison fail.
    std::vector<std::string> rows;
    for (int y = 0; y < height; ++y) {
        std::string row;
        for (int x = 0; x < width; ++x) {
            COLORREF pixel = dc->GetPixel(x, y);
            char symbol = '?';
            for (const auto& [color, mark] : legend)
                if (pixel == color) {
                    symbol = mark;
                    break;
                }
            row += symbol;
        }
        rows.push_back(row);
    }
    return rows;
}

LOGFONTA baseFont()
{
    // Starts from the message font but fixes face and height, which the ordering checks compare.
    LOGFONTA font = messageLogFont();
    std::strcpy(font.lfFaceName, "Tahoma");
    font.lfHeight = -13;
    return font;
}

} // namespace

TEST(GdiObjectsCache, PlusBoxOfNineDrawsFrameAndBars)
{
    TreeCtrlGDIObjectsCash cache;
    CDC* plus = cache.getPlusBox(9, true);
    EXPECT_EQ(cache.getPlusBox(9, true), plus);
    CDC* minus = cache.getPlusBox(9, false);
    // The collapsed and the expanded picture of one size count as a single entry.
    EXPECT_EQ(cache.plusBoxCount(), 1u);

    std::vector<std::pair<COLORREF, char>> legend = {
        {0xFFFFFF, '.'}, {GetSysColor(COLOR_BTNSHADOW), '#'}, {GetSysColor(COLOR_WINDOWTEXT), '+'}};
    std::vector<std::string> collapsed = {
        "#########",
        "#.......#",
        "#...+...#",
        "#...+...#",
        "#.+++++.#",
        "#...+...#",
        "#...+...#",
        "#.......#",
        "#########",
    };
    // The expanded picture lacks the vertical bar: column 4 is cleared in rows 2, 3, 5 and 6. Row
    // 4 stays, as it belongs to the horizontal bar.
    std::vector<std::string> expanded = collapsed;
    for (int y : {2, 3, 5, 6})
        expanded[y][4] = '.';
    EXPECT_EQ(picture(plus, 9, 9, legend), collapsed);
    EXPECT_EQ(picture(minus, 9, 9, legend), expanded);
}

TEST(GdiObjectsCache, CheckBoxesAreTheLibraryPicturesStretched)
{
    TreeCtrlGDIObjectsCash cache;
    cache.loadCursors();
    ASSERT_TRUE(cache.areCursorsLoaded());

    // At 16 the 15 x 15 pictures land unscaled: (2, 2) is the fill, (6, 10) on the tick.
    struct Case { bool checked, grayed; COLORREF fill, tick; } cases[] = {
        {true, true, 0xC0C0C0, 0x808080},
        {true, false, 0xFFFFFF, 0x000000},
        {false, true, 0xC0C0C0, 0xC0C0C0},
        {false, false, 0xFFFFFF, 0xFFFFFF},
    };
    for (const auto& c : cases) {
        CDC* box = cache.getCheckBox(16, c.checked, c.grayed);
        EXPECT_EQ(box->GetPixel(0, 0), 0x808080u) << c.checked << c.grayed;
        EXPECT_EQ(box->GetPixel(2, 2), c.fill) << c.checked << c.grayed;
        EXPECT_EQ(box->GetPixel(6, 10), c.tick) << c.checked << c.grayed;
    }

    // At 15 the picture covers 14 x 14; the last row and column stay as the bitmap was made.
    MemoryPicture fresh(15, 15);
    COLORREF untouched = fresh.dc()->GetPixel(14, 14);
    // If the colour of a fresh bitmap equalled the frame's, the loop below could not tell drawn
    // pixels from untouched ones.
    ASSERT_NE(untouched, 0x808080u);
    CDC* box = cache.getCheckBox(15, false, false);
    // Two sizes so far, 16 and 15; the four states drawn at 16 share one entry.
    EXPECT_EQ(cache.checkBoxCount(), 2u);
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(box->GetPixel(14, i), untouched) << i;
        EXPECT_EQ(box->GetPixel(i, 14), untouched) << i;
    }
    EXPECT_EQ(box->GetPixel(0, 0), 0x808080u);
    // 14 drawn pixels run from 0 to 13, so this is the far corner of the frame.
    EXPECT_EQ(box->GetPixel(13, 13), 0x808080u);
    EXPECT_EQ(box->GetPixel(6, 6), 0xFFFFFFu);
}

TEST(GdiObjectsCache, CursorsComeFromTheLibraryAtTheirSizes)
{
    TreeCtrlGDIObjectsCash& cache = TreeCtrlGDIObjectsCash::instance();
    cache.loadCursors();
    struct Case { TreeCtrlGDIObjectsCash::Cursor which; LONG width; } cases[] = {
        {TreeCtrlGDIObjectsCash::Cursor2016, 21},
        {TreeCtrlGDIObjectsCash::Cursor2015, 12},
        {TreeCtrlGDIObjectsCash::Cursor2014, 9},
        {TreeCtrlGDIObjectsCash::Cursor2013, 12},
    };
    for (const auto& c : cases) {
        HCURSOR cursor = cache.cursor(c.which);
        ASSERT_NE(cursor, nullptr) << c.which;
        // GetIconInfo creates bitmaps that the caller must delete. Only the width is compared,
        // because the mask of a monochrome cursor is twice as high as the cursor; such a cursor
        // also has no colour bitmap.
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(cursor, &info));
        BITMAP mask{};
        GetObjectA(info.hbmMask, sizeof(mask), &mask);
        EXPECT_EQ(mask.bmWidth, c.width) << c.which;
        DeleteObject(info.hbmMask);
        if (info.hbmColor)
            DeleteObject(info.hbmColor);
    }
}

TEST(GdiObjectsCache, LinePatternsFollowTheAbsoluteDotPhase)
{
    TreeCtrlGDIObjectsCash cache;
    COLORREF window = GetSysColor(COLOR_WINDOW);
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    COLORREF dot = GetSysColor(COLOR_BTNSHADOW);
    struct Case { bool vertical, windowBackground; int width, height; COLORREF gap; } cases[] = {
        {true, true, 2, 7, window},
        {true, false, 2, 7, face},
        {false, true, 7, 2, window},
        {false, false, 7, 2, face},
    };
    for (const auto& c : cases) {
        // For a line height of 7 the pattern is 7 px along the line and 2 px across. An even x + y
        // shows the gap, an odd one the dot: (0, 0) gap, (1, 0) dot, (1, 1) gap. The two columns
        // or rows therefore carry opposite phases.
        CDC* lines = cache.getLines(7, c.vertical, c.windowBackground, window);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                EXPECT_EQ(lines->GetPixel(x, y), (x + y) % 2 == 0 ? c.gap : dot)
                    << c.vertical << c.windowBackground << " at " << x << "," << y;
    }
    EXPECT_EQ(cache.lineHeightCount(), 1u);

    // A second background gets patterns of its own; the first control's stay as they were.
    CDC* green = cache.getLines(7, true, true, 0x00FF00);
    EXPECT_EQ(green->GetPixel(0, 0), 0x00FF00u);
    EXPECT_EQ(green->GetPixel(1, 0), dot);
    EXPECT_EQ(green->GetPixel(1, 1), 0x00FF00u);
    EXPECT_EQ(cache.getLines(7, true, true, window)->GetPixel(0, 0), window);
    // Without the window background, the gaps take the button face colour whatever background is
    // passed.
    EXPECT_EQ(cache.getLines(7, true, false, 0x00FF00)->GetPixel(0, 0), face);
}

TEST(GdiObjectsCache, FontDescriptionsOrderAsFactoryKeys)
{
    LOGFONTA base = baseFont();
    auto with = [&](auto change) {
        LOGFONTA font = base;
        change(font);
        return TCLOGFONT(font);
    };
    TCLOGFONT plain(base);
    struct Case { const char* what; TCLOGFONT other; bool sameKey; } cases[] = {
        {"weight", with([](LOGFONTA& f) { f.lfWeight = FW_BOLD; }), true},
        {"italic", with([](LOGFONTA& f) { f.lfItalic = TRUE; }), true},
        {"underline", with([](LOGFONTA& f) { f.lfUnderline = TRUE; }), false},
        {"face", with([](LOGFONTA& f) { std::strcpy(f.lfFaceName, "Arial"); }), false},
        {"height", with([](LOGFONTA& f) { f.lfHeight = 20; }), false},
        {"quality", with([](LOGFONTA& f) { f.lfQuality = 200; }), false},
    };
    for (const auto& c : cases) {
        // Two keys are the same when neither sorts before the other, which is how an ordered map
        // decides. Weight and italic take no part, since getFont receives them as separate
        // arguments.
        bool same = !(plain < c.other) && !(c.other < plain);
        EXPECT_EQ(same, c.sameKey) << c.what;
    }
    // Faces first, ints signed, bytes unsigned.
    EXPECT_TRUE(with([](LOGFONTA& f) { std::strcpy(f.lfFaceName, "Arial"); f.lfHeight = 99; }) < plain);
    // -13 must sort before 20, which an unsigned comparison would reverse. In the next line, 200
    // would turn into -56 if it were compared as a signed byte.
    EXPECT_TRUE(plain < with([](LOGFONTA& f) { f.lfHeight = 20; }));
    EXPECT_TRUE(plain < with([](LOGFONTA& f) { f.lfCharSet = 200; }));
    EXPECT_TRUE(with([](LOGFONTA& f) { std::strcpy(f.lfFaceName, "Tahom"); }) < plain);

    TreeCtrlGDIObjectsCash cache;
    CFont* normal = cache.getFont(plain, false, false);
    EXPECT_EQ(cache.getFont(cases[0].other, false, false), normal);
    EXPECT_EQ(cache.getFont(cases[1].other, true, true), cache.getFont(plain, true, true));
    EXPECT_NE(cache.getFont(cases[2].other, false, false), normal);
    // The plain, bold and italic descriptions share an entry; the underlined one makes the second.
    EXPECT_EQ(cache.fonts().size(), 2u);

    // Each variant sits in its own measuring DC.
    for (int bold = 0; bold < 2; ++bold)
        for (int italic = 0; italic < 2; ++italic) {
            CDC* dc = cache.getMeasureDC(plain, bold, italic);
            // The DC must hold the very font getFont returns, so that widths measured in it belong
            // to that font.
            EXPECT_EQ(GetCurrentObject(dc->GetSafeHdc(), OBJ_FONT), cache.getFont(plain, bold, italic)->GetSafeHandle());
            TEXTMETRICA metrics{};
            dc->GetTextMetrics(&metrics);
            EXPECT_EQ(metrics.tmWeight >= FW_BOLD, bold == 1);
            EXPECT_EQ(metrics.tmItalic != 0, italic == 1);
        }

    // toLogFont takes weight and italic from its arguments: 700 or 400, and 1 or 0.
    LOGFONTA back = plain.toLogFont(true, false);
    EXPECT_STREQ(back.lfFaceName, "Tahoma");
    EXPECT_EQ(back.lfWeight, 700);
    EXPECT_EQ(back.lfItalic, 0);
    EXPECT_EQ(plain.toLogFont(false, true).lfWeight, 400);
    EXPECT_EQ(plain.toLogFont(false, true).lfItalic, 1);
}

TEST(GdiObjectsCache, DefaultAndHeaderFonts)
{
    LOGFONTA message = messageLogFont();
    EXPECT_STREQ(defaultLogFont().lfFaceName, "MS Sans Serif");
    EXPECT_EQ(defaultLogFont().lfHeight, message.lfHeight);

    HeaderFont header;
    // With no header font set, createHeaderFont falls back to the message font.
    EXPECT_TRUE(header.noHeaderFont());
    CFont copy;
    header.createHeaderFont(copy);
    LOGFONTA made{};
    copy.GetLogFont(&made);
    EXPECT_STREQ(made.lfFaceName, message.lfFaceName);

    MemoryPicture window(10, 10);
    CFont big;
    LOGFONTA bigFont = baseFont();
    bigFont.lfHeight = -30;
    big.CreateFontIndirect(&bigFont);
    EXPECT_TRUE(header.setHeaderFont(&big, window.dc(), true));
    EXPECT_FALSE(header.noHeaderFont());
    // Measures the same font in the same DC to get the expected height, text height plus 4. The
    // previous font is put back because a font must not be deleted while it is selected into a DC.
    HGDIOBJ previous = window.dc()->SelectObject(big.GetSafeHandle());
    TEXTMETRICA metrics{};
    window.dc()->GetTextMetrics(&metrics);
    window.dc()->SelectObject(previous);
    EXPECT_EQ(header.headerHeight(), metrics.tmHeight + 4);
    EXPECT_EQ(header.updateHeaderHeight(window.dc(), false), 0);

    CFont second;
    header.createHeaderFont(second);
    second.GetLogFont(&made);
    EXPECT_EQ(made.lfHeight, -30);

    // A null font clears the setting, and the call returns false.
    EXPECT_FALSE(header.setHeaderFont(nullptr, window.dc(), true));
    EXPECT_TRUE(header.noHeaderFont());
}

TEST(TextCalculationBuffer, GrowsOnlyForMoreThanItHolds)
{
    TextCalculationBuffer buffer;
    EXPECT_EQ(buffer.capacity(), 32u);
    // The allocation is twice the capacity: 32 gives 64, and 40 gives 80 below.
    EXPECT_EQ(buffer.allocated(), 64u);
    wchar_t* first = buffer.data();
    buffer.reserve(10);
    EXPECT_EQ(buffer.data(), first);
    EXPECT_EQ(buffer.capacity(), 32u);
    // Growth goes to exactly the 40 requested, and asking for 40 again changes nothing.
    buffer.reserve(40);
    EXPECT_EQ(buffer.capacity(), 40u);
    EXPECT_EQ(buffer.allocated(), 80u);
    buffer.data()[79] = L'x'; // the whole new buffer is there
    buffer.reserve(40);
    EXPECT_EQ(buffer.allocated(), 80u);
}

TEST(InsertionMarkUnderground, RestoresThePixelsItSaved)
{
    CWnd window;
    ASSERT_TRUE(window.CreateEx(0, "STATIC", "", WS_POPUP, 0, 0, 20, 20, nullptr, nullptr));
    InsertionMarkUnderground underground;
    RECT initial = underground.savedRect();
    EXPECT_EQ(initial.right, 1);
    EXPECT_EQ(initial.bottom, 1);
    underground.attach(&window);

    MemoryPicture row(20, 10);
    row.dc()->FillSolidRect(0, 0, 20, 10, 0xFFFFFF);
    // One pixel differs inside the saved area, so that filling it with a flat colour would not
    // pass as a restore.
    row.dc()->SetPixel(3, 3, 0x00FF00);
    // The last two arguments are the right and bottom edge, both inclusive: columns 2 to 6 and
    // rows 2 to 4 come back, while (7, 4) and (2, 5) just outside keep the later red.
    underground.save(row.dc(), 2, 2, 6, 4);
    row.dc()->FillSolidRect(0, 0, 20, 10, 0x0000FF); // the mark, and more
    underground.restore(row.dc());
    for (int y = 2; y <= 4; ++y)
        for (int x = 2; x <= 6; ++x)
            EXPECT_EQ(row.dc()->GetPixel(x, y), (x == 3 && y == 3) ? 0x00FF00u : 0xFFFFFFu) << x << "," << y;
    EXPECT_EQ(row.dc()->GetPixel(7, 4), 0x0000FFu);
    EXPECT_EQ(row.dc()->GetPixel(2, 5), 0x0000FFu);
    window.DestroyWindow();
}
