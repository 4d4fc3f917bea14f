/*
 * Creates the four bold and italic variants of a font, each selected into its own memory device
 * context for measuring text, and keeps one such set per font description.
 */
#include "zfw/ctrl/FontFactory.h"

namespace Zfw::Ctrl {

TCFontSet::TCFontSet(const TCLOGFONT& description) : m_description(description)
{
    for (int bold = 0; bold < 2; ++bold)
        for (int italic = 0; italic < 2; ++italic) {
            int v = FourDC::variant(bold, italic);
            LOGFONTA font = description.toLogFont(bold, italic);
            m_fonts[v].CreateFontIndirect(&font);
            m_dcs[v].CreateCompatibleDC(nullptr);
            // The context's original font is remembered because GDI cannot delete a font that is
            // still selected; the destructor puts it back first.
            m_previousFonts[v] = m_dcs[v].SelectObject(m_fonts[v].GetSafeHandle());
            m_fourDC.set(bold, italic, &m_dcs[v]);
        }
}

TCFontSet::~TCFontSet()
{
    for (int v = 0; v < 4; ++v)
        if (m_previousFonts[v])
            m_dcs[v].SelectObject(m_previousFonts[v]);
}

TCFontSet& TCFontDCFactory::setFor(const TCLOGFONT& description)
{
    // The set is built only when the description is new; later calls reuse its fonts and contexts.
    return m_sets.try_emplace(description, description).first->second;
}

CFont* TCFontDCFactory::getFont(const TCLOGFONT& description, bool bold, bool italic)
{
    return setFor(description).font(bold, italic);
}

CDC* TCFontDCFactory::getMeasureDC(const TCLOGFONT& description, bool bold, bool italic)
{
    return setFor(description).measureDC(bold, italic);
}

} // namespace Zfw::Ctrl
