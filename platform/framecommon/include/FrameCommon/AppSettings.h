#pragma once

#include <vector>

#include "FrameCommon/FrameCommonExport.h"
#include "Zcm/Interface.h"
#include "ztk/string.h"

namespace FrameCommon {

// Interface 0xB33C2200, served by the shell: the application's named text settings, kept in
// one file. Texts are narrow; booleans are "true" and "false".
class FRAMECOMMON_API IAppSettings : public Zcm::Interface {
public:
    static constexpr unsigned long ID = 0xB33C2200;
    ~IAppSettings() override;

    virtual void setValue(const ztk::string& name, const ztk::string& value) = 0;
    // An absent name is an error: ask hasValue first.
    virtual ztk::string getValue(const ztk::string& name) = 0;
    virtual bool hasValue(const ztk::string& name) = 0;
    virtual void removeValue(const ztk::string& name) = 0;
    virtual void clear() = 0;
    virtual void removeValuesWithPrefix(const ztk::string& prefix) = 0;
    // The list is emptied first.
    virtual void getNames(std::vector<ztk::string>& names) = 0;
    virtual void getNamesWithPrefix(const ztk::string& prefix, std::vector<ztk::string>& names) = 0;
    // Replaces the whole content.
    virtual void loadFromString(const ztk::string& xml) = 0;
    virtual ztk::string saveToString() = 0;
    // Writes the settings file.
    virtual void save() = 0;
};

} // namespace FrameCommon
