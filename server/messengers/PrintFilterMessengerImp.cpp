/*
 * Stands between a caller and an inner messenger and splits the chip's prints off from the
 * replies. The four messenger calls run inside comOperation, fetch the inner messenger that
 * Connect stored and forward to it. A receive loops over inner receives: a print goes through
 * formatPrint to broadcast, which queues the line for the listeners' threads instead of calling
 * OnPrint here. Early prints and abandoned replies are dealt with over IEarlyPrints, an interface
 * the inner link may lack; both helpers then do nothing.
 */
#include "PrintFilterMessengerImp.h"

#include "ChainLinks.h"
#include "ComOperation.h"
#include "EarlyInput.h"
#include "PrintFormat.h"

#include <kcl/ByteArray.h>
#include <kcl/PreciseTime.h>
#include <kcl/VariantArray.h>
#include <ztk/single_lock.h>

#include <memory>

namespace CKavrel {
namespace {

using Array = std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer>;

// Used just by receives with time-out 0, counted in seconds from the start of the whole receive,
// not from the last print.
constexpr double kTooSlowSeconds = 5.0;

// A print is a message whose first element is the VT_UI1 byte 0x0D.
bool isPrint(SAFEARRAY* message)
{
    const kcl::detail::VariantArrayReader reader(message);
    // An empty message has no first element to read and counts as a reply.
    if (reader.count() < 1)
        return false;
    const VARIANT& first = reader.at(0);
    // The type matters as well as the value: 13 carried as a VT_I4 is reply data, not a print.
    return V_VT(&first) == VT_UI1 && V_UI1(&first) == print::kPrintMark;
}

} // namespace

STDMETHODIMP PrintFilterMessengerImp::Connect()
{
    return comOperation(CLSID_PrintFilterMessenger, [&] {
        if (connected())
            return;
        ztk::single_lock lock(featureLock(), true);
        const IKV_ElectronicComponentFeaturePtr inner = chain::dependency(this, component());
        // Tested before anything is stored, so a refused Connect leaves no inner messenger behind.
        if (!chain::isConnected(inner))
            throw EPrintFilter(errors::printFilterInnerNotConnected);
        setInnerMessenger(chain::innerInterface<IKV_MessengerPtr>(inner));
        setConnected(true);
    });
}

STDMETHODIMP PrintFilterMessengerImp::Disconnect()
{
    return comOperation(CLSID_PrintFilterMessenger, [&] {
        if (!connected())
            return;
        ztk::single_lock lock(featureLock(), true);
        setInnerMessenger(nullptr);
        setConnected(false);
    });
}

// Sends and receives take no lock of their own: the inner link serialises them.
STDMETHODIMP PrintFilterMessengerImp::SendMessage(IKV_Transaction* transaction, long timeout, SAFEARRAY* message)
{
    return comOperation(CLSID_PrintFilterMessenger, [&] {
        const ATL::CComPtr<IKV_Messenger> inner = requireInnerMessenger();
        const HRESULT sent = inner->SendMessage(transaction, timeout, message);
        // Comes before the result is checked, so prints already read off reach the listeners even
        // when the send itself failed.
        broadcastEarlyPrints(inner);
        chain::check(sent, inner, IID_IKV_Messenger);
        chain::dump(static_cast<IKV_Messenger*>(this), kDumpSent, message);
    });
}

void PrintFilterMessengerImp::broadcastEarlyPrints(IKV_Messenger* inner) noexcept
{
    ATL::CComPtr<IEarlyPrints> early;
    if (FAILED(inner->QueryInterface(IID_IEarlyPrints, reinterpret_cast<void**>(&early))) || !early)
        return;
    try {
        for (const std::vector<unsigned char>& print : early->takeEarlyPrints()) {
            const Array message(kcl::toSafeArray(print.data(), static_cast<int>(print.size())));
            // A print whose array cannot be made is skipped and the ones after it still go out.
            if (message)
                broadcast(_bstr_t(print::formatPrint(message.get()).c_str()));
        }
    } catch (...) {
        // Logged by the formatter. The request is on its way: a print that cannot be shown must
        // not fail its send, or its reply would be left on the line.
    }
}

STDMETHODIMP PrintFilterMessengerImp::ReceiveMessage(IKV_Transaction* transaction, long timeout, SAFEARRAY** message)
{
    return comOperation(CLSID_PrintFilterMessenger, [&] {
        requireArgument(message);
        const ATL::CComPtr<IKV_Messenger> inner = requireInnerMessenger();
        const double start = kcl::getPreciseTime();
        long innerTimeout = timeout;
        try {
            for (;;) {
                SAFEARRAY* received = nullptr;
                chain::check(inner->ReceiveMessage(transaction, innerTimeout, &received), inner, IID_IKV_Messenger);
                // Owns the array from here on, so an exception while formatting or queueing frees
                // it. Only a reply is released to the caller; a print's array is freed at the end
                // of its round.
                Array held(received);
                if (!isPrint(held.get())) {
                    chain::dump(static_cast<IKV_Messenger*>(this), kDumpReceived, held.get());
                    *message = held.release();
                    return;
                }
                broadcast(_bstr_t(print::formatPrint(held.get()).c_str()));
                const double now = kcl::getPreciseTime();
                if (timeout != 0) {
                    // Both times are in seconds. With start 10.0, now 10.75 and a time-out of
                    // 1000, elapsed is 750 and the next inner receive gets 250. Measuring from the
                    // first start keeps a stream of prints from stretching the caller's time-out.
                    const auto elapsed = static_cast<long>(static_cast<double>(static_cast<long long>(now * 1000.0)) - start * 1000.0);
                    innerTimeout = timeout - elapsed;
                    if (innerTimeout < 0)
                        throw EPrintFilter(errors::printFilterTimeOut);
                } else if (now - start > kTooSlowSeconds) {
                    // Reached only after a print, never while the inner receive is waiting: a
                    // print handled 5.2 s after the start ends the receive, one at 4.9 s lets it
                    // go on.
                    throw EPrintFilter(errors::printFilterTooSlow);
                }
            }
        } catch (...) {
            // The reply may still come; the link must not hand it to the next request.
            giveUpReply(inner);
            throw;
        }
    });
}

void PrintFilterMessengerImp::giveUpReply(IKV_Messenger* inner) noexcept
{
    ATL::CComPtr<IEarlyPrints> early;
    if (SUCCEEDED(inner->QueryInterface(IID_IEarlyPrints, reinterpret_cast<void**>(&early))) && early)
        early->replyGivenUp();
}

STDMETHODIMP PrintFilterMessengerImp::MaxSendSize(long* size)
{
    return comOperation(CLSID_PrintFilterMessenger, [&] {
        requireArgument(size);
        const ATL::CComPtr<IKV_Messenger> inner = requireInnerMessenger();
        chain::check(inner->MaxSendSize(size), inner, IID_IKV_Messenger);
    });
}

STDMETHODIMP PrintFilterMessengerImp::MaxReceiveSize(long* size)
{
    return comOperation(CLSID_PrintFilterMessenger, [&] {
        requireArgument(size);
        const ATL::CComPtr<IKV_Messenger> inner = requireInnerMessenger();
        chain::check(inner->MaxReceiveSize(size), inner, IID_IKV_Messenger);
    });
}

STDMETHODIMP PrintFilterMessengerImp::AddListener(IKV_PrintListener* listener)
{
    return comOperation(CLSID_PrintFilterMessenger, [&] {
        if (!listener)
            throw kcl::Exception::invalidParameter();
        // A listener that is already registered is refused with this error instead of getting its
        // lines twice.
        m_listeners.add<EPrintFilter>(listener, errors::printFilterListenerRegistered);
    });
}

STDMETHODIMP PrintFilterMessengerImp::RemoveListener(IKV_PrintListener* listener)
{
    return comOperation(CLSID_PrintFilterMessenger,
                        [&] { m_listeners.remove<EPrintFilter>(listener, errors::printFilterListenerUnknown); });
}

STDMETHODIMP PrintFilterMessengerImp::Print(BSTR text)
{
    return comOperation(CLSID_PrintFilterMessenger, [&] { broadcast(_bstr_t(text)); });
}

void PrintFilterMessengerImp::broadcast(const _bstr_t& line)
{
    // The lambda holds the line by reference, so enqueue has to take its own copy for the queue.
    m_listeners.forEachLive([&](PrintThread& thread) { thread.enqueue(line); });
}

} // namespace CKavrel
