// What the editor tests share: files, this thread's messages handled until a condition holds
// (keys pre-translated as the program's loop does), posted keys, and a worksheet window of the
// test's own for the editor frames.
#pragma once

#include <afxwin.h>

#include <fstream>
#include <memory>
#include <iterator>
#include <string>

#include "EditorFrame.h"
#include "Zfw/Mfc/Worksheet.h"
#include "cmn/testing/TempFolder.h"

namespace editortest {

inline std::string contentOf(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline void write(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Handles this thread's messages (keys through the application's pre-translation, as the
// program's loop does) until the condition holds; false after the limit.
template <class Condition>
bool pumpUntil(Condition done, DWORD limitMs = 30000)
{
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > limitMs)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (AfxGetApp()->PreTranslateMessage(&message))
                continue;
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    return true;
}

// The folder of the test program, where the build puts the shipped profiles.
inline std::string binFolder()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    return folder.substr(0, folder.rfind('\\'));
}

inline void pumpPending()
{
    pumpUntil([] { return true; });
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (!AfxGetApp()->PreTranslateMessage(&message)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
}

inline void postKey(HWND window, UINT key)
{
    PostMessageA(window, WM_KEYDOWN, key, 1);
    PostMessageA(window, WM_KEYUP, key, 0xC0000001);
}

// A worksheet window of the test's own: the frame the editor frame creates its view in.
class HostProxy : public Zfw::Mfc::Worksheet::Proxy {
public:
    HostProxy(CFrameWnd* frame, Zfw::Mfc::Worksheet* worksheet) : frame(frame), worksheet(worksheet) {}
    void setTitle(const ztk::string& title) override { frame->SetWindowText(title.c_str()); }
    void setIconShared() override {}
    CFrameWnd* getFrame() override { return frame; }
    Zfw::Mfc::Worksheet* getWorksheet() override { return worksheet; }
    Zfw::Mfc::WindowStyles getStyles() override { return {}; }
    void modifyStyles(const Zfw::Mfc::WindowStyles&, const Zfw::Mfc::WindowStyles&) override {}
    void setFullScreen(bool) override {}
    void setToolbarsHidable(bool) override {}
    CRect getWindowRect() override
    {
        CRect rect;
        frame->GetWindowRect(&rect);
        return rect;
    }
    CRect getClientRect() override
    {
        CRect rect;
        frame->GetClientRect(&rect);
        frame->ClientToScreen(&rect);
        return rect;
    }
    void moveWindow(const CRect&) override {}

private:
    CFrameWnd* frame;
    Zfw::Mfc::Worksheet* worksheet;
};

// An editor frame's view made in the host window through the proxy and sized to it; null when
// it cannot be made.
inline EditPanes::EditorView* showInHost(EditPanes::EditorFrame& frame, CFrameWnd* host, std::unique_ptr<HostProxy>& proxy)
{
    proxy = std::make_unique<HostProxy>(host, &frame);
    frame.init(proxy.get());
    if (!frame.onCreateClient(nullptr, nullptr))
        return nullptr;
    CRect client;
    host->GetClientRect(&client);
    frame.onSize(SIZE_RESTORED, client.Width(), client.Height());
    pumpPending();
    return frame.getView();
}

// The current folder holds the editor's profile sub-folder with the profiles the test writes
// (without a component manager the application folder is empty, so the folder is relative).
class ProfilesHere {
public:
    explicit ProfilesHere(const std::string& subFolder) : subFolder(subFolder)
    {
        GetCurrentDirectoryA(MAX_PATH, saved);
        SetCurrentDirectoryA(folder.path().c_str());
        CreateDirectoryA(subFolder.c_str(), nullptr);
    }
    ~ProfilesHere() { SetCurrentDirectoryA(saved); }
    void add(const std::string& name, const std::string& language, const std::string& languageFile,
             const std::string& extension)
    {
        write(subFolder + "\\" + name, "[Main]\r\nDocString=\\nDoc\\nDoc\\nFiles (*" + extension + ")\\n" + extension +
                                            "\\nKavrel.Doc\\nDoc\r\nLanguage=" + language + "\r\nLanguageFile=" +
                                            languageFile + "\r\n");
    }
    std::string file(const std::string& name) const { return folder.file(name); }

private:
    cmn::testing::TempFolder folder;
    std::string subFolder;
    char saved[MAX_PATH] = {};
};

} // namespace editortest
