/*
 * Looks the project interface up on each call; its absence raises, while a null core project is
 * returned as it is. The template stays for later calls.
 */
#include "ModuleState.h"

#include "DumpDocumentTempl.h"

#include "FrameCommon/Project.h"

namespace Dump {

IKV_ProjectPtr shellCoreProject()
{
    const ztk::auto_ptr<FrameCommon::IProject> project = DumpState::served<FrameCommon::IProject>(+FrameCommon::IProject::ID);
    if (!project)
        _com_issue_error(E_NOINTERFACE);
    return project->getCoreProject();
}

DumpDocumentTempl& documentTemplate()
{
    static ztk::auto_ptr<DumpDocumentTempl> kept;
    if (!kept)
        kept = new DumpDocumentTempl;
    return *kept;
}

} // namespace Dump
