/*
 * Reads and writes memory by handing address ranges to the component's connected memory accessors,
 * splitting a range where one accessor ends. Connect gathers the accessors, keyed by start
 * address, and has to succeed before a transfer finds any. For a transfer, shareAt picks the
 * accessor for an address and says how much of the range it takes; the execute methods then move
 * that share. The gathered accessors are shared state behind their own lock, and users work on a
 * copy from accessors(). The read and write classes differ in their parameters, their exceptions
 * and the transfer itself.
 */
#include "AccessorMemoryCommands.h"

#include "ChainLinks.h"
#include "ComOperation.h"
#include "MemoryData.h"
#include "MemoryDescriptions.h"
#include "MemoryErrors.h"

#include <ztk/single_lock.h>

#include <vector>

namespace CKavrel {

using namespace memory;

namespace {

// The interface reports a signed long; the cast restores addresses from 0x80000000 up, which would
// otherwise be negative and compare wrongly once widened to 64 bits in shareAt.
std::uint32_t startOf(IKV_MemoryAccessor* accessor)
{
    long start = 0;
    chain::check(accessor->get_StartMemory(&start), accessor, IID_IKV_MemoryAccessor);
    return static_cast<std::uint32_t>(start);
}

std::uint32_t endOf(IKV_MemoryAccessor* accessor)
{
    long end = 0;
    chain::check(accessor->get_EndMemory(&end), accessor, IID_IKV_MemoryAccessor);
    return static_cast<std::uint32_t>(end);
}

// The connected features of the component that match the filter.
std::vector<IKV_ElectronicComponentFeaturePtr> featuresMatching(IKV_ElectronicComponent* owner,
                                                                std::initializer_list<const wchar_t*> filter)
{
    const auto pairs = chain::filterOf(filter);
    SAFEARRAY* found = nullptr;
    chain::check(owner->FindFeatures(pairs.get(), &found), owner, IID_IKV_ElectronicComponent);
    const OwnedArray held(found);
    std::vector<IKV_ElectronicComponentFeaturePtr> features;
    // No array at all counts as no match, so the caller sees an empty list and not an error.
    if (!found)
        return features;
    const DataView elements(found);
    for (long i = 0; i < elements.count(); ++i) {
        const VARIANT& element = elements.at(i);
        if (V_VT(&element) != VT_DISPATCH && V_VT(&element) != VT_UNKNOWN)
            _com_issue_error(E_POINTER);
        // IDispatch derives from IUnknown and both lie in the same VARIANT union, so V_UNKNOWN
        // reads either type. The smart pointer takes its own reference, which outlives the array.
        features.emplace_back(V_UNKNOWN(&element));
    }
    return features;
}

} // namespace

// Looks up the accessors by feature type and connected state, narrowed by memory group if one is
// set. The result is built in a local and swapped in only when complete, so a failure halfway
// leaves m_accessors as it was and the feature marked as not connected. A second call while
// connected does nothing.
STDMETHODIMP AccessorCommandBase::Connect()
{
    return comOperation(IID_IKV_ElectronicComponentFeature, [&] {
        if (connected())
            return;
        ztk::single_lock lock(featureLock(), true);
        try {
            const IKV_ElectronicComponentPtr owner = component();
            if (!owner)
                _com_issue_error(E_POINTER);
            const std::vector<IKV_ElectronicComponentFeaturePtr> features =
                m_memoryGroup.length() == 0
                    ? featuresMatching(owner, {L"FeatureType", L"MemoryAccessor", L"Connected", L"true"})
                    : featuresMatching(owner, {L"FeatureType", L"MemoryAccessor", L"Connected", L"true", L"MemoryGroup",
                                               static_cast<const wchar_t*>(m_memoryGroup)});
            Accessors found;
            for (const IKV_ElectronicComponentFeaturePtr& feature : features) {
                const IKV_MemoryAccessorPtr accessor = chain::innerInterface<IKV_MemoryAccessorPtr>(feature);
                if (!accessor)
                    _com_issue_error(E_POINTER);
                found.emplace(static_cast<long>(startOf(accessor)), accessor);
            }
            // The overrides throw here, which keeps an empty set from being marked as connected.
            if (found.empty())
                failNotConnected();
            {
                // Held just for the swap, so the calls into the features above never run under
                // this lock.
                ztk::single_lock held(m_accessorLock, true);
                m_accessors.swap(found);
            }
            setConnected(true);
        } catch (...) {
            setConnected(false);
            throw;
        }
    });
}

STDMETHODIMP AccessorCommandBase::Disconnect()
{
    return comOperation(IID_IKV_ElectronicComponentFeature, [&] {
        if (!connected())
            return;
        // Declared outside the locked scope so that the references are dropped after the lock is
        // released; releasing them may run code of other objects.
        Accessors released;
        {
            ztk::single_lock held(m_accessorLock, true);
            m_accessors.swap(released);
        }
        setConnected(false);
    });
}

STDMETHODIMP AccessorCommandBase::LoadFromProperties()
{
    return comOperation(IID_IKV_ElectronicComponentFeature, [&] {
        // Without the property the group set earlier stays. A new group takes effect at the next
        // Connect that really connects, since Connect returns early while connected.
        if (!chain::hasProperty(this, L"MemoryGroup"))
            return;
        const _bstr_t group = chain::propertyText(this, L"MemoryGroup");
        ztk::single_lock lock(featureLock(), true);
        m_memoryGroup = group;
    });
}

STDMETHODIMP AccessorCommandBase::JoinTransaction(IKV_Transaction* transaction)
{
    return comOperation(IID_IKV_Resource, [&] {
        for (const auto& [start, accessor] : accessors())
            chain::joinInner(accessor, transaction);
    });
}

// Returns a copy whose smart pointers keep the accessors alive, so a Disconnect during a transfer
// can't free them under it.
AccessorCommandBase::Accessors AccessorCommandBase::accessors()
{
    ztk::single_lock held(m_accessorLock, true);
    return m_accessors;
}

// Prefers an accessor that holds the whole range, then settles for the first one that holds the
// address and returns the part up to its end. With accessors at [0x1000, 0x2000) and [0x2000,
// 0x3000), a request for 0x200 bytes at 0x1F00 gets the first accessor and 0x100 bytes; the rest
// has to be asked for again from 0x2000.
AccessorCommandBase::Share AccessorCommandBase::shareAt(const Accessors& found, std::uint32_t address,
                                                        std::uint32_t count)
{
    // [start, end) of each accessor, read afresh for every request.
    struct Range {
        IKV_MemoryAccessorPtr accessor;
        std::uint64_t start;
        std::uint64_t end;
    };
    std::vector<Range> ranges;
    for (const auto& [key, accessor] : found) {
        const std::uint64_t start = startOf(accessor);
        // Stopping here relies on the accessors coming in ascending order of start. It also means
        // that each entry in `ranges` starts at or below the address, so the loops below compare
        // ends only.
        if (address < start)
            break;
        ranges.push_back({accessor, start, endOf(accessor)});
    }
    // The sum is 64 bits wide so that a range reaching past 0xFFFFFFFF doesn't wrap to a small
    // value and seem to fit.
    const std::uint64_t last = static_cast<std::uint64_t>(address) + count;
    for (const Range& range : ranges)
        if (last <= range.end)
            return {range.accessor, count};
    for (const Range& range : ranges)
        if (address < range.end)
            return {range.accessor, static_cast<std::uint32_t>(range.end - address)};
    failInvalidRange();
    return {};
}

void MemoryReadViaAccessorImp::describeParameters()
{
    describe({describing::address, describing::size, describing::fileName}, {describing::buffer});
}

void MemoryReadViaAccessorImp::failNotConnected()
{
    throw EMemoryRead(errors::memoryReadNotConnected);
}

void MemoryReadViaAccessorImp::failInvalidRange()
{
    throw EMemoryRead(errors::memoryReadInvalidRange);
}

void MemoryReadViaAccessorImp::execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    setProgress(transaction, 0.0);
    nameIfUnnamed(transaction, L"Reading ram");
    const Arguments given(arguments);
    const std::uint32_t address = given.unsigned32(0);
    const std::uint32_t size = given.unsigned32(1);
    const _bstr_t fileName = given.count() > 2 ? given.text(2) : _bstr_t();
    NewData collected(size, 0);
    forEachShare(address, size, [&](IKV_MemoryAccessor* accessor, std::uint32_t from, std::uint32_t offset,
                                    std::uint32_t count) {
        SAFEARRAY* data = nullptr;
        chain::check(accessor->Read(transaction, static_cast<long>(from), static_cast<long>(count), &data), accessor,
                     IID_IKV_MemoryAccessor);
        const Reply read(data);
        // The accessor decides how many elements it returns: those beyond `size` are dropped, and
        // a short reply leaves the remaining elements as NewData created them.
        for (long i = 0; i < read.count() && offset + static_cast<std::uint32_t>(i) < size; ++i) {
            const HRESULT copied =
                VariantCopy(&collected.at(offset + static_cast<std::uint32_t>(i)), const_cast<VARIANT*>(&read.at(i)));
            if (FAILED(copied))
                _com_issue_error(copied);
        }
    });
    deliverRead(collected.release(), fileName, fileName.length() > 0, results);
    setProgress(transaction, 1.0);
}

