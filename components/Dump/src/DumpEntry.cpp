/*
 * Holds one dump block as a private, locked array and turns it into hex lines. The constructor
 * takes only a one-dimensional array of VARIANT, and formatDumpLines relies on that when it reads
 * the elements straight from pvData. The lock taken with the copy is released in the destructor,
 * just before the array is destroyed.
 */
#include "DumpEntry.h"

#include <comdef.h>


namespace Dump {

namespace {

constexpr long kBytesPerLine = 16;

// The array comes back locked and belongs to the caller; a failure raises _com_error and leaves no
// copy behind.
SAFEARRAY* copyOfVariantArray(SAFEARRAY* data)
{
    VARTYPE type = VT_EMPTY;
    if (!data || SafeArrayGetDim(data) != 1 || FAILED(SafeArrayGetVartype(data, &type)) || type != VT_VARIANT)
        _com_issue_error(E_INVALIDARG);
    SAFEARRAY* copy = nullptr;
    const HRESULT copied = SafeArrayCopy(data, &copy);
    if (FAILED(copied))
        _com_issue_error(copied);
    const HRESULT locked = SafeArrayLock(copy);
    if (FAILED(locked)) {
        // The entry's constructor has not finished here, so its destructor would never free the
        // copy.
        SafeArrayDestroy(copy);
        _com_issue_error(locked);
    }
    return copy;
}

// Other types go through VariantChangeType, which fails for a number outside 0 to 255. A VT_UI1
// result owns no memory, so it needs no VariantClear.
bool byteOf(const VARIANT& element, unsigned char& byte)
{
    if (V_VT(&element) == VT_UI1) {
        byte = V_UI1(&element);
        return true;
    }
    VARIANT converted;
    VariantInit(&converted);
    if (FAILED(VariantChangeType(&converted, const_cast<VARIANT*>(&element), 0, VT_UI1)))
        return false;
    byte = V_UI1(&converted);
    return true;
}

const char kHexDigits[] = "0123456789ABCDEF";

// "%04X: ": at least four upper-case digits.
void appendOffset(std::string& text, unsigned long offset)
{
    char digits[16];
    int count = 0;
    // Digits are collected lowest first and written back in reverse: 0x1A0 gives 0, A, 1 and a
    // padding 0, which reads "01A0: ".
    do {
        digits[count++] = kHexDigits[offset & 0xF];
        offset >>= 4;
    } while (offset != 0 || count < 4);
    while (count > 0)
        text += digits[--count];
    text += ": ";
}

char markOf(long direction)
{
    switch (direction) {
    case DirectionSend:
        return '>';
    case DirectionReceive:
        return '<';
    default:
        return ':';
    }
}

} // namespace

DumpEntry::DumpEntry(long direction, double time, SAFEARRAY* data, const ztk::string& prefix)
    : m_direction(direction), m_time(time), m_data(copyOfVariantArray(data)), m_prefix(prefix)
{
}

DumpEntry::~DumpEntry()
{
    SafeArrayUnlock(m_data);
    SafeArrayDestroy(m_data);
}

ztk::string formatDumpLines(const DumpEntry& entry)
{
    ztk::string text;
    long lower = 0;
    long upper = -1;
    if (FAILED(SafeArrayGetLBound(entry.data(), 1, &lower)) || FAILED(SafeArrayGetUBound(entry.data(), 1, &upper)))
        return text;
    const long count = upper - lower + 1;
    const auto* elements = static_cast<const VARIANT*>(entry.data()->pvData);
    const char mark = markOf(entry.direction());
    // Rounds up to whole lines: 17 bytes give (17 + 15) / 16 = 2, the second holding one byte.
    const long lines = (count + kBytesPerLine - 1) / kBytesPerLine;
    text.reserve(static_cast<size_t>(lines) * (entry.prefix().size() + 10 + 3 * kBytesPerLine + 2));
    for (long start = 0; start < count; start += kBytesPerLine) {
        text += entry.prefix();
        text += mark;
        appendOffset(text, static_cast<unsigned long>(start));
        const long end = start + kBytesPerLine < count ? start + kBytesPerLine : count;
        for (long i = start; i < end; ++i) {
            unsigned char byte = 0;
            if (!byteOf(elements[i], byte))
                return text;
            const char field[3] = {kHexDigits[byte >> 4], kHexDigits[byte & 0xF], ' '};
            text.append(field, 3);
        }
        text += "\r\n";
    }
    return text;
}

} // namespace Dump
