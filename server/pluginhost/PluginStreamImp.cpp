/*
 * Runs a client's stream transfers on the plug-in connection. Each call checks its arguments, is
 * admitted under the given transaction by checkTransaction, runs the PluginProxy call inside
 * transfer, and only then reports the moved bytes to the dump listeners. Read and Write pass a
 * _com_error through closeOnError, which may close the transaction, before they rethrow it to
 * comOperation; TakeWaiting has no such step.
 */
#include "PluginStreamImp.h"

#include "ComOperation.h"

#include <kcl/Conversions.h>

#include <algorithm>

namespace CKavrel {

// The results of both transaction calls stay in here and nothing is thrown, so the caller can
// rethrow the error of the transfer itself.
void PluginStreamImp::closeOnError(IKV_Transaction* transaction, const _com_error& error) noexcept
{
    const HRESULT hr = error.Error();
    // A transaction refused as invalid or expired is left as it is: the transfer was never
    // admitted under it, so the failure is not its own.
    if (hr == kTransactionInvalidCode || hr == kTransactionExpiredCode || !transaction)
        return;
    VARIANT_BOOL close = VARIANT_FALSE;
    if (SUCCEEDED(transaction->get_CloseOnError(&close)) && close == VARIANT_TRUE)
        transaction->CloseWithError();
}

STDMETHODIMP PluginStreamImp::Read(IKV_Transaction* transaction, long timeout, long count, SAFEARRAY** data)
{
    return comOperation(IID_IKV_Stream, [&] {
        requireArgument(transaction);
        requireArgument(data);
        const TransactionText text = describeTransaction(transaction);
        const _bstr_t name = connectionName();
        try {
            traceLine(2, L"[plugin stream read: %s, thread id %d]: attempt to read %d bytes, timeout %d, transaction id %d (%s)",
                      static_cast<const wchar_t*>(name), static_cast<int>(GetCurrentThreadId()), count, timeout,
                      text.id, text.name.c_str());
            // A negative count would size the buffer from a huge number.
            if (count <= 0)
                throw EStream(errors::streamInvalidCount);
            checkTransaction(transaction);
            ztk::buffer bytes(static_cast<unsigned long>(count), 0);
            int received = 0;
            // streamRead yields exactly count bytes or raises, so *data is set only after success;
            // a read of 4 that gets 3 leaves the caller's pointer untouched.
            transfer([&] { proxy()->streamRead(connection(), bytes.data(), count, timeout, received); });
            *data = arrayOf(bytes.data(), received);
            traceLine(2, L"[plugin stream successfully read]");
            report(kDumpReceived, *data);
        } catch (const _com_error& error) {
            closeOnError(transaction, error);
            traceLine(2, L"[plugin stream read with _com_error]");
            throw;
        } catch (...) {
            traceLine(2, L"[plugin stream read with error ...]");
            throw;
        }
    });
}

STDMETHODIMP PluginStreamImp::TakeWaiting(IKV_Transaction* transaction, long limit, SAFEARRAY** bytes)
{
    return comOperation(IID_IKV_Stream, [&] {
        requireArgument(transaction);
        requireArgument(bytes);
        checkTransaction(transaction);
        // A negative limit becomes 0 before the cast, which would turn -5 into a size near 4
        // billion.
        ztk::buffer waiting(static_cast<unsigned long>(std::max(0L, limit)), 0);
        const int count = transfer(
            [&] { return proxy()->streamReadWaiting(connection(), waiting.data(), static_cast<int>(waiting.size())); });
        *bytes = arrayOf(waiting.data(), count);
        if (count > 0)
            report(kDumpReceived, *bytes);
    });
}

STDMETHODIMP PluginStreamImp::Write(IKV_Transaction* transaction, long timeout, SAFEARRAY* data)
{
    return comOperation(IID_IKV_Stream, [&] {
        requireArgument(transaction);
        try {
            // Unpacked inside the try, so that a _com_error raised here also reaches closeOnError.
            // An empty array is not refused, unlike a count of 0 in Read: it goes to the plug-in
            // with length 0.
            const ztk::auto_ptr<ztk::buffer> bytes = bytesOf(data);
            const TransactionText text = describeTransaction(transaction);
            const _bstr_t name = connectionName();
            const int length = static_cast<int>(bytes->size());
            traceLine(2, L"[plugin stream write %s, thread id %d]: attempt to write %d bytes, timeout %d, transaction id %d (%s):",
                      static_cast<const wchar_t*>(name), static_cast<int>(GetCurrentThreadId()), length, timeout,
                      text.id, text.name.c_str());
            checkTransaction(transaction);
            transfer([&] { proxy()->streamWrite(connection(), bytes->data(), length, timeout); });
            traceLine(1, L"[plugin stream write %s]: successfully written: %s", static_cast<const wchar_t*>(name),
                      kcl::toHexList(bytes->data(), length).c_str());
            report(kDumpSent, data);
        } catch (const _com_error& error) {
            closeOnError(transaction, error);
            throw;
        }
    });
}

} // namespace CKavrel
