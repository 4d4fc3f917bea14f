/*
 * Reads or writes one board register and differs between 16 and 32 bits only through the template
 * flag wide. The flag selects the descriptions' maximum, the VARIANT type that the arguments are
 * converted to and the fixed request that is sent. An execute opens the transaction, converts its
 * arguments, sends through the exchange from commandExchange, stores the results and closes the
 * transaction last. The read also keeps its address in m_lastAddress, because GetResultText
 * receives only the results.
 */
#include "LegacyRegisterCommands.h"

#include "ChainLinks.h"
#include "ComOperation.h"
#include "RegisterObjects.h"
#include "RegisterRequests.h"

#include <kcl/VariantArray.h>

#include <cwchar>

namespace CKavrel {
namespace {

double maximumOf(bool wide)
{
    return wide ? 4294967295.0 : 65535.0;
}

// The argument as VT_UI4 or VT_UI2 makes it.
std::uint32_t numberOf(const VARIANT& argument, bool wide)
{
    _variant_t number;
    // Asking for VT_UI2 in the narrow case makes the conversion the range check as well: 65536
    // fails with an overflow and raises instead of being cut to 0.
    const HRESULT hr = VariantChangeType(&number, const_cast<VARIANT*>(&argument), 0, wide ? VT_UI4 : VT_UI2);
    if (FAILED(hr))
        _com_issue_error(hr);
    return wide ? V_UI4(&number) : V_UI2(&number);
}

std::wstring hexNumber(std::uint32_t value)
{
    wchar_t text[256];
    std::swprintf(text, 256, L"0X%X", value);
    return text;
}

} // namespace

template <class T, bool wide>
void LegacyRegisterReadCommand<T, wide>::describeParameters()
{
    this->describe({{.name = L"Address", .type = 1, .maxValue = maximumOf(wide)}},
                   {{.name = L"Value", .type = 1, .maxValue = maximumOf(wide)}});
}

template <class T, bool wide>
void LegacyRegisterReadCommand<T, wide>::execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    registers::startTransaction(transaction, L"Reading register");
    const kcl::detail::VariantArrayReader list(arguments);
    // Stored before the exchange, so a read that fails has already replaced the address of the
    // previous run.
    m_lastAddress = numberOf(list.at(0), wide);
    const BoardExchange exchange = commandExchange(this, transaction);
    const std::uint32_t value = wide ? readFixed32(exchange, m_lastAddress) : readFixed16(exchange, m_lastAddress);
    *results = registers::valueResult(value);
    registers::finishTransaction(transaction);
}

template <class T, bool wide>
STDMETHODIMP LegacyRegisterReadCommand<T, wide>::GetResultText(SAFEARRAY* results, LONG, LONG, BSTR* text)
{
    return comOperation(IID_IKV_Command, [&] {
        requireArgument(text);
        const kcl::detail::VariantArrayReader list(results);
        // Converts to VT_UI4 for both widths, since valueResult delivers the value in that type.
        // An empty result array prints as 0, for example "0X10 = 0X0".
        const std::uint32_t value = list.count() > 0 ? numberOf(list.at(0), true) : 0;
        *text = _bstr_t((hexNumber(m_lastAddress) + L" = " + hexNumber(value) + L"\r\n").c_str()).Detach();
    });
}

template <class T, bool wide>
void LegacyRegisterWriteCommand<T, wide>::describeParameters()
{
    this->describe({{.name = L"Address", .type = 1, .maxValue = maximumOf(wide)},
                    {.name = L"Value", .type = 1, .maxValue = maximumOf(wide)}},
                   {});
}

template <class T, bool wide>
void LegacyRegisterWriteCommand<T, wide>::execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    registers::startTransaction(transaction, L"Writing register");
    const kcl::detail::VariantArrayReader list(arguments);
    const std::uint32_t address = numberOf(list.at(0), wide);
    const std::uint32_t value = numberOf(list.at(1), wide);
    const BoardExchange exchange = commandExchange(this, transaction);
    if (wide)
        writeFixed32(exchange, address, value);
    else
        writeFixed16(exchange, address, value);
    *results = registers::noResults();
    registers::finishTransaction(transaction);
}

// The template members are defined in this source file, so each command class needs its
// instantiation here; without it the linker would find no execute for that class.
template class LegacyRegisterReadCommand<LegacyRegisterReadImp, false>;
template class LegacyRegisterReadCommand<LegacyRegisterRead2Imp, true>;
template class LegacyRegisterWriteCommand<LegacyRegisterWriteImp, false>;
template class LegacyRegisterWriteCommand<LegacyRegisterWrite2Imp, true>;

} // namespace CKavrel
