/*
 * Offers an I2C link whose address and frequency come with each call, over one held connection
 * object. Connect remembers the settings that object starts with, and prepare, the first step of a
 * transfer, sends a setting only when the call asks for another value. The feature lock is held
 * from prepare to the end of the transfer, so no other transfer can change the settings in
 * between. m_innerLock is taken inside it and protects the pointer for getInnerResource, which
 * does not take the feature lock.
 */
#include "I2COutImp.h"

#include "ChainLinks.h"
#include "ComOperation.h"
#include "I2CLinkConnect.h"
#include "LinkErrors.h"

#include <ztk/single_lock.h>

namespace CKavrel {

IKV_I2CPtr I2COutImp::inner()
{
    ztk::single_lock lock(m_innerLock, true);
    return m_inner;
}

void I2COutImp::release()
{
    ztk::single_lock lock(m_innerLock, true);
    m_inner = nullptr;
    // The remembered settings describe the object just dropped, so they go with it; the next
    // Connect reads them from the new one.
    m_address = 0;
    m_frequency = 0;
}

ATL::CComPtr<IKV_Resource> I2COutImp::getInnerResource()
{
    const IKV_I2CPtr held = inner();
    if (!held)
        throw EI2COut(errors::i2cOutNotConnected);
    ATL::CComPtr<IKV_Resource> resource;
    held->QueryInterface(IID_IKV_Resource, reinterpret_cast<void**>(&resource));
    return resource;
}

STDMETHODIMP I2COutImp::Connect()
{
    return comOperation(CLSID_I2COut, [&] {
        if (connected())
            return;
        ztk::single_lock lock(featureLock(), true);
        const IKV_I2CPtr created = createI2CConnection(I2CLink::out, this, component());
        try {
            long address = 0;
            long frequency = 0;
            // The cache must start from the object's real settings: with the initial 0 left in
            // place, a call for address 0 would count as already set and nothing would be sent.
            chain::check(created->Address(&address), created, IID_IKV_I2C);
            chain::check(created->Frequency(&frequency), created, IID_IKV_I2C);
            {
                ztk::single_lock innerLock(m_innerLock, true);
                m_inner = created;
                m_address = static_cast<unsigned char>(address);
                m_frequency = static_cast<unsigned long>(frequency);
            }
            setConnected(true);
        } catch (...) {
            // Drops an object already stored when setConnected fails, since Disconnect does
            // nothing while the feature is unconnected.
            release();
            throw;
        }
    });
}

STDMETHODIMP I2COutImp::Disconnect()
{
    return comOperation(CLSID_I2COut, [&] {
        if (!connected())
            return;
        ztk::single_lock lock(featureLock(), true);
        release();
        setConnected(false);
    });
}

IKV_I2CPtr I2COutImp::prepare(IKV_Transaction* transaction, long address, long frequency)
{
    const IKV_I2CPtr link = inner();
    if (!link)
        throw EI2COut(errors::i2cOutNotConnected);
    // With 0x6E and 100000 remembered, a call for 0x6E at 400000 skips this step and sends only
    // the frequency. Each value is remembered after its check, so a refused setting is sent again
    // on the next call.
    if (address != static_cast<long>(m_address)) {
        chain::check(link->SetAddress(transaction, address), link, IID_IKV_I2C);
        m_address = static_cast<unsigned char>(address);
    }
    if (static_cast<unsigned long>(frequency) != m_frequency) {
        chain::check(link->SetFrequency(transaction, frequency), link, IID_IKV_I2C);
        m_frequency = static_cast<unsigned long>(frequency);
    }
    return link;
}

STDMETHODIMP I2COutImp::Read(IKV_Transaction* transaction, long address, long frequency, long count, SAFEARRAY** data)
{
    return comOperation(CLSID_I2COut, [&] {
        ztk::single_lock lock(featureLock(), true);
        const IKV_I2CPtr link = prepare(transaction, address, frequency);
        // The caller's pointer goes straight to the connection object, with no array held here,
        // because this link has no dump to make in between.
        chain::check(link->Read(transaction, count, data), link, IID_IKV_I2C);
    });
}

STDMETHODIMP I2COutImp::Write(IKV_Transaction* transaction, long address, long frequency, SAFEARRAY* data)
{
    return comOperation(CLSID_I2COut, [&] {
        ztk::single_lock lock(featureLock(), true);
        const IKV_I2CPtr link = prepare(transaction, address, frequency);
        chain::check(link->Write(transaction, data), link, IID_IKV_I2C);
    });
}

STDMETHODIMP I2COutImp::WriteThenRead(IKV_Transaction* transaction, long address, long frequency,
                                      SAFEARRAY* writeData, long readCount, SAFEARRAY** data)
{
    return comOperation(CLSID_I2COut, [&] {
        ztk::single_lock lock(featureLock(), true);
        const IKV_I2CPtr link = prepare(transaction, address, frequency);
        chain::check(link->WriteThenRead(transaction, writeData, readCount, data), link, IID_IKV_I2C);
    });
}

} // namespace CKavrel
