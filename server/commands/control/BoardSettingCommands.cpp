/*
 * Stores a chip buffer's address and size, or a command timeout, as text properties of the
 * component that owns the command. The arguments are read as unsigned 32-bit values and pass
 * through setSignedText, so both commands write numbers in the same signed decimal form.
 */
#include "BoardSettingCommands.h"

#include "ChainLinks.h"
#include "ControlFrame.h"

#include <kcl/Conversions.h>

namespace CKavrel {
namespace {

constexpr double kLargest32 = 4294967295.0;

// The cast reinterprets the upper half of the range: 0x7FFFFFFF is written as "2147483647",
// 0xFFFFFFFF as "-1". A reader must convert the text back through a signed 32-bit number to regain
// the value.
void setSignedText(IKV_Properties* owner, const wchar_t* name, unsigned long value)
{
    chain::setPropertyText(owner, name, kcl::format(L"%d", static_cast<long>(value)).c_str());
}

} // namespace

void SetBufferImp::describeParameters()
{
    describe({{.name = L"BufferAddress", .type = 1, .maxValue = kLargest32},
              {.name = L"BufferSize", .type = 1, .maxValue = kLargest32}},
             {});
}

void SetBufferImp::execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    control::startRun(transaction, L"SetBuffer");
    const kcl::detail::VariantArrayReader values(arguments);
    // Both arguments are converted before either property is written, so a conversion that throws
    // leaves the old address and size together.
    const unsigned long address = control::unsignedOf(values.at(0));
    const unsigned long size = control::unsignedOf(values.at(1));
    const IKV_PropertiesPtr owner = componentProperties(component());
    setSignedText(owner, L"ChipBufferAddress", address);
    setSignedText(owner, L"ChipBufferSize", size);
    control::endRun(transaction, results);
}

void SetDelayImp::describeParameters()
{
    describe({{.name = L"ShortDelay", .type = 1, .maxValue = kLargest32},
              {.name = L"[longDelay]", .type = 1, .maxValue = kLargest32, .isOptional = true}},
             {});
}

void SetDelayImp::execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    control::startRun(transaction, L"SetDelay");
    const kcl::detail::VariantArrayReader values(arguments);
    // Only the first argument is read, so a run with or without the optional second one does the
    // same.
    setSignedText(componentProperties(component()), L"CommandTimeout", control::unsignedOf(values.at(0)));
    control::endRun(transaction, results);
}

STDMETHODIMP SetDelayImp::GetResultText(SAFEARRAY*, LONG, LONG, BSTR* text)
{
    return comOperation(IID_IKV_Command, [&] {
        requireArgument(text);
        const _bstr_t deprecated(L": Is deprecated. Currently it only applies for FlashErase command.\r\n");
        *text = (commandNameOf(this) + deprecated).Detach();
    });
}

} // namespace CKavrel
