// Opening listing worksheets: the listing of an electronic component (or the activation of its
// open one, found by "OBJECT_INSTANCE_ID"), and a listing of the registers selected in another.
#pragma once

#include <CKavrel7Pointers.h>

namespace Zfw::Mfc {
class Worksheet;
}

namespace RegisterTable {

class RegistersCtrl;

// The component's listing worksheet, made or brought to the front. Failures of the object model
// raise _com_error; without the MDI shell ztk::memory_exception.
Zfw::Mfc::Worksheet* openListing(const IKV_ElectronicComponentPtr& component);

// A listing of the control's selected registers (the rows of selected groups included).
void openFromSelection(RegistersCtrl& control);

} // namespace RegisterTable
