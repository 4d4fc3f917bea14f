// The console's own command errors: a message and E_FAIL.
#pragma once

#include "kcl/Exception.h"

namespace Console {

class ECommandExecute : public kcl::Exception {
public:
    enum Message {
        commandNotFound,
        noValidComponent,
        invalidParameterCount,
        unclearNames,
        propertyNameNotExists,
        noProjectObject
    };

    explicit ECommandExecute(Message message);
    explicit ECommandExecute(const _bstr_t& message);
    ECommandExecute(const ECommandExecute& other) = default;
    ~ECommandExecute() override;
};

} // namespace Console
