// A fake component module; FAKE_NAME names it, FAKE_SERVES_INFO says whether it serves
// interface 3 (the first module leaves it to the next one).
#include <string>

#include "TestInterfaces.h"
#include "Zcm/Component.h"
#include "Zcm/Interfaces.h"

namespace {

// Set by CreateComponentInstance and read by Recipient::notify, which dereferences it unchecked,
// so the module's entry point has to run before any notification.
ztk::auto_ptr<Zcm::CompMgrImp> g_manager;

class Info : public Zcm::IComponentInfo {
public:
    const char* getName() override { return FAKE_NAME; }
    const char* getDescription() override { return "fake component " FAKE_NAME; }
    Zcm::Version getVersion() override { return Zcm::Version(7, 4, 0, 0); }
    unsigned long getId() override { return 0x7E570000; }
    unsigned long getModuleValue() override { return 0; }
    bool initialize() override { return true; }
    bool shutdown() override { return true; }
    bool queryClose() override { return true; }
};

// Writes "<name> <code> <argument>" into the program's log, which it asks the manager for.
class Recipient : public Zcm::INotifyRecipient {
public:
    bool notify(unsigned long code, const char* argument) override
    {
        const ztk::auto_ptr<Zcm::Interface> found = g_manager->createInterface(ZcmTest::ILog::ID);
        // The cast gives null both when no factory served the log and when the object is of
        // another type, so one test covers both.
        ZcmTest::ILog* log = dynamic_cast<ZcmTest::ILog*>(found.get());
        if (!log)
            return false;
        // A null argument is spelled out because appending a null char pointer to a std::string is
        // undefined. In the module named "beta", code 7 with "x" gives "beta 7 x".
        log->append(std::string(FAKE_NAME) + " " + std::to_string(code) + " " + (argument ? argument : "(null)"));
        return false;
    }
};

class Greeter : public ZcmTest::IGreeter {
public:
    std::string greet() override { return "hello from " FAKE_NAME; }
};

class Factory : public Zcm::ClassFactory {
public:
    // Each served id gets a new object on every call; the log's id, 500, falls to the default and
    // yields null.
    ztk::auto_ptr<Zcm::Interface> createInterface(unsigned long id) override
    {
        switch (id) {
        case Zcm::IComponentInfo::ID:
            return FAKE_SERVES_INFO ? new Info : nullptr;
        case Zcm::INotifyRecipient::ID:
            return new Recipient;
        case ZcmTest::IGreeter::ID:
            return new Greeter;
        default:
            return nullptr;
        }
    }
};

} // namespace

ztk::auto_ptr<Zcm::ClassFactory> CreateComponentInstance(ztk::auto_ptr<Zcm::CompMgrImp> componentManager)
{
    // Stored before the factory is handed out, since the recipients it makes find the log through
    // this manager.
    g_manager = componentManager;
    return new Factory;
}
