// A fake component module. Copies of it under different names behave by what the name holds:
// "badinit" refuses initialize, "badshutdown" refuses shutdown, "logo" serves the application
// logo (309), "frame" serves the main window (53), "noframe" serves a main window that cannot be
// made. Everything that happens to it goes to the program's log (interface ILog).
#include <afxwin.h>

#include <stdexcept>
#include <string>

#include "AppTestInterfaces.h"
#include "Zcm/Component.h"
#include "Zcm/Exception.h"
#include "Zcm/Interfaces.h"
#include "Zfw/Interfaces.h"
#include "Zfw/Mfc/IAppWnd.h"

namespace {

// Set by CreateComponentInstance before anything else happens, because log goes through it.
ztk::auto_ptr<Zcm::CompMgrImp> g_manager;

// Asks for the module that contains this function's own address, since a null handle would name
// the test program instead. The reference count stays unchanged, so nothing has to be released. A
// file "C:\x\IC_BadInit.zcm" gives "ic_badinit".
std::string moduleName()
{
    HMODULE self = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&moduleName), &self);
    char path[MAX_PATH] = {};
    GetModuleFileNameA(self, path, MAX_PATH);
    std::string name(path);
    name = name.substr(name.find_last_of('\\') + 1);
    name = name.substr(0, name.find('.'));
    CharLowerA(name.data());
    return name;
}

// Worked out once and kept for as long as this copy is loaded, so the pointer that Info::getName
// hands out stays valid.
const std::string& name()
{
    static const std::string value = moduleName();
    return value;
}

// Matches anywhere in the lower-cased name, so "noframe" also contains "frame": such a module does
// serve an AppWnd, and the refusal comes later, in createMainFrame.
bool named(const char* part)
{
    return name().find(part) != std::string::npos;
}

void log(const std::string& line)
{
    // The log is looked up anew for every line, so it is the one of the application that loaded
    // this copy. A result that is not an ILog drops the line.
    const ztk::auto_ptr<Zcm::Interface> found = g_manager->createInterface(ZfwAppTest::ILog::ID);
    if (auto* log = dynamic_cast<ZfwAppTest::ILog*>(found.get()))
        log->append(line);
}

class Info : public Zcm::IComponentInfo {
public:
    const char* getName() override { return name().c_str(); }
    const char* getDescription() override { return "fake component"; }
    Zcm::Version getVersion() override { return Zcm::Version(1, 0, 0, 0); }
    unsigned long getId() override { return 0x7E570001; }
    unsigned long getModuleValue() override { return 0; }
    bool initialize() override
    {
        // Logged before the answer is given, so a refused call appears in the log as well.
        log("initialize " + name());
        return !named("badinit");
    }
    bool shutdown() override
    {
        log("shutdown " + name());
        return !named("badshutdown");
    }
    bool queryClose() override { return true; }
};

class Recipient : public Zcm::INotifyRecipient {
public:
    // Writes lines such as "notify oa CBFFFC41 a.txt": the code as eight upper-case hex digits,
    // then the argument if there is one. The tests compare this text literally.
    bool notify(unsigned long code, const char* argument) override
    {
        char text[16];
        wsprintfA(text, "%08lX", code);
        log("notify " + name() + " " + text + (argument ? std::string(" ") + argument : std::string()));
        return false;
    }
};

class Logo : public Zfw::IAppLogo {
public:
    ztk::string getAppName() override { return "Kavrel"; }
    ztk::string getCompanyName() override { return "Orvane"; }
    HICON getIcon() override { return nullptr; }
    HBITMAP getLogo() override { return nullptr; }
    ztk::string getWebLink() override { return ""; }
    Zcm::Version getVersion() override { return Zcm::Version(7, 4, 0, 0); }
};

// The main window: it ends the program when destroyed; its commands throw.
class Frame : public CWnd {
public:
    void OnDestroy()
    {
        CWnd::OnDestroy();
        // Ends the message loop, and leaves a quit message in the thread's queue if no loop is
        // running.
        PostQuitMessage(0);
    }
    // MFC calls this as the last step of a window's destruction, so a Frame frees itself and has
    // to be made with new.
    void PostNcDestroy() override { delete this; }
    void OnThrowZtk() { throw ztk::exception("thrown by a command handler"); }
    void OnThrowStd() { throw std::runtime_error("std thrown by a command handler"); }
    void OnThrowMfc() { AfxThrowMemoryException(); }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Frame, CWnd)
    ON_WM_DESTROY()
    ON_COMMAND(ZfwAppTest::ThrowZtk, OnThrowZtk)
    ON_COMMAND(ZfwAppTest::ThrowStd, OnThrowStd)
    ON_COMMAND(ZfwAppTest::ThrowMfc, OnThrowMfc)
END_MESSAGE_MAP()

Frame* g_frame = nullptr;

class AppWnd : public Zfw::Mfc::IAppWnd {
public:
    CWnd* createMainFrame(ZMsg::Manager* messageManager) override
    {
        log(std::string("createMainFrame ") + (messageManager ? "with" : "without") + " manager");
        // A second call gets the frame that already exists. In a "noframe" module g_frame is still
        // null, so the same line reports that no window could be made.
        if (g_frame || named("noframe"))
            return g_frame;
        auto* frame = new Frame;
        if (!frame->CreateEx(0, AfxRegisterWndClass(0), ZfwAppTest::kFrameTitle, WS_OVERLAPPEDWINDOW, 100, 100,
                             400, 300, nullptr, nullptr)) {
            delete frame;
            return nullptr;
        }
        g_frame = frame;
        return frame;
    }
    void refreshStatusBarItems() override {}
    void refreshToolBarLayout() override {}
    void showMainFrame(int showCommand) override
    {
        log("showMainFrame " + std::to_string(showCommand));
        if (g_frame)
            g_frame->ShowWindow(showCommand);
        // Having no component to take the notification is acceptable here, as with a program that
        // loads few modules. Other failures go on to the caller.
        try {
            g_manager->notify(0x7B264957, nullptr);
        } catch (const Zcm::Exception& e) {
            if (e.get_type() != Zcm::Exception::component_not_found)
                throw;
        }
    }
};

class Factory : public Zcm::ClassFactory {
public:
    ztk::auto_ptr<Zcm::Interface> createInterface(unsigned long id) override
    {
        // Each request gets a new object; what has to last between requests lives in the globals
        // above. Null says that this module does not serve the id.
        switch (id) {
        case Zcm::IComponentInfo::ID:
            return new Info;
        case Zcm::INotifyRecipient::ID:
            return new Recipient;
        case Zfw::IAppLogo::ID:
            return named("logo") ? new Logo : nullptr;
        case Zfw::Mfc::IAppWnd::ID:
            return named("frame") ? new AppWnd : nullptr;
        default:
            return nullptr;
        }
    }
};

} // namespace

ztk::auto_ptr<Zcm::ClassFactory> CreateComponentInstance(ztk::auto_ptr<Zcm::CompMgrImp> componentManager)
{
    // The manager has to be stored first, because the next line already logs through it. That
    // "load" line is what the tests use to check which modules were loaded and in what order.
    g_manager = componentManager;
    log("load " + name());
    return new Factory;
}
