/*
 * Runs flash identification, erase, checksum and write through an AuxMailbox. Each run calls
 * startRun, unpacks its arguments, builds a mailbox from the inner accessor, the transaction and
 * the clock, and lets one aux function do the exchange. Results are set after that function
 * returns, so a failure that throws leaves them untouched. The result texts come from the helpers
 * shared with the messenger commands.
 */
#include "FlashAuxCommands.h"

#include "AuxFlashExchanges.h"
#include "CommandRun.h"
#include "FlashCommands.h"
#include "FlashDescriptions.h"

namespace CKavrel {
namespace {

constexpr uint32_t kAuxFlashBase = 0x20000;

} // namespace

void FlashIDAuxImp::describeParameters()
{
    describe({}, {flashdesc::id});
}

void FlashIDAuxImp::execute(IKV_Transaction* transaction, SAFEARRAY*, SAFEARRAY** results)
{
    startRun(transaction, L"Flash id checking");
    AuxMailbox mailbox(innerAccessor(), transaction, clock());
    *results = oneResult(ui2Value(auxFlashId(mailbox)));
    reportProgress(transaction, 1.0);
}

STDMETHODIMP FlashIDAuxImp::GetResultText(SAFEARRAY* results, LONG, LONG, BSTR* text)
{
    // The width and indent arguments are ignored. Detach passes ownership of the string to the
    // caller, who must free it.
    return comOperation(IID_IKV_Command, [&] {
        requireArgument(text);
        *text = flashIdText(results).Detach();
    });
}

void FlashEraseAuxImp::describeParameters()
{
    describe({flashdesc::sector}, {});
}

void FlashEraseAuxImp::execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    startRun(transaction, L"Erasing flash");
    const kcl::detail::VariantArrayReader values(arguments);
    // Without a sector argument 0xFFFF is sent, the same value the typed features' EraseAll uses
    // for the whole flash.
    const auto sector = static_cast<uint16_t>(values.count() > 0 ? unsignedArgument(values.at(0), VT_UI2) : 0xFFFF);
    AuxMailbox mailbox(innerAccessor(), transaction, clock());
    // The limit is handed over as the command time-out divided by 1000; onlyNakRefuses is set
    // here, while the typed aux feature erases with the default check.
    auxErase(mailbox, sector, static_cast<double>(commandTimeout() / 1000), {.onlyNakRefuses = true});
    *results = noResults();
    reportProgress(transaction, 1.0);
}

void FlashCRCAuxImp::describeParameters()
{
    describe({flashdesc::crcAddress, flashdesc::crcSize}, {flashdesc::crc});
}

void FlashCRCAuxImp::execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    startRun(transaction, L"Flash crc checking");
    const kcl::detail::VariantArrayReader values(arguments);
    // Address and size are taken as VT_UI4, so they can go beyond 16 bits.
    const uint32_t address = unsignedArgument(values.at(0), VT_UI4);
    const uint32_t size = unsignedArgument(values.at(1), VT_UI4);
    AuxMailbox mailbox(innerAccessor(), transaction, clock());
    *results = oneResult(ui2Value(auxChecksum(mailbox, address, size)));
    reportProgress(transaction, 1.0);
}

STDMETHODIMP FlashCRCAuxImp::GetResultText(SAFEARRAY* results, LONG, LONG, BSTR* text)
{
    return comOperation(IID_IKV_Command, [&] {
        requireArgument(text);
        *text = flashCrcText(results).Detach();
    });
}

void FlashWriteAuxImp::describeParameters()
{
    describe({flashdesc::image, flashdesc::offset}, {});
}

void FlashWriteAuxImp::execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    // Brings the chip buffer settings up to date before chipBufferSize() is used for the block
    // size.
    refreshChipBuffer();
    startRun(transaction, L"Writing flash");
    const kcl::detail::VariantArrayReader values(arguments);
    const FlashImage image(imageArgument(values.at(0)));
    // A given [Address] shifts the image as it does for FlashWrite.
    const uint32_t offset = values.count() > 1 ? unsignedArgument(values.at(1), VT_UI2) : 0;
    AuxMailbox mailbox(innerAccessor(), transaction, clock());
    // For lower bound 0x100 and offset 0x2000 the first block goes to 0x100 + 0x2000 + 0x20000 =
    // 0x22100.
    AuxBlockWrite how{.form = AuxBlockForm::programLines,
                      .start = static_cast<uint32_t>(image.lowerBound()) + offset + kAuxFlashBase,
                      .chipBufferSize = chipBufferSize()};
    auxWriteImage(mailbox, image, how, [transaction](double done) { reportProgress(transaction, done); });
    *results = noResults();
    reportProgress(transaction, 1.0);
}

} // namespace CKavrel
