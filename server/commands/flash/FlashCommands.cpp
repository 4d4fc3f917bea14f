/*
 * Carries out the flash commands over the user messenger. Each execute starts the run, converts
 * its arguments, and passes a commandExchange to a request function that talks to the board; the
 * long transfers also get a progress callback. Results are stored after the exchange succeeds,
 * then progress is set to 1.0. The two text helpers also serve the aux commands, so a change to
 * their wording shows in both families.
 */
#include "FlashCommands.h"

#include "ChainLinks.h"
#include "ChipBufferWrite.h"
#include "CommandRun.h"
#include "FlashDescriptions.h"
#include "FlashImage.h"
#include "FlashRequests.h"

#include <kcl/Conversions.h>

namespace CKavrel {
namespace {

std::function<void(double)> progressOf(IKV_Transaction* transaction)
{
    // Captures the bare transaction pointer, so the callback is valid for the duration of the
    // transfer and no longer.
    return [transaction](double done) { reportProgress(transaction, done); };
}

// Element 0 of the results as a 32-bit value: converted (FlashID) or its data as it is (FlashCRC).
unsigned long firstResult(SAFEARRAY* results, bool convert)
{
    const kcl::detail::VariantArrayReader values(results);
    // An empty result array is refused with E_INVALIDARG before element 0 is touched.
    if (values.count() == 0)
        _com_issue_error(E_INVALIDARG);
    if (convert)
        return unsignedArgument(values.at(0), VT_UI4);
    return V_UI4(&values.at(0));
}

} // namespace

_bstr_t flashIdText(SAFEARRAY* results)
{
    const unsigned long id = firstResult(results, true);
    // The high byte is printed as the manufacturer and the low byte as the ID: 0x1234 gives 0x12
    // and 0x34.
    return _bstr_t(kcl::format(L"Flash Manufacturer: 0x%02lX ID: 0x%02lX\r\n", (id >> 8) & 0xFF, id & 0xFF).c_str());
}

_bstr_t flashCrcText(SAFEARRAY* results)
{
    // The value is padded to four digits, so 0xB prints as 0x000B.
    return _bstr_t(kcl::format(L"Calculating CRC... Done. CRC: 0x%04lX\r\n", firstResult(results, false)).c_str());
}

void FlashIDImp::describeParameters()
{
    describe({}, {flashdesc::id});
}

void FlashIDImp::execute(IKV_Transaction* transaction, SAFEARRAY*, SAFEARRAY** results)
{
    startRun(transaction, L"Flash id checking");
    // The id is the answer to a checksum request for kFlashIdAddress and kFlashIdSize. This
    // request turns the echo check off, which the ordinary checksum in FlashCRCImp does not do.
    const uint16_t id = flashChecksum(commandExchange(this, transaction), kFlashIdAddress, kFlashIdSize,
                                      {.allI4 = true, .checkEcho = false});
    *results = oneResult(ui2Value(id));
    reportProgress(transaction, 1.0);
}

STDMETHODIMP FlashIDImp::GetResultText(SAFEARRAY* results, LONG, LONG, BSTR* text)
{
    return comOperation(IID_IKV_Command, [&] {
        requireArgument(text);
        *text = flashIdText(results).Detach();
    });
}

void FlashEraseImp::describeParameters()
{
    describe({flashdesc::sector}, {});
}

void FlashEraseImp::execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    startRun(transaction, L"Erasing flash");
    const kcl::detail::VariantArrayReader values(arguments);
    // An omitted sector becomes 0xFFFF, the value EraseAll sends in the typed features.
    const auto sector = static_cast<uint16_t>(values.count() > 0 ? unsignedArgument(values.at(0), VT_UI2) : 0xFFFF);
    eraseFlash(commandExchange(this, transaction), sector);
    *results = noResults();
    reportProgress(transaction, 1.0);
}

void FlashCRCImp::describeParameters()
{
    describe({flashdesc::crcAddress, flashdesc::crcSize}, {flashdesc::crc});
}

