#pragma once

#include <afxwin.h>

#include <vector>

#include "Zcm/CompMgrImp.h"
#include "Zfw/Interfaces.h"
#include "Zfw/Mfc/MenuItem.h"
#include "Zfw/Mfc/ToolBar.h"
#include "Zfw/ThreadContainer.h"
#include "Zfw/Mfc/App/CmdLineParser.h"
#include "Zfw/Mfc/App/ZMsgManager.h"
#include "Zfw/Mfc/App/ZfwMfcWndAppExport.h"
#include "ztk/crit_sect.h"
#include "ztk/iprofile.h"

namespace Zfw {
namespace Mfc {
namespace App {

// The framework's application object: it starts the GUI from component modules ("*.zcm")
// found through the component manager, owns the profiles, the command line, the thread
// container and the message manager. Construct it on the GUI thread: messages posted to its
// manager from any thread are delivered there, also while a modal loop runs.
class ZFWMFCWNDAPP_API WinApp : public CWinApp {
public:
    // The commands of the command line that open something, in this order.
    static const char* const sm_CommandIDs[2];

    explicit WinApp(LPCSTR appName = nullptr);
    ~WinApp() override;

    WinApp(const WinApp&) = delete;
    WinApp& operator=(const WinApp&) = delete;

    BOOL InitInstance() override;
    // The message loop; an exception that leaves a message's handling is shown in an error box
    // and the loop goes on, so open documents can still be saved and closed.
    int Run() override;
    int ExitInstance() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    CDocument* OpenDocumentFile(LPCSTR fileName) override;

    // The program's folder with a trailing backslash (from MFC's help-file path).
    ztk::string getAppFolderPath();
    ztk::string getAppUID() const { return appUID; }
    // Each may be null before InitInstance set it; a replaced profile stays valid for whoever
    // holds it.
    ztk::auto_ptr<ztk::iprofile> getAppProfile() const { return appProfile; }
    ztk::auto_ptr<ztk::iprofile> getAppStartupProfile() const { return startupProfile; }
    ztk::auto_ptr<ztk::iprofile> getVersionDependentProfile() const { return versionProfile; }
    ztk::auto_ptr<Zfw::ICmdLine> getCommandLine() const { return parser; }
    ztk::auto_ptr<Zcm::CompMgrImp> getCompMgr() const { return compMgr; }
    ztk::auto_ptr<Zfw::ThreadContainer> getThreadContainer() const { return threadContainer; }
    ZMsgManager& getMessageSender() { return messageManager; }

    // The application's own menu share: the "&File" and "&Tools" popups, the "&Options..."
    // command's bitmap, and the entries of "&Tools". Null past the end.
    unsigned long getMenuButtonNumber() const { return static_cast<unsigned long>(menuButtons.size()); }
    ztk::auto_ptr<MenuItem> getMenuButton(unsigned long index) const;
    unsigned long getBitmapsNumber() const { return static_cast<unsigned long>(bitmaps.size()); }
    ztk::auto_ptr<ToolBar::Bitmap> getBitmap(unsigned long index) const;
    // Appends the separator 9000 and "&Options..." 9010 to "&Tools" (compared exactly).
    void getMenuItemList(MenuItemList& list, const ztk::string& popupName) const;
    // False, after an error box naming the first one, while a worker thread is registered.
    bool mayShutdown();
    // Runs the options dialog over every component's pages.
    void OnAppProp();

    // Wakes the GUI thread with one MID_ZMESSAGE_RECEIVED unless a wake-up is on its way.
    void setZMessage();
    // Delivers the queued messages (GUI thread). Both arguments are ignored.
    virtual void OnZMessageReceived(WPARAM wParam, LPARAM lParam);

protected:
    // The profiles, the thread container, the component manager with the application's own
    // factories, and the menu share; the first steps of InitInstance.
    void initAppObjects();
    void InitMenus();
    // The start-up file: fileName in the program's folder, taken only when it exists.
    void setAppStartupProfilePath(const ztk::string& fileName);
    // Loads the component modules the start-up file names, or every "*.zcm" of the program's
    // folder without one. Folders outside the program's folder tree are refused. Always true.
    bool loadComponents();
    // MFC's command-line parse into the parser; an error is shown, and what was parsed stays.
    bool parseCmdLine();
    bool initMFC();
    // The main frame from interface 53; false when there is none.
    bool InitMainFrame();
    // Initialises the components in load order; the first refusal is shown and ends the loop.
    bool initializeComponents();
    // Shuts the components down in reverse order until one refuses; the application's own
    // component (first) is asked first, so a refusal leaves every module running.
    void shutdownComponents();
    bool openDocuments(const std::vector<ztk::string>& paths);
    bool openProject(const ztk::string& path);
    // "Project" (its first parameter) wins over "Document" (all of its parameters).
    bool openDocsFromCmdLine();

    // Adds the application's own class factories (AppClassFactory); they answer before any
    // module's.
    virtual void addAdditionalClassFactories();
    // The registry key name: "<company>\<application> <major>.<minor>" (with the version,
    // "\<major>.<minor>.<release>.<build>" more) from interface 309, else "ZFramework".
    virtual ztk::string getAppName(bool withVersion);
    // Makes "Document" the default command; false ends the start-up.
    virtual bool processCmdLine();
    // Work without a main window; false shuts the components down and ends the program.
    virtual bool executeNoFrameTask();

    // File > Exit: the main window is asked to close, as the user closing it would.
    afx_msg void OnAppExit();
    DECLARE_MESSAGE_MAP()

private:
    static LRESULT CALLBACK getMessageHook(int code, WPARAM wParam, LPARAM lParam);
    void showError(const ztk::string& text);
    template <class Interface>
    ztk::auto_ptr<Interface> queryInterface();
    void loadComponentSection(const ztk::string& section);
    // "Cannot Initialize FrameWork!", with the start-up file's sections that were skipped for
    // an empty path, each named by the file and its line.
    ztk::string frameworkFailureText() const;
    void notifyAppStarted();
    void notifyOpening(unsigned long code, const std::vector<ztk::string>& paths);

    ztk::auto_ptr<CmdLineParser> parser;
    ztk::auto_ptr<Zcm::CompMgrImp> compMgr;
    ztk::auto_ptr<ztk::iprofile> appProfile;
    ztk::auto_ptr<Zfw::ThreadContainer> threadContainer;
    ZMsgManager messageManager;
    ztk::string appUID;
    ztk::auto_ptr<ztk::iprofile> startupProfile;
    ztk::string startupProfilePath;
    std::vector<ztk::string> emptyPathSections;
    bool zMessagePosted;
    ztk::crit_sect lock;
    ztk::auto_ptr<ztk::iprofile> versionProfile;
    HHOOK hook;
    bool exiting;
    std::vector<ztk::auto_ptr<MenuItem>> menuButtons;
    std::vector<ztk::auto_ptr<ToolBar::Bitmap>> bitmaps;
};

} // namespace App
} // namespace Mfc
} // namespace Zfw