void MemoryWriteViaAccessorImp::describeParameters()
{
    describe({describing::writeData, describing::writeAddress}, {});
}

void MemoryWriteViaAccessorImp::failNotConnected()
{
    throw EMemoryWrite(errors::memoryWriteNotConnected);
}

void MemoryWriteViaAccessorImp::failInvalidRange()
{
    throw EMemoryWrite(errors::memoryWriteInvalidRange);
}

void MemoryWriteViaAccessorImp::execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    setProgress(transaction, 0.0);
    nameIfUnnamed(transaction, L"Writing ram");
    const Arguments given(arguments);
    if (!isVariantArray(given.at(0)))
        throw kcl::Exception::invalidParameter();
    const std::uint32_t base = given.count() > 1 ? given.unsigned32(1) : 0;
    const DataView data(given.at(0));
    // The array's lower bound is added to the base: base 0x20000000 and lower bound 0x100 put the
    // first element at 0x20000100. Without an address argument the lower bound alone is the
    // address.
    const std::uint32_t first = base + static_cast<std::uint32_t>(data.lowerBound());
    // Each run of valid elements goes out at the address its position gives; holes are skipped.
    long position = 0;
    while (position < data.count()) {
        if (data.isHole(position)) {
            ++position;
            continue;
        }
        long runEnd = position;
        // Extends the run to the next hole or the end. Five elements with a hole at position 2
        // give two runs, positions 0 to 1 and 3 to 4, the second written at first + 3.
        while (runEnd < data.count() && !data.isHole(runEnd))
            ++runEnd;
        const auto runStart = static_cast<std::uint32_t>(position);
        forEachShare(first + runStart, static_cast<std::uint32_t>(runEnd - position),
                     [&](IKV_MemoryAccessor* accessor, std::uint32_t to, std::uint32_t offset, std::uint32_t count) {
                         NewData values(count, 0);
                         for (std::uint32_t i = 0; i < count; ++i) {
                             VARIANT& element = values.at(i);
                             // `offset` counts from the start of the run, not of the array, hence
                             // runStart in the index. Whatever numeric type the client used, the
                             // accessor receives VT_I4.
                             const _variant_t value = converted(data.at(static_cast<long>(runStart + offset + i)), VT_I4);
                             V_VT(&element) = VT_I4;
                             V_I4(&element) = V_I4(&value);
                         }
                         SAFEARRAY* array = values.release();
                         // Takes over the array released above, so it is freed even when the write
                         // fails and check throws.
                         const OwnedArray held(array);
                         chain::check(accessor->Write(transaction, static_cast<long>(to), array), accessor,
                                      IID_IKV_MemoryAccessor);
                     });
        position = runEnd;
    }
    *results = noResults();
    setProgress(transaction, 1.0);
}

} // namespace CKavrel
