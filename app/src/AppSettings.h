// The application settings: named texts kept by the helper library's settings object
// ("CKavrelHelper7.Settings") and stored in "Settings.xml" in the "KavrelApp" folder of the
// application data folder; served to every component as interface 0xB33C2200.
#pragma once

#include <string>

#include "CKavrel7Pointers.h"
#include "FrameCommon/AppSettings.h"
#include "kcl/GIT_Ptr.h"

class LogoClassFactory;

namespace SettingsFile {

// A new settings object in the global interface table; an empty holder when the class is
// unknown or cannot be created (nothing is reported).
kcl::GIT_Ptr<IKV_Settings> createSettingsObject();

// "<dataFolder>\KavrelApp\Settings.xml", creating the folder when it is missing; throws
// std::runtime_error "Couln't create KavrelApp folder" when that fails.
std::string pathIn(const std::string& dataFolder);
// pathIn of the shared classes' application data folder, computed once.
std::string path();

// Replaces the object's content with the file's; a missing, unreadable or unloadable file, or a
// directory of that name, leaves the settings as they are. Never throws.
void load(IKV_Settings* settings, const std::string& path);
// Writes the object's content to the file, in the place of the old one only once it is whole:
// a failure leaves the old file. Never throws.
void save(IKV_Settings* settings, const std::string& path);

} // namespace SettingsFile

class ImpIAppSettings : public FrameCommon::IAppSettings {
public:
    // Uses the factory's settings object: all of them share one.
    explicit ImpIAppSettings(const ztk::auto_ptr<LogoClassFactory>& factory);
    ~ImpIAppSettings() override;

    // Each raises the settings object's failure as _com_error (E_POINTER when there is no
    // settings object); only save writes the file, and it never fails.
    void setValue(const ztk::string& name, const ztk::string& value) override;
    ztk::string getValue(const ztk::string& name) override;
    bool hasValue(const ztk::string& name) override;
    void removeValue(const ztk::string& name) override;
    void clear() override;
    void removeValuesWithPrefix(const ztk::string& prefix) override;
    void getNames(std::vector<ztk::string>& names) override;
    void getNamesWithPrefix(const ztk::string& prefix, std::vector<ztk::string>& names) override;
    void loadFromString(const ztk::string& xml) override;
    ztk::string saveToString() override;
    void save() override;

private:
    IKV_SettingsPtr object() const;

    ztk::auto_ptr<LogoClassFactory> factory;
};
