// The load's dialogs and message boxes, shown modally on the load's thread without an owner.
#include "DocumentLoad.h"

#include "ERegisterSheet.h"
#include "MapStringsDlg.h"
#include "SelectComponentDlg.h"

#include "KavrelUtil/Properties.h"
#include "kcl/VariantArray.h"
#include "Zfw/Mfc/ResSwitcher.h"

#include <memory>

namespace RegisterDocument {

namespace {

// It holds no data between calls, so the one shared instance can serve any number of loads.
class WindowLoadDialogs : public LoadDialogs {
public:
    bool mapChips(const std::vector<std::string>& projectChips, const std::vector<std::string>& documentChips,
                  std::vector<std::string>& mapped) override
    {
        // Built before the dialog and so destroyed after it: the switch covers the dialog's
        // constructor, DoModal and destructor.
        const Zfw::Mfc::ResSwitcher resources;
        MapStringsDlg dialog("Map Document Chips", "Document chip names", "Project chips");
        dialog.setEntries(projectChips, documentChips);
        if (dialog.DoModal() != IDOK)
            return false;
        // Reached on OK alone; after Cancel the caller's mapped is left as it was.
        dialog.getMappings(mapped);
        return true;
    }

    IKV_ElectronicComponentPtr askForChip(const IKV_ProjectPtr& project) override
    {
        // Checked first, because both the dialog and the search below use the project.
        if (!project)
            throw ERegisterSheet(ERegisterSheet::InternalError, "NULL Project");
        CString chosen;
        {
            const Zfw::Mfc::ResSwitcher resources;
            SelectComponentDlg dialog(project, true);
            if (dialog.DoModal() != IDOK)
                throw ERegisterSheet(ERegisterSheet::CanceledByUser);
            // The name is copied out so that the dialog and the resource switch end with this
            // block, before the database is searched.
            chosen = dialog.chosenName();
        }
        // Owns the filter array, which is thus freed on the throw below as well.
        const std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer> filter(
            KavrelUtil::CreateProperties({L"Name", _bstr_t(static_cast<const char*>(chosen))}));
        IKV_ElectronicComponentPtr component;
        // A success code with a null component counts as not found, so the caller gets a component
        // or an exception.
        if (FAILED(project->FindElectronicComponent(filter.get(), &component)) || !component)
            throw ERegisterSheet(ERegisterSheet::InternalError, "Coundn't find Electronic Component");
        return component;
    }

    void showError(const std::string& text) override { AfxMessageBox(text.c_str(), MB_OK | MB_ICONERROR); }
    void showWarning(const std::string& text) override { AfxMessageBox(text.c_str(), MB_OK | MB_ICONWARNING); }
};

} // namespace

LoadDialogs& windowLoadDialogs()
{
    // Made on the first call; C++ guards the initialisation of a local static against concurrent
    // first calls.
    static WindowLoadDialogs dialogs;
    return dialogs;
}

} // namespace RegisterDocument
