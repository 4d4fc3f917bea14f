// The implementation behind FileOpenSaveDlgEx: the system dialog's structure and buffers, the
// filters and open-as choices, the hook and the Open button that replaces the OK button.
#pragma once

#include <afxwin.h>
#include <commdlg.h>

#include <string>
#include <vector>

#include "FileDialogParts.h"
#include "Zfw/Mfc/FileOpenSaveDlgEx.h"

namespace Zfw {
namespace Mfc {


// Runs a system file dialog from a Win32 OPENFILENAMEA structure held as a member, and keeps what
// goes into the dialog and what comes out of it in one object. Filters and open-as choices are
// given before doModal, while the result path, selected paths and template are asked for
// afterwards. During the modal run Windows calls back through the static hookProc. The nested
// OpenButton holds a reference to this object, so button and dialog share one state.
class FileOpenSaveDlgImpl : public CCmdTarget, public FileOpenSaveDlgEx::DialogInterface {
public:
    struct FileFilter : ztk::ref_obj {
        ztk::string pattern;
        ztk::string description;
    };
    struct OpenAsDescriptor : ztk::ref_obj {
        ztk::string caption;
        ztk::auto_ptr<Zfw::DocumentTemplate> docTemplate;
        unsigned long order = 0;
    };
    class OpenButton;

    FileOpenSaveDlgImpl(CWnd* parent, FileOpenSaveDlgEx::Action action, unsigned long flags,
                        const ztk::string& initialPath, const ztk::string& title, bool openAs);
    ~FileOpenSaveDlgImpl() override;

    void addFilter(const ztk::string& pattern, const ztk::string& description) override;
    void addOpenAsDescriptor(const ztk::string& caption, ztk::auto_ptr<Zfw::DocumentTemplate> docTemplate,
                             unsigned long order) override;
    bool doModal() override;
    ztk::path getResultPath() const override;
    unsigned long getSelectedCount() const override;
    ztk::path getSelectedPath(unsigned long index) const override;
    void setFilterIndex(unsigned long index) override;
    ztk::auto_ptr<Zfw::DocumentTemplate> getSelectedTemplate() override;
    unsigned long getDocTemplatesCount() const override;
    ztk::auto_ptr<Zfw::DocumentTemplate> getDocTemplate(unsigned long index) override;

    static ztk::auto_ptr<ztk::iprofile>& profile();

protected:
    afx_msg void OnOpenWith(UINT nID);
    afx_msg void OnPlainOpen();
    DECLARE_MESSAGE_MAP()

private:
    friend class OpenButton;
    // Static because the common dialog takes a plain function pointer, which carries no object.
    // For an Explorer-style dialog the window passed in is a child of the system dialog, so the
    // dialog's own controls are reached through its parent.
    static UINT_PTR CALLBACK hookProc(HWND child, UINT message, WPARAM wParam, LPARAM lParam);
    UINT_PTR onNotify(HWND child, OFNOTIFYA* notify);
    void readSelection();
    void installOpenButton(HWND dialog);
    void closeWith(HWND dialog);

    // OPENFILENAMEA carries raw pointers to its texts, so a buffer it points to must not be
    // resized while the dialog is open.
    std::vector<char> fileBuffer;
    std::vector<char> defaultExtension;
    OPENFILENAMEA ofn;
    std::vector<ztk::auto_ptr<FileFilter>> filters;
    std::vector<ztk::auto_ptr<OpenAsDescriptor>> choices;
    ztk::auto_ptr<Zfw::DocumentTemplate> chosenTemplate;
    FileOpenSaveDlgEx::Action action;
    ztk::string initialFolder;
    ztk::string title;
    bool openAs;
    ztk::string resultFolder;
    std::vector<ztk::string> selectedPaths;
    OpenButton* openButton;
    HWND dialogWindow;
    // A common-dialog filter is a run of null-terminated strings closed by an extra null;
    // std::string can hold such embedded nulls.
    std::string filterBuffer;
};

// The drop-down button over the hidden OK button: its main part confirms, its arrow offers the
// open-as choices.
class FileOpenSaveDlgImpl::OpenButton : public CWnd {
public:
    explicit OpenButton(FileOpenSaveDlgImpl& owner);
    ~OpenButton() override;
    void install(HWND dialog);
    void uninstall();
    CRect mainPart() const { return mainRect; }
    CRect arrowPart() const { return arrowRect; }
    HWND okButton() const { return okWindow; }

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

protected:
    afx_msg void OnPaint();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    // The answer to WM_GETDLGCODE decides which keys the dialog manager leaves to the control
    // instead of using them for navigation.
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    // Arrives before a move or resize takes effect, so edits to the structure change the outcome;
    // OnWindowPosChanged comes after it.
    afx_msg void OnWindowPosChanging(WINDOWPOS* lpwndpos);
    afx_msg void OnWindowPosChanged(WINDOWPOS* lpwndpos);
    DECLARE_MESSAGE_MAP()

private:
    static LRESULT CALLBACK okProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void press(bool onArrow);
    void release(CPoint point);
    void showChoices();
    void keepOkPlace(WINDOWPOS* pos) const;

    // A reference cannot be reseated, so the owner must outlive the button.
    FileOpenSaveDlgImpl& owner;
    bool pressed;
    bool focused;
    bool arrowPressed;
    CRect mainRect;
    CRect arrowRect;
    CRect wholeRect;
    WINDOWPOS okPosition;
    CBitmap arrow;
    CSize arrowSize;
    HWND dialog;
    HWND okWindow;
    WNDPROC okPrevious;
};

} // namespace Mfc
} // namespace Zfw
