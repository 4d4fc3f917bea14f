#pragma once

#include <map>
#include <utility>

#include "zfw/ctrl/CachedPictures.h"
#include "zfw/ctrl/FontFactory.h"

namespace Zfw::Ctrl {

// The bitmaps, cursors and fonts every control of the process shares, made once per size,
// line height or font description and never evicted. GUI thread only.
class ZFW_TREECTRL_API TreeCtrlGDIObjectsCash {
public:
    enum Cursor { Cursor2016, Cursor2015, Cursor2014, Cursor2013, CursorCount };

    // The library's own instance.
    static TreeCtrlGDIObjectsCash& instance();

    TreeCtrlGDIObjectsCash() = default;
    TreeCtrlGDIObjectsCash(const TreeCtrlGDIObjectsCash&) = delete;
    TreeCtrlGDIObjectsCash& operator=(const TreeCtrlGDIObjectsCash&) = delete;
    virtual ~TreeCtrlGDIObjectsCash();

    // Once: the four cursors and the check-box pictures, from this library's resources.
    void loadCursors();
    bool areCursorsLoaded() const { return m_cursorsLoaded; }
    HCURSOR cursor(Cursor which) const { return m_cursors[which]; }

    CDC* getPlusBox(int size, bool collapsed);
    CDC* getCheckBox(int size, bool checked, bool grayed);
    // The window pictures take their gaps in the given background colour: each background
    // has patterns of its own, so controls of different backgrounds draw each their own.
    CDC* getLines(int lineHeight, bool vertical, bool windowBackground, COLORREF background);
    CFont* getFont(const TCLOGFONT& description, bool bold, bool italic);
    CDC* getMeasureDC(const TCLOGFONT& description, bool bold, bool italic);

    size_t plusBoxCount() const { return m_plusBoxes.size(); }
    size_t checkBoxCount() const { return m_checkBoxes.size(); }
    size_t lineHeightCount() const { return m_hierarchyLines.size(); }
    const TCFontDCFactory& fonts() const { return m_fonts; }

private:
    bool m_cursorsLoaded = false;
    HCURSOR m_cursors[CursorCount] = {nullptr, nullptr, nullptr, nullptr};
    TCFontDCFactory m_fonts;
    std::map<int, sizedPlusBox> m_plusBoxes;
    std::map<int, sizedCheckBox> m_checkBoxes;
    std::map<std::pair<int, COLORREF>, hierarhyLines> m_hierarchyLines;
};

} // namespace Zfw::Ctrl
