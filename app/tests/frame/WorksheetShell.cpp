/*
 * Shows a worksheet in a frame window and passes the window's messages on to it. openWorksheet
 * makes the window, and while that is being created the worksheet first gets its proxy, then its
 * create hook and then its client hook. After that it hears of sizes and commands, and its answer
 * decides whether the window may close. The window holds a reference to the worksheet until it has
 * been destroyed.
 */
#include <afxwin.h>

#include "WorksheetShell.h"

namespace testframe {
namespace {

class WorksheetWindow : public CFrameWnd, public Zfw::Mfc::Worksheet::Proxy {
public:
    explicit WorksheetWindow(const ztk::auto_ptr<Zfw::Mfc::Worksheet>& worksheet) : worksheet(worksheet) {}

    bool create() { return Create(nullptr, "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(40, 40, 760, 520)) != FALSE; }

    void setTitle(const ztk::string& title) override { SetWindowTextA(title.c_str()); }
    void setIconShared() override {}
    CFrameWnd* getFrame() override { return this; }
    Zfw::Mfc::Worksheet* getWorksheet() override { return worksheet.get(); }
    Zfw::Mfc::WindowStyles getStyles() override { return Zfw::Mfc::WindowStyles(GetStyle(), GetExStyle(), 0); }
    void modifyStyles(const Zfw::Mfc::WindowStyles& remove, const Zfw::Mfc::WindowStyles& add) override
    {
        ModifyStyle(remove.style, add.style);
        ModifyStyleEx(remove.exStyle, add.exStyle);
    }
    void setFullScreen(bool) override {}
    void setToolbarsHidable(bool) override {}
    CRect getWindowRect() override
    {
        CRect rect;
        GetWindowRect(&rect);
        return rect;
    }
    CRect getClientRect() override
    {
        CRect rect;
        GetClientRect(&rect);
        return rect;
    }
    void moveWindow(const CRect& rect) override { MoveWindow(&rect); }

    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override
    {
        // What the worksheet does not take goes on to the frame's own handling.
        if (worksheet && worksheet->OnCmdMsg(id, code, extra, handlerInfo))
            return TRUE;
        return CFrameWnd::OnCmdMsg(id, code, extra, handlerInfo);
    }

protected:
    BOOL OnCreateClient(LPCREATESTRUCT createStruct, CCreateContext* context) override
    {
        return worksheet->onCreateClient(createStruct, context) ? TRUE : FALSE;
    }
    afx_msg int OnCreate(LPCREATESTRUCT createStruct)
    {
        // The worksheet gets its proxy before any other hook, so onCreate can already use the
        // window. A -1 stops the creation, and openWorksheet then returns false.
        worksheet->init(this);
        if (worksheet->onCreate(createStruct) == -1)
            return -1;
        // The base class calls OnCreateClient from here, so the client hook runs after onCreate.
        return CFrameWnd::OnCreate(createStruct);
    }
    afx_msg void OnSize(UINT type, int cx, int cy)
    {
        CFrameWnd::OnSize(type, cx, cy);
        // Called after the base class has laid out the frame for the new size.
        worksheet->onSize(type, cx, cy);
    }
    afx_msg void OnClose()
    {
        if (worksheet->onClose())
            DestroyWindow();
    }
    void PostNcDestroy() override
    {
        // Must come before the base call, which deletes this object.
        worksheet = nullptr;
        CFrameWnd::PostNcDestroy();
    }
    DECLARE_MESSAGE_MAP()

private:
    ztk::auto_ptr<Zfw::Mfc::Worksheet> worksheet;
};

BEGIN_MESSAGE_MAP(WorksheetWindow, CFrameWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_CLOSE()
END_MESSAGE_MAP()

class WorksheetShell : public Mdx::IMdiShell {
public:
    Zfw::Mfc::Worksheet* getActiveWorksheet() override { return nullptr; }
    void activateWorksheet(Zfw::Mfc::Worksheet*) override {}
    void rebuildTitle() override {}
    void addTitlePart(unsigned long, const ztk::string&) override {}
    bool openWorksheet(const ztk::auto_ptr<Zfw::Mfc::Worksheet>& worksheet, unsigned long) override
    {
        // Once created, the window deletes itself when it is destroyed, so no pointer to it is
        // kept.
        auto* window = new WorksheetWindow(worksheet);
        if (window->create())
            return true;
        delete window;
        return false;
    }
    bool reopenWorksheet(const ztk::auto_ptr<Zfw::Mfc::Worksheet>&, unsigned long) override { return false; }
    void showWorksheet(Zfw::Mfc::Worksheet*) override {}
    void hideWorksheet(Zfw::Mfc::Worksheet*) override {}
};

} // namespace

Mdx::IMdiShell* newWorksheetShell()
{
    return new WorksheetShell;
}

} // namespace testframe
