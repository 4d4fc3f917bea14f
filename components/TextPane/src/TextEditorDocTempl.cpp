/*
 * Builds the text editor's two document templates and decides which files they take. The base
 * constructor turns the profiles folder into profiles, each carrying a language. The any-file
 * template runs that same constructor, then swaps the result for a single profile without a
 * language and matches by content. Menus, popups and profiles draw on the shared moduleData(), so
 * its component manager has to be set before a template is built.
 */
#include "TextEditorDocTempl.h"

#include "ChildFrame.h"
#include "EditorProfiles.h"
#include "ModuleData.h"
#include "TextEditorDocument.h"
#include "TextPaneResources.h"

#include "Zfw/Interfaces.h"
#include "Zfw/Mfc/ResSwitcher.h"
#include "ztk/win32/file_view.h"

#include <array>
#include <cctype>

namespace TextPane {

namespace {

constexpr unsigned long kOpenAsPriority = 4;
constexpr unsigned long kAnyFilePriority = 2;
constexpr unsigned long kNoSearchManagerOrder = 99;
constexpr int kLongestLine = 1000;

HINSTANCE moduleInstance()
{
    // The address of __ImageBase is where the module holding this code was loaded, so icons are
    // looked up in that module even when the executable is another one.
    return reinterpret_cast<HINSTANCE>(&__ImageBase);
}

// Letters, digits, control characters, punctuation and white space of the runtime's default
// locale: every byte below 128, none above.
const std::array<bool, 256> kTextBytes = [] {
    std::array<bool, 256> table{};
    // The counter is an int from 0 to 255 because the character functions are undefined for
    // negative values other than EOF, which a signed char could produce.
    for (int byte = 0; byte < 256; ++byte)
        table[byte] = std::isalpha(byte) || std::isdigit(byte) || std::iscntrl(byte) || std::ispunct(byte) ||
                      std::isspace(byte);
    return table;
}();

unsigned long searchMenuOrder()
{
    // A null manager, a manager without the interface and an object of another type all end in a
    // null search pointer and so in order 99.
    const ztk::auto_ptr<Zcm::CompMgrImp>& manager = moduleData().componentManager;
    const ztk::auto_ptr<Zcm::Interface> found = manager ? manager->createInterface(Zfw::ISearchManager::ID)
                                                        : ztk::auto_ptr<Zcm::Interface>();
    auto* search = dynamic_cast<Zfw::ISearchManager*>(found.get());
    return search ? search->getMenuOrder() : kNoSearchManagerOrder;
}

} // namespace

bool looksLikePlainText(const unsigned char* bytes, std::size_t size)
{
    int lineLength = 0;
    for (std::size_t at = 0; at < size; ++at) {
        if (bytes[at] == '\n')
            lineLength = 0;
        // The count is tested before this byte is added, so it holds the bytes already seen in the
        // line. The first line may have 1001 bytes, the last one seeing a count of 1000. Later
        // lines start with their newline counted as 1, which leaves room for 1000 more.
        if (!kTextBytes[bytes[at]] || lineLength > kLongestLine)
            return false;
        ++lineLength;
    }
    return true;
}

// Adds the language to the base profile. TextEditorDocument::languageName finds it by a cast to
// this type, so a plain Profile would open without a language.
TextEditorDocTempl::TextEditorProfile::TextEditorProfile(const ztk::string& docString, HICON icon, HINSTANCE instance,
                                                         const ztk::string& language)
    : Profile(docString, icon, instance, nullptr, ""), m_language(language)
{
}

TextEditorDocTempl::TextEditorDocTempl() : DocumentTemplate(new ViewCreator<ChildFrame>, true)
{
    setName("Text");
    const ztk::path folder = EditPanes::getEditorProfilesFolder(moduleData().componentManager, "TextEditor\\");
    for (const EditPanes::EditorProfileFile& file :
         EditPanes::readEditorProfiles(folder, moduleInstance(), IDI_TEXTPANE_DOCUMENT))
        appendProfile(new TextEditorProfile(file.docString, file.icon, moduleInstance(), file.language));
}

unsigned long TextEditorDocTempl::getMenuButtonNumber()
{
    return static_cast<unsigned long>(moduleData().popups.size());
}

ztk::auto_ptr<Zfw::Mfc::MenuItem> TextEditorDocTempl::getMenuButton(unsigned long index)
{
    if (index >= moduleData().popups.size())
        return {};
    return moduleData().popups[index];
}

void TextEditorDocTempl::getMenuItemList(Zfw::Mfc::MenuItemList& list, const ztk::string& popupName)
{
    if (popupName != moduleString(IDS_TEXTPANE_EDIT_MENU))
        return;
    const unsigned long order = searchMenuOrder();
    // A named object, so that it lives until the method returns and spans the building of the
    // buttons from resource ids.
    const Zfw::Mfc::ResSwitcher resources;
    list.emplace_back(new Zfw::Mfc::MenuItem::Separator(98));
    list.emplace_back(new Zfw::Mfc::MenuItem::Button(ID_EDIT_SELECT_ALL, IDS_TEXTPANE_SELECT_ALL, 99));
    // A search manager with order 200 gives Find 201 and Replace 202, while Select All stays at
    // 99.
    list.emplace_back(new Zfw::Mfc::MenuItem::Button(idEditFind, IDS_TEXTPANE_FIND, order + 1));
    list.emplace_back(new Zfw::Mfc::MenuItem::Button(ID_EDIT_REPLACE, IDS_TEXTPANE_REPLACE, order + 2));
}

void TextEditorDocTempl::getStatusBarItemList(Zfw::Mfc::StatusBarItem::ItemSet& items, Zfw::Mfc::Document*)
{
    items.insert(ztk::auto_ptr<Zfw::Mfc::StatusBarItem>(new Zfw::Mfc::StatusBarItem::NumLockItem));
    items.insert(ztk::auto_ptr<Zfw::Mfc::StatusBarItem>(new Zfw::Mfc::StatusBarItem::CapsLockItem));
    items.insert(ztk::auto_ptr<Zfw::Mfc::StatusBarItem>(new Zfw::Mfc::StatusBarItem::ScrlLockItem));
}

void TextEditorDocTempl::getOpenAsData(ztk::string& caption, unsigned long& priority)
{
    caption = moduleString(IDS_TEXTPANE_NAME);
    priority = kOpenAsPriority;
}

ztk::auto_ptr<Zfw::Document> TextEditorDocTempl::createDocumentInstance(const ztk::auto_ptr<Profile>& profile)
{
    return new TextEditorDocument(*this, profile);
}

TextEditorDocTemplAnyFile::TextEditorDocTemplAnyFile()
{
    // The base constructor has already appended the folder's profiles. They must go first, so that
    // the profile added below is the only one left.
    removeAllProfiles();
    // With LR_DEFAULTSIZE the zero width and height mean the system's icon size; without it they
    // would mean the size stored in the resource.
    HICON icon = static_cast<HICON>(
        LoadImageA(moduleInstance(), MAKEINTRESOURCEA(IDI_TEXTPANE_DOCUMENT), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
    appendProfile(new TextEditorProfile("", icon, nullptr, ""));
}

ztk::auto_ptr<Zfw::TemplateObject::Profile> TextEditorDocTemplAnyFile::matchDocProfile(const char* fileName)
{
    ztk::win32::file_view view;
    try {
        // A null name is opened as an empty one. Failure to open counts as no match, so the caller
        // sees no exception from it.
        view.open_read_only(fileName ? fileName : "");
    } catch (const ztk::exception&) {
        return {};
    }
    if (!looksLikePlainText(view.data(), view.size()))
        return {};
    return getDefaultProfile();
}

void TextEditorDocTemplAnyFile::getOpenAsData(ztk::string& caption, unsigned long& priority)
{
    caption = "";
    priority = kAnyFilePriority;
}

} // namespace TextPane
