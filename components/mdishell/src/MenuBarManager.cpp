/*
 * Builds a frame's menu bar and drop-down menus from what the menu handlers offer. layOutMenuBar
 * merges the handlers' popups by caption and derives captions, button ids and the kit's button map
 * from them. A popup's content is not stored: mergeEntries asks the handlers again each time
 * checkPopups tests a button or dropDownMenu fills a menu, and records status texts and tooltips
 * on the way. The popup index links button id, map entry and drop-down, so layOutMenuBar has to
 * run before dropDownMenu can return a menu.
 */
#include "MenuBarManager.h"

#include "TBMenuBtn.h"

#include <algorithm>

#include "ModuleStrings.h"
#include "Resource.h"
#include "Zfw/Mfc/ResSwitcher.h"

namespace Mdx {

using Zfw::Mfc::MenuItem;
using Zfw::Mfc::MenuItemList;

namespace {

// The caption of a popup or command entry; empty for a separator.
ztk::string captionOf(const MenuItem& entry)
{
    auto* text = dynamic_cast<const MenuItem::ButtonText*>(&entry);
    return text ? text->getTitle() : ztk::string();
}

// Before the first entry whose order number is greater: entries of equal order keep the order
// in which they were offered.
void insertByOrder(MenuItemList& list, const ztk::auto_ptr<MenuItem>& entry)
{
    // The binary search relies on the list already being sorted, which holds as long as entries
    // are added only through here. With orders 10, 20, 20, 30, a new 20 goes in front of the 30.
    const auto place = std::upper_bound(list.begin(), list.end(), entry->getPriority(),
                                        [](unsigned long order, const ztk::auto_ptr<MenuItem>& kept) {
                                            return order < kept->getPriority();
                                        });
    list.insert(place, entry);
}

// A popup entry is dropped when one of the popups the merged list starts with has its caption.
bool leadingPopupHasCaption(const MenuItemList& merged, const ztk::string& caption)
{
    for (const ztk::auto_ptr<MenuItem>& kept : merged) {
        // The search ends at the first entry that is not a popup. With popup A, a command and
        // popup B merged, another A is found but another B is not.
        if (kept->getType() != MenuItem::popup)
            return false;
        if (captionOf(*kept) == caption)
            return true;
    }
    return false;
}

} // namespace

MenuBarManager::MenuBarManager(CFrameWnd* frame) : SECToolBarManager(frame), dropDown(nullptr), toolBarMap(nullptr)
{
    // There are no captions and no toolbar map yet, so this installs a map of just the empty end
    // entry.
    installButtonMap();
}

MenuBarManager::~MenuBarManager()
{
    if (dropDown)
        ::DestroyMenu(dropDown);
}

SECMenuBar* MenuBarManager::frameMenuBar(CFrameWnd* frame)
{
    // The cast also turns a null frame into null, so callers need not test the frame first.
    auto* workbook = dynamic_cast<SECWorkbookWnd*>(frame);
    return workbook ? workbook->GetMenuBar() : nullptr;
}

void MenuBarManager::mergePopups()
{
    popups.clear();
    for (const ztk::auto_ptr<Zfw::Mfc::IMenuHandler>& handler : ShellModule::menuHandlers()) {
        const unsigned long count = handler->getMenuButtonNumber();
        for (unsigned long index = 0; index < count; ++index) {
            const ztk::auto_ptr<MenuItem> popup = handler->getMenuButton(index);
            if (!popup || popup->getType() != MenuItem::popup)
                continue;
            const ztk::string caption = captionOf(*popup);
            // The first handler to offer a caption supplies the popup and its order number. Later
            // ones are dropped here, but their entries still show up, because mergeEntries asks
            // handlers by caption.
            const bool known = std::any_of(popups.begin(), popups.end(), [&caption](const ztk::auto_ptr<MenuItem>& kept) {
                return captionOf(*kept) == caption;
            });
            if (!known)
                insertByOrder(popups, popup);
        }
    }
}

bool MenuBarManager::layOutMenuBar()
{
    // The popups are renewed even when the frame turns out to have no menu bar.
    mergePopups();
    SECMenuBar* menuBar = frameMenuBar(m_pFrameWnd);
    if (!menuBar)
        return false;
    menuTexts.clear();
    menuBarButtons.clear();
    for (const ztk::auto_ptr<MenuItem>& popup : popups)
        menuTexts.push_back(captionOf(*popup));
    // The popup at index 2 gets the button id 0x80000002, the same id installButtonMap gives its
    // map entry.
    for (size_t index = 0; index < menuTexts.size(); ++index)
        menuBarButtons.push_back(static_cast<UINT>(index) | kMenuButtonId);
    // The map entries point into the strings of menuTexts, so the map must be rebuilt once the
    // captions have changed, and before the menu bar receives buttons with these ids.
    installButtonMap();
    if (menuBar->m_hWnd)
        giveMenuBarButtons(*menuBar);
    return true;
}

bool MenuBarManager::giveMenuBarButtons(SECMenuBar& menuBar)
{
    menuBar.SetManager(this);
    AddToolBar(&menuBar);  // the manager lets go of it when it ends first
    return menuBar.SetButtons(menuBarButtons.data(), static_cast<int>(menuBarButtons.size())) != FALSE;
}

void MenuBarManager::setToolBarButtonMap(const SECBtnMapEntry* map)
{
    toolBarMap = map;
    installButtonMap();
}

// One entry per popup (the kit's menu button: flag word -1, the popup's index, its caption and
// 1), then the toolbars' entries, then the empty entry.
void MenuBarManager::installButtonMap()
{
    buttonMap.clear();
    for (size_t index = 0; index < menuTexts.size(); ++index) {
        SECBtnMapEntry entry{};
        entry.m_pBtnClass = BUTTON_CLASS(TBMenuBtn);
        entry.m_nID = static_cast<UINT_PTR>(index) | kMenuButtonId;
        entry.m_nStyle = kMenuButtonStyle;
        entry.m_data[0] = static_cast<UINT_PTR>(-1);
        entry.m_data[1] = index;
        entry.m_data[2] = reinterpret_cast<UINT_PTR>(menuTexts[index].c_str());
        entry.m_data[3] = 1;
        buttonMap.push_back(entry);
    }
    // The toolbar map ends at the first entry without a button class; a null map adds nothing.
    for (const SECBtnMapEntry* entry = toolBarMap; entry && entry->m_pBtnClass; ++entry)
        buttonMap.push_back(*entry);
    buttonMap.push_back(SECBtnMapEntry{});
    // Handed over only when complete, since push_back can move the vector's storage.
    SetButtonMap(buttonMap.data());
}

MenuItemList MenuBarManager::mergeEntries(const ztk::string& caption)
{
    MenuItemList merged;
    for (const ztk::auto_ptr<Zfw::Mfc::IMenuHandler>& handler : ShellModule::menuHandlers()) {
        MenuItemList offered;
        handler->getMenuItemList(offered, caption);
        for (const ztk::auto_ptr<MenuItem>& entry : offered) {
            if (!entry)
                continue;
            // Texts are recorded per command id, so when two handlers offer the same id, the later
            // one's texts stay.
            if (auto* command = dynamic_cast<MenuItem::Button*>(entry.get())) {
                statusTexts[command->getMessID()] = command->getStatusString();
                tooltips[command->getMessID()] = command->getTooltip();
            }
            if (entry->getType() == MenuItem::popup && leadingPopupHasCaption(merged, captionOf(*entry)))
                continue;
            insertByOrder(merged, entry);
        }
    }
    return merged;
}

void MenuBarManager::checkPopups()
{
    SECMenuBar* menuBar = frameMenuBar(m_pFrameWnd);
    if (!menuBar)
        return;
    menuBar->LockToolBar(TRUE);
    for (int index = 0; index < menuBar->GetBtnCount(); ++index) {
        auto* button = dynamic_cast<SECMenuBtn*>(menuBar->GetBtn(index));
        if (!button)
            continue;
        // One entry of whatever type is enough to keep the button visible. The merge also records
        // the texts of these commands before their menu is first opened.
        const bool empty = mergeEntries(ztk::string(static_cast<LPCSTR>(button->m_strText))).empty();
        button->Show(empty ? FALSE : TRUE);
    }
    if (m_pFrameWnd && m_pFrameWnd->m_hWnd)
        m_pFrameWnd->RecalcLayout();
    if (menuBar->m_hWnd) {
        menuBar->Invalidate();
        menuBar->UpdateWindow();
    }
    menuBar->LockToolBar(FALSE);
}

HMENU MenuBarManager::dropDownMenu(int index)
{
    Zfw::Mfc::ResSwitcher resources;
    if (dropDown)
        ::DestroyMenu(dropDown);
    // Cleared before the index test, so that an early return leaves no destroyed handle behind for
    // the next call or the destructor to destroy again.
    dropDown = nullptr;
    if (index < 0 || static_cast<size_t>(index) >= popups.size())
        return nullptr;
    dropDown = ::CreatePopupMenu();
    const ztk::string caption = captionOf(*popups[static_cast<size_t>(index)]);
    // Starting the path with the top popup's own caption keeps that popup from reappearing at a
    // deeper level.
    std::vector<ztk::string> captions{caption};
    fillPopup(dropDown, mergeEntries(caption), captions);
    // The popup is recognised by its caption, so a handler has to offer exactly the text of this
    // string resource. The menu is passed on after filling, so the list of MDI children follows
    // the merged entries.
    if (caption == moduleString(IDS_MENU_WINDOW)) {
        auto* mdiFrame = dynamic_cast<CMDIFrameWnd*>(m_pFrameWnd);
        if (mdiFrame && mdiFrame->m_hWndMDIClient) {
            // The client lists its children in a window menu it had before; one it is given
            // the first time gets them with the refresh.
            ::SendMessageA(mdiFrame->m_hWndMDIClient, WM_MDISETMENU, 0, reinterpret_cast<LPARAM>(dropDown));
            ::SendMessageA(mdiFrame->m_hWndMDIClient, WM_MDIREFRESHMENU, 0, 0);
        }
    }
    // The manager keeps ownership: the handle is valid until the next call or the manager's end,
    // and the caller must not destroy it.
    return dropDown;
}

bool MenuBarManager::fillPopup(HMENU menu, const MenuItemList& entries, std::vector<ztk::string>& captions)
{
    bool added = false;
    bool lastWasSeparator = false;
    for (size_t position = 0; position < entries.size(); ++position) {
        const MenuItem& entry = *entries[position];
        switch (entry.getType()) {
        case MenuItem::command: {
            const auto& command = dynamic_cast<const MenuItem::Button&>(entry);
            ::AppendMenuA(menu, MF_STRING, command.getMessID(), command.getTitle().c_str());
            added = true;
            lastWasSeparator = false;
            break;
        }
        case MenuItem::popup: {
            const ztk::string caption = captionOf(entry);
            if (std::find(captions.begin(), captions.end(), caption) != captions.end())
                break;  // a popup inside itself would never end
            HMENU submenu = ::CreatePopupMenu();
            // The captions are the path to the current menu, not all popups seen. Inside A > B
            // another A is skipped, but after the pop B may appear again under A > C.
            captions.push_back(caption);
            const bool filled = fillPopup(submenu, mergeEntries(caption), captions);
            captions.pop_back();
            // A submenu not yet appended has no parent to destroy it, so it is destroyed here;
            // appended ones go with their parent menu.
            if (!filled) {
                ::DestroyMenu(submenu);
                break;
            }
            ::AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(submenu), caption.c_str());
            added = true;
            lastWasSeparator = false;
            break;
        }
        default:
            // Separators are skipped before the first added item, at the last position and right
            // after another one. Separator, command, separator, separator, command becomes
            // command, separator, command.
            if (added && position + 1 < entries.size() && !lastWasSeparator) {
                ::AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
                lastWasSeparator = true;
            }
            break;
        }
    }
    return added;
}

ztk::string MenuBarManager::getStatusText(unsigned int commandId) const
{
    // A lookup with find adds no empty entry for an unknown id, which operator[] would do.
    const auto found = statusTexts.find(commandId);
    return found == statusTexts.end() ? ztk::string() : found->second;
}

ztk::string MenuBarManager::getTooltip(unsigned int commandId) const
{
    const auto found = tooltips.find(commandId);
    return found == tooltips.end() ? ztk::string() : found->second;
}

void MenuBarManager::setStatusText(unsigned int commandId, const ztk::string& text)
{
    // The text lasts until a later mergeEntries meets a command with this id and overwrites it.
    statusTexts[commandId] = text;
}

void MenuBarManager::setTooltip(unsigned int commandId, const ztk::string& text)
{
    tooltips[commandId] = text;
}

} // namespace Mdx
