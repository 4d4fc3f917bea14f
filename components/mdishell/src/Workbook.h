#pragma once

#include <stingray.h>

#include <vector>

namespace Mdx {

class Worksheet;

// The MDI frame under the shell's main frame: the kit's workbook with the list of the shell's
// open worksheet windows (MDI children and standalone ones) and the command that closes them.
class Workbook : public SECWorkbookWnd {
public:
    Workbook();
    ~Workbook() override;

    // The application title from its parts.
    virtual void rebuildTitle() = 0;
    // An MDI child's activation changed; repaints the tabs.
    virtual void onWorksheetActivation(bool activate, CWnd* activated, CWnd* deactivated);

    // In creation order; the list does not own them.
    void addWorksheetWindow(Worksheet* window);
    void removeWorksheetWindow(Worksheet* window);
    const std::vector<Worksheet*>& getWorksheetWindows() const { return worksheetWindows; }
    // Asks each window whose Close is enabled to close, in order, until one refuses (answers
    // non-zero); each is asked once even as the list changes.
    void closeAllWorksheetWindows();

    void OnUpdateFrameTitle(BOOL addToTitle) override;

protected:
    afx_msg BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
    afx_msg void OnWindowCloseAll();
    afx_msg void OnUpdateWindowCloseAll(CCmdUI* cmdUI);
    DECLARE_MESSAGE_MAP()

private:
    std::vector<Worksheet*> worksheetWindows;
};

} // namespace Mdx
