/*
 * Turns register reads and writes into memory reads and writes on the component's "MemoryIn"
 * feature, whose accessor Connect stores in m_memory and the transfers fetch through memory(). A
 * target is first resolved to a whole register, then moved as bytes at its address, with
 * m_littleEndian choosing the byte order. Bit fields have no transfer of their own: a read takes
 * the field out of the whole register, a write merges it into the register's current value first.
 * Lists take the batch path when the accessor offers it and go register by register otherwise.
 */
#include "RegAccessorMemImp.h"

#include "AccessErrors.h"
#include "ChainLinks.h"
#include "ComOperation.h"
#include "RegisterBytes.h"

#include <kcl/VariantArray.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace CKavrel {
namespace {

const GUID& kSource = CLSID_RegAccessorMem;

using HeldArray = std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer>;

// Rounds up to whole bytes: 12 bits give (12 + 7) / 8 = 2, 8 bits give 1.
long byteCountOf(const RegisterFacts& reg)
{
    return (reg.number(L"BitSize") + 7) / 8;
}

long addressOf(const RegisterFacts& reg)
{
    return reg.number(L"Address");
}

// The 32-bit pattern as VT_I4, so that registers with bit 31 set read as well.
_variant_t patternValue(std::uint32_t value)
{
    return _variant_t(static_cast<long>(value), VT_I4);
}

RegisterFacts factsOf(const VARIANT& element)
{
    std::optional<RegisterFacts> facts = RegisterFacts::ofElement(element);
    if (!facts)
        throw kcl::Exception::invalidParameter();
    return *facts;
}

} // namespace

// The range test after the conversion decides what fits: 4294967295 comes back as 0xFFFFFFFF,
// while -1 and 4294967296 raise DISP_E_OVERFLOW. A value that cannot become VT_I8 raises the
// conversion's own error.
std::uint32_t unsignedValueOf(const VARIANT& value)
{
    // Through a 64-bit number: Wine's VT_I4 to VT_UI4 conversion takes -1 as 0xFFFFFFFF.
    VARIANT converted;
    VariantInit(&converted);
    const HRESULT hr = VariantChangeType(&converted, const_cast<VARIANT*>(&value), 0, VT_I8);
    if (FAILED(hr))
        _com_issue_error(hr);
    if (V_I8(&converted) < 0 || V_I8(&converted) > 0xFFFFFFFFll)
        _com_issue_error(DISP_E_OVERFLOW);
    return static_cast<std::uint32_t>(V_I8(&converted));
}

STDMETHODIMP RegAccessorMemImp::Connect()
{
    return comOperation(kSource, [&] {
        if (connected())
            return;
        const IKV_ElectronicComponentPtr owner = component();
        if (!owner)
            throw ERegAccessor(errors::regAccessorNoMessenger);
        const IKV_ElectronicComponentFeaturePtr found = chain::findFeature(owner, {L"FeatureType", L"MemoryIn"});
        if (!found)
            throw ERegAccessor(errors::regAccessorNoMessenger);
        if (!chain::isConnected(found))
            throw ERegAccessor(errors::regAccessorNotConnected);
        m_memory = chain::innerInterface<IKV_MemoryAccessorPtr>(found);
        // Set last, so that a throw in the lookup leaves the feature not connected.
        setConnected(true);
    });
}

// Runs even when not connected; afterwards memory() throws until Connect succeeds again.
STDMETHODIMP RegAccessorMemImp::Disconnect()
{
    return comOperation(kSource, [&] {
        m_memory = nullptr;
        setConnected(false);
    });
}

STDMETHODIMP RegAccessorMemImp::LoadFromProperties()
{
    return comOperation(kSource, [&] {
        const _bstr_t text = chain::propertyText(this, L"DataLittleEndian");
        // Only the exact text "true" selects little-endian; "True" or "1" leave the flag false.
        m_littleEndian = std::wstring(chain::textOf(text)) == L"true";
    });
}

STDMETHODIMP RegAccessorMemImp::SaveToProperties()
{
    return comOperation(kSource, [&] { chain::setPropertyText(this, L"DataLittleEndian", m_littleEndian ? L"true" : L"false"); });
}

STDMETHODIMP RegAccessorMemImp::JoinTransaction(IKV_Transaction* transaction)
{
    return comOperation(IID_IKV_Resource, [&] {
        const IKV_MemoryAccessorPtr held = m_memory;
        if (!held)
            _com_issue_error(E_POINTER);
        chain::joinInner(held, transaction);
    });
}

// Gives each transfer its own reference to the accessor, or the not-connected error before Connect
// and after Disconnect.
IKV_MemoryAccessorPtr RegAccessorMemImp::memory()
{
    const IKV_MemoryAccessorPtr held = m_memory;
    if (!held)
        throw ERegAccessor(errors::regAccessorNotConnected);
    return held;
}

