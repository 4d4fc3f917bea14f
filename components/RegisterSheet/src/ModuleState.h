// The register document module's description and its state, one instance per loaded module: the
// component manager it was handed, its class factory with the registry of live register controls, the command
// target of its menu handler, and the lookups of the shell's interfaces. GUI thread only.
#pragma once

#include <afxwin.h>

#include "CKavrel7Pointers.h"
#include "FrameCommon/AppSettings.h"
#include "FrameCommon/Event.h"
#include "FrameCommon/Project.h"
#include "Mdx/IMdiShell.h"
#include "RegisterSheetResources.h"
#include "Zfw/Mfc/ModuleFrame.h"
#include "Zfw/Interfaces.h"
#include "ztk/auto_ptr.h"

namespace RegisterDocument {

class ImpClassFactory;

struct RegisterSheetModule {
    static constexpr Zfw::Mfc::ComponentIdentity identity = {
        0xB895419F, {7, 4, 0, 0}, IDS_REGISTERSHEET_NAME, IDS_REGISTERSHEET_DESCRIPTION};
    static CCmdTarget& commandTarget();
};

using RegisterSheetState = Zfw::Mfc::ModuleState<RegisterSheetModule>;

// Empty until the first CreateComponentInstance; each later one replaces it.
inline const ztk::auto_ptr<Zcm::CompMgrImp>& componentManager() { return RegisterSheetState::componentManager(); }
inline void setComponentManager(const ztk::auto_ptr<Zcm::CompMgrImp>& manager)
{
    RegisterSheetState::setComponentManager(manager);
}
const ztk::auto_ptr<ImpClassFactory>& classFactory();
void setClassFactory(const ztk::auto_ptr<ImpClassFactory>& factory);

// The registry of the current factory. Without a factory both throw ztk::memory_exception
// "auto_ptr::operator*".
void registerEventHandler(const ztk::auto_ptr<FrameCommon::IEventHandler>& handler);
void unregisterEventHandler(const ztk::auto_ptr<FrameCommon::IEventHandler>& handler);

// The shell's interfaces; empty when not served. Without a component manager shellProject and
// appSettings throw ztk::memory_exception "auto_ptr::operator->".
ztk::auto_ptr<FrameCommon::IProject> shellProject();
ztk::auto_ptr<FrameCommon::IAppSettings> appSettings();
// The shell's core project; null on any failure.
IKV_ProjectPtr coreProject();
// The MDI shell (interface 0xA00015); empty when not served or without a manager.
ztk::auto_ptr<Mdx::IMdiShell> mdiShell();
// The document manager (interface 1397); empty when not served. Without a component manager it
// throws ztk::memory_exception "auto_ptr::operator->".
ztk::auto_ptr<Zfw::IDocManager> docManager();

// The command target of the menu handler: the import command.
inline CCmdTarget& commandTarget() { return RegisterSheetModule::commandTarget(); }

} // namespace RegisterDocument
