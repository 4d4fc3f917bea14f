#pragma once

#include "zfw/ctrl/TCLogFont.h"
#include "zfw/ctrl/MfcTypes.h"

namespace Zfw::Ctrl {

// The description a view port applies when it is given no font: the system's message font,
// its face replaced by "MS Sans Serif" when a font of that face can be made.
ZFW_TREECTRL_API const LOGFONTA& defaultLogFont();

// The system's message font (SPI_GETNONCLIENTMETRICS).
ZFW_TREECTRL_API LOGFONTA messageLogFont();

// Creates into font the normal variant of the description.
ZFW_TREECTRL_API void createFont(const TCLOGFONT& description, CFont& font);

// The header font a view port keeps beside its own description; none at first.
class ZFW_TREECTRL_API HeaderFont {
public:
    HeaderFont() = default;
    HeaderFont(const HeaderFont&) = delete;
    HeaderFont& operator=(const HeaderFont&) = delete;
    virtual ~HeaderFont() = default;

    bool noHeaderFont() const { return m_noHeaderFont; }
    // A copy of the header font, or of the system's message font while there is none.
    void createHeaderFont(CFont& font) const;
    // With a font: keeps a copy, recomputes the height and answers true (the header wants a
    // repaint). Null: forgets the header font and answers false.
    bool setHeaderFont(CFont* font, CDC* windowDC, bool headerShown);
    // tmHeight of the header font (of the window DC's own font while there is none) + 4 while
    // the header is shown, else 0.
    int updateHeaderHeight(CDC* windowDC, bool headerShown);
    int headerHeight() const { return m_headerHeight; }

private:
    CFont m_font;
    bool m_noHeaderFont = true;
    int m_headerHeight = 0;
};

} // namespace Zfw::Ctrl
