/*
 * Answers the framework's requests for interfaces by id and owns the application settings object.
 * The constructor creates that object, keeps the creating thread's own pointer to it and loads the
 * file into it; settingsObject then serves callers by thread until releaseSettings empties both
 * holders. Interface objects are made anew per request, except the project, which belongs to the
 * application object.
 */
#include "LogoClassFactory.h"

#include <afxwin.h>

#include "AppKavrelApp.h"
#include "AppSettings.h"
#include "AppSettingsDlg.h"
#include "Events.h"
#include "Identity.h"
#include "MenuHandler.h"
#include "ProjectImp.h"
#include "WorkspaceBar.h"

namespace {

class ImpINotifyRecipient : public Zcm::INotifyRecipient {
public:
    // Only the main frame's "docked" notification: it brings the workspace bar.
    bool notify(unsigned long code, const char*) override
    {
        if (code != LogoClassFactory::kNotifyMainFrameDocked)
            return false;
        WorkspaceBar::create();
        return true;
    }
};

class ImpIComponentConfig : public Zfw::Mfc::IComponentConf {
public:
    unsigned long getPagesNumber() override { return 1; }
    // The options dialog takes the page over.
    CPropertyPage* createPage(unsigned long) override { return new AppSettingsDlg; }
};

ztk::auto_ptr<Zcm::Interface> applicationProject()
{
    auto* app = dynamic_cast<AppKavrelApp*>(AfxGetApp());
    // Null while the running MFC application is not an AppKavrelApp, so callers must test the
    // answer.
    return app ? ztk::auto_ptr<Zcm::Interface>(app->getProject().get()) : ztk::auto_ptr<Zcm::Interface>();
}

} // namespace

LogoClassFactory::LogoClassFactory()
    : settings(SettingsFile::createSettingsObject()), ownThread(GetCurrentThreadId())
{
    // Attach takes over the reference that get returns without adding one; settingsObject
    // therefore has to add one for its caller.
    ownSettings.Attach(settings.get());
    try {
        SettingsFile::load(ownSettings, SettingsFile::path());
    } catch (const std::exception&) {
        // No settings folder: the settings start empty.
    }
}

LogoClassFactory::~LogoClassFactory() = default;

ztk::auto_ptr<Zcm::Interface> LogoClassFactory::createInterface(unsigned long id)
{
    switch (id) {
    case Zcm::IComponentInfo::ID:
        return new ImpIComponentInfo;
    case Zcm::INotifyRecipient::ID:
        return new ImpINotifyRecipient;
    case Zfw::Mfc::IMenuHandler::ID:
        return new ImpIMenuHandler;
    case Zfw::IAppLogo::ID:
        return new ImpIAppLogo;
    case Zfw::Mfc::IComponentConf::ID:
        return new ImpIComponentConfig;
    case FrameCommon::IEventNotifier::ID:
        return new ImpIEventNotifier;
    case FrameCommon::IEventHandler::ID:
        return new ImpIEventHandler;
    case FrameCommon::IAppSettings::ID:
        return new ImpIAppSettings(this);
    case FrameCommon::IProject::ID:
        return applicationProject();
    default:
        return {};
    }
}

IKV_Settings* LogoClassFactory::settingsObject() const
{
    // A COM proxy belongs to its apartment, so other threads fetch their own pointer through the
    // table instead of sharing ownSettings.
    if (GetCurrentThreadId() != ownThread)
        return settings.get();
    if (ownSettings)
        ownSettings->AddRef();
    return ownSettings;
}

void LogoClassFactory::releaseSettings()
{
    // After this both paths of settingsObject give null: the creating thread's through
    // ownSettings, the others' through the emptied holder.
    ownSettings = nullptr;
    settings = kcl::GIT_Ptr<IKV_Settings>();
}