// Maps what the caller named to what can be transferred: transfers work on whole registers, so a
// bit field is replaced by its holder.
RegisterFacts RegAccessorMemImp::registerOf(const RegisterFacts& target)
{
    if (isBitfield(target))
        return holder(target);
    if (isRegister(target))
        return target;
    throw kcl::Exception::invalidParameter();
}

std::uint32_t RegAccessorMemImp::readValue(IKV_Transaction* transaction, const RegisterFacts& reg)
{
    const IKV_MemoryAccessorPtr accessor = memory();
    SAFEARRAY* bytes = nullptr;
    chain::check(accessor->Read(transaction, addressOf(reg), byteCountOf(reg), &bytes), accessor, IID_IKV_MemoryAccessor);
    // The array from Read belongs to the caller; the holder destroys it on return and also when
    // bytesToValue throws.
    const HeldArray held(bytes);
    return bytesToValue(bytes, m_littleEndian);
}

void RegAccessorMemImp::writeValue(IKV_Transaction* transaction, const RegisterFacts& reg, std::uint32_t value)
{
    const IKV_MemoryAccessorPtr accessor = memory();
    SAFEARRAY* bytes = nullptr;
    appendValueBytes(byteCountOf(reg), value, m_littleEndian, &bytes);
    const HeldArray held(bytes);
    chain::check(accessor->Write(transaction, addressOf(reg), bytes), accessor, IID_IKV_MemoryAccessor);
}

STDMETHODIMP RegAccessorMemImp::ReadRegister(IKV_Transaction* transaction, IKV_DatabaseObject* reg, VARIANT* value)
{
    return comOperation(kSource, [&] {
        requireArgument(transaction);
        requireArgument(reg);
        requireArgument(value);
        // Called for its throw alone: a feature that is not connected fails before the register
        // object is looked at.
        memory();
        const RegisterFacts target(reg);
        const std::uint32_t whole = readValue(transaction, registerOf(target));
        const std::uint32_t result = isBitfield(target) ? static_cast<std::uint32_t>(fieldValue(target, whole)) : whole;
        *value = patternValue(result).Detach();
    });
}

STDMETHODIMP RegAccessorMemImp::WriteRegister(IKV_Transaction* transaction, IKV_DatabaseObject* reg, VARIANT value)
{
    return comOperation(kSource, [&] {
        requireArgument(transaction);
        requireArgument(reg);
        memory();
        // Converted before any transfer, so a value out of range leaves the memory untouched.
        std::uint32_t written = unsignedValueOf(value);
        const RegisterFacts target(reg);
        const RegisterFacts whole = registerOf(target);
        // A field write costs a read first, because writing the whole register would otherwise
        // overwrite the neighbouring bits; a plain register is written directly.
        if (isBitfield(target))
            written = static_cast<std::uint32_t>(mergedValue(target, readValue(transaction, whole), written));
        writeValue(transaction, whole, written);
    });
}

STDMETHODIMP RegAccessorMemImp::ReadRegisters(IKV_Transaction* transaction, SAFEARRAY* registers, SAFEARRAY** values)
{
    return comOperation(kSource, [&] {
        requireArgument(transaction);
        requireArgument(registers);
        requireArgument(values);
        const IKV_MemoryAccessorPtr accessor = memory();
        if (const auto batch = chain::innerInterface<IKV_BatchMemoryAccessorPtr>(accessor))
            return readBatch(transaction, batch, registers, values);
        const kcl::detail::VariantArrayReader list(registerobjects::zeroBased(registers));
        kcl::detail::NewVariantArray read(list.count());
        for (long i = 0; i < list.count(); ++i) {
            // Elements are resolved as the loop reaches them, so an invalid one ends the call
            // after the earlier reads, with *values not yet assigned.
            const RegisterFacts target = factsOf(list.at(i));
            const std::uint32_t whole = readValue(transaction, registerOf(target));
            const std::uint32_t result = isBitfield(target) ? static_cast<std::uint32_t>(fieldValue(target, whole)) : whole;
            read.elements()[i] = patternValue(result).Detach();
        }
        *values = read.release();
    });
}

