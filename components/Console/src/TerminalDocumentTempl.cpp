/*
 * Builds the console's document template on first use and keeps it in one static slot. The
 * template makes empty documents, pairs them with console frames through its view factory, and
 * passes on the module's menu buttons.
 */
#include "TerminalDocumentTempl.h"

#include "ModuleState.h"
#include "TerminalFrame.h"

namespace Console {

namespace {

// The linker's symbol at the module's load address; its address serves as this module's HINSTANCE.
extern "C" IMAGE_DOS_HEADER __ImageBase;

ztk::auto_ptr<TerminalDocumentTempl>& templateSlot()
{
    static ztk::auto_ptr<TerminalDocumentTempl> slot;
    return slot;
}

} // namespace

TerminalDocumentTempl::TerminalDocumentTempl()
    : Zfw::Mfc::DocumentTemplate(new ViewCreator<TerminalFrame>, true)
{
    setDefaultProfile(ztk::auto_ptr<Profile>(
        new Profile("\nText File\nText File\nText Files (.txt)\n.txt\n\nText Files", nullptr,
                    reinterpret_cast<HINSTANCE>(&__ImageBase), nullptr, "")));
}

unsigned long TerminalDocumentTempl::getMenuButtonNumber()
{
    return static_cast<unsigned long>(menuButtons().size());
}

ztk::auto_ptr<Zfw::Mfc::MenuItem> TerminalDocumentTempl::getMenuButton(unsigned long index)
{
    if (index >= menuButtons().size())
        return {};
    return menuButtons()[index];
}

ztk::auto_ptr<Zfw::Document> TerminalDocumentTempl::createDocumentInstance(const ztk::auto_ptr<Profile>&)
{
    return ztk::auto_ptr<Zfw::Document>(new Doc(*this));
}

TerminalDocumentTempl::Doc::Doc(TerminalDocumentTempl& owner)
    : Zfw::Mfc::Document(owner, ztk::auto_ptr<TemplateObject::Profile>())
{
}

TerminalDocumentTempl& consoleTemplate()
{
    // A reference, so that the assignment below fills the static slot and later calls return the
    // same template.
    ztk::auto_ptr<TerminalDocumentTempl>& slot = templateSlot();
    if (!slot)
        slot = new TerminalDocumentTempl;
    return *slot;
}

} // namespace Console
