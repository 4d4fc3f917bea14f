// The console view's Options popup and the project, component and command choices that it and
// the console frame's menus offer.
#include "TerminalCtrlView.h"

#include "CInputBox.h"
#include "CommandDialogs.h"
#include "ConsoleIds.h"
#include "CoreRepository.h"
#include "MenuMaps.h"

#include "Zfw/Mfc/ResSwitcher.h"

namespace Console {

namespace {

// These three ids must stay below MID_MENU_PROJECT_START: OnOptions tests the ranges first and
// would take a higher id for a map entry.
constexpr UINT kReceivePrintItem = 2012;
constexpr UINT kClearLogItem = 2014;
constexpr UINT kLogSettingItem = 2015;

// A popup of the map's keys, ids from `first`, the key `checked` marked.
template <class Map>
HMENU keysPopup(const Map& map, unsigned int first, const _bstr_t& checked)
{
    // The caller owns the popup until it is appended to a parent menu, whose destruction then
    // includes it.
    HMENU popup = ::CreatePopupMenu();
    unsigned int id = first;
    // Ids follow the order of the keys, so the third key gets first + 2. The handlers turn an id
    // back into an entry by the same map, which must not change between building the menu and the
    // choice.
    for (const _bstr_t& key : menuKeys(map)) {
        // An empty `checked` marks nothing; the commands popup relies on this because it has no
        // current entry.
        const bool marked = checked.length() > 0 && ordinalEqual(key, checked);
        ::AppendMenuA(popup, MF_STRING | (marked ? MF_CHECKED : 0), id++, ansiText(key).c_str());
    }
    return popup;
}

// Destroys the popup (and its submenus) at the end of the scope.
class PopupHolder {
public:
    PopupHolder() : m_menu(::CreatePopupMenu()) {}
    ~PopupHolder() { ::DestroyMenu(m_menu); }
    // Not copyable, since two holders would destroy the same menu.
    PopupHolder(const PopupHolder&) = delete;
    PopupHolder& operator=(const PopupHolder&) = delete;
    HMENU get() const { return m_menu; }

private:
    HMENU m_menu;
};

} // namespace

void TerminalCtrlView::OnOptions()
{
    try {
        const IKV_ProjectRepositoryPtr repository = getCoreRepository();
        const std::vector<IKV_ProjectPtr> projects =
            repository ? TerminalData::listProjects(repository) : std::vector<IKV_ProjectPtr>();
        const PopupHolder main;
        if (!projects.empty()) {
            // The map is filled before keysPopup reads it. The same order holds for components and
            // commands below.
            fillProjectMap(m_data, projects);
            ::AppendMenuA(main.get(), MF_POPUP,
                          reinterpret_cast<UINT_PTR>(keysPopup(m_data.projects(), MID_MENU_PROJECT_START,
                                                               m_data.currentProjectName())),
                          "&Projects");
            // Each level depends on the current choice above it: without a current project this
            // list is empty, and neither the components nor the commands popup appears.
            const auto components = TerminalData::listComponents(m_data.currentProject());
            if (!components.empty()) {
                fillComponentMap(m_data, components);
                ::AppendMenuA(main.get(), MF_POPUP,
                              reinterpret_cast<UINT_PTR>(keysPopup(m_data.components(), MID_MENU_COMPONENT_START,
                                                                   m_data.currentComponentName())),
                              "&Components");
                const auto commands = TerminalData::listConsoleCommands(m_data.currentComponent());
                if (!commands.empty()) {
                    fillCommandMap(m_data, commands);
                    ::AppendMenuA(main.get(), MF_POPUP,
                                  reinterpret_cast<UINT_PTR>(keysPopup(m_data.commands(), MID_MENU_COMMAND_START, {})),
                                  "&Commands");
                }
            }
        }
        ::AppendMenuA(main.get(), MF_STRING | (m_receivePrint ? MF_CHECKED : 0), kReceivePrintItem, "Receive Print");
        ::AppendMenuA(main.get(), MF_STRING, kClearLogItem, "Clear Log");
        ::AppendMenuA(main.get(), MF_STRING, kLogSettingItem, "Log Setting");
        CRect button;
        m_optionsButton.GetWindowRect(&button);
        // TPM_RETURNCMD makes the call return the chosen id instead of posting a command, and 0
        // when the popup is dismissed. GetWindowRect gives screen coordinates, as the call
        // expects, so the popup opens at the button's lower left corner.
        const UINT chosen = static_cast<UINT>(
            ::TrackPopupMenu(main.get(), TPM_RETURNCMD | TPM_LEFTALIGN, button.left, button.bottom, 0, m_hWnd, nullptr));
        if (chosen == 0)
            return;
        // Tested from the highest range down, because each test has only a lower bound: a command
        // id would also pass the component and project tests.
        if (chosen >= MID_MENU_COMMAND_START)
            OnConsoleCommand(chosen);
        else if (chosen >= MID_MENU_COMPONENT_START)
            OnComponentCommand(chosen);
        else if (chosen >= MID_MENU_PROJECT_START)
            OnProjectCommand(chosen);
        else if (chosen == kReceivePrintItem)
            OnReceivePrint();
        else if (chosen == kClearLogItem)
            OnClearLog();
        else if (chosen == kLogSettingItem)
            OnLogSetting();
    } catch (...) {
        // The popup is abandoned without a message.
    }
}

void TerminalCtrlView::OnProjectCommand(UINT id)
{
    const auto entry = entryOfId(m_data.projects(), id, MID_MENU_PROJECT_START);
    // Only the project's name changes. The component's name stays and is looked up in the new
    // project from now on, and the listener is not moved.
    if (entry != m_data.projects().end())
        m_data.setCurrentProject(entry->second);
}

void TerminalCtrlView::OnComponentCommand(UINT id)
{
    // A choice the map no longer holds changes nothing (the listener stays attached).
    const auto entry = entryOfId(m_data.components(), id, MID_MENU_COMPONENT_START);
    if (entry == m_data.components().end())
        return;
    try {
        // Comes first because the stored filter is still the old component's, and the next attach
        // overwrites it. A failure does not hold up the change of component.
        m_data.detachListener();
    } catch (...) {
        // The old filter may be gone.
    }
    m_data.setCurrentComponent(entry->second);
    setConsoleTitle(ztk::string(ansiText(entry->first).c_str()) + " - Command Console");
    // By now the current component and the title have already changed, and they stay so. When the
    // choice came from OnOptions, the catch there swallows this error.
    if (!replaceListener())
        throw std::runtime_error("Error");
}

void TerminalCtrlView::OnConsoleCommand(UINT id)
{
    const auto entry = entryOfId(m_data.commands(), id, MID_MENU_COMMAND_START);
    if (entry == m_data.commands().end())
        return;
    const std::string key = ansiText(entry->first);
    // This entry stands for no core command: it asks for a file and runs the batch text made from
    // it, or does nothing on cancel.
    if (key == "Batch Filename") {
        CInputBox dialog(282, this);
        dialog.setFileFilter(kAllFilesFilter);
        if (dialog.DoModal() == IDOK)
            runCommandText(batchCommandText(static_cast<const char*>(dialog.m_file)).c_str());
        return;
    }
    for (const BuiltInCommand& builtIn : builtInCommands()) {
        // The map's key is matched against the built-in's usage text, but only its bare word goes
        // to the command line, where the user completes it; nothing runs yet.
        if (ordinalEqual(entry->first, _bstr_t(builtIn.usage))) {
            putCommandText(ansiText(_bstr_t(builtIn.word)).c_str());
            return;
        }
    }
    // An entry may hold an empty pointer, which is then ignored.
    if (entry->second)
        runConsoleCommand(entry->second);
}

void TerminalCtrlView::runConsoleCommand(const IKV_CommandPtr& command)
{
    const std::string name = ansiText(TerminalData::commandName(command));
    const std::string coClass = ansiText(TerminalData::readProperty(IKV_PropertiesPtr(command), L"CoClass"));
    const std::optional<CommandDialog> dialogKind = commandDialogFor(coClass, name);
    // Without a dialog for this class and name, the command's name is only put in the command
    // line. With one, the text built from the fields is run at once.
    if (!dialogKind) {
        putCommandText(name.c_str());
        return;
    }
    CInputBox dialog(dialogKind->templateId, this);
    // The filter must be set before DoModal, which returns only after the user has finished with
    // the dialog.
    dialog.setFileFilter(dialogKind->binaryFiles ? kBinaryFilesFilter : kAllFilesFilter);
    if (dialog.DoModal() != IDOK)
        return;
    // The order is address, length, value, file, and it must match the members of DialogFields,
    // since they are filled by position.
    const DialogFields fields{static_cast<const char*>(dialog.m_address), static_cast<const char*>(dialog.m_length),
                              static_cast<const char*>(dialog.m_value), static_cast<const char*>(dialog.m_file)};
    runCommandText(commandTextFor(*dialogKind, name, fields).c_str());
}

} // namespace Console
