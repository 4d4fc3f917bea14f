/*
 * Polls two bytes of AUX memory through the command's inner accessor and returns them as one
 * nested variant array. execute reads the major byte and then the minor one, each with its own
 * time limit in pollVersionByte, so a chip that keeps answering 0 holds the command for about two
 * seconds. GetResultText works from the result array alone and never goes back to the chip.
 */
#include "VersionReadAuxImp.h"

#include "ChainLinks.h"
#include "CommandRun.h"

#include <kcl/Conversions.h>

namespace CKavrel {
namespace {

constexpr long kMajorAddress = 0x50A;
constexpr long kMinorAddress = 0x50B;

// Reads the byte until it is not 0 or a second has passed. A byte that never came in a read of
// one element is no version: "Unexpected command reply".
uint8_t pollVersionByte(IKV_MemoryAccessor* memory, IKV_Transaction* transaction, long address,
                        unsigned long pause, const WaitClock& clock)
{
    if (!memory)
        _com_issue_error(E_POINTER);
    const double start = clock.now();
    bool came = false;
    uint8_t value = 0;
    // The time is tested after the read, so at least one read is made and a read under way is not
    // cut short. A byte that is still 0 after the second is returned as 0; the error is kept for
    // the case where no reply had exactly one element.
    do {
        if (pause)
            clock.sleep(pause);
        SAFEARRAY* read = nullptr;
        chain::check(memory->Read(transaction, address, 1, &read), memory, IID_IKV_MemoryAccessor);
        const ArrayHolder held(read);
        const FlashBytes bytes = replyBytes(read);
        // A reply of any other length leaves value at 0, so it is polled again like a byte that is
        // not ready.
        if (bytes.size() == 1) {
            came = true;
            value = bytes[0];
        }
    } while (value == 0 && clock.now() - start < 1.0);
    if (!came)
        unexpectedCommandReply();
    return value;
}

} // namespace

void VersionReadAuxImp::describeParameters()
{
    describe({}, {{.name = L"buffer", .type = 1, .maxValue = 255, .isArray = true}});
}

void VersionReadAuxImp::execute(IKV_Transaction* transaction, SAFEARRAY*, SAFEARRAY** results)
{
    startRun(transaction, L"Reading firmware version");
    const IKV_MemoryAccessorPtr memory = innerAccessor();
    kcl::detail::NewVariantArray version(2);
    V_VT(&version.elements()[0]) = VT_UI1;
    V_UI1(&version.elements()[0]) = pollVersionByte(memory, transaction, kMajorAddress, 0, clock());
    reportProgress(transaction, 0.5);
    V_VT(&version.elements()[1]) = VT_UI1;
    V_UI1(&version.elements()[1]) = pollVersionByte(memory, transaction, kMinorAddress, 10, clock());
    reportProgress(transaction, 1.0);
    // value takes over the released array and _variant_t attaches to it without a copy, so the
    // inner array has one owner at each step.
    VARIANT value;
    VariantInit(&value);
    V_VT(&value) = VT_ARRAY | VT_VARIANT;
    V_ARRAY(&value) = version.release();
    *results = oneResult(_variant_t(value, false));
}

STDMETHODIMP VersionReadAuxImp::GetResultText(SAFEARRAY* results, LONG, LONG, BSTR* text)
{
    return comOperation(IID_IKV_Command, [&] {
        requireArgument(text);
        const kcl::detail::VariantArrayReader values(results);
        // The count is tested first because at(0) needs an element. The type must be the one
        // execute stores, or V_ARRAY would read another member of the union.
        if (values.count() == 0 || V_VT(&values.at(0)) != (VT_ARRAY | VT_VARIANT))
            throw kcl::Exception::invalidParameter();
        const kcl::detail::VariantArrayReader version(V_ARRAY(&values.at(0)));
        if (version.count() < 2)
            throw kcl::Exception::invalidParameter();
        const unsigned major = kcl::detail::toByte(version.at(0));
        const unsigned minor = kcl::detail::toByte(version.at(1));
        *text = _bstr_t(kcl::format(L"Firmware Version: %x.%x\r\n", major, minor).c_str()).Detach();
    });
}

} // namespace CKavrel
