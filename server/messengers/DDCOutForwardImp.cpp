/*
 * Carries DDC messages as requests to an SMT client. A send wraps the output of buildFrame in a
 * write request, and a receive issues a read request and cuts the leading bytes off the reply.
 * Connect supplies both m_inner, through which a transfer joins the transaction, and m_smt, which
 * performs it. The join always comes first, and the exchange itself runs under the feature lock.
 */
#include "DDCOutForwardImp.h"

#include "ChainLinks.h"
#include "ComOperation.h"
#include "LinkErrors.h"
#include "SmtUserMessenger.h"

#include <kcl/ByteArray.h>
#include <kcl/VariantArray.h>
#include <ztk/single_lock.h>

#include <cwchar>
#include <memory>

namespace CKavrel {
namespace {

using Array = std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer>;

// The reply of a DDC read starts with two bytes that are not part of the message.
constexpr unsigned long kReadReplyPrefix = 2;

void setI4(VARIANT& element, long value)
{
    V_VT(&element) = VT_I4;
    V_I4(&element) = value;
}

} // namespace

// Publishes the initial address as a property, in the same form that a later save uses.
HRESULT DDCOutForwardImp::FinalConstruct()
{
    return comOperation(CLSID_DDCOutForward, [&] { saveSettings(); });
}

void DDCOutForwardImp::saveSettings()
{
    wchar_t text[16];
    swprintf(text, 16, L"0x%lx", m_address);
    chain::setPropertyText(this, L"I2CAddress", text);
}

STDMETHODIMP DDCOutForwardImp::Connect()
{
    return comOperation(CLSID_DDCOutForward, [&] {
        if (connected())
            return;
        ztk::single_lock lock(featureLock(), true);
        // Sets up m_inner and m_smt together; if it throws, the link is not marked connected.
        connectSmtToUserMessenger<EDDCOutForwardImp>(component(), m_inner, m_smt, errors::ddcOutNoMessenger,
                                                      errors::ddcOutNotConnected);
        setConnected(true);
    });
}

STDMETHODIMP DDCOutForwardImp::Disconnect()
{
    return comOperation(CLSID_DDCOutForward, [&] {
        if (!connected())
            return;
        ztk::single_lock lock(featureLock(), true);
        // The SMT client keeps its messenger until the next Connect replaces it.
        m_inner.clear();
        setConnected(false);
    });
}

STDMETHODIMP DDCOutForwardImp::LoadFromProperties()
{
    return comOperation(CLSID_DDCOutForward, [&] {
        ztk::single_lock lock(featureLock(), true);
        const unsigned long address = chain::addressValue(chain::textOf(chain::propertyText(this, L"I2CAddress")));
        // A larger address would split the two directions: with 0x16E, buildFrame would write to
        // 0x6E while the read request would carry 0x16E.
        if (address > 255)
            throw EDDCOutForwardImp(errors::ddcOutInvalidAddress);
        m_address = address;
    });
}

STDMETHODIMP DDCOutForwardImp::SaveToProperties()
{
    return comOperation(CLSID_DDCOutForward, [&] {
        ztk::single_lock lock(featureLock(), true);
        saveSettings();
    });
}

// This is also what stops transfers after Disconnect: m_smt still has its messenger then, but the
// empty m_inner raises ddcOutNotConnected before m_smt is used.
void DDCOutForwardImp::joinInner(IKV_Transaction* transaction)
{
    const IKV_MessengerPtr inner = m_inner.get();
    if (!inner)
        throw EDDCOutForwardImp(errors::ddcOutNotConnected);
    chain::joinInner(inner, transaction);
}

// The time-out is unnamed because it is not used; the same goes for ReceiveMessage.
STDMETHODIMP DDCOutForwardImp::SendMessage(IKV_Transaction* transaction, long, SAFEARRAY* message)
{
    return comOperation(CLSID_DDCOutForward, [&] {
        joinInner(transaction);
        ztk::single_lock lock(featureLock(), true);
        const ztk::auto_ptr<ztk::buffer> bytes = kcl::toBuffer(message);
        // The limit applies to the payload alone; the frame built from it is four bytes longer.
        if (bytes->size() > kMaxMessageSize)
            throw EDDCOutForwardImp(errors::ddcOutTooLong);
        const ztk::auto_ptr<ztk::buffer> frame = buildFrame(*bytes, static_cast<int>(m_address));
        const long count = static_cast<long>(frame->size());
        // Element 0 is the command as VT_I4, and the frame follows as VT_UI1 from element 1. A
        // payload of 2 bytes makes a 6-byte frame and a request of 7 elements.
        kcl::detail::NewVariantArray request(count + 1);
        setI4(request.elements()[0], kcl::smt::kI2CWrite);
        for (long i = 0; i < count; ++i) {
            V_VT(&request.elements()[i + 1]) = VT_UI1;
            V_UI1(&request.elements()[i + 1]) = (*frame)[i];
        }
        // Takes ownership before the exchange, so the request is freed even if transact throws.
        const Array held(request.release());
        m_smt.transact(held.get(), transaction, kcl::smt::kForwardPort);
        // The dump shows the whole request, command and frame included, whereas a receive dumps
        // just the message.
        chain::dump(static_cast<IKV_Messenger*>(this), kDumpSent, held.get());
    });
}

STDMETHODIMP DDCOutForwardImp::ReceiveMessage(IKV_Transaction* transaction, long, SAFEARRAY** message)
{
    return comOperation(CLSID_DDCOutForward, [&] {
        requireArgument(message);
        joinInner(transaction);
        ztk::single_lock lock(featureLock(), true);
        // A read request is two VT_I4 elements, the command and the address; it states no length.
        kcl::detail::NewVariantArray request(2);
        setI4(request.elements()[0], kcl::smt::kDDCRead);
        setI4(request.elements()[1], static_cast<long>(m_address));
        const Array held(request.release());
        const ztk::auto_ptr<ztk::buffer> reply = m_smt.transact(held.get(), transaction, kcl::smt::kForwardPort);
        // A reply without its two leading bytes holds no message at all.
        if (reply->size() < kReadReplyPrefix)
            throw EDDCOutForwardImp(errors::ddcOutShortReply);
        // A reply of 5 bytes gives a message of 3, and one of exactly 2 gives an empty message
        // rather than an error.
        Array received(kcl::toSafeArray(reply->data() + kReadReplyPrefix,
                                        static_cast<int>(reply->size() - kReadReplyPrefix)));
        // A null array is taken to mean that memory ran out.
        if (!received)
            throw std::bad_alloc();
        chain::dump(static_cast<IKV_Messenger*>(this), kDumpReceived, received.get());
        *message = received.release();
    });
}

// The size is a fixed figure that is not asked of the inner messenger, so it is available without
// a connection.
STDMETHODIMP DDCOutForwardImp::MaxSendSize(long* size)
{
    return comOperation(CLSID_DDCOutForward, [&] {
        requireArgument(size);
        ztk::single_lock lock(featureLock(), true);
        *size = kReportedMaxSize;
    });
}

STDMETHODIMP DDCOutForwardImp::MaxReceiveSize(long* size)
{
    return comOperation(CLSID_DDCOutForward, [&] {
        requireArgument(size);
        ztk::single_lock lock(featureLock(), true);
        *size = kReportedMaxSize;
    });
}

// Performs the same join that each transfer makes for itself, and fails in the same way when the
// link is not connected.
STDMETHODIMP DDCOutForwardImp::JoinTransaction(IKV_Transaction* transaction)
{
    return comOperation(CLSID_DDCOutForward, [&] { joinInner(transaction); });
}

} // namespace CKavrel
