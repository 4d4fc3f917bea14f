// The engine's own failures: kcl exceptions with E_FAIL and one of a fixed set of texts.
#pragma once

#include "kcl/Exception.h"

namespace Kavrel {

class EEngineImplementation : public kcl::Exception {
public:
    enum Reason {
        noProject,             // "No project exists"
        noChipComponent,       // "No chip component exist in project"
        noPcComponent,         // "No pc component exist"
        noGenericComponent,    // "No generic component exist"
        noPcConnector,         // "No pc connector exist"
        repositoryFailed,      // "Create CKavreel6 project repository failed"
        projectFailed,         // "Create CKavrel7 project failed"
        queryOrCreateFailed,   // "Failed to query or create CKavrel7 project"
        noMessenger,           // "No messenger available"
        defaultProjectFailed,  // "Failed to load default project"
        noDefaultProject,      // "Could not find default project, please use Connection Dialog."
        commandNotFound,       // "Command Not Found"
        addressBeyond16Bits,   // "Address beyond the chip's 16-bit range"
        nothingToConnect,      // "The connection settings name no device to connect"
        invalidUsbSpeed,       // "Invalid USB to I2C speed setting"
        noI2cOutput,           // "No connected I2C output"
    };

    explicit EEngineImplementation(Reason reason);

    Reason reason() const { return m_reason; }
    static const wchar_t* text(Reason reason);

private:
    Reason m_reason;
};

} // namespace Kavrel
