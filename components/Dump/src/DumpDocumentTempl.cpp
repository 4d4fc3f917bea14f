/*
 * Makes a file-less document with a DumpFrame for a Dump View. Both menu methods read the same
 * menuButtons() list, so the count and the valid indexes agree; an index past the end gives null.
 */
#include "DumpDocumentTempl.h"

#include "DumpFrame.h"
#include "ModuleState.h"

#include "Zfw/Mfc/ResSwitcher.h"

namespace Dump {

namespace {

// Seven fields split by line feeds, as in an MFC document template string; the window title and
// the registry type are empty.
constexpr const char* kDocString = "\nText File\nText File\nText Files (.txt)\n.txt\n\nText Files";

} // namespace

DumpDocumentTempl::DumpDocumentTempl() : DocumentTemplate(new ViewCreator<DumpFrame>, false)
{
    appendProfile(new Profile(kDocString, nullptr, reinterpret_cast<HINSTANCE>(&__ImageBase), nullptr, ""));
}

unsigned long DumpDocumentTempl::getMenuButtonNumber()
{
    return static_cast<unsigned long>(menuButtons().size());
}

ztk::auto_ptr<Zfw::Mfc::MenuItem> DumpDocumentTempl::getMenuButton(unsigned long index)
{
    if (index >= menuButtons().size())
        return {};
    return menuButtons()[index];
}

ztk::auto_ptr<Zfw::Document> DumpDocumentTempl::createDocumentInstance(const ztk::auto_ptr<Profile>& profile)
{
    return new Doc(*this, profile);
}

} // namespace Dump
