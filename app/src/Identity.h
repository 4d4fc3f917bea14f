// The program's identity as the built-in component gives it: the application logo (interface
// 309) and the component information (interface 3). Texts come from the program's strings.
#pragma once

#include "Zcm/Interfaces.h"
#include "Zfw/Interfaces.h"

namespace Identity {

// 7.4.0.0
Zcm::Version version();
constexpr unsigned long kComponentId = 0x88E8D9E1;

} // namespace Identity

class ImpIAppLogo : public Zfw::IAppLogo {
public:
    ImpIAppLogo();

    ztk::string getAppName() override { return appName; }
    ztk::string getCompanyName() override { return companyName; }
    HICON getIcon() override { return icon; }
    HBITMAP getLogo() override { return nullptr; }
    ztk::string getWebLink() override { return webLink; }
    Zcm::Version getVersion() override { return Identity::version(); }

private:
    ztk::string appName;
    ztk::string companyName;
    ztk::string webLink;
    HICON icon;
};

class ImpIComponentInfo : public Zcm::IComponentInfo {
public:
    ImpIComponentInfo();

    const char* getName() override { return name.c_str(); }
    const char* getDescription() override { return description.c_str(); }
    Zcm::Version getVersion() override { return Identity::version(); }
    unsigned long getId() override { return Identity::kComponentId; }
    unsigned long getModuleValue() override { return moduleValue; }
    bool initialize() override { return true; }
    bool shutdown() override { return true; }
    // True when every frame of the shell project may close and did close.
    bool queryClose() override;

private:
    ztk::string name;
    ztk::string description;
    unsigned long moduleValue;
};
