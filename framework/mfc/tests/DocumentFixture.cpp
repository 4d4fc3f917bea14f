/*
 * Builds the real MDI windows that the document tests work on. ChildInitializer wraps a new
 * worksheet in a ChildWindow, and that window passes titles, styles, commands and close requests
 * between MFC and the worksheet. MdiTest must have created the main frame first, since each child
 * is created inside it. The free functions prepare files for the tests.
 */
#include "DocumentFixture.h"

#include "DialogSequence.h"

namespace zfwmfctest {

namespace {
// MFC expects one application object per program; the fixture sets and clears its main window
// around each test.
CWinApp theApp("ZfwMfcDocumentsTest");
} // namespace

BEGIN_MESSAGE_MAP(MainFrame, CMDIFrameWnd)
    ON_MESSAGE(WM_MDIACTIVATE, OnMdiActivate)
END_MESSAGE_MAP()

LRESULT MainFrame::OnMdiActivate(WPARAM child, LPARAM)
{
    ::SendMessageA(m_hWndMDIClient, WM_MDIACTIVATE, child, 0);
    return 0;
}

int MainFrame::childCount() const
{
    int count = 0;
    for (HWND child = ::GetWindow(m_hWndMDIClient, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        ++count;
    return count;
}

BEGIN_MESSAGE_MAP(ChildWindow, CMDIChildWnd)
    ON_WM_CLOSE()
END_MESSAGE_MAP()

bool ChildWindow::create(CMDIFrameWnd* main)
{
    if (!Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CRect(10, 10, 330, 250), main))
        return false;
    // The worksheet is tied to the window only once Create has made it; after a failure init is
    // not called.
    worksheet->init(this);
    return true;
}

Zfw::Mfc::WindowStyles ChildWindow::getStyles() { return Zfw::Mfc::WindowStyles(GetStyle(), GetExStyle(), 0); }

void ChildWindow::modifyStyles(const Zfw::Mfc::WindowStyles& remove, const Zfw::Mfc::WindowStyles& add)
{
    ModifyStyle(remove.style, add.style);
    ModifyStyleEx(remove.exStyle, add.exStyle);
}

CRect ChildWindow::getWindowRect()
{
    CRect rect;
    GetWindowRect(&rect);
    return rect;
}

CRect ChildWindow::getClientRect()
{
    CRect rect;
    GetClientRect(&rect);
    return rect;
}

void ChildWindow::moveWindow(const CRect& rect) { MoveWindow(&rect); }

// The worksheet's routing first, then its document's, as the shell's windows route.
BOOL ChildWindow::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    if (worksheet && worksheet->OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    // A worksheet need not be a DocumentFrame; one that is not has no document to ask, and the
    // command goes on to MFC's routing.
    if (auto* frame = dynamic_cast<Zfw::Mfc::DocumentFrame*>(worksheet.get());
        frame && frame->getMfcDocument().OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    return CMDIChildWnd::OnCmdMsg(id, code, extra, handlerInfo);
}

void ChildWindow::OnClose()
{
    // A worksheet that answers false keeps the window open, for example after Cancel in the save
    // prompt.
    if (!worksheet || worksheet->onClose())
        DestroyWindow();
}

bool ChildInitializer::initialize(Zfw::Mfc::Worksheet* worksheet)
{
    auto* window = new ChildWindow(worksheet);
    if (!window->create(main)) {
        delete window;
        return false;
    }
    // From here on nobody deletes the window by hand: MFC deletes the frame object when its window
    // is destroyed.
    worksheet->updateTitles();
    return true;
}

TextTemplate::TextTemplate(bool threaded, bool withViewFactory)
    : DocumentTemplate(withViewFactory ? new ViewCreator<TextFrame> : nullptr, threaded)
{
    appendProfile(new Profile("\nText\nText\nText Files (*.txt)\n.txt\n\nText Files", nullptr, nullptr, nullptr, ""));
    appendProfile(new Profile("\nLog\nLog\nLog Files (*.log)\n.log\n\nLog Files", nullptr, nullptr, nullptr, ""));
}

TextDocument& TextTemplate::loaded(const std::string& path)
{
    ztk::auto_ptr<Zfw::Document> document = createDocument(path.c_str());
    if (!document->isLoaded())
        document->load(true);
    return dynamic_cast<TextDocument&>(*document);
}

void MdiTest::SetUp()
{
    main = new MainFrame;
    ASSERT_TRUE(main->Create(nullptr, "Documents", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 640, 480)));
    theApp.m_pMainWnd = main;
    pumpMessages();
}

void MdiTest::TearDown()
{
    // Cleared before the window goes, because MFC posts a quit message when the application's main
    // window is destroyed.
    theApp.m_pMainWnd = nullptr;
    main->DestroyWindow();
    pumpMessages();
}

std::string MdiTest::windowTitle(Zfw::Mfc::Worksheet* worksheet)
{
    char text[256] = {};
    ::GetWindowTextA(worksheet->getFrame()->GetSafeHwnd(), text, sizeof text);
    return text;
}

std::string tempFolder()
{
    char folder[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, folder);
    // GetTempPathA ends its result with a backslash. With process id 1234 the folder is
    // zfwmfc_documents_1234, the same for each test in the process.
    std::string path = std::string(folder) + "zfwmfc_documents_" + std::to_string(::GetCurrentProcessId()) + "\\";
    ::CreateDirectoryA(path.c_str(), nullptr);
    return path;
}

// Clears a read-only attribute first, because CREATE_ALWAYS fails on a read-only file. Returns
// void, as ASSERT_NE requires.
void writeFile(const std::string& path, const std::string& content)
{
    ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    DWORD written = 0;
    ::WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    ::CloseHandle(file);
}

} // namespace zfwmfctest
