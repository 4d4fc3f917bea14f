// The helper library's parameter convertor, "CKavrelHelper7.ParameterConvertor": turns a
// script's argument values into the values a command is executed with.
#pragma once

#include "ServerPointers.h"

#include <memory>
#include <type_traits>

namespace CKavrel {

// Owns a SAFEARRAY and destroys it.
using SafeArrayOwner = std::unique_ptr<SAFEARRAY, decltype(&SafeArrayDestroy)>;

inline SafeArrayOwner ownedArray(SAFEARRAY* array) noexcept
{
    return SafeArrayOwner(array, &SafeArrayDestroy);
}

// Raises DISP_E_TYPEMISMATCH when the array is neither null nor an array of VARIANT.
void requireVariantArray(SAFEARRAY* array);

// A convertor made for one conversion and released after it. Raises _com_error: E_POINTER
// when the convertor cannot be made, else the convertor's own failure with its error info.
SafeArrayOwner convertParameters(IKV_Command* command, SAFEARRAY* values);

} // namespace CKavrel
