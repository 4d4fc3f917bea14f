// The model behind one console view: the project and the electronic component the console works
// on, kept by name and found again in the core's repository on every request; the menu maps of
// the last menus built; the words offered for completion; the view's print listener and the
// print filter it was added to.
#pragma once

#include <windows.h>
#include <comdef.h>

#include <map>
#include <memory>
#include <vector>

#include "ApartmentCall.h"
#include "CKavrel7Pointers.h"
#include "ComCalls.h"
#include "ztk/crit_sect.h"

namespace Console {

class TerminalData {
public:
    using ProjectMap = std::map<_bstr_t, IKV_ProjectPtr, OrdinalLess>;
    using ComponentMap = std::map<_bstr_t, IKV_ElectronicComponentPtr, OrdinalLess>;
    using CommandMap = std::map<_bstr_t, IKV_CommandPtr, OrdinalLess>;

    TerminalData();
    virtual ~TerminalData();
    TerminalData(const TerminalData&) = delete;
    TerminalData& operator=(const TerminalData&) = delete;

    // Lets go of the repository kept for the calling thread; the command worker calls it before
    // it ends, so that its proxy goes on its own thread.
    void releaseRepository();

    // The objects of the core, in the order the core gives them; a failure ends a list quietly
    // with what it held so far.
    static std::vector<IKV_ProjectPtr> listProjects(const IKV_ProjectRepositoryPtr& repository);
    static std::vector<IKV_ElectronicComponentPtr> listComponents(const IKV_ProjectPtr& project);
    // The component's features that are connected console commands.
    static std::vector<IKV_CommandPtr> listConsoleCommands(const IKV_ElectronicComponentPtr& component);

    // The named property of the object (names compared without regard to case); empty when it
    // has none or the reading fails.
    static _bstr_t readProperty(const IKV_PropertiesPtr& object, const _bstr_t& name);
    // The project's "ProjectName"; a project without one is given "Project_" and a new GUID text,
    // kept by this module for the project (the core's project is left as it is).
    static _bstr_t projectName(const IKV_ProjectPtr& project);
    static _bstr_t componentName(const IKV_ElectronicComponentPtr& component);
    static _bstr_t commandName(const IKV_CommandPtr& command);
    // The command's "Name" and, for each input description, a space and its Name; the core's
    // failures are raised.
    static _bstr_t commandUsage(const IKV_CommandPtr& command);

    // The current names are read from any thread (the command worker) and copied out whole.
    void setCurrentProject(const IKV_ProjectPtr& project);
    void setCurrentComponent(const IKV_ElectronicComponentPtr& component);
    _bstr_t currentProjectName() const;
    _bstr_t currentComponentName() const;
    // The last project of the core's repository with the current project name; empty without a
    // name, a repository or a match. The repository's refusal is raised.
    IKV_ProjectPtr currentProject();
    // The first component of the current project with the current component name; empty
    // without one, and on any failure.
    IKV_ElectronicComponentPtr currentComponent();
    // The current component's messenger that supports prints; empty without one or on failure.
    IKV_PrintFilterPtr currentPrintFilter();

    // The view's listener; one reference is held until it is replaced or the model goes.
    void setListener(const IKV_PrintListenerPtr& listener);
    const IKV_PrintListenerPtr& listener() const { return m_listener; }
    const IKV_PrintFilterPtr& printFilter() const { return m_printFilter; }
    // Stores the current print filter (also an empty one) and adds the listener to it from the
    // multithreaded apartment, so that the core calls a free-threaded listener on its own threads.
    // A refusing filter raises std::runtime_error with the system's text of its HRESULT.
    void attachListener();
    // Removes the listener from the stored filter, which stays stored; failures as above.
    void detachListener();

    // The menus' maps and the completion words, filled by the menu builders and the view.
    ProjectMap& projects() { return m_projects; }
    ComponentMap& components() { return m_components; }
    CommandMap& commands() { return m_commands; }
    const std::vector<_bstr_t>& words() const { return m_words; }
    // Appends a completion word unless the list holds it already.
    void addWord(const _bstr_t& word);
    void clearWords() { m_words.clear(); }

private:
    // The core's projects now, through the repository this model keeps for the calling thread
    // from its first request there (a new application object costs much more than a call); a
    // repository that fails is replaced by a new one once. The repository's refusal is raised.
    std::vector<IKV_ProjectPtr> coreProjects();

    ProjectMap m_projects;
    ComponentMap m_components;
    CommandMap m_commands;
    std::vector<_bstr_t> m_words;
    // Held from the first attach on: the apartment that serves the listener to the core.
    std::unique_ptr<MtaUsage> m_mtaUsage;
    mutable ztk::crit_sect m_namesLock;
    _bstr_t m_currentProjectName;
    _bstr_t m_currentComponentName;
    IKV_PrintListenerPtr m_listener;
    IKV_PrintFilterPtr m_printFilter;
    // Guarded by m_namesLock: a proxy belongs to the apartment of the thread that made it.
    std::map<DWORD, IKV_ProjectRepositoryPtr> m_repositories;
};

} // namespace Console
