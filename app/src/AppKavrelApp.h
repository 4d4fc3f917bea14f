// The GUI program's application object: the framework application with the shell's start-up
// and shutdown around it, the first-idle work and the thread jobs of worker threads.
#pragma once

#include <memory>
#include <thread>

#include "LogoClassFactory.h"
#include "ProjectImp.h"
#include "Zfw/Mfc/App/WinApp.h"

class AppKavrelApp : public Zfw::Mfc::App::WinApp {
public:
    AppKavrelApp();
    ~AppKavrelApp() override;

    // Ends the process with exit code 1 when COM cannot start; nonzero when the framework
    // started. The update check starts in either case.
    BOOL InitInstance() override;
    // A thread job posted to the main window runs here; everything else goes to the framework.
    BOOL PreTranslateMessage(MSG* msg) override;
    // The first call does the first-idle work once; later ones let the shell follow the core
    // project's connected state.
    BOOL OnIdle(LONG count) override;
    int ExitInstance() override;

    // The shell project; null before InitInstance made it.
    ztk::auto_ptr<ProjectImp> getProject() const { return project; }
    // The built-in component's factory; null before the framework asked for it.
    ztk::auto_ptr<LogoClassFactory> getFactory() const { return factory; }

protected:
    void addAdditionalClassFactories() override;

    // Start-up steps, for the tests that run them alone.
    void createProject();
    void firstIdle();
    void joinUpdateThread();

private:
    ztk::auto_ptr<ProjectImp> project;
    ztk::auto_ptr<LogoClassFactory> factory;
    std::unique_ptr<std::thread> updateThread;
    bool comInitialized = false;
};
