#include "ProjectImp.h"

#include "FrameCommon/Exceptions.h"

namespace {

// The connection settings files are not handled yet: nothing pretends to have loaded or saved.
[[noreturn]] void notAvailable()
{
    throw FrameCommon::EProject("Connection settings files are not available in this version.");
}

} // namespace

ProjectImp::ProjectImp() = default;

ProjectImp::~ProjectImp() = default;

void ProjectImp::getCommands(ztk::auto_ptr<FrameCommon::CommandTarget>, FrameCommon::CommandDescriptors&) {}

bool ProjectImp::executeCommand(ztk::auto_ptr<FrameCommon::CommandDescriptor>)
{
    return false;
}

// No project is kept between runs yet: there is nothing to load.
void ProjectImp::loadLastProject() {}

void ProjectImp::loadSettingsFile(ztk::string)
{
    notAvailable();
}

void ProjectImp::loadSettings()
{
    notAvailable();
}

void ProjectImp::saveSettingsFile(ztk::string)
{
    notAvailable();
}

void ProjectImp::saveSettingsAs()
{
    notAvailable();
}

void ProjectImp::showConnectionSettings(long)
{
    notAvailable();
}

IKV_ProjectPtr ProjectImp::getCoreProject()
{
    return {};
}

IPrintLoggerPtr ProjectImp::getPrintLogger()
{
    return {};
}

void ProjectImp::registerFrame(ztk::auto_ptr<ztk::ref_obj> frame)
{
    if (frame)
        frames.insert(frame);
}

void ProjectImp::unregisterFrame(ztk::auto_ptr<ztk::ref_obj> frame)
{
    frames.erase(frame);
}

bool ProjectImp::queryCloseFrames()
{
    return true;
}

bool ProjectImp::closeFrames()
{
    return true;
}

void ProjectImp::addRecentDocument(ztk::string, bool) {}

void ProjectImp::getRecentDocuments(std::vector<ztk::string>&) {}
