// What the control commands' runs share: the transaction's name and progress around the work,
// the board requests (command byte as a 4-byte integer, the rest as bytes) and their
// acknowledgement, and the conversions of arguments and component properties.
#pragma once

#include "GenericCommandFeatureDefImp.h"

#include <kcl/VariantArray.h>

#include <initializer_list>
#include <memory>
#include <vector>

namespace CKavrel::control {

using OwnedArray = std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer>;

// Progress 0.0, then the run's name; a null transaction is refused with "Invalid parameter.".
void startRun(IKV_Transaction* transaction, const wchar_t* name);
// Stores an empty results array and sets Progress 1.0.
void endRun(IKV_Transaction* transaction, SAFEARRAY** results);
void setProgress(IKV_Transaction* transaction, double progress);

// A request of one element per byte: the first a VT_I4, the others VT_UI1.
OwnedArray requestOf(const std::vector<unsigned char>& bytes);
// A request whose elements are all VT_I4.
OwnedArray integerRequestOf(std::initializer_list<long> values);

// The board exchange of the request, then the check of a one-byte 0x0C acknowledgement.
void exchangeAcknowledged(GenericCommandFeatureDefImp* command, IKV_Transaction* transaction, SAFEARRAY* request);

// The argument by the standard conversion; its failure raised.
unsigned long unsignedOf(const VARIANT& value);
unsigned char byteOf(const VARIANT& value);

// A VT_ARRAY | VT_VARIANT value that takes over the array.
_variant_t arrayValue(SAFEARRAY* array);
// A results array holding a copy of one value.
SAFEARRAY* resultsOf(const _variant_t& value);

} // namespace CKavrel::control
