// Chip verification before a project is used: the project's first chip component asks its
// "VerifyChip" feature whether the chip on the board is the one its database object names.
#pragma once

#include "CKavrel7Pointers.h"

#include <string>

namespace CKavrel {

struct VerificationOutcome {
    long result = -1;        // 0 nothing to report, -1 failed or not possible
    std::wstring message;
};

// The component alone, or every component of the project when it is null. A project connected
// before is not touched; one connected for the check is disconnected again. Failures before
// the connect raise; later ones become the outcome's text.
VerificationOutcome verifyChip(IKV_ElectronicComponent* component, IKV_Project* project);

} // namespace CKavrel
