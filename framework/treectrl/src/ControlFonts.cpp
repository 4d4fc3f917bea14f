/*
 * Supplies the default and header fonts and works out the header's height. HeaderFont keeps its
 * own copy of the font it is given, and setting one also updates the height.
 */
#include "zfw/ctrl/ControlFonts.h"

#include <cstring>

namespace Zfw::Ctrl {

namespace {

LOGFONTA makeDefaultLogFont()
{
    LOGFONTA font = messageLogFont();
    LOGFONTA trial = font;
    std::strcpy(trial.lfFaceName, "MS Sans Serif");
    // The font is created only as a trial; if that fails, the message font's own face stays.
    if (HFONT made = ::CreateFontIndirectA(&trial)) {
        ::DeleteObject(made);
        font = trial;
    }
    return font;
}

} // namespace

LOGFONTA messageLogFont()
{
    NONCLIENTMETRICSA metrics{};
    // Windows checks cbSize, so it must be set before the call.
    metrics.cbSize = sizeof(metrics);
    ::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    return metrics.lfMessageFont;
}

const LOGFONTA& defaultLogFont()
{
    // Built on the first call and then kept, so later changes of the system's message font do not
    // show here.
    static const LOGFONTA font = makeDefaultLogFont();
    return font;
}

void createFont(const TCLOGFONT& description, CFont& font)
{
    LOGFONTA normal = description.toLogFont(false, false);
    font.CreateFontIndirect(&normal);
}

void HeaderFont::createHeaderFont(CFont& font) const
{
    LOGFONTA description{};
    if (m_font.GetSafeHandle())
        m_font.GetLogFont(&description);
    else
        description = messageLogFont();
    font.CreateFontIndirect(&description);
}

bool HeaderFont::setHeaderFont(CFont* font, CDC* windowDC, bool headerShown)
{
    // Null drops the header font but leaves the stored height as it was.
    if (!font) {
        m_noHeaderFont = true;
        m_font.DeleteObject();
        return false;
    }
    m_noHeaderFont = false;
    m_font.DeleteObject();
    LOGFONTA description{};
    font->GetLogFont(&description);
    m_font.CreateFontIndirect(&description);
    updateHeaderHeight(windowDC, headerShown);
    return true;
}

int HeaderFont::updateHeaderHeight(CDC* windowDC, bool headerShown)
{
    if (!headerShown)
        return m_headerHeight = 0;
    TEXTMETRICA metrics{};
    // Without a header font, the font already selected in windowDC is measured. A tmHeight of 13
    // gives a header of 17.
    HGDIOBJ previous = m_font.GetSafeHandle() ? windowDC->SelectObject(m_font.GetSafeHandle()) : nullptr;
    windowDC->GetTextMetrics(&metrics);
    if (previous)
        windowDC->SelectObject(previous);
    return m_headerHeight = metrics.tmHeight + 4;
}

} // namespace Zfw::Ctrl
