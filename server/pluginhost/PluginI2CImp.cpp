/*
 * Carries I2C reads, writes and combined transfers from COM callers to the plug-in behind the
 * object's connection. Each transfer checks its arguments, traces the attempt, checks the
 * transaction, and only then calls the proxy inside transfer; results are traced and dumped after
 * that call has returned. Slave address and frequency are not passed with a transfer: they are
 * kept as text properties of the connection, so a caller sets them beforehand.
 */
#include "PluginI2CImp.h"

#include "ComOperation.h"

#include <kcl/Conversions.h>

namespace CKavrel {
namespace {

// A negative count would size the buffer from a huge number.
void requireCount(long count)
{
    // Zero is accepted and leads to a transfer of no bytes.
    if (count < 0)
        throw kcl::Exception::invalidParameter();
}

} // namespace

// Fetches the property's text from the connection and parses it as a signed 32-bit number. The
// connected state is tested first, so an unconnected object reports that error instead of a failed
// property lookup.
long numericConnectionProperty(PluginOutImp& object, bool connected, const wchar_t* name)
{
    if (!connected)
        throw EDDC(errors::ddcNotConnected);
    return kcl::toSigned32(object.getConnectionProperty(name));
}

STDMETHODIMP PluginI2CImp::Read(IKV_Transaction* transaction, long count, SAFEARRAY** data)
{
    return comOperation(IID_IKV_I2C, [&] {
        requireArgument(transaction);
        requireArgument(data);
        const TransactionText text = describeTransaction(transaction);
        const _bstr_t name = connectionName();
        traceLine(2, L"[plugin I2C read: %s]: attempt to read %d bytes using transaction id %d (%s)",
                  static_cast<const wchar_t*>(name), count, text.id, text.name.c_str());
        // The check follows the trace, so an attempt with a refused transaction still shows in the
        // log.
        checkTransaction(transaction);
        requireCount(count);
        // The count must be checked before this cast: -1 would become 4294967295.
        ztk::buffer bytes(static_cast<unsigned long>(count), 0);
        transfer([&] { proxy()->i2cRead(connection(), bytes.data(), count); });
        *data = arrayOf(bytes.data(), count);
        traceLine(1, L"[plugin I2C read: %s] received message %s", static_cast<const wchar_t*>(name),
                  kcl::toHexList(bytes.data(), count).c_str());
    });
}

STDMETHODIMP PluginI2CImp::Write(IKV_Transaction* transaction, SAFEARRAY* data)
{
    return comOperation(IID_IKV_I2C, [&] {
        requireArgument(transaction);
        const ztk::auto_ptr<ztk::buffer> bytes = bytesOf(data);
        const int length = static_cast<int>(bytes->size());
        const TransactionText text = describeTransaction(transaction);
        const _bstr_t name = connectionName();
        traceLine(2, L"[plugin I2C write %s]: attempt to write %d bytes, transaction id %d (%s):",
                  static_cast<const wchar_t*>(name), length, text.id, text.name.c_str());
        checkTransaction(transaction);
        transfer([&] { proxy()->i2cWrite(connection(), bytes->data(), length); });
        traceLine(1, L"[plugin I2C write %s]: successfully written: %s", static_cast<const wchar_t*>(name),
                  kcl::toHexList(bytes->data(), length).c_str());
        // A transfer that throws skips this line, so only bytes the plug-in accepted are dumped as
        // sent.
        report(kDumpSent, data);
    });
}

STDMETHODIMP PluginI2CImp::WriteThenRead(IKV_Transaction* transaction, SAFEARRAY* writeData, long readCount,
                                         SAFEARRAY** data)
{
    return comOperation(IID_IKV_I2C, [&] {
        requireArgument(transaction);
        requireArgument(data);
        const ztk::auto_ptr<ztk::buffer> bytes = bytesOf(writeData);
        const int length = static_cast<int>(bytes->size());
        const TransactionText text = describeTransaction(transaction);
        const _bstr_t name = connectionName();
        traceLine(2, L"[plugin I2C write then read %s]: attempt to write %d bytes, transaction id %d (%s):",
                  static_cast<const wchar_t*>(name), length, text.id, text.name.c_str());
        checkTransaction(transaction);
        requireCount(readCount);
        ztk::buffer read(static_cast<unsigned long>(readCount), 0);
        // Both halves go to the plug-in in one call, so no other step of this method comes between
        // the write and the read.
        transfer([&] { proxy()->i2cWriteThenRead(connection(), bytes->data(), length, read.data(), readCount); });
        // The dump takes a SAFEARRAY, so the result is built before reporting and the same array
        // is then handed to the caller.
        SAFEARRAY* result = arrayOf(read.data(), readCount);
        traceLine(1, L"[plugin I2C write then read %s]: successfully written: %s", static_cast<const wchar_t*>(name),
                  kcl::toHexList(bytes->data(), length).c_str());
        traceLine(1, L"[plugin I2C write then read %s]: successfully read: %s", static_cast<const wchar_t*>(name),
                  kcl::toHexList(read.data(), readCount).c_str());
        report(kDumpSent, writeData);
        report(kDumpReceived, result);
        *data = result;
    });
}

STDMETHODIMP PluginI2CImp::SetAddress(IKV_Transaction* transaction, long address)
{
    return comOperation(IID_IKV_I2C, [&] {
        checkTransaction(transaction);
        // The unsigned cast rejects negative values with the same test: -1 becomes 4294967295,
        // which is above 255, while 0 and 255 both pass.
        if (static_cast<unsigned long>(address) > 255)
            throw EDDC(errors::ddcInvalidAddress);
        setConnectionProperty(L"I2CAddress", kcl::toDecimalWString(static_cast<unsigned long>(address)));
    });
}

STDMETHODIMP PluginI2CImp::SetFrequency(IKV_Transaction* transaction, long frequency)
{
    return comOperation(IID_IKV_I2C, [&] {
        checkTransaction(transaction);
        // The property holds decimal text, so 400000 is stored as "400000".
        setConnectionProperty(L"Frequency", kcl::toDecimalWString(static_cast<unsigned long>(frequency)));
    });
}

STDMETHODIMP PluginI2CImp::Address(long* address)
{
    // Needs no transaction, unlike the setter; the value is read from the connection on each call,
    // not from a copy kept here.
    return comOperation(IID_IKV_I2C, [&] {
        requireArgument(address);
        *address = numericConnectionProperty(*this, isConnected(), L"I2CAddress");
    });
}

STDMETHODIMP PluginI2CImp::Frequency(long* frequency)
{
    return comOperation(IID_IKV_I2C, [&] {
        requireArgument(frequency);
        *frequency = numericConnectionProperty(*this, isConnected(), L"Frequency");
    });
}

} // namespace CKavrel
