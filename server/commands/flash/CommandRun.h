// The frame the flash commands run in: the transaction's progress and name, the arguments
// converted by the standard VARIANT conversion, the results arrays, and the board exchange of a
// command over its user messenger.
#pragma once

#include "BoardBytes.h"
#include "GenericCommandFeatureDefImp.h"

#include <kcl/VariantArray.h>

namespace CKavrel {

// Progress 0.0 and the name (replacing any); nothing without a transaction.
void startRun(IKV_Transaction* transaction, const wchar_t* name);
void reportProgress(IKV_Transaction* transaction, double done);

// The argument converted to `type`; the conversion's failure raised.
_variant_t convertedArgument(const VARIANT& value, VARTYPE type);
unsigned long unsignedArgument(const VARIANT& value, VARTYPE type);

// Results: none, or one element.
SAFEARRAY* noResults();
SAFEARRAY* oneResult(const _variant_t& value);
// The 16-bit result the commands put in element 0.
_variant_t ui2Value(uint16_t value);

// The limits of the command's messenger; E_POINTER when it is not connected.
long maxSendSize(GenericCommandFeatureDefImp* command);
long maxReceiveSize(GenericCommandFeatureDefImp* command);

// The component's property as an unsigned number when the component has it, else `fallback`.
unsigned long componentNumber(IKV_ElectronicComponent* component, const wchar_t* name, unsigned long fallback);

} // namespace CKavrel
