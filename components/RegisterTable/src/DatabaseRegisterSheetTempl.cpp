/*
 * Supplies the document template for listings: the base class gets a creator for
 * DatabaseRegisterFrame views and one profile, and createDocumentInstance makes a Doc for the
 * profile it is given.
 */
#include "DatabaseRegisterSheetTempl.h"

#include "DatabaseRegisterFrame.h"
#include "ModuleState.h"

#include "Zfw/Mfc/ResSwitcher.h"

#include <cmn/Counters.h>


namespace RegisterTable {

namespace {

constexpr const char* kDocString = "\nText File\nText File\nText Files (.txt)\n.txt\n\nText Files";

} // namespace

DatabaseRegisterSheetTempl::Doc::Doc(Zfw::Mfc::DocumentTemplate& owner, const ztk::auto_ptr<Profile>& profile)
    : Zfw::Mfc::Document(owner, profile)
{
    ResetCounters();
}

DatabaseRegisterSheetTempl::DatabaseRegisterSheetTempl()
    : DocumentTemplate(new ViewCreator<DatabaseRegisterFrame>, true)
{
    // __ImageBase is the linker's symbol for the start of the module that contains this code, so
    // its address serves as this module's own instance handle.
    appendProfile(new Profile(kDocString, nullptr, reinterpret_cast<HINSTANCE>(&__ImageBase), nullptr, ""));
}

unsigned long DatabaseRegisterSheetTempl::getMenuButtonNumber()
{
    return static_cast<unsigned long>(menuButtons().size());
}

ztk::auto_ptr<Zfw::Mfc::MenuItem> DatabaseRegisterSheetTempl::getMenuButton(unsigned long index)
{
    // An index past the end gives a null pointer instead of reading outside the list.
    if (index >= menuButtons().size())
        return {};
    return menuButtons()[index];
}

ztk::auto_ptr<Zfw::Document> DatabaseRegisterSheetTempl::createDocumentInstance(const ztk::auto_ptr<Profile>& profile)
{
    return new Doc(*this, profile);
}

} // namespace RegisterTable
