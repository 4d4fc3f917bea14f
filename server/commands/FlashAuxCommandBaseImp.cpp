/*
 * Ties a flash command to the memory accessor of its component's memory-in feature while the
 * command is connected. Connect checks the features it depends on under the feature lock and
 * stores the accessor; getInnerResource then finds the resource for a join through it, and
 * Disconnect drops it. Loading and saving move the two time-outs between members and text
 * properties, while the chip buffer values are read from the component and not written back here.
 */
#include "FlashAuxCommandBaseImp.h"

#include "ChainLinks.h"
#include "ComOperation.h"
#include "CommandRun.h"
#include "FlashErrors.h"
#include "GenericCommandFeatureDefImp.h"

#include <kcl/Conversions.h>
#include <kcl/PropertyHelper.h>

#include <ztk/single_lock.h>

namespace CKavrel {
namespace {

const GUID& kFeatureSource = IID_IKV_ElectronicComponentFeature;

// A missing property gives the fallback. LoadFromProperties passes the member itself, so a load
// without the property keeps the present value, 1000 for CommandTimeout on a new object.
unsigned long ownNumber(IKV_Properties* feature, const wchar_t* name, unsigned long fallback)
{
    if (!chain::hasProperty(feature, name))
        return fallback;
    return kcl::toUnsigned32(chain::textOf(chain::propertyText(feature, name)));
}

} // namespace

FlashAuxCommandBaseImp::FlashAuxCommandBaseImp()
{
    withProperties([&](kcl::PropertyHelper& bag) {
        bag.setProperty(L"[private,nonpersist]CommandTimeout", kcl::format(L"%d", m_commandTimeout).c_str());
        bag.setProperty(L"[private,nonpersist]MaxTransactionTimeout", kcl::format(L"%d", m_maxTransactionTimeout).c_str());
    });
}

FlashAuxCommandBaseImp::~FlashAuxCommandBaseImp() = default;

STDMETHODIMP FlashAuxCommandBaseImp::Connect()
{
    return comOperation(kFeatureSource, [&] {
        // A second Connect ends here, before the lock, and neither repeats the checks nor replaces
        // the accessor.
        if (connected())
            return;
        const ztk::single_lock lock(featureLock(), true);
        try {
            connectMemoryIn();
            setConnected(true);
        } catch (...) {
            // With the flag cleared, the next Connect runs all checks again instead of returning
            // early.
            setConnected(false);
            throw;
        }
    });
}

void FlashAuxCommandBaseImp::connectMemoryIn()
{
    const IKV_ElectronicComponentPtr owner = component();
    if (!owner)
        throw EFlashAuxCommandBaseImp(errors::auxNoFeature);
    const _bstr_t uid = chain::propertyText(this, L"PhysicalConnector");
    IKV_ElectronicComponentFeaturePtr connector;
    chain::check(owner->GetFeature(uid, &connector), owner, IID_IKV_ElectronicComponent);
    if (!connector)
        throw EFlashAuxCommandBaseImp(errors::auxNoFeature);
    if (!chain::isConnected(connector))
        throw EFlashAuxCommandBaseImp(errors::auxConnectorNotConnected);
    const IKV_ElectronicComponentFeaturePtr memoryIn = chain::findFeature(owner, {L"FeatureType", L"MemoryIn"});
    if (!memoryIn)
        throw EFlashAuxCommandBaseImp(errors::auxNoFeature);
    if (!chain::isConnected(memoryIn))
        throw EFlashAuxCommandBaseImp(errors::auxNotConnected);
    const IKV_MemoryAccessorPtr accessor = chain::innerInterface<IKV_MemoryAccessorPtr>(memoryIn);
    if (!accessor)
        throw EFlashAuxCommandBaseImp(errors::auxNoFeature);
    // Stored as the last step, so a check that fails above leaves the held accessor as it was.
    m_innerAccessor.set(accessor);
}

STDMETHODIMP FlashAuxCommandBaseImp::Disconnect()
{
    return comOperation(kFeatureSource, [&] {
        if (!connected())
            return;
        setConnected(false);
        m_innerAccessor.clear();
    });
}

STDMETHODIMP FlashAuxCommandBaseImp::LoadFromProperties()
{
    return comOperation(kFeatureSource, [&] {
        refreshChipBuffer();
        m_commandTimeout = ownNumber(this, L"CommandTimeout", m_commandTimeout);
        m_maxTransactionTimeout = ownNumber(this, L"MaxTransactionTimeout", m_maxTransactionTimeout);
    });
}

STDMETHODIMP FlashAuxCommandBaseImp::SaveToProperties()
{
    return comOperation(kFeatureSource, [&] {
        chain::setPropertyText(this, L"CommandTimeout", kcl::format(L"%lu", m_commandTimeout).c_str());
        chain::setPropertyText(this, L"MaxTransactionTimeout", kcl::format(L"%lu", m_maxTransactionTimeout).c_str());
    });
}

void FlashAuxCommandBaseImp::refreshChipBuffer()
{
    m_chipBufferAddress = componentNumber(component(), L"ChipBufferAddress", m_chipBufferAddress);
    m_chipBufferSize = componentNumber(component(), L"ChipBufferSize", m_chipBufferSize);
}

ATL::CComPtr<IKV_Resource> FlashAuxCommandBaseImp::getInnerResource()
{
    // The local smart pointer keeps its own reference, so the null test and the query below work
    // on the same accessor even if Disconnect clears the member in between.
    const IKV_MemoryAccessorPtr inner = innerAccessor();
    if (!inner)
        return nullptr;
    const IKV_ResourcePtr resource = chain::innerInterface<IKV_ResourcePtr>(inner);
    // CComPtr adds its own reference, which the caller receives; the local pointer releases its
    // own on return.
    return ATL::CComPtr<IKV_Resource>(resource.GetInterfacePtr());
}

STDMETHODIMP FlashAuxCommandBaseImp::GetResultText(SAFEARRAY*, LONG, LONG, BSTR* text)
{
    return comOperation(IID_IKV_Command, [&] {
        requireArgument(text);
        *text = genericResultText(this).Detach();
    });
}

} // namespace CKavrel
