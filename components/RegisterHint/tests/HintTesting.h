// What the help tests share: a message pump that waits on a condition, and a component manager
// whose shell serves application settings of the test's.
#pragma once

#include <windows.h>

#include "FakeAppSettings.h"
#include "Zcm/CompMgrImp.h"

#include <functional>
#include <map>
#include <string>

namespace hinttest {

// Delivers the thread's messages until the condition holds or the time is up; the last answer.
bool pumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 5000);
// Delivers messages for the given time.
void pumpFor(DWORD milliseconds);

// The shell's settings as far as the help module reads them.
using FakeAppSettings = kvtest::FakeAppSettings;

class ShellFactory : public Zcm::ClassFactory {
public:
    std::map<std::string, std::string> settings;
    // Served when set.
    ztk::auto_ptr<Zcm::Interface> barManager;

    ztk::auto_ptr<Zcm::Interface> createInterface(unsigned long id) override;
};

} // namespace hinttest
