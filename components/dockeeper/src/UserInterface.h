#pragma once

// What the document manager shows the user: its message boxes, the file dialogs, the New sheet
// and the File Associations sheet. The application's implementation shows real windows; tests put their own in place.
#include "Zfw/Mfc/FileOpenSaveDlgEx.h"
#include "Zfw/Mfc/MessageBoxDialog.h"
#include "ztk/auto_ptr.h"
#include "ztk/ref_obj.h"
#include "ztk/string.h"

namespace DocKeeper {

namespace FileAssociationManager {
class FileExtensionManager;
}

typedef Zfw::Mfc::FileOpenSaveDlgEx::DialogInterface FileDialog;
typedef Zfw::Mfc::MessageBoxDialog Box;

class UserInterface : public ztk::ref_obj {
public:
    // The New sheet's modes.
    enum NewSheetMode { newDocumentOrProject = 0, addNewToProject = 1 };

    ~UserInterface() override = default;

    // The module's message stringId with argument in place of its "%s"; flags are Box's
    // request bits.
    virtual Box::MessageBoxResult prompt(unsigned int stringId, const ztk::string& argument, unsigned long flags) = 0;
    // A message box with the text as it is.
    virtual Box::MessageBoxResult message(const ztk::string& text, unsigned long flags) = 0;
    // An open dialog over the main window with the Win32 open-file flags.
    virtual ztk::auto_ptr<FileDialog> openDialog(unsigned long flags, const ztk::string& initialPath) = 0;
    virtual void showNewSheet(NewSheetMode mode) = 0;
    // The start-up check's sheet over the manager, modal, without a parent window.
    virtual void showAssociationsSheet(const ztk::auto_ptr<FileAssociationManager::FileExtensionManager>& manager) = 0;

    // The one in use: the windows' implementation unless a test set its own.
    static ztk::auto_ptr<UserInterface> current();
    static void setCurrent(const ztk::auto_ptr<UserInterface>& userInterface);
};

} // namespace DocKeeper
