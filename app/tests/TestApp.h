// The application object of the shell's console tests: the program's own, made as the start-up
// makes its objects, without the framework's start and without windows.
#pragma once

#include "AppKavrelApp.h"

class TestApp : public AppKavrelApp {
public:
    // Once per process: COM for the test thread (with the error-info hook), the data folder in a fresh temporary folder,
    // the shell project, the component manager with the framework's and the built-in factories.
    void startShell();
    // The folder KAVREL_APPDATA_FOLDER names while the tests run.
    const std::string& dataFolder() const { return folder; }

    using AppKavrelApp::firstIdle;
    using AppKavrelApp::getAppName;

private:
    std::string folder;
};

extern TestApp theApp;
