/*
 * Runs the conversion dialog, then reports the written file and, with a core project present,
 * offers to open it through the document manager.
 */
#include "ImportCommand.h"

#include "ConvertDocumentDlg.h"
#include "ModuleState.h"

#include "Zfw/Mfc/ResSwitcher.h"

#include <boost/format.hpp>

namespace RegisterDocument {

void importDocument()
{
    std::string target;
    {
        // This block ends the dialog and the resource switcher before any message box appears;
        // only the path outlives it.
        const Zfw::Mfc::ResSwitcher resources;
        ConvertDocumentDlg dialog;
        if (dialog.DoModal() != IDOK)
            return;
        target = dialog.targetPath();
    }
    if (!coreProject()) {
        AfxMessageBox((boost::format("Document has been converted and stored in file\r\n'%1%'.") % target).str().c_str(),
                      MB_OK);
        return;
    }
    const std::string question =
        (boost::format("Document has been converted and stored in file\r\n'%1%'.\r\nDo you want to open the converted "
                       "document?") %
         target)
            .str();
    // Declining leaves the converted file on disk, just unopened.
    if (AfxMessageBox(question.c_str(), MB_YESNO) != IDYES)
        return;
    (*docManager()).openDocument(target.c_str(), false);
}

} // namespace RegisterDocument
