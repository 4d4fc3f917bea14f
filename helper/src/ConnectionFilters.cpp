/*
 * Reduces a list to the elements a caller's filter object accepts. Both functions share
 * keepAccepted and differ in the interface they query, so one filter object may implement either
 * or both.
 */
#include "ConnectionFilters.h"

#include "ObjectModelCalls.h"

#include <atlbase.h>

namespace CKavrel {
namespace {

template <class Filter, class Pointer>
void keepAccepted(IUnknown* filter, std::vector<Pointer>& elements)
{
    if (!filter)
        return;
    ATL::CComPtr<Filter> accepting;
    if (FAILED(filter->QueryInterface(__uuidof(Filter), reinterpret_cast<void**>(&accepting))) || !accepting)
        return;
    // Accepted elements are gathered aside in their old order and swapped in at the end; when
    // Accept fails midway, the caller's list is still complete.
    std::vector<Pointer> kept;
    for (const Pointer& element : elements) {
        VARIANT_BOOL accepted = VARIANT_FALSE;
        const HRESULT hr = accepting->Accept(element, &accepted);
        if (FAILED(hr))
            _com_issue_errorex(hr, accepting, __uuidof(Filter));
        if (accepted == VARIANT_TRUE)
            kept.push_back(element);
    }
    elements.swap(kept);
}

} // namespace

void filterComponents(IUnknown* filter, std::vector<IKV_ElectronicComponentPtr>& components)
{
    keepAccepted<IKV_ComponentFilter>(filter, components);
}

void filterDatabaseComponents(IUnknown* filter, std::vector<IKV_DatabaseObjectPtr>& descriptions)
{
    keepAccepted<IKV_DatabaseComponentFilter>(filter, descriptions);
}

} // namespace CKavrel
