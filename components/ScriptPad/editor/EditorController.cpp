/*
 * Copies the find text of the edit kit's dialog into the shared search state before the base class
 * handles the notification. A dialog that is closing leaves the shared text alone, but the base
 * class is still told.
 */
#include "EditorController.h"

#include "Zfw/Interfaces.h"

namespace EditPanes {

EditorController::EditorController(const ztk::auto_ptr<Zcm::CompMgrImp>& manager) : m_manager(manager) {}

void EditorController::SECEditFindReplaceNotifyMsg(SECEditFindReplaceDlg* pDialog)
{
    if (pDialog && !pDialog->IsTerminating() && m_manager) {
        const ztk::auto_ptr<Zcm::Interface> found = m_manager->createInterface(Zfw::ISearchManager::ID);
        if (auto* search = dynamic_cast<Zfw::ISearchManager*>(found.get())) {
            // The state is read, changed and written back so that its other fields keep their
            // values.
            Zfw::ISearchManager::SearchState state = search->getSearchState();
            state.text = static_cast<const char*>(pDialog->GetFindString());
            search->setSearchState(state);
        }
    }
    SECEditController::SECEditFindReplaceNotifyMsg(pDialog);
}

} // namespace EditPanes
