#pragma once

#include <afxwin.h>

#include <memory>
#include <string>

#include "Zfw/Ctrl/InlineEditors/Export.h"
#include "ztk/string.h"

namespace Zfw {
namespace Ctrl {
namespace InlineEditors {

// A raw Unicode combo box for owners that need wide text. Its edit field is subclassed to note
// typed characters (backspace excluded); each box keeps its own note. Copies share the window
// and the font, which goes with the last copy.
class ZFW_INLINEEDITORS_API ComboBoxAdv {
public:
    ComboBoxAdv();
    ~ComboBoxAdv();
    ComboBoxAdv(const ComboBoxAdv& other);
    ComboBoxAdv& operator=(const ComboBoxAdv& other);

    // True when the box was made.
    bool create(unsigned long style, const CRect& rect, CWnd* parent, unsigned long id);
    // Made over the placeholder's place, 100 pixels higher (room for the list), after it in the
    // z-order. False when the window could not be made.
    bool createUsingTemplate(unsigned long style, CWnd* placeholder, unsigned long id);

    void setFont(HFONT font);
    bool getCharFlag() const;
    void resetCharFlag();

    void addString(std::wstring text);
    void addString(ztk::string text);
    void deleteString(unsigned long index);
    void setCurSel(unsigned long index);
    void getEditBoxSel(unsigned long& start, unsigned long& end) const;
    void setEditBoxSel(unsigned long start, unsigned long end);
    std::wstring getWindowText() const;
    void setWindowText(const std::wstring& text);
    long getWindowTextLength() const;
    HWND getSafeHwnd() const { return window; }

protected:
    void setDefaultFont();
    void makeEditSubclassing();

private:
    HWND editWindow() const;

    HWND window;
    std::shared_ptr<void> font;
};

} // namespace InlineEditors
} // namespace Ctrl
} // namespace Zfw
