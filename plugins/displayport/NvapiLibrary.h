// NVAPI loaded at run time, started, and its functions resolved by interface id. It stays
// loaded for the life of the process.
#pragma once

#include <nvapi.h>

#include <string>

namespace CKavrel {

class NvapiLibrary {
public:
    // Loads and starts NVAPI; throws kvp::StatusError with NVAPI's failing status.
    NvapiLibrary();
    NvapiLibrary(const NvapiLibrary&) = delete;
    NvapiLibrary& operator=(const NvapiLibrary&) = delete;

    nvapi::EnumDisplayHandle enumDisplayHandle = nullptr;
    nvapi::OutputId outputId = nullptr;
    nvapi::GetDisplayPortInfo displayPortInfo = nullptr;
    nvapi::DisplayName displayName = nullptr;
    nvapi::AuxTransact auxTransaction = nullptr;
    nvapi::ErrorMessage errorMessage = nullptr;

    // NVAPI's text of a status; empty when it has none.
    std::string messageOf(nvapi::Status status) const;
};

} // namespace CKavrel
