/*
 * Loads nvapi64.dll, takes its query export and gets every other function from it by interface id.
 * NVAPI's own initialize is resolved and called first, and the remaining pointers are filled only
 * once it has returned zero. Any failing step throws kvp::StatusError, so an object that exists
 * has all its function pointers set.
 */
#include "NvapiLibrary.h"

#include "kvp/Status.h"

#include <windows.h>

namespace CKavrel {

namespace {

constexpr nvapi::Status libraryNotFound = -2;
constexpr nvapi::Status noImplementation = -3;

template <class Function>
Function resolve(NVAPI_QUERYINTERFACE query, uint32_t id)
{
    Function function = reinterpret_cast<Function>(query(id));
    // The failure surfaces here, during construction, and not later as a call through a null
    // pointer.
    if (function == nullptr)
        throw kvp::StatusError(noImplementation);
    return function;
}

} // namespace

NvapiLibrary::NvapiLibrary()
{
    // Never freed: NVAPI stays loaded for the life of the process.
    HMODULE module = LoadLibraryW(L"nvapi64.dll");
    if (module == nullptr)
        throw kvp::StatusError(libraryNotFound);
    const auto query = reinterpret_cast<NVAPI_QUERYINTERFACE>(
        reinterpret_cast<void*>(GetProcAddress(module, "nvapi_QueryInterface")));
    if (query == nullptr)
        throw kvp::StatusError(libraryNotFound);
    const auto initialize = resolve<nvapi::Initialize>(query, nvapi::idInitialize);
    if (const nvapi::Status status = initialize())
        throw kvp::StatusError(status);
    enumDisplayHandle = resolve<nvapi::EnumDisplayHandle>(query, nvapi::idEnumDisplayHandle);
    outputId = resolve<nvapi::OutputId>(query, nvapi::idOutputId);
    displayPortInfo = resolve<nvapi::GetDisplayPortInfo>(query, nvapi::idDisplayPortInfo);
    displayName = resolve<nvapi::DisplayName>(query, nvapi::idDisplayName);
    auxTransaction = resolve<nvapi::AuxTransact>(query, nvapi::idAuxTransaction);
    errorMessage = resolve<nvapi::ErrorMessage>(query, nvapi::idErrorMessage);
}

std::string NvapiLibrary::messageOf(nvapi::Status status) const
{
    nvapi::ShortText text = {};
    if (errorMessage(status, text) != nvapi::ok)
        return {};
    // Ends the text even if NVAPI filled the whole array, since the conversion to std::string
    // reads up to a terminator.
    text[sizeof text - 1] = '\0';
    return text;
}

} // namespace CKavrel
