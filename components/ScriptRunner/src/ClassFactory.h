// The script runner module's class factory and the interfaces it serves: component information
// (3) and the component command handler (0x4301A721). Every request makes a new interface
// object; any other id gives none.
#pragma once

#include "ModuleState.h"

#include <comdef.h>

#include "CKavrel7Pointers.h"
#include "FrameCommon/Commands.h"
#include "kcl/GIT_Ptr.h"

namespace ScriptRunner {

class ImpClassFactory : public Zcm::ClassFactory {
public:
    class ImpIComponentInfo;
    class ImpIComponentCommandHandler;

    ztk::auto_ptr<Zcm::Interface> createInterface(unsigned long id) override;
};

class ImpClassFactory::ImpIComponentInfo : public Zfw::Mfc::ComponentInfo<ScriptRunnerModule> {};

class ImpClassFactory::ImpIComponentCommandHandler : public FrameCommon::IComponentCommandHandler {
public:
    class ScriptRunnerCommandDescriptor;

    static constexpr const char* kCommandName = "DBScriptCommand";

    // One "DBScriptCommand" per script of the component's database object whose validity
    // function returns True (or that has none). A script that fails is skipped, the others
    // still listed; nothing when database scripts are turned off. Never throws.
    void listCommands(ztk::auto_ptr<FrameCommon::CommandTarget> target,
                      FrameCommon::CommandDescriptors& commands) override;
    // Runs the script's MainScript with the component, on this thread; false for another
    // module's descriptor. The script's errors leave as _com_error.
    bool executeCommand(ztk::auto_ptr<FrameCommon::CommandDescriptor> descriptor) override;

private:
    // Appends the script's command when it is offered.
    void listScript(IKV_DatabaseObject* script, IKV_ElectronicComponent* component, unsigned long limitMs,
                    FrameCommon::CommandDescriptors& commands);
};

class ImpClassFactory::ImpIComponentCommandHandler::ScriptRunnerCommandDescriptor
    : public FrameCommon::CommandDescriptor {
public:
    ScriptRunnerCommandDescriptor(const ztk::string& caption, IKV_DatabaseObject* script,
                                  IKV_ElectronicComponent* component);

    ztk::string getId() const override { return kCommandName; }
    int getKind() const override { return KindDatabaseScript; }
    ztk::string getText() const override { return m_caption; }
    HICON getIcon() const override { return m_icon; }

    IKV_DatabaseObject* script() const { return m_script; }
    // The component for the calling thread's apartment (null when it is gone).
    IKV_ElectronicComponentPtr component() const;

private:
    ztk::string m_caption;
    IKV_DatabaseObjectPtr m_script;
    kcl::GIT_Ptr<IKV_ElectronicComponent> m_component;
    // A shared image: never destroyed.
    HICON m_icon;
};

// What CreateComponentInstance does: keeps the manager and returns a new factory.
ztk::auto_ptr<Zcm::ClassFactory> createComponentInstance(const ztk::auto_ptr<Zcm::CompMgrImp>& componentManager);

} // namespace ScriptRunner
