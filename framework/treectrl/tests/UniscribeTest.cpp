/*
 * Checks how the engine measures, fits and draws text by letting it work on in-memory bitmaps and
 * comparing the results with expected glyph numbers, with its own whole-string drawing, or with a
 * fresh engine. MemoryDc supplies the bitmap and a selected font, and reads the pixels back for
 * exact comparison. The engine's counters for allocations, shapings and kept texts show whether it
 * reused earlier work. Fonts have to be selected out of every DC before they are deleted, so the
 * tests that switch fonts put the previous one back each time.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zfw/ctrl/Uniscribe.h"

using Zfw::Ctrl::TextFragment;
using Zfw::Ctrl::Uniscribe;

namespace {

// A memory DC with a 24-bit bitmap and a real font selected.
class MemoryDc {
public:
    MemoryDc(int width = 300, int height = 40) : m_width(width), m_height(height)
    {
        m_dc = CreateCompatibleDC(nullptr);
        BITMAPINFO info{};
        // The negative height makes the bitmap top-down, so the first DWORD is the top left pixel.
        // At 32 bits each pixel is exactly one DWORD, which lets pixels() copy the block without
        // any row padding.
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        m_bitmap = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&m_bits), nullptr, 0);
        m_oldBitmap = SelectObject(m_dc, m_bitmap);
        // Without antialiasing a pixel is either ink or background, which keeps comparisons
        // between two bitmaps exact.
        m_font = CreateFontW(-16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, DEFAULT_PITCH, L"Tahoma");
        m_oldFont = SelectObject(m_dc, m_font);
        clear();
    }
    // The object owns its GDI handles, and a copy would delete them twice.
    MemoryDc(const MemoryDc&) = delete;
    MemoryDc& operator=(const MemoryDc&) = delete;
    ~MemoryDc()
    {
        // The original objects go back in first, since GDI does not delete a font or bitmap
        // properly while it is selected into a DC.
        SelectObject(m_dc, m_oldFont);
        SelectObject(m_dc, m_oldBitmap);
        DeleteObject(m_font);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }

    void clear()
    {
        RECT all{0, 0, m_width, m_height};
        FillRect(m_dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        GdiFlush();
    }
    std::vector<DWORD> pixels() const
    {
        // GDI may batch drawing calls, so they are flushed before the bitmap memory is read
        // directly.
        GdiFlush();
        return std::vector<DWORD>(m_bits, m_bits + m_width * m_height);
    }
    bool blank() const
    {
        for (DWORD p : pixels())
            if ((p & 0xFFFFFF) != 0xFFFFFF)
                return false;
        return true;
    }
    HDC get() const { return m_dc; }

private:
    int m_width, m_height;
    HDC m_dc;
    HBITMAP m_bitmap;
    HGDIOBJ m_oldBitmap, m_oldFont;
    HFONT m_font;
    DWORD* m_bits = nullptr;
};

int widthOf(Uniscribe& engine, HDC dc, const wchar_t* text)
{
    Uniscribe::Widths widths;
    engine.measureText(dc, text, static_cast<int>(wcslen(text)), widths);
    // The trailing part c is left out, so this is the width up to the end of the last glyph's b
    // part. The fitting tests use it as the exact room a text needs.
    return widths.a + widths.b;
}

} // namespace

TEST(Uniscribe, EmptyStringMeasuresNothingAndDrawsNothing)
{
    MemoryDc dc;
    Uniscribe engine;
    // The fields start non-zero, so the test sees that measuring an empty string overwrites them
    // and does not just return early.
    Uniscribe::Widths widths{1, 2, 3};
    EXPECT_TRUE(engine.measureText(dc.get(), L"", 0, widths));
    EXPECT_EQ(widths.a + widths.b + widths.c, 0);
    EXPECT_EQ(widths.a, 0);
    engine.drawGlyphRange(dc.get(), 0, 0, L"", 0, 0, 0);
    engine.drawString(dc.get(), 0, 0, 0, nullptr, L"", 0);
    EXPECT_TRUE(dc.blank());
}

TEST(Uniscribe, BuffersGrowOnlyForLongerStrings)
{
    MemoryDc dc;
    Uniscribe engine;
    EXPECT_EQ(engine.capacity(), 32);
    EXPECT_EQ(engine.slots(), 64);
    std::wstring ten(10, L'x'), forty(40, L'y'), twenty(20, L'z');
    Uniscribe::Widths widths;
    EXPECT_TRUE(engine.measureText(dc.get(), ten.c_str(), 10, widths));
    EXPECT_GT(widths.b, 0);
    // The initial capacity of 32 characters is allocated on first use, so ten characters cost one
    // allocation. Forty grow it to exactly 40, with twice as many slots, and twenty then reuse the
    // larger buffers.
    EXPECT_EQ(engine.allocations(), 1);
    engine.measureText(dc.get(), forty.c_str(), 40, widths);
    EXPECT_EQ(engine.capacity(), 40);
    EXPECT_EQ(engine.slots(), 80);
    EXPECT_EQ(engine.allocations(), 2);
    engine.measureText(dc.get(), twenty.c_str(), 20, widths);
    EXPECT_EQ(engine.capacity(), 40);
    EXPECT_EQ(engine.allocations(), 2);
}

TEST(Uniscribe, FitsFromTheStartAndFromTheEnd)
{
    MemoryDc dc;
    Uniscribe engine;
    const wchar_t* text = L"abcdef";
    TextFragment head;
    // The room is exactly that of "abc", so the limit is inclusive: glyphs 0 to 2 fit and the
    // fourth does not.
    engine.fitFromStart(dc.get(), text, 6, widthOf(engine, dc.get(), L"abc"), head);
    EXPECT_TRUE(head.visible);
    EXPECT_EQ(head.firstGlyph, 0);
    EXPECT_EQ(head.lastGlyph, 2);
    // The fragment points into the caller's string and keeps its full length; only the glyph range
    // is cut. The string must therefore live as long as the fragment is used.
    EXPECT_EQ(head.chars, text);
    EXPECT_EQ(head.length, 6);

    TextFragment none;
    none.visible = true;
    // One pixel less than the first glyph needs: nothing fits, and the flag set to true beforehand
    // must be cleared.
    engine.fitFromStart(dc.get(), text, 6, widthOf(engine, dc.get(), L"a") - 1, none);
    EXPECT_FALSE(none.visible);

    TextFragment tail;
    engine.fitFromEnd(dc.get(), text, 6, widthOf(engine, dc.get(), L"def"), tail);
    EXPECT_TRUE(tail.visible);
    // Counting from the end, the room for "def" takes glyphs 3 to 5 of the six.
    EXPECT_EQ(tail.firstGlyph, 3);
    EXPECT_EQ(tail.lastGlyph, 5);

    TextFragment noTail;
    noTail.visible = true;
    engine.fitFromEnd(dc.get(), text, 6, widthOf(engine, dc.get(), L"f") - 1, noTail);
    EXPECT_FALSE(noTail.visible);
}

TEST(Uniscribe, DrawsGlyphRangesAsTheStringApiDoes)
{
    MemoryDc ours, reference;
    Uniscribe engine;
    engine.drawGlyphRange(ours.get(), 2, 2, L"abc", 3, 2, 1); // last < first
    // Three characters have glyphs 0 to 2. A range that ends at 3 is rejected whole and not cut
    // back to what exists.
    engine.drawGlyphRange(ours.get(), 2, 2, L"abc", 3, 0, 3); // last past the end
    EXPECT_TRUE(ours.blank());

    // Latin, Hebrew and Latin again: the Hebrew run is drawn right to left, the runs in the
    // order ScriptLayout gives.
    const wchar_t* mixed = L"ab \x05D0\x05D1\x05D2 cd";
    int length = static_cast<int>(wcslen(mixed));
    engine.drawGlyphRange(ours.get(), 4, 4, mixed, length, 0, length - 1);
    engine.drawString(reference.get(), 4, 4, 0, nullptr, mixed, length);
    EXPECT_FALSE(ours.blank());
    EXPECT_EQ(ours.pixels(), reference.pixels());

    // A part of the string: its first glyphs only.
    MemoryDc part, partReference;
    // All six characters are passed and only the range limits the drawing, yet the result must
    // match drawing "abc" alone.
    engine.drawGlyphRange(part.get(), 4, 4, L"abcdef", 6, 0, 2);
    engine.drawString(partReference.get(), 4, 4, 0, nullptr, L"abc", 3);
    EXPECT_EQ(part.pixels(), partReference.pixels());
}

// The engine keeps one shaping cache per font: with fonts of other sizes and faces selected in
// turn, into one DC and into two, each measures and draws as a fresh engine does with that font.
TEST(Uniscribe, EachFontMeasuresAndDrawsAsItsOwn)
{
    MemoryDc dc, other;
    const auto font = [](int height, const wchar_t* face) {
        return CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, DEFAULT_PITCH, face);
    };
    HFONT fonts[] = {font(-16, L"Tahoma"), font(-30, L"Tahoma"), font(-12, L"Courier New")};
    const wchar_t* text = L"Wide Mmm 0x1F";
    Uniscribe kept;
    // The second round meets fonts the kept engine has already used, so a cache mixed up between
    // fonts would show there as a wrong width or picture.
    for (int round = 0; round < 2; ++round)
        for (HFONT chosen : fonts) {
            for (HDC target : {dc.get(), other.get()}) {
                HGDIOBJ previous = SelectObject(target, chosen);
                Uniscribe fresh;
                EXPECT_EQ(widthOf(fresh, target, text), widthOf(kept, target, text));
                SelectObject(target, previous);
            }
            MemoryDc ours, reference;
            HGDIOBJ oursPrevious = SelectObject(ours.get(), chosen);
            HGDIOBJ referencePrevious = SelectObject(reference.get(), chosen);
            const int length = static_cast<int>(wcslen(text));
            kept.drawGlyphRange(ours.get(), 2, 2, text, length, 0, length - 1);
            Uniscribe().drawGlyphRange(reference.get(), 2, 2, text, length, 0, length - 1);
            EXPECT_EQ(ours.pixels(), reference.pixels());
            SelectObject(ours.get(), oursPrevious);
            SelectObject(reference.get(), referencePrevious);
        }
    // Equal widths would also come from two engines that both measure nothing, so a non-zero width
    // is required as well.
    EXPECT_NE(widthOf(kept, dc.get(), text), 0);
    for (HFONT chosen : fonts)
        DeleteObject(chosen);
}

// A text met again in the same font is taken from what the font kept: measured, fitted and drawn
// without shaping it again, and drawn as when it was shaped afresh (mixed directions too). Another
// text or another font shapes afresh; the kept texts stay within their bound.
TEST(Uniscribe, ATextMetAgainInItsFontIsNotShapedAgain)
{
    MemoryDc dc, reference;
    Uniscribe engine;
    const wchar_t* mixed = L"ab \x05D0\x05D1\x05D2 cd";
    const int length = static_cast<int>(wcslen(mixed));
    const int width = widthOf(engine, dc.get(), mixed);
    EXPECT_EQ(engine.shapings(), 1);
    EXPECT_EQ(widthOf(engine, dc.get(), mixed), width);
    TextFragment start, end;
    // Half the width makes both fits stop inside the text, where the kept glyph widths matter.
    engine.fitFromStart(dc.get(), mixed, length, width / 2, start);
    engine.fitFromEnd(dc.get(), mixed, length, width / 2, end);
    engine.drawGlyphRange(dc.get(), 4, 4, mixed, length, 0, length - 1);
    EXPECT_EQ(engine.shapings(), 1);
    Uniscribe fresh;
    TextFragment freshStart, freshEnd;
    fresh.fitFromStart(dc.get(), mixed, length, width / 2, freshStart);
    fresh.fitFromEnd(dc.get(), mixed, length, width / 2, freshEnd);
    // The engine working from kept data must cut at the same glyphs, and shift the tail by the
    // same offset, as one that has just shaped the text.
    EXPECT_EQ(start.lastGlyph, freshStart.lastGlyph);
    EXPECT_EQ(end.firstGlyph, freshEnd.firstGlyph);
    EXPECT_EQ(end.offsetX, freshEnd.offsetX);
    engine.drawString(reference.get(), 4, 4, 0, nullptr, mixed, length);
    EXPECT_EQ(dc.pixels(), reference.pixels());

    // "ab" is the beginning of the mixed text but still counts as a text of its own.
    widthOf(engine, dc.get(), L"ab");
    EXPECT_EQ(engine.shapings(), 2) << "another text";
    HFONT bold = CreateFontW(-16, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, DEFAULT_PITCH, L"Tahoma");
    HGDIOBJ previous = SelectObject(dc.get(), bold);
    widthOf(engine, dc.get(), L"ab");
    EXPECT_EQ(engine.shapings(), 3) << "another font";
    SelectObject(dc.get(), previous);
    DeleteObject(bold);

    // The loop runs to the limit inclusive, which makes one more distinct text than the limit and
    // forces the engine to deal with a full store.
    for (size_t i = 0; i <= Uniscribe::shapedLimit; ++i)
        widthOf(engine, dc.get(), std::to_wstring(i).c_str());
    EXPECT_LE(engine.shapedCount(), Uniscribe::shapedLimit + 1);
    // The mixed text may have been dropped by now. Kept or shaped again, it must give the same
    // width as at the start.
    EXPECT_EQ(widthOf(engine, dc.get(), mixed), width);
}
