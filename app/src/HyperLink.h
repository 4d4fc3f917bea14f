// A static control that shows a web link underlined, with a tooltip, and opens it on a click
// in the user's browser. Only http and https links are opened.
#pragma once

#include <afxcmn.h>
#include <afxwin.h>

#include <string>

class CHyperLink : public CStatic {
public:
    CHyperLink();
    ~CHyperLink() override;

    // Sets the link; with the window there, fits it to the text and updates the tooltip.
    void setLink(const CString& link);
    const CString& getLink() const { return link; }
    bool isVisited() const { return visited; }

    // The text of a failed open's result (32 or less).
    static std::string openErrorText(INT_PTR result);
    // Whether the address is an absolute http or https link.
    static bool isWebLink(const std::string& address);
    // Opens the address: the shell's "open", else the program registered for ".htm" files
    // with the address as its one quoted argument. A result above 32 is a success; an address
    // that is no web link is not opened (ERROR_FILE_NOT_FOUND).
    static INT_PTR openLink(const std::string& address);

    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    void PreSubclassWindow() override;
    afx_msg HBRUSH CtlColor(CDC* dc, UINT code);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
    afx_msg void OnClicked();
    DECLARE_MESSAGE_MAP()

private:
    void fitToText();
    void redraw();
    void loadLinkCursor();

    CString link;
    CFont font;
    CToolTipCtrl tooltip;
    HCURSOR linkCursor = nullptr;
    COLORREF linkColour = RGB(0, 0, 0xEE);
    COLORREF visitedColour = RGB(0x55, 0x1A, 0x8B);
    COLORREF hoverColour;
    bool over = false;
    bool visited = false;
    bool underline = true;
    bool fit = true;
};
