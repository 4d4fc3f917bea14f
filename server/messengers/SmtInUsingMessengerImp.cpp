/*
 * Runs SMT transactions through its own client, m_smt, over the component's user messenger.
 * Connect gives the same messenger to m_inner, which JoinTransaction uses, and to m_smt, which
 * Send uses. Send and Disconnect take the same lock, so a disconnect waits for a running request.
 */
#include "SmtInUsingMessengerImp.h"

#include "ChainLinks.h"
#include "ComOperation.h"
#include "LinkErrors.h"
#include "SmtUserMessenger.h"

#include <kcl/ByteArray.h>
#include <ztk/single_lock.h>

namespace CKavrel {

STDMETHODIMP SmtInUsingMessengerImp::Connect()
{
    return comOperation(CLSID_SmtInUsingMessenger, [&] {
        if (connected())
            return;
        ztk::single_lock lock(featureLock(), true);
        // May throw with one or both references already set; setConnected(true) is then not
        // reached and the feature still counts as disconnected.
        connectSmtToUserMessenger<ESmtUsingMessengerImp>(component(), m_inner, m_smt, errors::smtInNoMessenger,
                                                         errors::smtInNotConnected);
        setConnected(true);
    });
}

STDMETHODIMP SmtInUsingMessengerImp::Disconnect()
{
    return comOperation(CLSID_SmtInUsingMessenger, [&] {
        if (!connected())
            return;
        ztk::single_lock lock(featureLock(), true);
        // The SMT client lets go as well: a disconnected feature sends nothing.
        m_smt.setMessenger(nullptr);
        m_inner.clear();
        setConnected(false);
    });
}

STDMETHODIMP SmtInUsingMessengerImp::Send(IKV_Transaction* transaction, long port, SAFEARRAY* request,
                                          SAFEARRAY** response)
{
    return comOperation(CLSID_SmtInUsingMessenger, [&] {
        requireArgument(response);
        ztk::single_lock lock(featureLock(), true);
        // The cast keeps the low 16 bits of the port: 0x10005 is sent to port 5.
        const ztk::auto_ptr<ztk::buffer> reply = m_smt.transact(request, transaction, static_cast<uint16_t>(port));
        // The reply buffer is freed on return, so its bytes are copied into a new array that the
        // caller owns.
        SAFEARRAY* array = kcl::toSafeArray(reply->data(), static_cast<int>(reply->size()));
        if (!array)
            throw std::bad_alloc();
        *response = array;
    });
}

STDMETHODIMP SmtInUsingMessengerImp::JoinTransaction(IKV_Transaction* transaction)
{
    return comOperation(CLSID_SmtInUsingMessenger, [&] {
        // The local reference keeps the messenger alive through the join, which runs without the
        // feature lock.
        const IKV_MessengerPtr inner = m_inner.get();
        if (!inner)
            throw ESmtUsingMessengerImp(errors::smtInNotConnected);
        chain::joinInner(inner, transaction);
    });
}

} // namespace CKavrel
