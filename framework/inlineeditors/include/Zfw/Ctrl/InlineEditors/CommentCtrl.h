#pragma once

#include <afxcmn.h>
#include <afxwin.h>

#include <memory>

#include "ZMsg/Notification.h"
#include "Zfw/Ctrl/InlineEditors/KillFocusCode.h"
#include "ztk/smart_ptr.h"
#include "ztk/string.h"

namespace Zfw {
namespace Ctrl {
namespace InlineEditors {

class CommentCtrl;

// The edit window behind a CommentCtrl, in the tooltip colours with a black frame. It reports
// the end of an edit (Escape or focus loss) once to its handler.
class ZFW_INLINEEDITORS_API CommentCtrlImpl : public CWnd, public KillFocusCode {
public:
    typedef ztk::smart_ptr<ZMsg::Notification::ISimpleNotification> Handler;

    CommentCtrlImpl();
    ~CommentCtrlImpl() override;
    void setHandler(Handler handler) { this->handler = handler; }
    using KillFocusCode::setKillFocusCode;

protected:
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnNcPaint();
    afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnEditCopy();
    afx_msg void OnEditCut();
    afx_msg void OnEditPaste();
    afx_msg void OnUpdateEditCopy(CCmdUI* pCmdUI);
    afx_msg void OnUpdateEditCut(CCmdUI* pCmdUI);
    afx_msg void OnUpdateEditPaste(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    void reportEnd();

    Handler handler;
    COLORREF backgroundColor;
    CBrush backgroundBrush;
    CBrush frameBrush;
    bool ended;
};

// Adds a remark to a cell's running comment: the editor shows the comment, then a new
// paragraph headed with the logged-on user's name; closing keeps the addition, or the comment
// as it was when nothing was typed or Escape was pressed. Copies move the editor window.
class ZFW_INLINEEDITORS_API CommentCtrl : public KillFocusCode {
public:
    typedef ztk::smart_ptr<ZMsg::Notification::ISimpleNotification> Handler;

    CommentCtrl();
    ~CommentCtrl();
    CommentCtrl(CommentCtrl& other);
    CommentCtrl& operator=(CommentCtrl& other);

    bool create(const CRect& rect, CWnd* parent, unsigned long id);
    // Returns the handler installed before.
    Handler setEndEditHandler(Handler handler);
    void runEditor(unsigned long x, unsigned long y, unsigned long width, unsigned long height, const ztk::string& text);
    void runEditor(const CRect& rect, const ztk::string& text);
    void runEditor(unsigned long x, unsigned long y, const ztk::string& text);
    void setText(const ztk::string& text);
    ztk::string getText();
    bool isActive() const;
    CWnd* getWnd() { return editor.get(); }
    static ztk::string& getUserName();

private:
    void setTextToEditor(const ztk::string& text);
    void onEndEdit();
    void bindEditor();

    ztk::string startText;
    ztk::string editText;
    std::unique_ptr<CommentCtrlImpl> editor;
    Handler endEditHandler;
};

// A bare rich-edit editor with the kill-focus code.
class ZFW_INLINEEDITORS_API RichEditCtrl : public CRichEditCtrl, public KillFocusCode {
public:
    RichEditCtrl();
};

} // namespace InlineEditors
} // namespace Ctrl
} // namespace Zfw
