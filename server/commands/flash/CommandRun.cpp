/*
 * Holds the steps the flash commands share: marking progress, converting arguments, packing
 * results and reading limits from the messenger or the component. A null transaction just turns
 * the progress calls into no-ops, while a missing messenger or component raises E_POINTER. Result
 * arrays are released to the caller, who owns them from then on.
 */
#include "CommandRun.h"

#include "ChainLinks.h"

#include <kcl/Conversions.h>

namespace CKavrel {

void startRun(IKV_Transaction* transaction, const wchar_t* name)
{
    if (!transaction)
        return;
    chain::check(transaction->put_Progress(0.0), transaction, IID_IKV_Transaction);
    chain::check(transaction->put_Name(_bstr_t(name)), transaction, IID_IKV_Transaction);
}

void reportProgress(IKV_Transaction* transaction, double done)
{
    if (transaction)
        chain::check(transaction->put_Progress(done), transaction, IID_IKV_Transaction);
}

// Converts into a new VARIANT, so the caller's argument stays unchanged. The text 12 becomes 12 as
// VT_UI1, while 256 doesn't fit and raises the overflow error.
_variant_t convertedArgument(const VARIANT& value, VARTYPE type)
{
    _variant_t result;
    const HRESULT hr = VariantChangeType(&result, const_cast<VARIANT*>(&value), 0, type);
    if (FAILED(hr))
        _com_issue_error(hr);
    return result;
}

// The type must be VT_UI1, VT_UI2 or VT_UI4, because whatever isn't one of the first two is read
// through the 32-bit member.
unsigned long unsignedArgument(const VARIANT& value, VARTYPE type)
{
    const _variant_t converted = convertedArgument(value, type);
    switch (type) {
    case VT_UI1:
        return V_UI1(&converted);
    case VT_UI2:
        return V_UI2(&converted);
    default:
        return V_UI4(&converted);
    }
}

SAFEARRAY* noResults()
{
    return kcl::detail::NewVariantArray(0).release();
}

SAFEARRAY* oneResult(const _variant_t& value)
{
    // VariantCopy gives a string or array its own storage in the result, so the caller may clear
    // the value afterwards.
    kcl::detail::NewVariantArray results(1);
    const HRESULT hr = VariantCopy(&results.elements()[0], const_cast<VARIANT*>(static_cast<const VARIANT*>(&value)));
    if (FAILED(hr))
        _com_issue_error(hr);
    return results.release();
}

_variant_t ui2Value(uint16_t value)
{
    _variant_t result;
    V_VT(&result) = VT_UI2;
    V_UI2(&result) = value;
    return result;
}

namespace {

IKV_MessengerPtr messengerOf(GenericCommandFeatureDefImp* command)
{
    IKV_MessengerPtr messenger = command->communicationFeature();
    if (!messenger)
        _com_issue_error(E_POINTER);
    return messenger;
}

} // namespace

long maxSendSize(GenericCommandFeatureDefImp* command)
{
    const IKV_MessengerPtr messenger = messengerOf(command);
    long size = 0;
    chain::check(messenger->MaxSendSize(&size), messenger, IID_IKV_Messenger);
    return size;
}

long maxReceiveSize(GenericCommandFeatureDefImp* command)
{
    const IKV_MessengerPtr messenger = messengerOf(command);
    long size = 0;
    chain::check(messenger->MaxReceiveSize(&size), messenger, IID_IKV_Messenger);
    return size;
}

unsigned long componentNumber(IKV_ElectronicComponent* component, const wchar_t* name, unsigned long fallback)
{
    if (!component)
        _com_issue_error(E_POINTER);
    // The smart pointer queries for the interface and stays null when the component doesn't
    // support it.
    const IKV_PropertiesPtr properties(component);
    if (!properties)
        _com_issue_error(E_NOINTERFACE);
    // The fallback covers only a missing property; the text of an existing one goes to the
    // conversion whatever it holds.
    if (!chain::hasProperty(properties, name))
        return fallback;
    return kcl::toUnsigned32(chain::textOf(chain::propertyText(properties, name)));
}

} // namespace CKavrel
