#pragma once

// What the two halves of a test component module share.
#include <afxwin.h>

#include <string>

#include "Mdx/IMdiShell.h"
#include "Zcm/CompMgrImp.h"

namespace MdiShellTest {

// "a" or "b".
const char* moduleName();
// A line to the test program's log, prefixed with the module's name.
void logLine(const std::string& what);
ztk::auto_ptr<Zcm::CompMgrImp> moduleManager();

// The main-frame program's probes: true when the command is this module's.
bool runProbe(unsigned int command);
// The shell's main frame and its shell interface.
CFrameWnd* mainFrame();
ztk::auto_ptr<Mdx::IMdiShell> mdiShell();
// The probes of the shell's periphery; sheet: the frame of "Sheet 1" when it is open.
bool runPeripheryProbe(unsigned int command, CFrameWnd* sheet);
// A broadcast reached the module (logged); true for the ones it acts on.
bool onNotify(unsigned long code);

} // namespace MdiShellTest
