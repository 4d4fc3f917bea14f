// The shell's commands: one command target whose message map the built-in component's menu
// handler routes every command through. The handlers delegate to the shell project and the core
// project and turn every failure into a message box.
#pragma once

#include <afxwin.h>

#include <string>

class CommandTarget : public CCmdTarget {
public:
    CommandTarget();
    ~CommandTarget() override;

    // The one instance, built during static initialisation.
    static CommandTarget& instance();

    // Where a help window at `window` goes to stay inside `desktop` less its bottom 40 pixels;
    // the same rectangle when it fits.
    static RECT keptOnScreen(const RECT& window, const RECT& desktop);
    // The bug tracker's address: the application setting "BugReportPage", else the product's
    // web address.
    static std::string bugReportPage();

protected:
    void onCancel();
    void onUpdateCancel(CCmdUI* ui);
    void onAbout();
    void onContents();
    void onBugReport();
    void onNews();
    void onToggleWorkspace();
    void onUpdateWorkspace(CCmdUI* ui);
    void onConnectionSettings();
    void onDisconnect();
    void onConnect();
    void onSaveSettings();
    void onLoadSettings();

    DECLARE_MESSAGE_MAP()

private:
    DWORD_PTR helpCookie = 0;
};
