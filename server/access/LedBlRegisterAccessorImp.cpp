/*
 * Reads and writes chip registers of up to four bytes over I2C, a byte at a time. Connect finds
 * the index register, the base offset and the held interfaces, which the transfers then use until
 * Disconnect drops the interfaces. The array methods run the single-register methods once per
 * element. Those replace a bitfield by the register that holds it and hand that register to
 * readValue or writeValue. There a register flagged "LEDBL_General" goes straight to its
 * sub-address, and for other registers placeOf selects the page before each byte moves.
 */
#include "LedBlRegisterAccessorImp.h"

#include "AccessErrors.h"
#include "ChainLinks.h"
#include "ComOperation.h"
#include "NumberText.h"

#include <kcl/VariantArray.h>
#include <ztk/single_lock.h>

namespace CKavrel {
namespace {

const GUID& kSource = CLSID_LedBlRegisterAccessor;

// Rounds the bit size up to whole bytes, so 12 bits give (12 + 7) / 8 = 2. A size of 0 gives 0
// bytes: such a register reads as 0 and a write sends nothing.
long byteCountOf(const RegisterFacts& reg)
{
    const long n = (reg.number(L"BitSize") + 7) / 8;
    // The value travels in 32 bits, so four bytes is the limit; 33 bits would give 5 and are
    // refused.
    if (n < 0 || n > 4)
        throw kcl::Exception::invalidParameter();
    return n;
}

std::uint32_t addressOf(const RegisterFacts& reg)
{
    return static_cast<std::uint32_t>(parseUnsigned(reg.text(L"Address").c_str()));
}

RegisterFacts factsOf(const VARIANT& element)
{
    std::optional<RegisterFacts> facts = RegisterFacts::ofElement(element);
    if (!facts)
        throw kcl::Exception::invalidParameter();
    return *facts;
}

} // namespace

STDMETHODIMP LedBlRegisterAccessorImp::Connect()
{
    return comOperation(kSource, [&] {
        if (connected())
            return;
        ztk::single_lock lock(featureLock(), true);
        const IKV_ElectronicComponentPtr owner = component();
        m_window.findIndexRegister(owner);
        if (chain::hasProperty(IKV_PropertiesPtr(owner), L"LedBlOffset"))
            m_offset = static_cast<std::uint32_t>(
                parseUnsigned(chain::textOf(chain::propertyText(IKV_PropertiesPtr(owner), L"LedBlOffset"))));
        // An exception here or in the lookups above skips setConnected, so the next Connect runs
        // the whole sequence again instead of returning early.
        m_window.holdCacheAndI2C(owner);
        lock.unlock();
        setConnected(true);
    });
}

STDMETHODIMP LedBlRegisterAccessorImp::Disconnect()
{
    return comOperation(kSource, [&] {
        if (!connected())
            return;
        m_window.release();
        setConnected(false);
    });
}

STDMETHODIMP LedBlRegisterAccessorImp::JoinTransaction(IKV_Transaction* transaction)
{
    return comOperation(IID_IKV_Resource, [&] { m_window.join(transaction); });
}

// A bitfield has no transfer of its own: it is read and written through its holding register.
// Objects that are neither bitfield nor register are refused before bus traffic starts.
RegisterFacts LedBlRegisterAccessorImp::registerOf(const RegisterFacts& target)
{
    if (isBitfield(target))
        return holder(target);
    if (isRegister(target))
        return target;
    throw kcl::Exception::invalidParameter();
}

// The index carries the base offset in its upper half and the 128-byte page number in its lower
// half. With m_offset 0x2000 and address 0x2185, relative is 0x185, the page is 3, the index is
// 0x20000003 and the result is 0x85. The returned sub-address holds only while that page stays
// selected, so use it before the next call.
std::uint32_t LedBlRegisterAccessorImp::placeOf(IKV_Transaction* transaction, std::uint32_t address)
{
    const std::uint32_t relative = address - m_offset;
    m_window.selectIndex(transaction, (m_offset << 16) | ((relative >> 7) & 0xFFFF));
    return 0x80 | (relative & 0x7F);
}

std::uint32_t LedBlRegisterAccessorImp::readValue(IKV_Transaction* transaction, const RegisterFacts& reg)
{
    const long n = byteCountOf(reg);
    const std::uint32_t address = addressOf(reg);
    // These registers bypass the window: the low eight bits of the address are the sub-address,
    // and the selected page stays as it is.
    if (reg.has(L"LEDBL_General"))
        return m_window.readBytes(transaction, address & 0xFF, n);
    // Byte by byte through the window, so that a register crossing a page reads the next page.
    std::uint32_t value = 0;
    // A two-byte register at relative address 0x7F takes its low byte from 0xFF on page 0 and its
    // high byte from 0x80 on page 1.
    for (long i = 0; i < n; ++i)
        value |= m_window.readBytes(transaction, placeOf(transaction, address + i), 1) << (8 * i);
    return value;
}

void LedBlRegisterAccessorImp::writeValue(IKV_Transaction* transaction, const RegisterFacts& reg, std::uint32_t value)
{
    const long n = byteCountOf(reg);
    const std::uint32_t address = addressOf(reg);
    if (reg.has(L"LEDBL_General"))
        return m_window.writeBytes(transaction, address & 0xFF, n, value);
    // The highest byte goes first, as in LedBlWindow::writeBytes. For 0x1234 in two bytes, 0x12
    // goes to address + 1, then 0x34 to address.
    for (long i = n - 1; i >= 0; --i)
        m_window.writeBytes(transaction, placeOf(transaction, address + i), 1, value >> (8 * i));
}

STDMETHODIMP LedBlRegisterAccessorImp::ReadRegister(IKV_Transaction* transaction, IKV_DatabaseObject* reg, VARIANT* value)
{
    return comOperation(kSource, [&] {
        requireArgument(reg);
        requireArgument(value);
        const RegisterFacts target(reg);
        // The holding register is read whole even when a bitfield is asked for; the field is then
        // cut out of that value. The answer is a signed VT_I4, so a register with bit 31 set comes
        // back negative.
        const std::uint32_t whole = readValue(transaction, registerOf(target));
        const std::uint32_t result = isBitfield(target) ? static_cast<std::uint32_t>(fieldValue(target, whole)) : whole;
        *value = _variant_t(static_cast<long>(result), VT_I4).Detach();
    });
}

STDMETHODIMP LedBlRegisterAccessorImp::WriteRegister(IKV_Transaction* transaction, IKV_DatabaseObject* reg, VARIANT value)
{
    return comOperation(kSource, [&] {
        _variant_t converted;
        // A pattern with bit 31 set has to arrive as a negative number, the form ReadRegister
        // returns. An unsigned value above 0x7FFFFFFF fails this conversion with an overflow
        // error.
        const HRESULT hr = VariantChangeType(&converted, &value, 0, VT_I4);
        if (FAILED(hr))
            _com_issue_error(hr);
        requireArgument(reg);
        auto written = static_cast<std::uint32_t>(V_I4(&converted));
        const RegisterFacts target(reg);
        const RegisterFacts whole = registerOf(target);
        // The register value stays a 32-bit pattern, so registers with bit 31 set merge as well.
        if (isBitfield(target))
            written = static_cast<std::uint32_t>(mergedValue(target, readValue(transaction, whole), written));
        // For a bitfield this completes a read, merge and write of the whole register, which keeps
        // the neighbouring bits at the values just read.
        writeValue(transaction, whole, written);
    });
}

STDMETHODIMP LedBlRegisterAccessorImp::ReadRegisters(IKV_Transaction* transaction, SAFEARRAY* registers, SAFEARRAY** values)
{
    return comOperation(kSource, [&] {
        requireArgument(transaction);
        requireArgument(registers);
        requireArgument(values);
        const kcl::detail::VariantArrayReader list(registerobjects::zeroBased(registers));
        kcl::detail::NewVariantArray read(list.count());
        // The results collect in an array owned by this method, and the caller's pointer is set
        // after the loop, so a failed read hands out no partial list.
        for (long i = 0; i < list.count(); ++i) {
            const IKV_DatabaseObjectPtr object = factsOf(list.at(i)).object();
            chain::check(ReadRegister(transaction, object, &read.elements()[i]), static_cast<IKV_RegisterAccessor*>(this),
                         IID_IKV_RegisterAccessor);
        }
        *values = read.release();
    });
}

STDMETHODIMP LedBlRegisterAccessorImp::WriteRegisters(IKV_Transaction* transaction, SAFEARRAY* registers, SAFEARRAY* values)
{
    return comOperation(kSource, [&] {
        requireArgument(transaction);
        requireArgument(registers);
        requireArgument(values);
        const kcl::detail::VariantArrayReader list(registerobjects::zeroBased(registers));
        const kcl::detail::VariantArrayReader written(registerobjects::zeroBased(values));
        // The lengths are compared before the first write, so a mismatch changes no register.
        if (list.count() != written.count())
            throw kcl::Exception::invalidParameter();
        // The writes run in list order and nothing here undoes them: after a failure the earlier
        // registers keep their new values. Two bitfields of one register may both be listed, since
        // the second write reads the register again before merging.
        for (long i = 0; i < list.count(); ++i) {
            const IKV_DatabaseObjectPtr object = factsOf(list.at(i)).object();
            chain::check(WriteRegister(transaction, object, written.at(i)), static_cast<IKV_RegisterAccessor*>(this),
                         IID_IKV_RegisterAccessor);
        }
    });
}

} // namespace CKavrel
