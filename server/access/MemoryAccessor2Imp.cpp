/*
 * Puts an address window in front of another memory accessor and forwards the transfers that fit.
 * Connect takes the inner accessor from the dependency feature, and Disconnect lets it go. Read
 * and Write check their arguments, fetch the accessor through inner(), test the range and then
 * forward the call. The feature lock covers access to m_inner but not the forwarded calls, which
 * work on a copied pointer.
 */
#include "MemoryAccessor2Imp.h"

#include "AccessErrors.h"
#include "ChainLinks.h"
#include "ComOperation.h"
#include "NumberText.h"

#include <ztk/single_lock.h>

namespace CKavrel {
namespace {

const GUID& kSource = CLSID_MemoryAccessor2;

} // namespace

HRESULT MemoryAccessor2Imp::FinalConstruct()
{
    return comOperation(kSource, [&] { saveWindow(); });
}

STDMETHODIMP MemoryAccessor2Imp::Connect()
{
    return comOperation(kSource, [&] {
        if (connected())
            return;
        const IKV_ElectronicComponentFeaturePtr feature = chain::dependency(this, component());
        // The dependency has to be connected already; this method does not connect it.
        if (!chain::isConnected(feature))
            throw EFeature(errors::featureNotConnected);
        {
            ztk::single_lock lock(featureLock(), true);
            m_inner = chain::innerInterface<IKV_MemoryAccessorPtr>(feature);
        }
        setConnected(true);
    });
}

STDMETHODIMP MemoryAccessor2Imp::Disconnect()
{
    return comOperation(kSource, [&] {
        if (!connected())
            return;
        {
            ztk::single_lock lock(featureLock(), true);
            m_inner = nullptr;
        }
        setConnected(false);
    });
}

STDMETHODIMP MemoryAccessor2Imp::LoadFromProperties()
{
    return comOperation(kSource, [&] {
        ztk::single_lock lock(featureLock(), true);
        // Both texts are fetched before either bound changes, so a failure to read a property
        // leaves the old window in place.
        const _bstr_t start = chain::propertyText(this, L"StartMemory");
        const _bstr_t end = chain::propertyText(this, L"EndMemory");
        m_startMemory = static_cast<std::uint32_t>(parseUnsigned(chain::textOf(start)));
        m_endMemory = static_cast<std::uint32_t>(parseUnsigned(chain::textOf(end)));
    });
}

STDMETHODIMP MemoryAccessor2Imp::SaveToProperties()
{
    return comOperation(kSource, [&] {
        ztk::single_lock lock(featureLock(), true);
        saveWindow();
    });
}

IKV_MemoryAccessorPtr MemoryAccessor2Imp::inner()
{
    ztk::single_lock lock(featureLock(), true);
    if (!m_inner)
        throw EMemIn(errors::memInNotConnected);
    // The copy is made while the lock is held and keeps its own reference, so a Disconnect during
    // a long transfer does not take the accessor away from it.
    return m_inner;
}

void MemoryAccessor2Imp::checkRange(std::uint32_t address, std::uint32_t count) const
{
    // The sum needs 64 bits: address 0xFFFFFFF0 with count 0x20 would wrap to 0x10 in 32 bits and
    // look like a low address.
    const std::uint64_t end = static_cast<std::uint64_t>(address) + count;
    // EndMemory acts as the address just past the last one allowed. In a window from 0x100 to
    // 0x200, address 0x1F0 with count 0x10 ends at 0x200 and passes, while count 0x11 is refused.
    if (address < m_startMemory || end > m_endMemory)
        throw EMemIn(errors::memInInvalidRange);
}

STDMETHODIMP MemoryAccessor2Imp::JoinTransaction(IKV_Transaction* transaction)
{
    return comOperation(kSource, [&] { chain::joinInner(inner(), transaction); });
}

STDMETHODIMP MemoryAccessor2Imp::Read(IKV_Transaction* transaction, long address, long count, SAFEARRAY** data)
{
    return comOperation(kSource, [&] {
        requireArgument(transaction);
        requireArgument(data);
        const IKV_MemoryAccessorPtr accessor = inner();
        // The signed COM arguments are taken as unsigned patterns, so address -16 means 0xFFFFFFF0
        // and a negative count becomes a very large one.
        checkRange(static_cast<std::uint32_t>(address), static_cast<std::uint32_t>(count));
        // The address is forwarded unchanged: the window limits addresses and does not shift them.
        chain::check(accessor->Read(transaction, address, count, data), accessor, IID_IKV_MemoryAccessor);
    });
}

STDMETHODIMP MemoryAccessor2Imp::Write(IKV_Transaction* transaction, long address, SAFEARRAY* data)
{
    return comOperation(kSource, [&] {
        requireArgument(transaction);
        requireArgument(data);
        const IKV_MemoryAccessorPtr accessor = inner();
        // The element count serves as the length, so one array element stands for one address.
        const long count = chain::elementCount(data);
        checkRange(static_cast<std::uint32_t>(address), static_cast<std::uint32_t>(count));
        chain::check(accessor->Write(transaction, address, data), accessor, IID_IKV_MemoryAccessor);
    });
}

} // namespace CKavrel
