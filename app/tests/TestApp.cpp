/*
 * Holds the application object that the tests share and starts its shell on demand; once there is
 * a component manager, further calls do nothing.
 */
#include "TestApp.h"

#include <objbase.h>

#include "ErrorInfoHook.h"
#include "cmn/ApplicationFolders.h"

TestApp theApp;

void TestApp::startShell()
{
    if (getCompMgr())
        return;
    // As the program's start-up does.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    comsupp::installErrorInfoHook();
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    // The process id and the tick count keep the folders of separate runs apart.
    folder = std::string(temp) + "appkavrel_shell_" + std::to_string(GetCurrentProcessId()) + "_" +
             std::to_string(GetTickCount());
    _putenv_s(cmn::kApplicationDataFolderVariable, folder.c_str());
    createProject();
    initAppObjects();
}
