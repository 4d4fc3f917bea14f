/*
 * Makes a send and a receive out of one SMT exchange. SendMessage wraps the payload in a frame,
 * runs the whole exchange through m_smt and stores the answer; ReceiveMessage does no input of its
 * own but checks and unpacks what was stored, ignoring its transaction and time-out. So a receive
 * needs a successful send before it, and transport errors show up in the send. The feature lock
 * guards the stored reply and the messenger, and Connect must have given m_smt its messenger.
 */
#include "SerialOneForwardImp.h"

#include "ChainLinks.h"
#include "ComOperation.h"
#include "LinkErrors.h"
#include "SerialOneFrame.h"

#include <kcl/ByteArray.h>
#include <kcl/VariantArray.h>
#include <ztk/single_lock.h>

#include <memory>

namespace CKavrel {
namespace {

using Array = std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer>;

constexpr long kSerialOneCommand = 0x36;
constexpr long kHeadSize = 3; // command, time-out, length

void setInteger(VARIANT& element, long value)
{
    V_VT(&element) = VT_I4;
    V_I4(&element) = value;
}

} // namespace

IKV_ElectronicComponentFeaturePtr SerialOneForwardImp::findUserMessenger()
{
    const IKV_ElectronicComponentPtr owner = component();
    // A missing component and a component without a user messenger end in the same error.
    const IKV_ElectronicComponentFeaturePtr found = owner ? chain::userMessenger(owner) : nullptr;
    if (!found)
        throw ESerialOneForwardImp(errors::serialForwardNoMessenger);
    return found;
}

STDMETHODIMP SerialOneForwardImp::Connect()
{
    return comOperation(CLSID_SerialOneForward, [&] {
        if (connected())
            return;
        ztk::single_lock lock(featureLock(), true);
        const IKV_ElectronicComponentFeaturePtr found = findUserMessenger();
        m_userMessenger = chain::innerInterface<IKV_MessengerPtr>(found);
        if (!m_userMessenger)
            throw ESerialOneForwardImp(errors::serialForwardNotConnected);
        m_smt.setMessenger(m_userMessenger);
        const IKV_ElectronicComponentFeaturePtr messengerFeature(m_userMessenger);
        if (!messengerFeature)
            _com_issue_error(E_POINTER);
        if (!chain::isConnected(messengerFeature))
            throw ESerialOneForwardImp(errors::serialForwardNotConnected);

        const IKV_PropertiesPtr connector(chain::physicalConnector(this, component()));
        if (!connector)
            _com_issue_error(E_POINTER);
        VARIANT_BOOL has = VARIANT_FALSE;
        chain::check(connector->HasProperty(_bstr_t(L"direction"), &has), connector, IID_IKV_Properties);
        // An absent property is treated like an empty one: the connector is then set to "master".
        // Any other text, such as "slave", refuses the connection.
        const _bstr_t direction = has ? chain::propertyText(connector, L"direction") : _bstr_t(L"");
        if (direction.length() == 0)
            chain::setPropertyText(connector, L"direction", L"master");
        else if (wcscmp(chain::textOf(direction), L"master") != 0)
            throw ESerialOneForwardImp(errors::serialForwardNotConnected);
        // Comes last, so a failure in any step above leaves the feature marked as not connected.
        setConnected(true);
    });
}

STDMETHODIMP SerialOneForwardImp::Disconnect()
{
    return comOperation(CLSID_SerialOneForward, [&] {
        if (!connected())
            return;
        ztk::single_lock lock(featureLock(), true);
        // The SMT client lets go as well: a disconnected feature sends nothing.
        m_smt.setMessenger(nullptr);
        m_userMessenger = nullptr;
        setConnected(false);
    });
}

STDMETHODIMP SerialOneForwardImp::SendMessage(IKV_Transaction* transaction, long timeout, SAFEARRAY* message)
{
    return comOperation(CLSID_SerialOneForward, [&] {
        // Held for the whole exchange, so a receive on another thread waits until the new reply is
        // stored and cannot pick up a half-written one.
        ztk::single_lock lock(featureLock(), true);
        // A failed exchange leaves no reply to hand out as if it answered this message.
        m_hasReply = false;
        m_reply.clear();
        const long count = chain::elementCount(message);
        // Leaves three free elements before the payload and one behind it. A payload of 4 gives 8
        // elements: the head at 0 to 2, the payload at 3 to 6 and the checksum at 7.
        const Array request(chain::copyElements(message, 0, count, kHeadSize, 1));
        VARIANT* elements = static_cast<VARIANT*>(request->pvData);
        setInteger(elements[0], kSerialOneCommand);
        // The time-out travels in units of 10 ms: 500 becomes 50, and anything below 10 becomes 0.
        setInteger(elements[1], timeout / 10);
        setInteger(elements[2], count + 2);
        // The checksum covers the time-out, the length and the payload; a time-out of 2560 ms
        // or more, or a payload above 253 bytes, overflows its byte here.
        std::vector<unsigned char> covered;
        // Starts at 1 because the command is not part of the checksum. For a payload of 4 it
        // covers the elements 1 to 6.
        for (long i = 1; i < count + kHeadSize; ++i)
            covered.push_back(kcl::detail::toByte(elements[i]));
        V_VT(&elements[count + kHeadSize]) = VT_UI1;
        V_UI1(&elements[count + kHeadSize]) = serialone::checksum(covered.data(), covered.size());

        const ztk::auto_ptr<ztk::buffer> reply = m_smt.transact(request.get(), transaction, kcl::smt::kForwardPort);
        m_reply.assign(reply->data(), reply->data() + reply->size());
        // Set only once the reply is stored; if transact throws, the flag stays false and the next
        // receive fails.
        m_hasReply = true;
    });
}

STDMETHODIMP SerialOneForwardImp::ReceiveMessage(IKV_Transaction*, long, SAFEARRAY** message)
{
    return comOperation(CLSID_SerialOneForward, [&] {
        requireArgument(message);
        ztk::single_lock lock(featureLock(), true);
        if (!m_hasReply)
            _com_issue_error(E_INVALIDARG);
        // The empty test has to come first, since size() - 1 would wrap around on an empty reply.
        // The first and the last byte belong to the frame and are left out: a reply of 6 bytes
        // hands out 4. The reply is not used up, so another receive before the next send gets the
        // same payload.
        if (m_reply.empty() || !serialone::isValidFrame(m_reply, 0, m_reply.size() - 1))
            throw ESerialOneForwardImp(errors::serialForwardInvalidReply);
        *message = kcl::toSafeArray(m_reply.data() + 1, static_cast<int>(m_reply.size() - 2));
        if (!*message)
            _com_issue_error(E_OUTOFMEMORY);
    });
}

long SerialOneForwardImp::maxSize()
{
    // Waits for a running exchange, as the send holds the same lock.
    ztk::single_lock lock(featureLock(), true);
    return serialone::kMaxPayload;
}

STDMETHODIMP SerialOneForwardImp::MaxSendSize(long* size)
{
    return comOperation(CLSID_SerialOneForward, [&] {
        requireArgument(size);
        *size = maxSize();
    });
}

STDMETHODIMP SerialOneForwardImp::MaxReceiveSize(long* size)
{
    return comOperation(CLSID_SerialOneForward, [&] {
        requireArgument(size);
        *size = maxSize();
    });
}

STDMETHODIMP SerialOneForwardImp::JoinTransaction(IKV_Transaction* transaction)
{
    return comOperation(CLSID_SerialOneForward, [&] {
        // Looks the messenger up afresh instead of using m_userMessenger, so joining does not
        // depend on an earlier Connect. The pointer is null when the messenger does not offer
        // IKV_Resource.
        const IKV_ResourcePtr resource(findUserMessenger());
        if (!resource)
            _com_issue_error(E_POINTER);
        chain::check(resource->JoinTransaction(transaction), resource, IID_IKV_Resource);
    });
}

} // namespace CKavrel