// Sends a flat list of address and byte count pairs: 32 bits at 0x10 and 12 bits at 0x20 become
// [0x10, 4, 0x20, 2]. The reply has to hold a block for each pair, matched to targets by position.
void RegAccessorMemImp::readBatch(IKV_Transaction* transaction, IKV_BatchMemoryAccessor* batch, SAFEARRAY* registers,
                                  SAFEARRAY** values)
{
    const kcl::detail::VariantArrayReader list(registerobjects::zeroBased(registers));
    std::vector<RegisterFacts> targets;
    kcl::detail::NewVariantArray requests(2 * list.count());
    for (long i = 0; i < list.count(); ++i) {
        targets.push_back(factsOf(list.at(i)));
        const RegisterFacts whole = registerOf(targets.back());
        requests.elements()[2 * i] = _variant_t(addressOf(whole), VT_I4).Detach();
        requests.elements()[2 * i + 1] = _variant_t(byteCountOf(whole), VT_I4).Detach();
    }
    const HeldArray request(requests.release());
    SAFEARRAY* data = nullptr;
    chain::check(batch->ReadBatches(transaction, request.get(), &data), batch, IID_IKV_BatchMemoryAccessor);
    const HeldArray held(data);
    // The loop below indexes blocks by the list's positions, so a shorter or longer reply is
    // refused first.
    if (registerobjects::countOf(data) != list.count())
        throw kcl::Exception::invalidParameter();
    const kcl::detail::VariantArrayReader blocks(data);
    kcl::detail::NewVariantArray read(list.count());
    for (long i = 0; i < list.count(); ++i) {
        const VARIANT& block = blocks.at(i);
        // V_ARRAY reads the VARIANT's union as an array pointer, which is valid just when the type
        // has VT_ARRAY.
        if (!(V_VT(&block) & VT_ARRAY))
            throw kcl::Exception::invalidParameter();
        const std::uint32_t whole = bytesToValue(V_ARRAY(&block), m_littleEndian);
        const std::uint32_t result =
            isBitfield(targets[i]) ? static_cast<std::uint32_t>(fieldValue(targets[i], whole)) : whole;
        read.elements()[i] = patternValue(result).Detach();
    }
    *values = read.release();
}

STDMETHODIMP RegAccessorMemImp::WriteRegisters(IKV_Transaction* transaction, SAFEARRAY* registers, SAFEARRAY* values)
{
    return comOperation(kSource, [&] {
        requireArgument(transaction);
        requireArgument(registers);
        requireArgument(values);
        const IKV_MemoryAccessorPtr accessor = memory();
        // Compared before either path starts, since both take value i for register i.
        if (registerobjects::countOf(registers) != registerobjects::countOf(values))
            throw kcl::Exception::invalidParameter();
        if (const auto batch = chain::innerInterface<IKV_BatchMemoryAccessorPtr>(accessor))
            return writeBatch(transaction, batch, registers, values);
        const kcl::detail::VariantArrayReader list(registerobjects::zeroBased(registers));
        const kcl::detail::VariantArrayReader written(registerobjects::zeroBased(values));
        for (long i = 0; i < list.count(); ++i) {
            const RegisterFacts target = factsOf(list.at(i));
            std::uint32_t value = unsignedValueOf(written.at(i));
            const RegisterFacts whole = registerOf(target);
            // Reads anew for each field, after the earlier elements were written, so a second
            // field of the same register builds on the first one's change.
            if (isBitfield(target))
                value = static_cast<std::uint32_t>(mergedValue(target, readValue(transaction, whole), value));
            writeValue(transaction, whole, value);
        }
    });
}

// Converts and merges the entire list before the single WriteBatches call, so an invalid element
// ends the call with nothing written; fields may still cause reads on the way.
void RegAccessorMemImp::writeBatch(IKV_Transaction* transaction, IKV_BatchMemoryAccessor* batch, SAFEARRAY* registers,
                                   SAFEARRAY* values)
{
    const kcl::detail::VariantArrayReader list(registerobjects::zeroBased(registers));
    const kcl::detail::VariantArrayReader written(registerobjects::zeroBased(values));
    kcl::detail::NewVariantArray addresses(list.count());
    kcl::detail::NewVariantArray data(list.count());
    // The value each register gets in this batch, so that two fields of one register merge
    // into one value instead of the later one undoing the earlier.
    std::map<long, std::uint32_t> pending;
    for (long i = 0; i < list.count(); ++i) {
        const RegisterFacts target = factsOf(list.at(i));
        std::uint32_t value = unsignedValueOf(written.at(i));
        const RegisterFacts whole = registerOf(target);
        const long address = addressOf(whole);
        if (isBitfield(target)) {
            const auto earlier = pending.find(address);
            // With 0x00 in memory, writing 5 to bits 0-3 and 3 to bits 4-7 gives 0x05, then 0x35
            // from the pending value; reading memory again would give 0x30.
            const std::uint32_t old = earlier != pending.end() ? earlier->second : readValue(transaction, whole);
            value = static_cast<std::uint32_t>(mergedValue(target, old, value));
        }
        // Plain registers are recorded too, so a field later in the list merges into the value
        // this batch sets.
        pending[address] = value;
        addresses.elements()[i] = _variant_t(address, VT_I4).Detach();
        SAFEARRAY* bytes = nullptr;
        appendValueBytes(byteCountOf(whole), value, m_littleEndian, &bytes);
        // The element takes over bytes, which is why no separate holder frees it; it is destroyed
        // together with the outer array.
        V_VT(&data.elements()[i]) = VT_ARRAY | VT_VARIANT;
        V_ARRAY(&data.elements()[i]) = bytes;
    }
    const HeldArray addressArray(addresses.release());
    const HeldArray dataArray(data.release());
    chain::check(batch->WriteBatches(transaction, addressArray.get(), dataArray.get()), batch, IID_IKV_BatchMemoryAccessor);
}

} // namespace CKavrel
