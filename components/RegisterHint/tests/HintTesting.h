// What the help tests share: a message pump that waits on a condition, and a component manager
// whose shell serves application settings of the test's.
#pragma once

#include <windows.h>

#include "FrameCommon/AppSettings.h"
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
class FakeAppSettings : public FrameCommon::IAppSettings {
public:
    explicit FakeAppSettings(std::map<std::string, std::string>& values) : values(values) {}
    void setValue(const ztk::string& name, const ztk::string& value) override { values[name] = value; }
    ztk::string getValue(const ztk::string& name) override { return values.at(name); }
    bool hasValue(const ztk::string& name) override { return values.count(name) != 0; }
    void removeValue(const ztk::string& name) override { values.erase(name); }
    void clear() override { values.clear(); }
    void removeValuesWithPrefix(const ztk::string&) override {}
    void getNames(std::vector<ztk::string>&) override {}
    void getNamesWithPrefix(const ztk::string&, std::vector<ztk::string>&) override {}
    void loadFromString(const ztk::string&) override {}
    ztk::string saveToString() override { return {}; }
    void save() override {}

    std::map<std::string, std::string>& values;
};

class ShellFactory : public Zcm::ClassFactory {
public:
    std::map<std::string, std::string> settings;
    // Served when set.
    ztk::auto_ptr<Zcm::Interface> barManager;

    ztk::auto_ptr<Zcm::Interface> createInterface(unsigned long id) override;
};

} // namespace hinttest
