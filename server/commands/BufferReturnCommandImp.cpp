/*
 * Turns a one-dimensional SAFEARRAY of VARIANTs into hex text, with the array's bounds serving as
 * addresses. GetResultText hands the first result to hexDump, which checks the variant, keeps the
 * array locked through a BlockValues object and picks one address width for the whole dump from
 * the upper bound. Each value then becomes text by its own variant type and joins the current line
 * until the width is reached.
 */
#include "BufferReturnCommandImp.h"

#include "ChainLinks.h"
#include "CommandErrors.h"
#include "ComOperation.h"

#include <kcl/Conversions.h>
#include <kcl/VariantArray.h>

#include <cwchar>

namespace CKavrel {
namespace {

// "%0<D>X", D following the last address.
const wchar_t* addressFormat(long upper)
{
    // Compared as unsigned, so a negative bound counts as a high address and gets eight digits.
    // 0xFF still gives two digits, 0x100 gives four.
    const unsigned long last = static_cast<unsigned long>(upper);
    if (last > 0xFFFF)
        return L"%08X";
    if (last > 0xFF)
        return L"%04X";
    return L"%02X";
}

// One value's text; signed types widen to 32 bits first, types without a text print nothing.
std::wstring valueText(const VARIANT& value)
{
    wchar_t text[256] = L"";
    switch (V_VT(&value)) {
    case VT_UI1:
        std::swprintf(text, 256, L"%02X", static_cast<unsigned>(V_UI1(&value)));
        break;
    case VT_I1:
        // The 2 in %02X is only a minimum: a VT_I1 of 5 prints 05, but -1 widens to FFFFFFFF and
        // prints all eight digits.
        std::swprintf(text, 256, L"%02X", static_cast<unsigned>(static_cast<int>(V_I1(&value))));
        break;
    case VT_UI2:
        std::swprintf(text, 256, L"%04X", static_cast<unsigned>(V_UI2(&value)));
        break;
    case VT_I2:
        std::swprintf(text, 256, L"%04X", static_cast<unsigned>(static_cast<int>(V_I2(&value))));
        break;
    case VT_UI4:
        std::swprintf(text, 256, L"%08X", static_cast<unsigned>(V_UI4(&value)));
        break;
    case VT_I4:
        std::swprintf(text, 256, L"%08X", static_cast<unsigned>(V_I4(&value)));
        break;
    case VT_BSTR:
        // Returned directly, so the 256-character buffer does not limit strings; SysStringLen
        // keeps embedded nulls.
        return V_BSTR(&value) ? std::wstring(V_BSTR(&value), SysStringLen(V_BSTR(&value))) : std::wstring();
    default:
        break;
    }
    return text;
}

// The elements of a block whose lower bound is its first address, locked while it is read.
class BlockValues {
public:
    explicit BlockValues(SAFEARRAY* block) : m_block(block)
    {
        VARTYPE type = VT_EMPTY;
        if (SafeArrayGetDim(block) != 1 || FAILED(SafeArrayGetVartype(block, &type)) || type != VT_VARIANT ||
            FAILED(SafeArrayGetLBound(block, 1, &m_lower)) || FAILED(SafeArrayGetUBound(block, 1, &m_upper)))
            throw EBufferReturnCommand(errors::bufferWrongVariantType);
        // Locking comes last: a constructor that throws runs no destructor, so SafeArrayUnlock is
        // reached only after a successful lock.
        const HRESULT locked = SafeArrayLock(block);
        if (FAILED(locked))
            _com_issue_error(locked);
    }
    ~BlockValues() { SafeArrayUnlock(m_block); }
    // A copy would unlock the same array a second time.
    BlockValues(const BlockValues&) = delete;
    BlockValues& operator=(const BlockValues&) = delete;

    long lower() const { return m_lower; }
    long upper() const { return m_upper; }
    // The address is not range-checked; it must lie within lower() and upper(). With a lower bound
    // of 0x100, address 0x102 reads element 2.
    const VARIANT& at(long address) const { return static_cast<const VARIANT*>(m_block->pvData)[address - m_lower]; }

private:
    SAFEARRAY* m_block;
    LONG m_lower = 0;
    LONG m_upper = -1;
};

} // namespace

std::wstring hexDump(const VARIANT& block, const wchar_t* name, unsigned long lineWidth, unsigned long indent)
{
    if (V_VT(&block) != (VT_ARRAY | VT_VARIANT) || !V_ARRAY(&block))
        throw EBufferReturnCommand(errors::bufferWrongVariantType);
    const BlockValues values(V_ARRAY(&block));
    const long lower = values.lower();
    const long upper = values.upper();
    const wchar_t* const format = addressFormat(upper);
    const auto prefix = [&](long address) {
        return std::wstring(indent, L' ') + name + L" " + kcl::format(format, static_cast<unsigned>(address)) + L": ";
    };
    std::wstring dump;
    // Started before the loop, so an empty block (bounds 0 and -1) still yields one line holding
    // just the prefix.
    std::wstring line = prefix(lower);
    for (long address = lower; address <= upper; ++address) {
        const std::wstring text = valueText(values.at(address));
        line += text + L" ";
        // Assumes the next value is as wide as this one. With the 6-character prefix "R 00: ",
        // two-digit values and a width of 16, the third value gives 15 + 2 = 17 and ends the line.
        // The test on upper avoids a last line without values.
        if (static_cast<unsigned long>(line.size() + text.size()) >= lineWidth && address < upper) {
            dump += line + L"\r\n";
            line = prefix(address + 1);
        }
    }
    return dump + line + L"\r\n";
}

STDMETHODIMP BufferReturnCommandImp::GetResultText(SAFEARRAY* results, LONG lineWidth, LONG indent, BSTR* text)
{
    if (!results || chain::elementCount(results) == 0)
        return GenericCommandFeatureDefImp::GetResultText(results, lineWidth, indent, text);
    return comOperation(IID_IKV_Command, [&] {
        requireArgument(text);
        const kcl::detail::VariantArrayReader reader(results);
        const std::wstring dump = hexDump(reader.at(0), chain::textOf(commandNameOf(this)), static_cast<unsigned long>(lineWidth),
                                          static_cast<unsigned long>(indent));
        *text = SysAllocStringLen(dump.data(), static_cast<UINT>(dump.size()));
    });
}

} // namespace CKavrel
