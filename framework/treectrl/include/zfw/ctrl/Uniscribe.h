#pragma once

#include <windows.h>
#include <usp10.h>

#include <map>
#include <string>
#include <vector>

#include "zfw/ctrl/OutputRecords.h"

namespace Zfw::Ctrl {

// Measures, fits and draws cell texts through Uniscribe: itemised into runs, ordered for
// display, shaped and placed. Buffers only grow and are reused from call to call, and so is a
// shaping cache per font (by its LOGFONT): a cache made afresh for each call cost about half of
// drawing a cell under Wine.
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

    void allocate(int capacity);
    // The kept cache of the DC's font; null without one.
    SCRIPT_CACHE* fontCache(HDC dc);
    // Itemises, orders and shapes the text; runs_ holds them in visual order.
    bool prepare(HDC dc, SCRIPT_CACHE& cache, const wchar_t* text, int length);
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
    std::map<std::string, SCRIPT_CACHE> m_caches;
};

} // namespace Zfw::Ctrl
