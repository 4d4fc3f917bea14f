/*
 * Implements UserInterface with the framework's real dialogs and keeps the instance that the
 * module uses. Callers reach it through UserInterface::current(), which creates the windows'
 * implementation on first use, and setCurrent can put another one in its place. Prompts go through
 * message, so both kinds of box share one caption. The sheets and message boxes run while a
 * ResSwitcher is alive in the same scope.
 */
#include <afxwin.h>

#include <cstdio>
#include <vector>

#include "DocumentManager.h"
#include "FileExtensionManagerPage.h"
#include "ModuleState.h"
#include "NewDocumentSheet.h"
#include "UserInterface.h"
#include "Zfw/Mfc/ResSwitcher.h"

namespace DocKeeper {

namespace {

// The framework's open dialog behind the dialog interface.
class OpenFileDialog : public FileDialog {
public:
    // The main window is looked up when the dialog is built, so it has to exist by then if the
    // dialog is to have an owner.
    OpenFileDialog(unsigned long flags, const ztk::string& initialPath)
        : dialog(AfxGetMainWnd(), Zfw::Mfc::FileOpenSaveDlgEx::Open, flags, initialPath, ztk::string(), true)
    {
    }

    void addFilter(const ztk::string& pattern, const ztk::string& description) override
    {
        dialog.addFilter(pattern, description);
    }
    void addOpenAsDescriptor(const ztk::string& caption, ztk::auto_ptr<Zfw::DocumentTemplate> docTemplate,
                             unsigned long order) override
    {
        dialog.addOpenAsDescriptor(caption, docTemplate, order);
    }
    bool doModal() override { return dialog.doModal(); }
    ztk::path getResultPath() const override { return dialog.getResultPath(); }
    unsigned long getSelectedCount() const override { return dialog.getSelectedCount(); }
    ztk::path getSelectedPath(unsigned long index) const override { return dialog.getSelectedPath(index); }
    void setFilterIndex(unsigned long index) override { dialog.setFilterIndex(index); }
    ztk::auto_ptr<Zfw::DocumentTemplate> getSelectedTemplate() override { return dialog.getSelectedTemplate(); }
    unsigned long getDocTemplatesCount() const override { return dialog.getDocTemplatesCount(); }
    ztk::auto_ptr<Zfw::DocumentTemplate> getDocTemplate(unsigned long index) override
    {
        return dialog.getDocTemplate(index);
    }

private:
    // Held by value and built once, so filters and descriptors added before doModal and the
    // selection read after it belong to the same dialog.
    Zfw::Mfc::FileOpenSaveDlgEx dialog;
};

class WindowsUserInterface : public UserInterface {
public:
    Box::MessageBoxResult prompt(unsigned int stringId, const ztk::string& argument, unsigned long flags) override
    {
        // The string serves as a printf format with a single string argument, so it may hold one
        // %s, and a literal percent sign has to be doubled.
        const ztk::string format = moduleString(stringId);
        // The two lengths and a terminator suffice because the argument replaces the two
        // characters of %s: "Open %s?" with "a.txt" reserves 14 bytes and uses 12.
        std::vector<char> text(format.size() + argument.size() + 1);
        std::snprintf(text.data(), text.size(), format.c_str(), argument.c_str());
        return message(text.data(), flags);
    }

    Box::MessageBoxResult message(const ztk::string& text, unsigned long flags) override
    {
        // Declared first, so it is destroyed last and covers the whole time the box is open; the
        // two sheets below follow the same order.
        const Zfw::Mfc::ResSwitcher resources;
        CString caption;
        // Without an application object or name the caption stays empty.
        if (CWinApp* app = AfxGetApp(); app && app->m_pszAppName)
            caption = app->m_pszAppName;
        return Box::messageBox(text, static_cast<const char*>(caption), flags);
    }

    ztk::auto_ptr<FileDialog> openDialog(unsigned long flags, const ztk::string& initialPath) override
    {
        return ztk::auto_ptr<FileDialog>(new OpenFileDialog(flags, initialPath));
    }

    void showNewSheet(NewSheetMode mode) override
    {
        const Zfw::Mfc::ResSwitcher resources;
        NewDocumentSheet sheet(componentManager(), documentManager(), mode == addNewToProject, AfxGetMainWnd());
        sheet.run();
    }

    void showAssociationsSheet(const ztk::auto_ptr<FileAssociationManager::FileExtensionManager>& manager) override
    {
        const Zfw::Mfc::ResSwitcher resources;
        FileAssociationManager::FileExtensionManagerSheet sheet(manager, nullptr);
        sheet.DoModal();
    }
};

// A function-local static is created at the first call, so no dialog code runs while the module's
// globals are set up. Returning a reference lets setCurrent replace the object in place.
ztk::auto_ptr<UserInterface>& kept()
{
    static ztk::auto_ptr<UserInterface> userInterface(new WindowsUserInterface);
    return userInterface;
}

} // namespace

ztk::auto_ptr<UserInterface> UserInterface::current()
{
    return kept();
}

void UserInterface::setCurrent(const ztk::auto_ptr<UserInterface>& userInterface)
{
    // Null puts a new windows' implementation back, so current() does not return null after a
    // reset.
    kept() = userInterface ? userInterface : ztk::auto_ptr<UserInterface>(new WindowsUserInterface);
}

} // namespace DocKeeper
