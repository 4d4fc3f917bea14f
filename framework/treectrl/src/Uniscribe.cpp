/*
 * Shapes text with Uniscribe, then measures it, fits it to a width from either end or draws it.
 * measureText, both fit methods and drawGlyphRange first call prepare, which leaves its result in
 * shared member arrays, either copied from the font's stored texts or made by shape, so one call
 * overwrites the results of the last. Glyphs, advances, offsets and runs are indexed by visual
 * run, items by logical run, with m_visualToLogical as the link. Glyph numbers in a TextFragment
 * count across runs in visual order, as drawGlyphRange does. drawString bypasses these arrays.
 */
#include "zfw/ctrl/Uniscribe.h"

#include <algorithm>

namespace Zfw::Ctrl {

// A shaping cache for an operation on a DC without a font, freed when the operation ends.
class Uniscribe::ShapingCache {
public:
    ShapingCache() = default;
    ShapingCache(const ShapingCache&) = delete;
    ShapingCache& operator=(const ShapingCache&) = delete;
    ~ShapingCache() { ScriptFreeCache(&cache); }
    SCRIPT_CACHE cache = nullptr;
};

namespace {

// Transparent background for the duration of a drawing call.
class TransparentBackground {
public:
    explicit TransparentBackground(HDC dc) : m_dc(dc), m_previous(SetBkMode(dc, TRANSPARENT)) {}
    TransparentBackground(const TransparentBackground&) = delete;
    TransparentBackground& operator=(const TransparentBackground&) = delete;
    ~TransparentBackground() { SetBkMode(m_dc, m_previous); }

private:
    HDC m_dc;
    int m_previous;
};

} // namespace

Uniscribe::Uniscribe() { allocate(32); }

Uniscribe::~Uniscribe()
{
    for (auto& [key, font] : m_fonts)
        ScriptFreeCache(&font.cache);
}

size_t Uniscribe::shapedCount() const
{
    size_t count = 0;
    for (const auto& [key, font] : m_fonts)
        count += font.shaped.size();
    return count;
}

// One cache per font: a font's shaping data stays valid for every DC it is selected into.
Uniscribe::Font* Uniscribe::font(HDC dc)
{
    LOGFONTW font{};
    HGDIOBJ selected = dc ? ::GetCurrentObject(dc, OBJ_FONT) : nullptr;
    if (!selected || ::GetObjectW(selected, sizeof font, &font) != sizeof font)
        return nullptr;
    // The key is the raw bytes of the LOGFONTW, so separate font handles with byte-identical
    // descriptions share one cache and one set of shaped texts. When this method returns null,
    // callers use a ShapingCache of their own and no text is stored.
    std::string key(reinterpret_cast<const char*>(&font), sizeof font);
    return &m_fonts[key];
}

void Uniscribe::allocate(int capacity)
{
    m_capacity = capacity;
    m_slots = 2 * capacity;
    auto slots = static_cast<size_t>(m_slots);
    // ScriptItemize writes a closing item after the last run, so this array is one longer than the
    // limit passed to it.
    m_items.assign(slots + 1, SCRIPT_ITEM{});
    m_visualToLogical.assign(slots, 0);
    m_logicalToVisual.assign(slots, 0);
    m_runLengths.assign(slots, 0);
    // Each visual run gets a row as long as the limit for the whole text, so memory grows with the
    // square of the capacity: 32 characters give 64 rows of 64 glyphs.
    m_glyphs.assign(slots, std::vector<WORD>(slots));
    m_clusters.assign(slots, 0);
    m_visualAttributes.assign(slots, SCRIPT_VISATTR{});
    m_advances.assign(slots, std::vector<int>(slots));
    m_offsets.assign(slots, std::vector<GOFFSET>(slots));
    m_runs.assign(slots, Run{});
    m_levels.assign(slots, 0);
    ++m_allocations;
}

void Uniscribe::ensureCapacity(int length)
{
    if (length > m_capacity)
        allocate(length);
}

bool Uniscribe::prepare(HDC dc, SCRIPT_CACHE& cache, Font* font, const wchar_t* text, int length)
{
    ensureCapacity(length);
    if (!font)
        return shape(dc, cache, text, length);
    std::wstring key(text, static_cast<size_t>(length));
    // A known text is copied back into the member arrays as if just shaped. Run lengths, levels,
    // clusters and visual attributes are not restored and may belong to another text, so code that
    // runs after prepare must not read them.
    if (auto known = font->shaped.find(key); known != font->shaped.end()) {
        const Shaped& shaped = known->second;
        m_runCount = static_cast<int>(shaped.runs.size());
        std::copy(shaped.items.begin(), shaped.items.end(), m_items.begin());
        for (int i = 0; i < m_runCount; ++i) {
            const auto run = static_cast<size_t>(i);
            m_visualToLogical[run] = shaped.visualToLogical[run];
            m_runs[run] = shaped.runs[run];
            std::copy(shaped.glyphs[run].begin(), shaped.glyphs[run].end(), m_glyphs[run].begin());
            std::copy(shaped.advances[run].begin(), shaped.advances[run].end(), m_advances[run].begin());
            std::copy(shaped.offsets[run].begin(), shaped.offsets[run].end(), m_offsets[run].begin());
        }
        return shaped.ok;
    }
    Shaped shaped;
    // The result is stored whether or not shaping succeeded, and ok goes with it, so a repeated
    // call gives the same answer.
    shaped.ok = shape(dc, cache, text, length);
    const auto runs = static_cast<size_t>(m_runCount);
    shaped.items.assign(m_items.begin(), m_items.begin() + static_cast<std::ptrdiff_t>(runs));
    shaped.visualToLogical.assign(m_visualToLogical.begin(), m_visualToLogical.begin() + static_cast<std::ptrdiff_t>(runs));
    shaped.runs.assign(m_runs.begin(), m_runs.begin() + static_cast<std::ptrdiff_t>(runs));
    for (size_t i = 0; i < runs; ++i) {
        const auto glyphs = static_cast<std::ptrdiff_t>(m_runs[i].glyphs);
        shaped.glyphs.emplace_back(m_glyphs[i].begin(), m_glyphs[i].begin() + glyphs);
        shaped.advances.emplace_back(m_advances[i].begin(), m_advances[i].begin() + glyphs);
        shaped.offsets.emplace_back(m_offsets[i].begin(), m_offsets[i].begin() + glyphs);
    }
    // Bounded: a font that met more texts starts again rather than growing without end.
    if (font->shaped.size() >= shapedLimit)
        font->shaped.clear();
    const bool ok = shaped.ok;
    font->shaped.emplace(std::move(key), std::move(shaped));
    return ok;
}

bool Uniscribe::shape(HDC dc, SCRIPT_CACHE& cache, const wchar_t* text, int length)
{
    ++m_shapings;
    m_control = SCRIPT_CONTROL{};
    m_state = SCRIPT_STATE{};
    m_runCount = 0;
    if (FAILED(ScriptItemize(text, length, m_slots, &m_control, &m_state, m_items.data(), &m_runCount)) ||
        m_runCount <= 0) {
        m_runCount = 0;
        return false;
    }
    for (int r = m_runCount - 1; r >= 0; --r) {
        // A run ends where the next begins: items at 0, 4 and 7 in a text of 10 characters give
        // lengths 4, 3 and 3.
        int end = r + 1 < m_runCount ? m_items[r + 1].iCharPos : length;
        m_runLengths[r] = end - m_items[r].iCharPos;
        m_levels[r] = static_cast<BYTE>(m_items[r].a.s.uBidiLevel);
    }
    ScriptLayout(m_runCount, m_levels.data(), m_visualToLogical.data(), m_logicalToVisual.data());
    bool shaped = true;
    for (int i = 0; i < m_runCount; ++i) {
        // i counts runs from left to right, r in text order. Storing glyph rows by i lets fitting
        // and drawing add up widths from left to right even in text of mixed direction.
        int r = m_visualToLogical[i];
        // A reference, because the script change below has to stay in m_items, where
        // drawGlyphRange later hands the same analysis to ScriptTextOut.
        SCRIPT_ANALYSIS& analysis = m_items[r].a;
        const wchar_t* runText = text + m_items[r].iCharPos;
        int glyphs = 0;
        HRESULT hr = ScriptShape(dc, &cache, runText, m_runLengths[r], m_slots, &analysis, m_glyphs[i].data(),
                                 m_clusters.data(), m_visualAttributes.data(), &glyphs);
        if (FAILED(hr)) {
            // Shown with the font's default glyphs rather than not at all.
            analysis.eScript = SCRIPT_UNDEFINED;
            hr = ScriptShape(dc, &cache, runText, m_runLengths[r], m_slots, &analysis, m_glyphs[i].data(),
                             m_clusters.data(), m_visualAttributes.data(), &glyphs);
            shaped = shaped && SUCCEEDED(hr);
        }
        m_runs[i] = Run{};
        // A run that fails twice keeps zero glyphs; the other runs are still shaped and usable,
        // though shape returns false.
        if (FAILED(hr))
            continue;
        m_runs[i].glyphs = glyphs;
        // Has to come before the next run's ScriptShape, which overwrites m_visualAttributes, an
        // array shared by all runs.
        ScriptPlace(dc, &cache, m_glyphs[i].data(), glyphs, m_visualAttributes.data(), &analysis,
                    m_advances[i].data(), m_offsets[i].data(), &m_runs[i].abc);
        normaliseRunAbc(dc, cache, i);
    }
    return shaped;
}

void Uniscribe::normaliseRunAbc(HDC dc, SCRIPT_CACHE& cache, int visual)
{
    // Wine's ScriptPlace sums the A and C widths of all glyphs; the fitting needs the run's
    // overhangs: A of its first glyph, C of its last, B the rest of the advances.
    Run& run = m_runs[visual];
    if (run.glyphs == 0)
        return;
    int total = 0;
    for (int g = 0; g < run.glyphs; ++g)
        total += m_advances[visual][g];
    run.abc.abcA = glyphAbc(dc, cache, visual, 0).abcA;
    run.abc.abcC = glyphAbc(dc, cache, visual, run.glyphs - 1).abcC;
    // A + B + C stays the sum of the advances: advances 7, 6 and 8 with A = -1 and C = 2 give B =
    // 20.
    run.abc.abcB = static_cast<UINT>(total - run.abc.abcA - run.abc.abcC);
}

ABC Uniscribe::glyphAbc(HDC dc, SCRIPT_CACHE& cache, int visual, int glyph) const
{
    ABC abc{};
    ScriptGetGlyphABCWidth(dc, &cache, m_glyphs[visual][glyph], &abc);
    return abc;
}

bool Uniscribe::measureText(HDC dc, const wchar_t* text, int length, Widths& widths)
{
    widths = Widths{};
    if (length <= 0 || !text)
        return true;
    ShapingCache own;
    Font* kept = font(dc);
    SCRIPT_CACHE& cache = kept ? kept->cache : own.cache;
    bool ok = prepare(dc, cache, kept, text, length);
    int total = 0;
    for (int i = 0; i < m_runCount; ++i)
        total += m_runs[i].width();
    if (m_runCount > 0) {
        widths.a = m_runs[0].abc.abcA;
        widths.c = m_runs[m_runCount - 1].abc.abcC;
    }
    // a comes from the leftmost run and c from the rightmost; b takes the rest, so the three add
    // up to the total: 50 with a = -1 and c = 2 gives b = 49.
    widths.b = total - widths.a - widths.c;
    return ok;
}

void Uniscribe::fitFromStart(HDC dc, const wchar_t* text, int length, int width, TextFragment& fragment)
{
    fragment.chars = text;
    fragment.length = length;
    fragment.widthPx = width;
    if (length <= 0 || !text)
        return;
    ShapingCache own;
    Font* kept = font(dc);
    SCRIPT_CACHE& cache = kept ? kept->cache : own.cache;
    prepare(dc, cache, kept, text, length);
    if (m_runCount == 0)
        return;
    int overhang = m_runs[0].overhang();
    fragment.offsetX = overhang;
    int before = 0, glyphsBefore = 0;
    for (int i = 0; i < m_runCount; ++i) {
        const Run& run = m_runs[i];
        // The run's C is left out because it lies beyond the last glyph's ink, and the first run's
        // overhang is added because offsetX shifts the text by it. If all runs stay below width,
        // the loop ends and visible, firstGlyph and lastGlyph keep the values the caller passed
        // in.
        int through = before + run.width() + overhang - run.abc.abcC;
        if (through < width) {
            before += run.width();
            glyphsBefore += run.glyphs;
            continue;
        }
        int last = -1;
        if (through == width) {
            last = glyphsBefore + run.glyphs - 1;
        } else {
            int sum = before + overhang;
            for (int g = 0; g < run.glyphs; ++g) {
                // With overhang 1, advances of 6, C of 0 and width 14 the edges are 7, 13 and 19,
                // so the second glyph is the last to fit.
                int candidate = sum + m_advances[i][g] - glyphAbc(dc, cache, i, g).abcC;
                if (candidate > width)
                    break;
                last = glyphsBefore + g;
                if (candidate == width)
                    break;
                sum += m_advances[i][g];
            }
            if (last < 0)
                last = glyphsBefore - 1; // the previous run's last glyph, or nothing
        }
        fragment.visible = last >= 0;
        fragment.firstGlyph = 0;
        fragment.lastGlyph = last;
        return;
    }
}

void Uniscribe::fitFromEnd(HDC dc, const wchar_t* text, int length, int width, TextFragment& fragment)
{
    fragment.visible = false;
    if (length <= 0 || !text)
        return;
    ShapingCache own;
    Font* kept = font(dc);
    SCRIPT_CACHE& cache = kept ? kept->cache : own.cache;
    prepare(dc, cache, kept, text, length);
    if (m_runCount == 0)
        return;
    std::vector<int> firstGlyphOf(static_cast<size_t>(m_runCount) + 1, 0);
    for (int i = 0; i < m_runCount; ++i)
        firstGlyphOf[i + 1] = firstGlyphOf[i] + m_runs[i].glyphs;
    const int totalGlyphs = firstGlyphOf[m_runCount];
    const int lastRun = m_runCount - 1;
    int start = 0, startRun = 0;
    bool nothing = false;
    int running = 0;
    for (int i = lastRun; i >= 0; --i) {
        const Run& run = m_runs[i];
        // Only the leftmost visible run needs room for its overhang, so adding a run takes back
        // the overhang counted for the run to its right. With C of 0, a last run of 28 with
        // overhang 2 counts 30; a run of 20 without overhang then adds 18, giving 48.
        int add = run.width() - (i == lastRun ? run.abc.abcC : 0) + run.overhang();
        if (i < lastRun)
            add -= m_runs[i + 1].overhang();
        if (running + add < width) {
            running += add;
            continue;
        }
        if (running + add == width) {
            start = firstGlyphOf[i];
            startRun = i;
            break;
        }
        int sum = running;
        int rightOverhang = i < lastRun ? m_runs[i + 1].overhang() : 0;
        for (int g = run.glyphs - 1; g >= 0; --g) {
            ABC abc = glyphAbc(dc, cache, i, g);
            bool veryLast = i == lastRun && g == run.glyphs - 1;
            int own = abc.abcA < 0 ? -abc.abcA : 0;
            // The same exchange, glyph by glyph. Glyphs of 6 without overhang in a width of 14
            // give 6, 12 and 18, so the third from the end is the first left out.
            sum += abc.abcA + static_cast<int>(abc.abcB) + (veryLast ? 0 : abc.abcC) + own - rightOverhang;
            rightOverhang = own;
            if (sum == width) {
                start = firstGlyphOf[i] + g;
                break;
            }
            if (sum > width) {
                nothing = veryLast;
                start = firstGlyphOf[i] + g + 1;
                break;
            }
        }
        // start lies one past this run when none of its glyphs fit; the offset must then come from
        // the run to the right.
        startRun = start >= firstGlyphOf[i + 1] ? i + 1 : i;
        break;
    }
    if (nothing || start >= totalGlyphs)
        return;
    fragment.visible = true;
    fragment.chars = text;
    fragment.length = length;
    fragment.offsetX = m_runs[startRun < m_runCount ? startRun : lastRun].overhang();
    fragment.widthPx = width;
    fragment.firstGlyph = start;
    fragment.lastGlyph = totalGlyphs - 1;
}

void Uniscribe::drawGlyphRange(HDC dc, int x, int y, const wchar_t* text, int length, int first, int last)
{
    if (length <= 0 || !text || first >= length || last >= length || last < first || first < 0)
        return;
    TransparentBackground transparent(dc);
    ShapingCache own;
    Font* kept = font(dc);
    SCRIPT_CACHE& cache = kept ? kept->cache : own.cache;
    prepare(dc, cache, kept, text, length);
    int runStart = 0;
    for (int i = 0; i < m_runCount && runStart <= last; ++i) {
        int runEnd = runStart + m_runs[i].glyphs; // one past
        if (runEnd > first && m_runs[i].glyphs > 0) {
            // Cuts the range to this run: with runs of 3 and 4 glyphs, first 2 and last 4 draw
            // glyph 2 of the first run and glyphs 0 to 1 of the second.
            int from = std::max(first, runStart) - runStart;
            int to = std::min(last, runEnd - 1) - runStart;
            int r = m_visualToLogical[i];
            ScriptTextOut(dc, &cache, x, y, 0, nullptr, &m_items[r].a, nullptr, 0, &m_glyphs[i][from],
                          to - from + 1, &m_advances[i][from], nullptr, &m_offsets[i][from]);
            // x moves only by glyphs that are drawn, so the glyph numbered first lands at the x
            // passed in.
            for (int g = from; g <= to; ++g)
                x += m_advances[i][g];
        }
        runStart = runEnd;
    }
}

void Uniscribe::drawString(HDC dc, int x, int y, UINT options, const RECT* clip, const wchar_t* text, int length)
{
    if (length <= 0 || !text)
        return;
    TransparentBackground transparent(dc);
    SCRIPT_STRING_ANALYSIS analysis = nullptr;
    // SSA_GLYPHS is needed for ScriptStringOut, and SSA_CLIP cuts the text at the required width
    // of 2000 pixels. The -1 marks the text as Unicode.
    if (FAILED(ScriptStringAnalyse(dc, text, length, length * 2, -1, SSA_GLYPHS | SSA_CLIP, 2000, nullptr,
                                   nullptr, nullptr, nullptr, nullptr, &analysis)))
        return;
    // Only ETO_CLIPPED is passed on from options. A selection from 1 to 0 is empty, so nothing is
    // highlighted.
    ScriptStringOut(analysis, x, y, (options & ETO_CLIPPED) ? ETO_CLIPPED : 0, clip, 1, 0, FALSE);
    ScriptStringFree(&analysis);
}

} // namespace Zfw::Ctrl
