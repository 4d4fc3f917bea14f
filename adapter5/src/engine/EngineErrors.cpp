/*
 * Turns a failure reason into its fixed text and a kcl exception with E_FAIL.
 */
#include "engine/EngineErrors.h"

namespace Kavrel {
namespace {

// In the order of EEngineImplementation::Reason.
constexpr const wchar_t* kTexts[] = {
    L"No project exists",
    L"No chip component exist in project",
    L"No pc component exist",
    L"No generic component exist",
    L"No pc connector exist",
    L"Create CKavreel6 project repository failed",
    L"Create CKavrel7 project failed",
    L"Failed to query or create CKavrel7 project",
    L"No messenger available",
    L"Failed to load default project",
    L"Could not find default project, please use Connection Dialog.",
    L"Command Not Found",
    L"Address beyond the chip's 16-bit range",
    L"The connection settings name no device to connect",
    L"Invalid USB to I2C speed setting",
    L"No connected I2C output",
};

} // namespace

// text is static, so it can be called here before the base class is constructed.
EEngineImplementation::EEngineImplementation(Reason reason) : kcl::Exception(text(reason), E_FAIL), m_reason(reason)
{
}

const wchar_t* EEngineImplementation::text(Reason reason)
{
    // The reason is the index, with no range check: noMessenger is 8 and picks "No messenger
    // available". A new reason needs its text at the same position.
    return kTexts[reason];
}

} // namespace Kavrel
