/*
 * Writes one configured 32-bit value to a configured address through another feature's memory
 * accessor. Connect resolves that accessor and stores it under the feature lock; execute and
 * getInnerResource then fetch it through target. A transaction joined to this command is thus
 * meant for the same accessor that execute writes to.
 */
#include "InitializationFeature.h"

#include "AccessErrors.h"
#include "ChainLinks.h"
#include "ComOperation.h"
#include "NumberText.h"

#include <kcl/VariantArray.h>
#include <ztk/single_lock.h>

#include <memory>

namespace CKavrel {
namespace {

const GUID& kSource = CLSID_InitializationFeature;

} // namespace

HRESULT InitializationFeature::FinalConstruct()
{
    return comOperation(kSource, [&] {
        describe({}, {});
        setAttemptCount(1);
    });
}

STDMETHODIMP InitializationFeature::Connect()
{
    return comOperation(kSource, [&] {
        // Connecting again keeps the accessor found the first time; a changed dependency is picked
        // up only after a disconnect.
        if (connected())
            return;
        const IKV_ElectronicComponentFeaturePtr dependency = chain::dependency(this, component());
        if (!dependency)
            throw EAccessor(errors::initializerNoDependency);
        // The dependency is not connected from here, so it has to be connected earlier.
        if (!chain::isConnected(dependency))
            throw EAccessor(errors::initializerNotConnected);
        const auto memory = chain::innerInterface<IKV_MemoryAccessorPtr>(dependency);
        if (!memory)
            throw EAccessor(errors::initializerNoDependency);
        {
            ztk::single_lock lock(featureLock(), true);
            m_target = memory;
        }
        // Set last, so that a feature reported as connected already has its target.
        setConnected(true);
    });
}

STDMETHODIMP InitializationFeature::Disconnect()
{
    // Leaves m_target in place, so target still answers after a disconnect.
    return comOperation(kSource, [&] { setConnected(false); });
}

IKV_MemoryAccessorPtr InitializationFeature::target()
{
    ztk::single_lock lock(featureLock(), true);
    if (!m_target)
        _com_issue_error(E_POINTER);
    // Returns a counted reference made under the lock, so callers can use the accessor after the
    // lock is gone.
    return m_target;
}

ATL::CComPtr<IKV_Resource> InitializationFeature::getInnerResource()
{
    const auto resource = chain::innerInterface<IKV_ResourcePtr>(target());
    if (!resource)
        _com_issue_error(E_POINTER);
    return ATL::CComPtr<IKV_Resource>(resource.GetInterfacePtr());
}

void InitializationFeature::execute(IKV_Transaction* transaction, SAFEARRAY*, SAFEARRAY** results)
{
    // Both properties are read at each run, so an edit takes effect without reconnecting.
    const unsigned long address = parseUnsigned(chain::textOf(chain::propertyText(this, L"RegisterAddress")));
    const unsigned long value = parseUnsigned(chain::textOf(chain::propertyText(this, L"RegisterValue")));
    kcl::detail::NewVariantArray bytes(4);
    for (long i = 0; i < 4; ++i) {
        V_VT(&bytes.elements()[i]) = VT_UI1;
        // Lowest byte first: 0x11223344 becomes 44, 33, 22, 11.
        V_UI1(&bytes.elements()[i]) = static_cast<unsigned char>(value >> (8 * i));
    }
    // Owns the array from here on, so it is destroyed even when target or the write throws.
    const std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer> message(bytes.release());
    const IKV_MemoryAccessorPtr memory = target();
    chain::check(memory->Write(transaction, static_cast<long>(address), message.get()), memory, IID_IKV_MemoryAccessor);
    *results = kcl::detail::NewVariantArray(0).release();
}

} // namespace CKavrel
