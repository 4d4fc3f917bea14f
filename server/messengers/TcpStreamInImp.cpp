/*
 * Serves a byte stream over TCP by passing calls to the inner stream made at connect, adding
 * traces and dumps of the data that went through. Read and TakeWaiting hold the received array
 * themselves until tracing is done and then release it to the caller, so an exception on the way
 * frees it. The address and port are kept as text members and copied to and from the feature's
 * properties, apart from the data path. The transfers hold the feature lock throughout.
 */
#include "TcpStreamInImp.h"

#include "ChainLinks.h"
#include "ComOperation.h"
#include "StreamInConnect.h"
#include "transactions/TransactionPointers.h"

#include <kcl/ByteArray.h>
#include <kcl/Conversions.h>
#include <kcl/Log.h>
#include <kcl/VariantArray.h>
#include <ztk/single_lock.h>

#include <memory>

namespace CKavrel {
namespace {

using Array = std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer>;

// The severity of the transfer traces.
constexpr int kTraceSeverity = 1;

// The defaults are what a null transaction is traced with: id -1 and an empty name.
struct TransactionLabel {
    long id = -1;
    std::wstring name;
};

// The id and name of the trace lines; a transaction without them is traced as id -1.
TransactionLabel labelOf(IKV_Transaction* transaction)
{
    TransactionLabel label;
    if (!transaction)
        return label;
    const IKV_TransactionIdPtr identified(transaction);
    // The id is set back to -1 on failure, since the failed call may have written to it.
    if (identified && FAILED(identified->get_Id(&label.id)))
        label.id = -1;
    BSTR name = nullptr;
    if (SUCCEEDED(transaction->get_Name(&name)) && name)
        label.name = name;
    // Also reached when no name was returned; SysFreeString accepts null.
    SysFreeString(name);
    return label;
}

// An empty _bstr_t can convert to a null pointer, from which a std::wstring must not be built;
// such text becomes an empty string.
std::wstring textOf(const _bstr_t& text)
{
    return text.length() ? static_cast<const wchar_t*>(text) : L"";
}

} // namespace

HRESULT TcpStreamInImp::FinalConstruct()
{
    return comOperation(CLSID_TcpIn, [&] { saveSettings(); });
}

// Run at construction as well, so both properties exist before a client first reads or loads them.
void TcpStreamInImp::saveSettings()
{
    chain::setPropertyText(this, L"address", m_address.c_str());
    chain::setPropertyText(this, L"port", m_port.c_str());
}

STDMETHODIMP TcpStreamInImp::LoadFromProperties()
{
    return comOperation(CLSID_TcpIn, [&] {
        // Both texts are read before either member changes. If reading the port throws, address
        // and port keep their old values together, and the swaps themselves cannot fail.
        std::wstring address = textOf(chain::propertyText(this, L"address"));
        std::wstring port = textOf(chain::propertyText(this, L"port"));
        m_address.swap(address);
        m_port.swap(port);
    });
}

STDMETHODIMP TcpStreamInImp::SaveToProperties()
{
    return comOperation(CLSID_TcpIn, [&] { saveSettings(); });
}

STDMETHODIMP TcpStreamInImp::Read(IKV_Transaction* transaction, long timeout, long count, SAFEARRAY** data)
{
    return comOperation(CLSID_TcpIn, [&] {
        requireArgument(data);
        ztk::single_lock lock(featureLock(), true);
        const IKV_StreamPtr stream = requireInner();
        // Asked once, so the lines before and after the read appear as a pair even if the log
        // level changes during a long read.
        const bool tracing = kcl::Log::traces(kTraceSeverity);
        if (tracing) {
            // The label costs calls into the transaction object, so it is built just for an active
            // trace.
            const TransactionLabel label = labelOf(transaction);
            kcl::Log::trace(kTraceSeverity,
                            kcl::format(L"[tcp stream in read] attempt to read %d bytes, timeout %d, transaction id %d (%s)",
                                        static_cast<int>(count), static_cast<int>(timeout), static_cast<int>(label.id),
                                        label.name.c_str())
                                .c_str());
        }
        // Read into a local first: on a failure or time-out check throws, nothing is dumped and
        // the caller's pointer is left alone.
        SAFEARRAY* read = nullptr;
        chain::check(stream->Read(transaction, timeout, count, &read), stream, IID_IKV_Stream);
        Array held(read);
        chain::dump(static_cast<IKV_Stream*>(this), kDumpReceived, held.get());
        if (tracing)
            kcl::Log::trace(kTraceSeverity,
                            kcl::format(L"[tcp stream in read] successfully read %d bytes", static_cast<int>(count)).c_str());
        *data = held.release();
    });
}

STDMETHODIMP TcpStreamInImp::Write(IKV_Transaction* transaction, long timeout, SAFEARRAY* data)
{
    return comOperation(CLSID_TcpIn, [&] {
        ztk::single_lock lock(featureLock(), true);
        const IKV_StreamPtr stream = requireInner();
        // A failed write leaves here by exception, so the trace and the dump below cover data that
        // the inner stream accepted.
        chain::check(stream->Write(transaction, timeout, data), stream, IID_IKV_Stream);
        if (kcl::Log::traces(kTraceSeverity)) {
            const TransactionLabel label = labelOf(transaction);
            const std::wstring head = kcl::format(L"[tcp stream in write] attempt to write on transaction id %d (%s)",
                                                  static_cast<int>(label.id), label.name.c_str());
            const ztk::auto_ptr<ztk::buffer> bytes = kcl::toBuffer(data);
            kcl::Log::trace(kTraceSeverity,
                            kcl::format(L"%s: %s", head.c_str(),
                                        kcl::toHexList(bytes->data(), static_cast<int>(bytes->size())).c_str())
                                .c_str());
        }
        chain::dump(static_cast<IKV_Stream*>(this), kDumpSent, data);
    });
}

STDMETHODIMP TcpStreamInImp::TakeWaiting(IKV_Transaction* transaction, long limit, SAFEARRAY** bytes)
{
    return comOperation(CLSID_TcpIn, [&] {
        requireArgument(bytes);
        ztk::single_lock lock(featureLock(), true);
        const IKV_StreamPtr stream = requireInner();
        Array taken(takeWaitingBytes(stream, transaction, limit));
        // Without waiting bytes there is no dump and no trace, but the caller still receives the
        // empty array. The element count is read from the first bound, as the array has one
        // dimension.
        if (taken->rgsabound[0].cElements > 0) {
            chain::dump(static_cast<IKV_Stream*>(this), kDumpReceived, taken.get());
            if (kcl::Log::traces(kTraceSeverity))
                kcl::Log::trace(kTraceSeverity, kcl::format(L"[tcp stream in read] took %d bytes that were waiting",
                                                            static_cast<int>(taken->rgsabound[0].cElements))
                                                    .c_str());
        }
        *bytes = taken.release();
    });
}

STDMETHODIMP TcpStreamInImp::JoinTransaction(IKV_Transaction* transaction)
{
    return comOperation(CLSID_TcpIn, [&] {
        // No feature lock is taken; the local pointer keeps the stream alive during the join even
        // if Disconnect clears m_inner.
        const IKV_StreamPtr stream = requireInner();
        chain::joinInner(stream, transaction);
    });
}

} // namespace CKavrel
