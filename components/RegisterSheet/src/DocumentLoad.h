// Reading a CSV register document back into registers and bit fields of the project's chips:
// the chips that take part (mapped or chosen by the user where the file does not say), every
// record resolved against the chip database, and a warning for the records that did not.
#pragma once

#include "RegisterSheet.h"

#include "CKavrel7Pointers.h"

#include <string>
#include <vector>

namespace RegisterDocument {

// What the load asks of the user, on the load's thread.
class LoadDialogs {
public:
    virtual ~LoadDialogs() = default;
    // One mapped text per document chip name, in their order (empty: not mapped); false when
    // the user cancelled.
    virtual bool mapChips(const std::vector<std::string>& projectChips, const std::vector<std::string>& documentChips,
                          std::vector<std::string>& mapped) = 0;
    // The component the document applies to; ERegisterSheet when cancelled (9) or when the
    // choice cannot be found (1).
    virtual IKV_ElectronicComponentPtr askForChip(const IKV_ProjectPtr& project) = 0;
    virtual void showError(const std::string& text) = 0;
    virtual void showWarning(const std::string& text) = 0;
};

// The module's own: the chip mapping and component selection dialogs and message boxes,
// modal without an owner.
LoadDialogs& windowLoadDialogs();

// Loads the document's file over the project's chips and replaces the document's registers
// with the records that resolve. An empty file leaves the document as it is (true). Any
// failure is shown and gives false, the registers unchanged; records that do not resolve
// give a warning, and false when none did.
bool loadCsv(RegisterSheet& document, const IKV_ProjectPtr& project, LoadDialogs& dialogs);

} // namespace RegisterDocument
