// The register document's failures: a code and its text.
#pragma once

#include "kcl/Exception.h"

#include <string>

namespace RegisterDocument {

class ERegisterSheet : public kcl::Exception {
public:
    enum Code : int {
        InternalError = 1,     // "Internal error." and the detail
        CanceledByUser = 9,    // "Operation canceled by user."
        WriteFailed = 12,      // "Failed write to file"
    };

    explicit ERegisterSheet(Code code, const std::string& detail = {});

    Code kind() const { return m_kind; }

private:
    Code m_kind;
};

} // namespace RegisterDocument
