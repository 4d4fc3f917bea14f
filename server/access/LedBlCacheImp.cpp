/*
 * Remembers one index value together with a flag telling whether it can be relied on.
 * SetIndexValue makes the value available, GetIndexValue refuses before that, and both Connect and
 * Disconnect clear the flag, so an index from an earlier connection is not reused.
 */
#include "LedBlCacheImp.h"

#include "AccessErrors.h"
#include "ComOperation.h"

namespace CKavrel {
namespace {

const GUID& kSource = CLSID_LedBlCache;

} // namespace

STDMETHODIMP LedBlCacheImp::Connect()
{
    return comOperation(kSource, [&] {
        // Clearing the flag is enough: the old number stays in m_indexValue but can no longer be
        // read.
        m_initialized = false;
        setConnected(true);
    });
}

STDMETHODIMP LedBlCacheImp::Disconnect()
{
    return comOperation(kSource, [&] {
        m_initialized = false;
        setConnected(false);
    });
}

STDMETHODIMP LedBlCacheImp::GetIndexValue(long* indexValue)
{
    return comOperation(kSource, [&] {
        requireArgument(indexValue);
        if (!m_initialized)
            throw ECache(errors::cacheNotInitialized);
        *indexValue = m_indexValue;
    });
}

STDMETHODIMP LedBlCacheImp::SetIndexValue(long indexValue)
{
    // The value goes in before the flag, so a thread that sees the flag set after a reset does not
    // get the value from before it.
    m_indexValue = indexValue;
    m_initialized = true;
    return S_OK;
}

STDMETHODIMP LedBlCacheImp::IsInitialized(VARIANT_BOOL* initialized)
{
    return comOperation(kSource, [&] {
        requireArgument(initialized);
        *initialized = m_initialized ? VARIANT_TRUE : VARIANT_FALSE;
    });
}

} // namespace CKavrel
