// An MDI main frame whose children are the worksheets' windows, as the MDI shell makes them, and
// a fake component's text documents, frames and template over the framework's documents.
#pragma once

#include <afxwin.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>

#include "Zfw/Mfc/Document.h"
#include "Zfw/Mfc/DocumentFrame.h"
#include "Zfw/Mfc/DocumentTemplate.h"
#include "Zfw/Mfc/Worksheet.h"

namespace zfwmfctest {

class MainFrame : public CMDIFrameWnd {
public:
    int childCount() const;

protected:
    // The shell's main frame activates the child it is sent.
    afx_msg LRESULT OnMdiActivate(WPARAM child, LPARAM);
    DECLARE_MESSAGE_MAP()
};

// The window of a worksheet: an MDI child holding a reference to it.
class ChildWindow : public CMDIChildWnd, public Zfw::Mfc::Worksheet::Proxy {
public:
    explicit ChildWindow(Zfw::Mfc::Worksheet* worksheet) : worksheet(worksheet) {}
    bool create(CMDIFrameWnd* main);

    void setTitle(const ztk::string& title) override { SetTitle(title.c_str()); }
    void setIconShared() override { iconShared = true; }
    CFrameWnd* getFrame() override { return this; }
    Zfw::Mfc::Worksheet* getWorksheet() override { return worksheet.get(); }
    Zfw::Mfc::WindowStyles getStyles() override;
    void modifyStyles(const Zfw::Mfc::WindowStyles& remove, const Zfw::Mfc::WindowStyles& add) override;
    void setFullScreen(bool) override {}
    void setToolbarsHidable(bool) override {}
    CRect getWindowRect() override;
    CRect getClientRect() override;
    void moveWindow(const CRect& rect) override;

    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
    bool iconShared = false;

protected:
    afx_msg void OnClose();
    DECLARE_MESSAGE_MAP()

private:
    ztk::auto_ptr<Zfw::Mfc::Worksheet> worksheet;
};

// Opens every new worksheet as a child of the main frame.
class ChildInitializer : public Zfw::Mfc::Worksheet::Initializer {
public:
    explicit ChildInitializer(CMDIFrameWnd* main) : main(main) {}
    bool initialize(Zfw::Mfc::Worksheet* worksheet) override;

private:
    CMDIFrameWnd* main;
};

class TextDocument : public Zfw::Mfc::Document {
public:
    using Zfw::Mfc::Document::Document;
    std::atomic<int> loads{0}, saves{0};
    // The load's and the save's work; by default they succeed.
    std::function<bool()> loadWork, saveWork;

    bool onCreate() override { return true; }
    bool onLoad(bool) override
    {
        ++loads;
        return loadWork ? loadWork() : true;
    }
    bool onSave() override
    {
        ++saves;
        return saveWork ? saveWork() : true;
    }
    void onActivate() override {}
    void onDeactivate() override {}
};

class TextFrame : public Zfw::Mfc::DocumentFrame {
public:
    explicit TextFrame(Zfw::Mfc::Document& document) : DocumentFrame(document) {}
};

// Text files (".txt") and logs (".log"); documents of class TextDocument.
class TextTemplate : public Zfw::Mfc::DocumentTemplate {
public:
    explicit TextTemplate(bool threaded, bool withViewFactory = true);

    unsigned long getMenuButtonNumber() override { return 0; }
    ztk::auto_ptr<Zfw::Mfc::MenuItem> getMenuButton(unsigned long) override { return {}; }
    unsigned long getBitmapsNumber() override { return 0; }
    ztk::auto_ptr<Zfw::Mfc::ToolBar::Bitmap> getBitmap(unsigned long) override { return {}; }
    void getMenuItemList(Zfw::Mfc::MenuItemList&, const ztk::string&) override {}

    // A loaded document of the path.
    TextDocument& loaded(const std::string& path);

protected:
    ztk::auto_ptr<Zfw::Document> createDocumentInstance(const ztk::auto_ptr<Profile>& profile) override
    {
        return new TextDocument(*this, profile);
    }
};

// A main frame made the application's main window, taken down again at the end.
class MdiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The window text of a worksheet's window.
    static std::string windowTitle(Zfw::Mfc::Worksheet* worksheet);

    MainFrame* main = nullptr;
};

std::string tempFolder();
void writeFile(const std::string& path, const std::string& content);

} // namespace zfwmfctest
