/*
 * Picks a bus class by the device name found below the client's registry key, creates the object
 * and connects it through an engine of its own. Each transfer then turns the caller's bytes into
 * an array of VARIANT, runs on the I2C output inside a transaction, and turns what was read back
 * into bytes. Output and frequency come from connectWith, which must succeed before the first
 * transfer. The helpers report failure by throwing, and the interface methods run their work
 * inside guarded.
 */
#include "com/I2C2.h"

#include "com/AnsiText.h"
#include "com/NewObject.h"
#include "engine/ComCalls.h"
#include "engine/ConnectionSetup.h"
#include "engine/EngineErrors.h"
#include "ncl/WindowsRegistrySettings.h"
#include "support/Conversions.h"
#include "support/ErrorReporting.h"

namespace Kavrel {

template <class Derived, class Exception>
HRESULT CI2C2Bus<Derived, Exception>::FinalConstruct()
{
    // An exception must not leave the COM creation path, so whatever the engine's construction
    // throws becomes E_OUTOFMEMORY and CreateInstance fails with it.
    try {
        m_engine = EngineRef(new EngineImplementation);
        return S_OK;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

template <class Derived, class Exception>
void CI2C2Bus<Derived, Exception>::FinalRelease()
{
    // The CComObject destructor also runs this after a failed FinalConstruct, when there is no
    // engine yet. The order matters otherwise: disconnect first, then release the output, and drop
    // the engine it came from last.
    if (m_engine)
        m_engine->disconnect(EngineImplementation::Remember::nothing);
    m_i2cOut = nullptr;
    m_engine = EngineRef();
}

template <class Derived, class Exception>
void CI2C2Bus<Derived, Exception>::connectWith(const I2cBusConnection& connection)
{
    m_frequency = connection.frequency;
    const SafeArrayHolder list = connectionList(connection.properties);
    m_i2cOut = m_engine->connectI2C(list.get());
    // The engine can hand back no output without throwing, so the test is made here; a normal
    // return of connectWith means that transfers have an output to run on.
    if (!m_i2cOut)
        throw EEngineImplementation(EEngineImplementation::noI2cOutput);
}

template <class Derived, class Exception>
CI2C2Bus<Derived, Exception>::Converted::~Converted()
{
    if (owned && array)
        SafeArrayDestroy(array);
}

template <class Derived, class Exception>
void CI2C2Bus<Derived, Exception>::convert(SAFEARRAY* bytes, Converted& converted) const
{
    if (FAILED(variantArrayFromBytes(bytes, &converted.array)))
        throw Exception();
    // Comparing the pointers tells whether a new array was made. If the caller's array already had
    // the right form it comes back itself, owned stays false, and the destructor leaves it to the
    // caller.
    converted.owned = converted.array != bytes;
}

template <class Derived, class Exception>
template <class Transfer>
void CI2C2Bus<Derived, Exception>::inTransaction(Transfer&& transfer)
{
    // The output is null until connectWith has succeeded; the test comes before a transaction is
    // begun, so there is nothing to close on this path.
    if (!m_i2cOut)
        raise(E_POINTER);
    const IKV_TransactionPtr transaction = m_engine->beginTransaction(IKV_ResourcePtr(m_i2cOut.GetInterfacePtr()));
    try {
        transfer(transaction.GetInterfacePtr());
    } catch (...) {
        // The transaction is closed before the exception goes on, so a failed transfer does not
        // leave it open; the bare throw keeps the original exception for guarded.
        EngineImplementation::closeTransaction(transaction);
        throw;
    }
    EngineImplementation::closeTransaction(transaction);
}

template <class Derived, class Exception>
void CI2C2Bus<Derived, Exception>::storeBytes(SAFEARRAY* values, SAFEARRAY** destination) const
{
    // The holder takes the array before anything can throw, so success, a failed conversion and a
    // null destination all leave through the same cleanup.
    const SafeArrayHolder held(values);
    if (!destination || FAILED(bytesFromVariantArray(values, destination)))
        throw Exception();
}

template <class Derived, class Exception>
STDMETHODIMP CI2C2Bus<Derived, Exception>::Write(int address, SAFEARRAY* buffer)
{
    return guarded(IID_II2C2, [&] {
        // Conversion comes before the transaction: a buffer that cannot be converted raises the
        // class's exception without a transaction being opened. The converted array lives until
        // the lambda ends, so it outlasts the transfer.
        Converted data;
        convert(buffer, data);
        inTransaction([&](IKV_Transaction* transaction) {
            check(m_i2cOut->Write(transaction, address, static_cast<long>(m_frequency), data.array), m_i2cOut,
                  IID_IKV_I2COut);
        });
        return S_OK;
    });
}

template <class Derived, class Exception>
STDMETHODIMP CI2C2Bus<Derived, Exception>::Read(int address, int readCount, SAFEARRAY** buffer)
{
    return guarded(IID_II2C2, [&] {
        SAFEARRAY* values = nullptr;
        inTransaction([&](IKV_Transaction* transaction) {
            check(m_i2cOut->Read(transaction, address, static_cast<long>(m_frequency), readCount, &values), m_i2cOut,
                  IID_IKV_I2COut);
        });
        // Reached only when the transfer succeeded and its transaction is closed, so the
        // conversion does not prolong the transaction.
        storeBytes(values, buffer);
        return S_OK;
    });
}

template <class Derived, class Exception>
STDMETHODIMP CI2C2Bus<Derived, Exception>::WriteThenRead(int address, SAFEARRAY* writeBuffer, int readCount,
                                                         SAFEARRAY** readBuffer)
{
    return guarded(IID_II2C2, [&] {
        Converted data;
        convert(writeBuffer, data);
        SAFEARRAY* values = nullptr;
        inTransaction([&](IKV_Transaction* transaction) {
            check(m_i2cOut->WriteThenRead(transaction, address, static_cast<long>(m_frequency), data.array, readCount,
                                          &values),
                  m_i2cOut, IID_IKV_I2COut);
        });
        storeBytes(values, readBuffer);
        return S_OK;
    });
}

void CI2C2_Parallel::connect(ncl::Settings& settings)
{
    connectWith(parallelI2cBus(settings));
}

void CI2C2_USB::connect(ncl::Settings& settings)
{
    connectWith(usbI2cBus(settings));
}

// The template's members are defined in this source file alone, so each bus class needs its
// instantiation here for other sources to link; a further bus kind needs a line of its own.
template class CI2C2Bus<CI2C2_Parallel, EI2CParallel>;
template class CI2C2Bus<CI2C2_USB, EI2CUSB>;

namespace {

// A new bus object of the class, connected from the settings, as II2C2.
template <class Class>
HRESULT connectedBus(ncl::Settings& settings, II2C2** i2c)
{
    ATL::CComObject<Class>* object = nullptr;
    HRESULT hr = ATL::CComObject<Class>::CreateInstance(&object);
    if (FAILED(hr))
        return hr;
    // CreateInstance returns an object with a reference count of zero. This first reference makes
    // an exception from connect release the object, and after success Detach passes that same
    // reference to the caller.
    ATL::CComPtr<II2C2> held(object);
    object->connect(settings);
    *i2c = held.Detach();
    return S_OK;
}

} // namespace

STDMETHODIMP CI2C2Connection::ConnectFromRegistry(BSTR rootKey, II2C2** i2c)
{
    if (!i2c)
        return E_POINTER;
    *i2c = nullptr;
    // Every failure is E_FAIL; its description stays as error information.
    const HRESULT hr = guarded(IID_II2C2Connection, [&] {
        // Read access only: the client names the key, so nothing is created below it.
        ncl::WindowsRegistrySettings root(false, ansiText(rootKey), ncl::WindowsRegistrySettings::Creation::onWrite);
        const std::string device = root.subSettings("Connection Dialog\\I2CConnection").getString("i2c_Device");
        // The comparison is case-sensitive, so "parallel" or "usb" matches neither branch and ends
        // in the unknown-device error.
        if (device == "Parallel")
            return connectedBus<CI2C2_Parallel>(root, i2c);
        if (device == "USB")
            return connectedBus<CI2C2_USB>(root, i2c);
        return reportError("Unknown I2C device", IID_II2C2Connection);
    });
    // For example, E_OUTOFMEMORY from creating the bus object reaches the client as E_FAIL. Only
    // the null pointer test above, which runs before guarded, answers with another code.
    return FAILED(hr) ? E_FAIL : hr;
}

} // namespace Kavrel
