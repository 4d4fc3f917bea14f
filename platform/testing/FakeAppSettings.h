// The shell's application settings for a component's tests, over a map of the test's: the
// values are set, read and removed; names are not listed and nothing is saved.
#pragma once

#include "FrameCommon/AppSettings.h"

#include <map>
#include <string>
#include <vector>

namespace kvtest {

class FakeAppSettings : public FrameCommon::IAppSettings {
public:
    explicit FakeAppSettings(std::map<std::string, std::string>& values) : values(values) {}
    void setValue(const ztk::string& name, const ztk::string& value) override { values[name.c_str()] = value.c_str(); }
    ztk::string getValue(const ztk::string& name) override { return values.at(name.c_str()).c_str(); }
    bool hasValue(const ztk::string& name) override { return values.count(name.c_str()) != 0; }
    void removeValue(const ztk::string& name) override { values.erase(name.c_str()); }
    void clear() override { values.clear(); }
    void removeValuesWithPrefix(const ztk::string&) override {}
    void getNames(std::vector<ztk::string>& names) override { names.clear(); }
    void getNamesWithPrefix(const ztk::string&, std::vector<ztk::string>& names) override { names.clear(); }
    void loadFromString(const ztk::string&) override {}
    ztk::string saveToString() override { return {}; }
    void save() override {}

    std::map<std::string, std::string>& values;
};

} // namespace kvtest
