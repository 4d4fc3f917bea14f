/*
 * Measures the extent of a text through GDI, on the caller's device context or on a memory context
 * kept for later calls. Without a font the one already selected counts, so g_withDefaultFont is
 * kept apart and no font is selected into it here.
 */
#include "zfw/graph/TextGeometryEngine.h"

namespace Zfw::Graph::TextSize {

namespace {

// A memory context compatible with the screen, made on first use, deleted at unload.
class MeasuringContext {
public:
    HDC get()
    {
        if (!m_dc)
            m_dc = ::CreateCompatibleDC(nullptr);
        return m_dc;
    }
    ~MeasuringContext()
    {
        if (m_dc)
            ::DeleteDC(m_dc);
    }

private:
    HDC m_dc = nullptr;
};

MeasuringContext g_withFont;
MeasuringContext g_withDefaultFont;

CSize extent(HDC dc, const string& text)
{
    // Stays zero if the measuring call fails.
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text.getTextWPtr() ? text.getTextWPtr() : L"", static_cast<int>(text.size()), &size);
    return CSize(size);
}

} // namespace

TextGeometryEngine::~TextGeometryEngine() = default;

CSize TextGeometryEngine::getTextSize(CDC* dc, CFont* font, const string& text)
{
    if (!font)
        return extent(dc ? dc->GetSafeHdc() : g_withDefaultFont.get(), text);
    HDC target = dc ? dc->GetSafeHdc() : g_withFont.get();
    // The former font is put back below, so the context does not keep hold of the caller's font.
    HGDIOBJ previous = ::SelectObject(target, font->GetSafeHandle());
    CSize size = extent(target, text);
    ::SelectObject(target, previous);
    return size;
}

} // namespace Zfw::Graph::TextSize
