#pragma once

#include <map>

#include "zfw/ctrl/MfcTypes.h"
#include "zfw/ctrl/TCLogFont.h"

namespace Zfw::Ctrl {

// The four measuring DCs of one description: normal, bold, italic, bold italic.
class ZFW_TREECTRL_API FourDC {
public:
    virtual ~FourDC() = default;
    CDC* get(bool bold, bool italic) const { return m_dcs[variant(bold, italic)]; }
    void set(bool bold, bool italic, CDC* dc) { m_dcs[variant(bold, italic)] = dc; }
    static int variant(bool bold, bool italic) { return (bold ? 1 : 0) + (italic ? 2 : 0); }

private:
    CDC* m_dcs[4] = {nullptr, nullptr, nullptr, nullptr};
};

// The fonts of one description and a memory DC with each selected.
class ZFW_TREECTRL_API TCFontSet {
public:
    explicit TCFontSet(const TCLOGFONT& description);
    TCFontSet(const TCFontSet&) = delete;
    TCFontSet& operator=(const TCFontSet&) = delete;
    virtual ~TCFontSet();

    CFont* font(bool bold, bool italic) { return &m_fonts[FourDC::variant(bold, italic)]; }
    CDC* measureDC(bool bold, bool italic) const { return m_fourDC.get(bold, italic); }
    const TCLOGFONT& description() const { return m_description; }

private:
    CFont m_fonts[4];
    CDC m_dcs[4];
    HGDIOBJ m_previousFonts[4] = {nullptr, nullptr, nullptr, nullptr};
    FourDC m_fourDC;
    TCLOGFONT m_description;
};

// Font sets by description, made on first request and kept.
class ZFW_TREECTRL_API TCFontDCFactory {
public:
    TCFontDCFactory() = default;
    TCFontDCFactory(const TCFontDCFactory&) = delete;
    TCFontDCFactory& operator=(const TCFontDCFactory&) = delete;
    virtual ~TCFontDCFactory() = default;

    CFont* getFont(const TCLOGFONT& description, bool bold, bool italic);
    CDC* getMeasureDC(const TCLOGFONT& description, bool bold, bool italic);
    size_t size() const { return m_sets.size(); }

private:
    TCFontSet& setFor(const TCLOGFONT& description);

    std::map<TCLOGFONT, TCFontSet> m_sets;
};

} // namespace Zfw::Ctrl
