/*
 * Exchanges requests and replies over an inner messenger and keeps the two in step. SendMessage
 * marks a reply as due; ReceiveMessage clears the mark when a payload other than a print arrives,
 * and turns it into m_outOfStep when the receive fails. The next SendMessage acts on that flag by
 * draining the inner link before it sends. Prints found while draining wait in m_prints until
 * takeEarlyPrints collects them or the next ReceiveMessage drops them. The feature lock guards
 * this state, and Connect resets it.
 */
#include "DDC2BI3Imp.h"

#include "ChainLinks.h"
#include "ComOperation.h"
#include "LinkErrors.h"
#include "PrintFormat.h"

#include <kcl/Conversions.h>
#include <kcl/Log.h>
#include <kcl/PreciseTime.h>
#include <kcl/VariantArray.h>
#include <ztk/single_lock.h>

#include <memory>
#include <string>

namespace CKavrel {
namespace {

using Array = std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer>;

constexpr long kHeaderSize = 4;
constexpr wchar_t kPollingTime[] = L"DDC2BI3PollingTime";
// A chip that keeps answering cannot hold a request back longer than this many reads.
constexpr int kMostReadOff = 8;

double nowMs()
{
    return kcl::getPreciseTime() * 1000.0;
}

// The bytes of elements `first` on.
std::vector<unsigned char> bytesFrom(SAFEARRAY* array, long first)
{
    const kcl::detail::VariantArrayReader elements(array);
    std::vector<unsigned char> bytes;
    for (long i = first; i < elements.count(); ++i)
        bytes.push_back(kcl::detail::toByte(elements.at(i)));
    return bytes;
}

// The count is tested first because an empty payload has no element 0; it counts as no print.
bool isPrintPayload(SAFEARRAY* payload)
{
    const kcl::detail::VariantArrayReader elements(payload);
    return elements.count() > 0 && kcl::detail::toByte(elements.at(0)) == print::kPrintMark;
}

} // namespace

HRESULT DDC2BI3Imp::FinalConstruct()
{
    return comOperation(CLSID_DDC2BI3, [&] { savePollingTime(); });
}

// The name is written with a [private,nonpersist] prefix, while LoadFromProperties reads it back
// without one.
void DDC2BI3Imp::savePollingTime()
{
    chain::setPropertyText(this, L"[private,nonpersist]DDC2BI3PollingTime", std::to_wstring(m_pollingTime.load()).c_str());
}

STDMETHODIMP DDC2BI3Imp::Connect()
{
    return comOperation(CLSID_DDC2BI3, [&] {
        if (connected())
            return;
        ztk::single_lock lock(featureLock(), true);
        const IKV_ElectronicComponentFeaturePtr inner = chain::dependency(this, component());
        if (!chain::isConnected(inner))
            throw EDDC2BI3Stream(errors::ddc2bi3InnerNotConnected);
        setInnerMessenger(chain::innerInterface<IKV_MessengerPtr>(inner));
        // A reply owed on an earlier connection means nothing on this one, so the state is reset
        // before the link reports itself connected.
        m_replyDue = m_outOfStep = false;
        m_prints.clear();
        setConnected(true);
    });
}

STDMETHODIMP DDC2BI3Imp::Disconnect()
{
    return comOperation(CLSID_DDC2BI3, [&] {
        if (!connected())
            return;
        ztk::single_lock lock(featureLock(), true);
        // The reply flags and stored prints are left alone here; the next Connect resets them.
        setInnerMessenger(nullptr);
        setConnected(false);
    });
}

STDMETHODIMP DDC2BI3Imp::LoadFromProperties()
{
    return comOperation(CLSID_DDC2BI3, [&] {
        const _bstr_t text = chain::propertyText(this, kPollingTime);
        // An empty _bstr_t can convert to a null pointer, so the parser is given an empty text
        // instead.
        const wchar_t* chars = text.length() ? static_cast<const wchar_t*>(text) : L"";
        unsigned long value = 0;
        try {
            value = kcl::toUnsigned32(chars);
        } catch (const kcl::Exception&) {
            errors::invalidTextProperty<EDDC2BI3Stream>(kPollingTime, chars);
        }
        m_pollingTime = value;
    });
}

STDMETHODIMP DDC2BI3Imp::SaveToProperties()
{
    return comOperation(CLSID_DDC2BI3, [&] { savePollingTime(); });
}

STDMETHODIMP DDC2BI3Imp::SendMessage(IKV_Transaction* transaction, long timeout, SAFEARRAY* message)
{
    return comOperation(CLSID_DDC2BI3, [&] {
        ztk::single_lock lock(featureLock(), true);
        const ATL::CComPtr<IKV_Messenger> inner = requireInnerMessenger();
        const long count = chain::elementCount(message);
        // The copy leaves kHeaderSize elements free in front of the message for the header written
        // below.
        Array framed(chain::copyElements(message, 0, count, kHeaderSize));
        {
            VARIANT* header = static_cast<VARIANT*>(framed->pvData);
            // A message of 3 elements gets the header 0xC2, 0, 0, 5 and goes out as 7 elements.
            const long values[kHeaderSize] = {0xC2, 0x00, 0x00, count + 2};
            for (long i = 0; i < kHeaderSize; ++i) {
                V_VT(&header[i]) = VT_I4;
                V_I4(&header[i]) = values[i];
            }
        }
        // The drain has to come before the send; after it, readOff could swallow the reply to this
        // very request.
        if (m_outOfStep) {
            m_outOfStep = false;
            readOff(inner, transaction);
        }
        chain::check(inner->SendMessage(transaction, timeout, framed.get()), inner, IID_IKV_Messenger);
        // Set only once the inner link has accepted the request, so a failed send does not itself
        // make a reply due.
        m_replyDue = true;
        chain::dump(static_cast<IKV_Messenger*>(this), kDumpSent, framed.get());
    });
}

// Each read uses a time-out of 0, so draining does not wait for new messages. It ends at the first
// failure, the first empty answer or after kMostReadOff reads.
void DDC2BI3Imp::readOff(IKV_Messenger* inner, IKV_Transaction* transaction)
{
    for (int i = 0; i < kMostReadOff; ++i) {
        SAFEARRAY* received = nullptr;
        const HRESULT hr = inner->ReceiveMessage(transaction, 0, &received);
        // Ownership is taken before the result is looked at, so the array is freed on every path.
        const Array reply(received);
        // A line that fails here fails the request on its own.
        if (FAILED(hr) || chain::elementCount(reply.get()) == 0)
            return;
        // A message of four elements or fewer leaves an empty payload, which is discarded like a
        // late reply.
        std::vector<unsigned char> payload = bytesFrom(reply.get(), kHeaderSize);
        if (!payload.empty() && payload[0] == print::kPrintMark) {
            m_prints.push_back(std::move(payload));
            continue;
        }
        kcl::Log::trace(2, L"[DDC2BI3]: a message that came before the request was discarded");
    }
}

std::vector<std::vector<unsigned char>> DDC2BI3Imp::takeEarlyPrints()
{
    ztk::single_lock lock(featureLock(), true);
    std::vector<std::vector<unsigned char>> prints;
    // The swap empties m_prints under the lock, so each print is handed out once.
    prints.swap(m_prints);
    return prints;
}

void DDC2BI3Imp::replyGivenUp()
{
    ztk::single_lock lock(featureLock(), true);
    replyLost();
}

// The flag is sticky: a second failure finds m_replyDue already false but leaves m_outOfStep true.
// A failure while no reply was due does not set it.
void DDC2BI3Imp::replyLost()
{
    m_outOfStep = m_outOfStep || m_replyDue;
    m_replyDue = false;
}

STDMETHODIMP DDC2BI3Imp::ReceiveMessage(IKV_Transaction* transaction, long timeout, SAFEARRAY** message)
{
    return comOperation(CLSID_DDC2BI3, [&] {
        requireArgument(message);
        ztk::single_lock lock(featureLock(), true);
        const ATL::CComPtr<IKV_Messenger> inner = requireInnerMessenger();
        if (!m_prints.empty())
            m_prints.clear(); // no print filter took them
        Array payload;
        try {
            payload.reset(receive(inner, transaction, timeout));
        } catch (...) {
            // Every failure counts, including a time-out, a reply that is too short and a single
            // poll that finds nothing yet. A later successful receive does not take the flag back;
            // the next send still drains.
            replyLost();
            throw;
        }
        // A print can arrive ahead of the reply, so after one the reply is still due.
        if (!isPrintPayload(payload.get()))
            m_replyDue = false;
        chain::dump(static_cast<IKV_Messenger*>(this), kDumpReceived, payload.get());
        *message = payload.release();
    });
}

// Returns the payload without its header, and the caller owns the array. The caller holds the
// feature lock for the whole wait, so a send from another thread waits too.
SAFEARRAY* DDC2BI3Imp::receive(IKV_Messenger* inner, IKV_Transaction* transaction, long timeout)
{
    const double start = nowMs();
    Array reply;
    long count = 0;
    // A time-out of 0 asks once, as the poller and the print filter do; any other time-out
    // asks until a reply comes or the time is used up.
    for (bool asked = false;; asked = true) {
        // With a time-out of 100 and 30 ms used, the inner link is given 70. A negative time-out
        // fails here without asking at all.
        const double remaining = timeout - (nowMs() - start);
        const bool poll = timeout == 0 && !asked;
        if (remaining <= 0 && !poll)
            throw EDDC2BI3Stream(errors::ddc2bi3TimeOut);
        SAFEARRAY* received = nullptr;
        chain::check(inner->ReceiveMessage(transaction, poll ? 0 : static_cast<long>(remaining), &received), inner,
                     IID_IKV_Messenger);
        reply.reset(received);
        count = chain::elementCount(reply.get());
        if (count > 0)
            break;
        if (poll)
            throw EDDC2BI3Stream(errors::ddc2bi3TimeOut);
        // An empty answer means that no reply is there yet. The sleep is not cut to the time left,
        // so the time-out can be overrun by about one polling time.
        Sleep(m_pollingTime.load());
    }
    // One to three elements cannot hold the header; exactly four are accepted and give an empty
    // payload.
    if (count < kHeaderSize)
        throw EDDC2BI3Stream(errors::ddc2bi3Corrupted);
    return chain::copyElements(reply.get(), kHeaderSize, count - kHeaderSize);
}

// The member pointer selects which limit to ask for. The header takes its share of it: an inner
// limit of 128 leaves 124 for the payload.
long DDC2BI3Imp::innerSize(HRESULT (STDMETHODCALLTYPE IKV_Messenger::*query)(long*))
{
    ztk::single_lock lock(featureLock(), true);
    const ATL::CComPtr<IKV_Messenger> inner = requireInnerMessenger();
    long size = 0;
    chain::check((inner.p->*query)(&size), inner, IID_IKV_Messenger);
    return size - kHeaderSize;
}

STDMETHODIMP DDC2BI3Imp::MaxSendSize(long* size)
{
    return comOperation(CLSID_DDC2BI3, [&] {
        requireArgument(size);
        *size = innerSize(&IKV_Messenger::MaxSendSize);
    });
}

STDMETHODIMP DDC2BI3Imp::MaxReceiveSize(long* size)
{
    return comOperation(CLSID_DDC2BI3, [&] {
        requireArgument(size);
        *size = innerSize(&IKV_Messenger::MaxReceiveSize);
    });
}

} // namespace CKavrel
