// The built-in component: the class factory the application object registers before the
// framework loads the component modules, so it comes right after the framework's own.
#pragma once

#include "CKavrel7Pointers.h"
#include "Zcm/Interface.h"
#include "kcl/GIT_Ptr.h"

class LogoClassFactory : public Zcm::ClassFactory {
public:
    static constexpr unsigned long kNotifyMainFrameDocked = 0x00210045;

    // Creates the application settings object and loads the settings file.
    LogoClassFactory();
    ~LogoClassFactory() override;

    // A new interface object for 3, 6, 101, 309, 581, 0xA557F529, 0xAC05BA77 and 0xB33C2200;
    // for 0xD4E2833B the application's one shell project (null without one); null otherwise.
    ztk::auto_ptr<Zcm::Interface> createInterface(unsigned long id) override;

    // The settings object's holder; empty when it could not be created or was released.
    kcl::GIT_Ptr<IKV_Settings> getSettings() const { return settings; }
    // The settings object for the calling thread, with a reference for the caller; null when
    // there is none. The creating thread gets the pointer it keeps, without the table.
    IKV_Settings* settingsObject() const;
    // Lets the settings object go (its table entry is revoked); on the creating thread, before
    // COM ends.
    void releaseSettings();

private:
    kcl::GIT_Ptr<IKV_Settings> settings;
    // The creating thread's proxy of the free-threaded object, kept for the holder's life: that
    // thread neither unmarshals nor releases a proxy per call, whose remote reference calls
    // would run the apartment's message loop inside the table's unmarshaling.
    IKV_SettingsPtr ownSettings;
    DWORD ownThread = 0;
};
