/*
 * Offers an I2C link that keeps its own slave address and bus frequency and carries transfers over
 * a plug-in connection object. Connect obtains that object and holds it in m_inner; from then on a
 * transfer passes the caller's transaction on to it and reports the moved bytes to the dump
 * listeners once it has succeeded. LoadFromProperties and SaveToProperties move the two settings
 * between the members and the feature's properties, and the setters also send them to the held
 * object. The feature lock orders these operations against each other and against Disconnect.
 */
#include "I2CInImp.h"

#include "ChainLinks.h"
#include "ComOperation.h"
#include "I2CLinkConnect.h"
#include "LinkErrors.h"

#include <kcl/Conversions.h>
#include <kcl/VariantArray.h>
#include <ztk/single_lock.h>

#include <cwchar>
#include <memory>

namespace CKavrel {
namespace {

using Array = std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer>;

unsigned char checkedAddress(unsigned long address)
{
    // The range is checked before the cast, which would otherwise turn 256 into 0 and 0x16E into
    // 0x6E and so address another device.
    if (address > 255)
        throw EI2C(errors::i2cInvalidAddress);
    return static_cast<unsigned char>(address);
}

std::wstring hexText(unsigned long value)
{
    wchar_t text[16];
    // The longest result, "0xffffffff" with its terminator, takes 11 of the 16 characters; 400000
    // becomes "0x61a80" and 0 becomes "0x0".
    swprintf(text, 16, L"0x%lx", value);
    return text;
}

} // namespace

unsigned char i2cAddressOf(const wchar_t* text)
{
    return checkedAddress(chain::addressValue(text));
}

HRESULT I2CInImp::FinalConstruct()
{
    // Writes the starting values, "0x0" for both, so that the two properties are there before a
    // first load or save.
    return comOperation(CLSID_I2CIn, [&] { saveSettings(); });
}

void I2CInImp::saveSettings()
{
    chain::setPropertyText(this, L"I2CAddress", hexText(m_address).c_str());
    chain::setPropertyText(this, L"Frequency", hexText(m_frequency).c_str());
}

IKV_I2CPtr I2CInImp::inner()
{
    return m_inner.get();
}

IKV_I2CPtr I2CInImp::requireInner()
{
    // The local pointer keeps its own reference, so the object outlives this call even if
    // Disconnect clears m_inner meanwhile; getInnerResource relies on this, as it does not take
    // the feature lock.
    IKV_I2CPtr held = inner();
    if (!held)
        throw EI2C(errors::i2cNotConnected);
    return held;
}

ATL::CComPtr<IKV_Resource> I2CInImp::getInnerResource()
{
    const IKV_I2CPtr held = requireInner();
    ATL::CComPtr<IKV_Resource> resource;
    // The result is not checked: the caller gets a null pointer when the connection object does
    // not offer IKV_Resource.
    held->QueryInterface(IID_IKV_Resource, reinterpret_cast<void**>(&resource));
    return resource;
}

STDMETHODIMP I2CInImp::Connect()
{
    return comOperation(CLSID_I2CIn, [&] {
        if (connected())
            return;
        ztk::single_lock lock(featureLock(), true);
        // Made outside the try block because a failure here has stored nothing that would need
        // undoing.
        IKV_I2CPtr created = createI2CConnection(I2CLink::in, this, component());
        try {
            m_inner.set(created);
            setConnected(true);
        } catch (...) {
            // Without this, a failing setConnected would leave the object held while the feature
            // counts as unconnected, and Disconnect would return early without dropping it.
            m_inner.clear();
            throw;
        }
    });
}

STDMETHODIMP I2CInImp::Disconnect()
{
    return comOperation(CLSID_I2CIn, [&] {
        if (!connected())
            return;
        ztk::single_lock lock(featureLock(), true);
        m_inner.clear();
        setConnected(false);
    });
}

STDMETHODIMP I2CInImp::LoadFromProperties()
{
    return comOperation(CLSID_I2CIn, [&] {
        ztk::single_lock lock(featureLock(), true);
        const _bstr_t addressText = chain::propertyText(this, L"I2CAddress");
        // An empty or null property text is passed on as an empty string, so the conversion is not
        // handed a null pointer.
        const unsigned char address = i2cAddressOf(addressText.length() ? static_cast<const wchar_t*>(addressText) : L"");
        const _bstr_t frequencyText = chain::propertyText(this, L"Frequency");
        unsigned long frequency = 0;
        try {
            // The null test is needed because std::string must not be built from a null pointer,
            // which an unset _bstr_t yields.
            frequency = kcl::toUnsigned32(std::string(static_cast<const char*>(frequencyText) ? static_cast<const char*>(frequencyText) : ""));
        } catch (const kcl::Exception&) {
            throw EI2C(errors::i2cInvalidSpeed);
        } catch (const _com_error&) {
            throw EI2C(errors::i2cInvalidSpeed);
        }
        // Both members change only after both texts have converted, so a bad frequency also leaves
        // the old address in place. A connection object already held is not told of the new values
        // here.
        m_address = address;
        m_frequency = frequency;
    });
}

STDMETHODIMP I2CInImp::SaveToProperties()
{
    return comOperation(CLSID_I2CIn, [&] {
        ztk::single_lock lock(featureLock(), true);
        saveSettings();
    });
}

STDMETHODIMP I2CInImp::Read(IKV_Transaction* transaction, long count, SAFEARRAY** data)
{
    return comOperation(CLSID_I2CIn, [&] {
        requireArgument(data);
        ztk::single_lock lock(featureLock(), true);
        const IKV_I2CPtr link = requireInner();
        SAFEARRAY* read = nullptr;
        chain::check(link->Read(transaction, count, &read), link, IID_IKV_I2C);
        // The array belongs to this guard until the last step, so an exception while dumping frees
        // it and the caller's pointer stays untouched.
        Array held(read);
        chain::dump(static_cast<IKV_I2C*>(this), kDumpReceived, held.get());
        *data = held.release();
    });
}

STDMETHODIMP I2CInImp::Write(IKV_Transaction* transaction, SAFEARRAY* data)
{
    return comOperation(CLSID_I2CIn, [&] {
        ztk::single_lock lock(featureLock(), true);
        const IKV_I2CPtr link = requireInner();
        chain::check(link->Write(transaction, data), link, IID_IKV_I2C);
        // Comes after the check, so a failed write is not reported to the listeners.
        chain::dump(static_cast<IKV_I2C*>(this), kDumpSent, data);
    });
}

STDMETHODIMP I2CInImp::WriteThenRead(IKV_Transaction* transaction, SAFEARRAY* writeData, long readCount,
                                     SAFEARRAY** data)
{
    return comOperation(CLSID_I2CIn, [&] {
        requireArgument(data);
        ztk::single_lock lock(featureLock(), true);
        const IKV_I2CPtr link = requireInner();
        SAFEARRAY* read = nullptr;
        chain::check(link->WriteThenRead(transaction, writeData, readCount, &read), link, IID_IKV_I2C);
        Array held(read);
        // Both halves are reported after the whole exchange, sent before received, so listeners
        // get them in the order of the bus. If the exchange fails neither is reported, even if the
        // write part went out.
        chain::dump(static_cast<IKV_I2C*>(this), kDumpSent, writeData);
        chain::dump(static_cast<IKV_I2C*>(this), kDumpReceived, held.get());
        *data = held.release();
    });
}

STDMETHODIMP I2CInImp::SetAddress(IKV_Transaction* transaction, long address)
{
    return comOperation(CLSID_I2CIn, [&] {
        // A negative address becomes a large unsigned value, -1 for example 4294967295, and is
        // refused by the same upper limit.
        const unsigned char checked = checkedAddress(static_cast<unsigned long>(address));
        ztk::single_lock lock(featureLock(), true);
        checkHeldTransaction(transaction);
        const IKV_I2CPtr link = inner();
        if (!link)
            _com_issue_error(E_POINTER);
        chain::check(link->SetAddress(transaction, address), link, IID_IKV_I2C);
        // Stored only once the connection object has accepted it, so a refused address leaves
        // Address reporting the previous one.
        m_address = checked;
    });
}

STDMETHODIMP I2CInImp::SetFrequency(IKV_Transaction* transaction, long frequency)
{
    return comOperation(CLSID_I2CIn, [&] {
        ztk::single_lock lock(featureLock(), true);
        checkHeldTransaction(transaction);
        m_frequency = static_cast<unsigned long>(frequency);
        const IKV_I2CPtr link = inner();
        if (!link)
            _com_issue_error(E_POINTER);
        chain::check(link->SetFrequency(transaction, frequency), link, IID_IKV_I2C);
    });
}

STDMETHODIMP I2CInImp::Address(long* address)
{
    // Answers from the stored setting without asking the connection object, so it also works while
    // unconnected.
    return comOperation(CLSID_I2CIn, [&] {
        requireArgument(address);
        ztk::single_lock lock(featureLock(), true);
        *address = m_address;
    });
}

STDMETHODIMP I2CInImp::Frequency(long* frequency)
{
    return comOperation(CLSID_I2CIn, [&] {
        requireArgument(frequency);
        // Values above 0x7FFFFFFF come out negative, 0xFFFFFFFF as -1; SetFrequency casts such a
        // number back to the same bits.
        ztk::single_lock lock(featureLock(), true);
        *frequency = static_cast<long>(m_frequency);
    });
}

} // namespace CKavrel
