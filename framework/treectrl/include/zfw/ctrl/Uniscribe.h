#pragma once

#include <windows.h>
#include <usp10.h>

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "zfw/ctrl/OutputRecords.h"

namespace Zfw::Ctrl {

// Measures, fits and draws cell texts through Uniscribe: itemised into runs, ordered for
// display, shaped and placed. Buffers only grow and are reused from call to call, and so is a
// shaping cache per font (by its LOGFONT): a cache made afresh for each call cost about half of
// drawing a cell under Wine. Each font also keeps the shaped runs of the texts it met (up to
// shapedLimit of them), so a text measured, fitted and drawn again in that font is not itemised,
// shaped and placed again.
class ZFW_TREECTRL_API Uniscribe {
public:
    struct Widths {
        int a = 0;
        int b = 0;
        int c = 0;
    };

    Uniscribe();
    Uniscribe(const Uniscribe&) = delete;
    Uniscribe& operator=(const Uniscribe&) = delete;
    virtual ~Uniscribe();

    void ensureCapacity(int length);
    int capacity() const { return m_capacity; }
    int slots() const { return m_slots; }
    // How often the buffers were allocated (construction included).
    int allocations() const { return m_allocations; }
    // How often a text was shaped afresh, and how many shaped texts the fonts keep.
    int shapings() const { return m_shapings; }
    size_t shapedCount() const;
    static constexpr size_t shapedLimit = 4096;

    // False when itemising or a shaping failed; the widths are usable regardless.
    bool measureText(HDC dc, const wchar_t* text, int length, Widths& widths);
    void fitFromStart(HDC dc, const wchar_t* text, int length, int width, TextFragment& fragment);
    void fitFromEnd(HDC dc, const wchar_t* text, int length, int width, TextFragment& fragment);
    void drawGlyphRange(HDC dc, int x, int y, const wchar_t* text, int length, int first, int last);
    void drawString(HDC dc, int x, int y, UINT options, const RECT* clip, const wchar_t* text, int length);

private:
    class ShapingCache;
    struct Run {
        int glyphs = 0;
        ABC abc{};
        int overhang() const { return abc.abcA < 0 ? -abc.abcA : 0; }
        int width() const { return abc.abcA + static_cast<int>(abc.abcB) + abc.abcC; }
    };

    // A text's runs as prepare leaves them.
    struct Shaped {
        bool ok = false;
        std::vector<SCRIPT_ITEM> items; // logical order
        std::vector<int> visualToLogical;
        std::vector<Run> runs; // visual order, as the three below
        std::vector<std::vector<WORD>> glyphs;
        std::vector<std::vector<int>> advances;
        std::vector<std::vector<GOFFSET>> offsets;
    };
    struct Font {
        SCRIPT_CACHE cache = nullptr;
        std::unordered_map<std::wstring, Shaped> shaped;
    };

    void allocate(int capacity);
    // The kept cache and shaped texts of the DC's font; null without one.
    Font* font(HDC dc);
    // Itemises, orders and shapes the text, or takes what the font kept of it; runs_ holds
    // them in visual order.
    bool prepare(HDC dc, SCRIPT_CACHE& cache, Font* font, const wchar_t* text, int length);
    bool shape(HDC dc, SCRIPT_CACHE& cache, const wchar_t* text, int length);
    void normaliseRunAbc(HDC dc, SCRIPT_CACHE& cache, int visual);
    ABC glyphAbc(HDC dc, SCRIPT_CACHE& cache, int visual, int glyph) const;

    int m_capacity = 0;
    int m_slots = 0;
    int m_allocations = 0;
    int m_runCount = 0;
    std::vector<SCRIPT_ITEM> m_items;
    SCRIPT_CONTROL m_control{};
    SCRIPT_STATE m_state{};
    std::vector<int> m_visualToLogical;
    std::vector<int> m_logicalToVisual;
    std::vector<int> m_runLengths;
    std::vector<std::vector<WORD>> m_glyphs;  // per visual run
    std::vector<WORD> m_clusters;
    std::vector<SCRIPT_VISATTR> m_visualAttributes;
    std::vector<std::vector<int>> m_advances; // per visual run
    std::vector<std::vector<GOFFSET>> m_offsets;
    std::vector<Run> m_runs;
    std::vector<BYTE> m_levels;
    int m_shapings = 0;
    std::map<std::string, Font> m_fonts;
};

} // namespace Zfw::Ctrl
