/*
 * Rebuilds the model's three name-to-object maps from lists the caller supplies. Each fill empties
 * its map first, so entries of objects that are gone disappear, while a current project or
 * component that is already set is left as it is.
 */
#include "MenuMaps.h"

namespace Console {

const std::vector<BuiltInCommand>& builtInCommands()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const std::vector<BuiltInCommand> commands{
        {L"Batch Filename", L"Batch"},
        {L"Echo On/Off", L"Echo"},
        {L"SetProperty PropertyName PropertyValue", L"SetProperty"},
        {L"GetProperty PropertyName", L"GetProperty"},
        {L"AddProperty PropertyName PropertyValue", L"AddProperty"},
        {L"GetALLProperties [PropertyOwner]", L"GetAllProperties"},
    };
    return commands;
}

void fillProjectMap(TerminalData& data, const std::vector<IKV_ProjectPtr>& projects)
{
    data.projects().clear();
    // With none current and projects A and B, A becomes current and the flag keeps B from
    // replacing it.
    bool noCurrent = !data.currentProject();
    for (const IKV_ProjectPtr& project : projects) {
        data.projects()[TerminalData::projectName(project)] = project;
        if (noCurrent) {
            data.setCurrentProject(project);
            noCurrent = false;
        }
    }
}

void fillComponentMap(TerminalData& data, const std::vector<IKV_ElectronicComponentPtr>& components)
{
    data.components().clear();
    // Read once before the loop, so only the first component can become current here.
    bool noCurrent = !data.currentComponent();
    for (const IKV_ElectronicComponentPtr& component : components) {
        if (noCurrent) {
            data.setCurrentComponent(component);
            noCurrent = false;
        }
        data.components()[TerminalData::componentName(component)] = component;
    }
}

void fillCommandMap(TerminalData& data, const std::vector<IKV_CommandPtr>& commands)
{
    data.commands().clear();
    for (const IKV_CommandPtr& command : commands) {
        // The map key is the full usage text shown in the menu, while the completion word is the
        // bare name.
        data.commands()[TerminalData::commandUsage(command)] = command;
        data.addWord(TerminalData::commandName(command));
    }
    for (const BuiltInCommand& builtIn : builtInCommands()) {
        // The null command marks a built-in entry, so code that looks up an entry must test for
        // null before calling it.
        data.commands()[_bstr_t(builtIn.usage)] = nullptr;
        data.addWord(_bstr_t(builtIn.word));
    }
}

} // namespace Console
