// The shell's commands: one command target whose message map the built-in component's menu
// handler routes every command through.
#pragma once

#include <afxwin.h>

class CommandTarget : public CCmdTarget {
public:
    CommandTarget();
    ~CommandTarget() override;

    // The one instance, built during static initialisation.
    static CommandTarget& instance();

protected:
    DECLARE_MESSAGE_MAP()
};
