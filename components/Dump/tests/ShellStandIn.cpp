// A module of the GUI test standing in for the MDI shell's worksheet interface (0xA00015) beside
// the program's test frame: each opened worksheet gets a top-level frame window of its own that
// calls the worksheet's hooks (create, client, size, close) and routes commands to it first.
// The window carries the dump's ids of this process as window properties of their names, for
// the test in its own process.
#include <afxwin.h>
#include <afxdllx.h>

#include "Mdx/IMdiShell.h"
#include "Zcm/Component.h"
#include "Zcm/Interfaces.h"
#include "Zfw/Mfc/Worksheet.h"
#include "Zfw/Msg.h"

namespace {

// AfxInitExtensionModule fills this in on load; the CDynLinkLibrary object and the clean-up on
// unload use the same structure.
AFX_EXTENSION_MODULE g_extensionModule = {FALSE, nullptr, nullptr};

// One object is both the frame window and the proxy through which the worksheet talks to its
// window. It holds the worksheet from construction until the window is destroyed, and then deletes
// itself, as MFC frames made with new do.
class WorksheetWindow : public CFrameWnd, public Zfw::Mfc::Worksheet::Proxy {
public:
    explicit WorksheetWindow(const ztk::auto_ptr<Zfw::Mfc::Worksheet>& worksheet) : worksheet(worksheet) {}

    bool create()
    {
        // The hooks in OnCreate and OnCreateClient run inside this call, so the worksheet has its
        // content before Create returns.
        if (!Create(nullptr, "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(40, 40, 760, 520)))
            return false;
        // The property value is the message number itself, widened to the size of a handle; it is
        // no real handle and must not be closed.
        for (const char* name : {"MID_DUMP_OPTIONS", "MID_DUMP_CLEAR", "MID_DUMP_OPEN_OPTIONDLG"})
            SetPropA(m_hWnd, name, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(Zfw::Msg::requestExistingWindowMessage(name))));
        return true;
    }

    void setTitle(const ztk::string& title) override { SetWindowTextA(title.c_str()); }
    void setIconShared() override {}
    CFrameWnd* getFrame() override { return this; }
    Zfw::Mfc::Worksheet* getWorksheet() override { return worksheet.get(); }
    Zfw::Mfc::WindowStyles getStyles() override { return Zfw::Mfc::WindowStyles(GetStyle(), GetExStyle(), 0); }
    void modifyStyles(const Zfw::Mfc::WindowStyles& remove, const Zfw::Mfc::WindowStyles& add) override
    {
        // Bits to remove are cleared before bits to add are set, so a style named in both ends up
        // set.
        ModifyStyle(remove.style, add.style);
        ModifyStyleEx(remove.exStyle, add.exStyle);
    }
    void setFullScreen(bool) override {}
    void setToolbarsHidable(bool) override {}
    // In screen coordinates, while getClientRect gives the client area with its origin at 0,0.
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
        // The worksheet comes first, so its handlers win over the frame's. MFC uses the same route
        // to ask for the state of menu items, so these are enabled by whoever handles the command.
        // The null check covers the time after PostNcDestroy has dropped the worksheet.
        if (worksheet && worksheet->OnCmdMsg(id, code, extra, handlerInfo))
            return TRUE;
        return CFrameWnd::OnCmdMsg(id, code, extra, handlerInfo);
    }

protected:
    // Called from within CFrameWnd::OnCreate, so the worksheet has had init and onCreate by now.
    // FALSE makes the creation of the window fail.
    BOOL OnCreateClient(LPCREATESTRUCT createStruct, CCreateContext* context) override
    {
        return worksheet->onCreateClient(createStruct, context) ? TRUE : FALSE;
    }
    afx_msg int OnCreate(LPCREATESTRUCT createStruct)
    {
        // The order matters: the worksheet needs its proxy before its hooks run, and the base
        // class comes last because it creates the client area through OnCreateClient. Returning -1
        // stops the window from being created.
        worksheet->init(this);
        if (worksheet->onCreate(createStruct) == -1)
            return -1;
        return CFrameWnd::OnCreate(createStruct);
    }
    afx_msg void OnSize(UINT type, int cx, int cy)
    {
        // The base class lays out the frame first, so the worksheet's hook finds the new layout in
        // place.
        CFrameWnd::OnSize(type, cx, cy);
        worksheet->onSize(type, cx, cy);
    }
    afx_msg void OnClose()
    {
        // The worksheet can refuse to close by returning false, and the window then stays.
        // CFrameWnd::OnClose is not called, so nothing but this answer decides.
        if (worksheet->onClose())
            DestroyWindow();
    }
    void PostNcDestroy() override
    {
        // The worksheet is let go while the object still exists. The base call has to come last,
        // because it deletes this object and no member may be touched after it.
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

class MdiShell : public Mdx::IMdiShell {
public:
    Zfw::Mfc::Worksheet* getActiveWorksheet() override { return nullptr; }
    void activateWorksheet(Zfw::Mfc::Worksheet*) override {}
    void rebuildTitle() override {}
    void addTitlePart(unsigned long, const ztk::string&) override {}
    // Opens a separate top-level window for each worksheet and ignores the second argument. True
    // means the window exists and the creation hooks have run; the window then looks after its own
    // lifetime and is not kept in a list here.
    bool openWorksheet(const ztk::auto_ptr<Zfw::Mfc::Worksheet>& worksheet, unsigned long) override
    {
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

class Info : public Zcm::IComponentInfo {
public:
    const char* getName() override { return "DumpTestShell"; }
    const char* getDescription() override { return "DumpTestShell"; }
    Zcm::Version getVersion() override { return Zcm::Version(1, 0, 0, 0); }
    unsigned long getId() override { return 0x0D0D0001; }
    unsigned long getModuleValue() override { return 0; }
    bool initialize() override { return true; }
    bool shutdown() override { return true; }
    bool queryClose() override { return true; }
};

class Factory : public Zcm::ClassFactory {
public:
    // Makes a new object on each call, so the shell keeps no state between requests. An unknown id
    // gives an empty pointer.
    ztk::auto_ptr<Zcm::Interface> createInterface(unsigned long id) override
    {
        if (id == Zcm::IComponentInfo::ID)
            return ztk::auto_ptr<Zcm::Interface>(new Info);
        if (id == Mdx::IMdiShell::ID)
            return ztk::auto_ptr<Zcm::Interface>(new MdiShell);
        return {};
    }
};

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        // Has to succeed before the CDynLinkLibrary object is made from the same structure;
        // returning FALSE makes the loading of the module fail.
        if (!AfxInitExtensionModule(g_extensionModule, instance))
            return FALSE;
        // Not a leak: the object links itself into MFC's list of modules, so that MFC finds this
        // module's resources and classes, and AfxTermExtensionModule deletes it on unload.
        new CDynLinkLibrary(g_extensionModule);
    } else if (reason == DLL_PROCESS_DETACH) {
        AfxTermExtensionModule(g_extensionModule);
    }
    return TRUE;
}

// extern "C" keeps the exported name free of C++ decoration, so it can be looked up by its plain
// name.
extern "C" __declspec(dllexport) ztk::auto_ptr<Zcm::ClassFactory> CreateComponentInstance(ztk::auto_ptr<Zcm::CompMgrImp>)
{
    return ztk::auto_ptr<Zcm::ClassFactory>(new Factory);
}