void FlashCRCImp::execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    startRun(transaction, L"Flash crc checking");
    const kcl::detail::VariantArrayReader values(arguments);
    const uint32_t address = unsignedArgument(values.at(0), VT_UI4);
    const uint32_t size = unsignedArgument(values.at(1), VT_UI4);
    const uint16_t crc = flashChecksum(commandExchange(this, transaction), address, size);
    *results = oneResult(ui2Value(crc));
    reportProgress(transaction, 1.0);
}

STDMETHODIMP FlashCRCImp::GetResultText(SAFEARRAY* results, LONG, LONG, BSTR* text)
{
    return comOperation(IID_IKV_Command, [&] {
        requireArgument(text);
        *text = flashCrcText(results).Detach();
    });
}

void FlashReadImp::describeParameters()
{
    // The 65535 limits match the VT_UI2 conversions in execute. The buffer result is optional
    // because saving to a file returns no results.
    describe({{.name = L"address", .type = 1, .maxValue = flashdesc::kMaxUi2},
              {.name = L"size", .type = 1, .maxValue = flashdesc::kMaxUi2},
              {.name = L"[filename]", .type = 3, .isOptional = true}},
             {{.name = L"buffer", .type = 1, .maxValue = 255, .isArray = true, .isOptional = true}});
}

void FlashReadImp::execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    startRun(transaction, L"Reading flash");
    const kcl::detail::VariantArrayReader values(arguments);
    const uint32_t address = unsignedArgument(values.at(0), VT_UI2);
    const uint32_t size = unsignedArgument(values.at(1), VT_UI2);
    // An empty file name counts the same as an omitted one: the data is returned instead of saved.
    const _bstr_t fileName = values.count() > 2 ? _bstr_t(convertedArgument(values.at(2), VT_BSTR)) : _bstr_t(L"");
    // The messenger's send limit goes to readFlash along with the requested range.
    const long maxSend = maxSendSize(this);
    // The holder owns the array until the end of the method, on both the file path and the result
    // path.
    const ArrayHolder data(readFlash(commandExchange(this, transaction), address, size, maxSend, progressOf(transaction)));
    if (fileName.length() > 0) {
        IKV_BufferPtr buffer;
        if (FAILED(buffer.CreateInstance(L"CKavrelHelper7.BufferAccessor")) || !buffer)
            _com_issue_error(E_POINTER);
        // The data must be in the buffer before Save; chain::check raises a failed call of either,
        // so empty results are set only after a successful save.
        chain::check(buffer->put_Data(data.get()), buffer, IID_IKV_Buffer);
        chain::check(buffer->Save(fileName), buffer, IID_IKV_Buffer);
        *results = noResults();
    } else {
        // A plain VARIANT lends the holder's array without owning it. It must not be cleared, or
        // the array would be destroyed twice, here and by the holder.
        VARIANT value;
        VariantInit(&value);
        V_VT(&value) = VT_ARRAY | VT_VARIANT;
        V_ARRAY(&value) = data.get();
        *results = oneResult(_variant_t(value)); // a copy of the data
    }
    reportProgress(transaction, 1.0);
}

void FlashWriteImp::describeParameters()
{
    describe({flashdesc::image, flashdesc::offset}, {});
}

void FlashWriteImp::execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    // The component's properties win over the command's own values for both the address and the
    // size of the chip buffer.
    const ChipBuffer buffer{componentNumber(component(), L"ChipBufferAddress", chipBufferAddress()),
                            componentNumber(component(), L"ChipBufferSize", chipBufferSize())};
    startRun(transaction, L"Writing flash");
    const kcl::detail::VariantArrayReader values(arguments);
    const FlashImage image(imageArgument(values.at(0)));
    const uint32_t offset = values.count() > 1 ? unsignedArgument(values.at(1), VT_UI2) : 0;
    // A buffer address up to 0xFFFF needs the messenger's receive limit; from 0x10000 on, 0 is
    // passed and the messenger is not asked.
    const long maxReceive = buffer.address > 0xFFFF ? 0 : maxReceiveSize(this);
    // The offset and the image's lower bound go in separately, so the sum is left to
    // writeThroughChipBuffer.
    writeThroughChipBuffer(commandExchange(this, transaction), image, offset, buffer, maxReceive, progressOf(transaction));
    *results = noResults();
    reportProgress(transaction, 1.0);
}

} // namespace CKavrel
