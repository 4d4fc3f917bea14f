/*
 * Builds the label from two sources on the accessor object: its property interface for the name,
 * then its own start and end addresses. A failed COM call leaves as _com_error, so no partial
 * label is returned.
 */
#include "AccessorDisplayName.h"

#include <cstdio>

namespace MemoryPane {

namespace {

void check(HRESULT hr, IUnknown* object, const IID& interfaceId)
{
    if (FAILED(hr))
        _com_issue_errorex(hr, object, interfaceId);
}

} // namespace

ztk::string getAccessorDisplayName(IKV_MemoryAccessor* accessor)
{
    if (!accessor)
        _com_issue_error(E_POINTER);
    const IKV_PropertiesPtr properties(accessor);
    if (!properties)
        _com_issue_error(E_NOINTERFACE);
    const _bstr_t nameProperty(L"Name");
    VARIANT_BOOL hasName = VARIANT_FALSE;
    check(properties->HasProperty(nameProperty, &hasName), properties, IID_IKV_Properties);
    std::string text = "Memory ";
    if (hasName) {
        BSTR name = nullptr;
        check(properties->GetProperty(nameProperty, &name), properties, IID_IKV_Properties);
        // The false hands the BSTR over without a copy, so it is freed on every way out.
        const _bstr_t held(name, false);
        text = std::string(held.length() ? static_cast<const char*>(held) : "") + " ";
    }
    long start = 0;
    long end = 0;
    check(accessor->get_StartMemory(&start), accessor, IID_IKV_MemoryAccessor);
    check(accessor->get_EndMemory(&end), accessor, IID_IKV_MemoryAccessor);
    char range[48];
    // Addresses from 0x80000000 up arrive as negative longs; the cast to uint32_t keeps their
    // eight digits.
    std::snprintf(range, sizeof range, "(0x%lX-0x%lX)", static_cast<unsigned long>(static_cast<uint32_t>(start)),
                  static_cast<unsigned long>(static_cast<uint32_t>(end)));
    return ztk::string((text + range).c_str());
}

} // namespace MemoryPane
