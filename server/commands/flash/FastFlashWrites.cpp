/*
 * Writes an image to flash in three ways and reports progress on the transaction as it goes.
 * FastFlashWriteImp cuts the image into blocks itself, pushes them through the messenger and a raw
 * channel, and repeats a failed block. The two aux commands hand the whole image to auxWriteImage
 * over an AuxMailbox and differ in the block form. Each run reads its sizes and waits, calls
 * startRun, unpacks the arguments, writes, sets empty results and reports 1.0.
 */
#include "FastFlashWrites.h"

#include "AuxFlashExchanges.h"
#include "ChainLinks.h"
#include "FastBlock.h"
#include "CommandRun.h"
#include "FlashDescriptions.h"
#include "ParameterCheck.h"

#include <kcl/Conversions.h>
#include <kcl/Log.h>

namespace CKavrel {
namespace {

// Callers pass the member itself as the fallback, so a property missing on the command leaves the
// current value in place.
unsigned long ownNumber(IKV_Properties* command, const wchar_t* name, unsigned long fallback)
{
    if (!chain::hasProperty(command, name))
        return fallback;
    return kcl::toUnsigned32(chain::textOf(chain::propertyText(command, name)));
}

// Serves as the refusal handler of the block's AckCheck; a received 0x15 ends the message with
// "Received 0x15".
[[noreturn]] void refusedBlock(uint8_t received)
{
    throw ECommonCommandImp(errors::commandNoAck, L". Received 0x%x", static_cast<unsigned>(received));
}

struct WriteArguments {
    SAFEARRAY* image;
    uint32_t offset;
};

// An omitted address means offset 0. The offset is converted as VT_UI4, so it can go past 0xFFFF,
// which FlashWrite's VT_UI2 cannot.
WriteArguments writeArguments(SAFEARRAY* arguments)
{
    const kcl::detail::VariantArrayReader values(arguments);
    return {imageArgument(values.at(0)), values.count() > 1 ? unsignedArgument(values.at(1), VT_UI4) : 0};
}

std::function<void(double)> progressOf(IKV_Transaction* transaction)
{
    // The callback holds the bare transaction pointer, so it must not be used after the run that
    // created it.
    return [transaction](double done) { reportProgress(transaction, done); };
}

} // namespace

void FastFlashWriteImp::describeParameters()
{
    describe({flashdesc::image, flashdesc::wideOffset}, {});
}

STDMETHODIMP FastFlashWriteImp::Execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    // The results pointer is checked first because execute stores through it. With argumentCheck()
    // on, inputs are checked before the board is touched and outputs after the run.
    return comOperation(IID_IKV_Command, [&] {
        requireArgument(results);
        if (argumentCheck())
            checkValues(arguments, inputDescriptions());
        execute(transaction, arguments, results);
        if (argumentCheck())
            checkValues(*results, outputDescriptions());
    });
}

void FastFlashWriteImp::execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    // The component's property takes precedence; the command's own chipBufferSize() is the
    // fallback.
    const unsigned long blockLimit = componentNumber(component(), L"ChipBufferSize", chipBufferSize());
    m_waitAfterWrite = ownNumber(this, L"FastFlashWaitAfterDDCWrite", m_waitAfterWrite);
    m_waitBeforeRead = ownNumber(this, L"FastFlashWaitBeforeDDCRead", m_waitBeforeRead);
    startRun(transaction, L"Writing flash");
    const WriteArguments given = writeArguments(arguments);
    const FlashImage image(given.image);
    if (!communicationFeature())
        _com_issue_error(E_POINTER);
    const Channels raw = channels();
    // Without a raw channel the image could not go out, and an acknowledgement would lie.
    if (!raw.rawStream && !raw.rawI2C)
        throw EGenericCommandImp(errors::genericNotConnected);
    const long timeout = static_cast<long>(componentNumber(component(), L"CommandTimeout", 1000));
    // Blocks start at the offset plus the image's lower bound: offset 0x1000 and lower bound 0x100
    // give 0x1100 as the first address.
    forEachBlock(image, given.offset + static_cast<uint32_t>(image.lowerBound()), blockLimit, 0xFF,
                 [&](uint32_t address, const FlashBytes& data) {
                     writeBlock(transaction, timeout, raw, blockImage(address, data));
                 },
                 progressOf(transaction));
    *results = noResults();
    reportProgress(transaction, 1.0);
}

void FastFlashWriteImp::writeBlock(IKV_Transaction* transaction, long timeout, const Channels& raw, const FlashBytes& image)
{
    const IKV_MessengerPtr messenger = communicationFeature();
    // The configured waits count when there is an I2C feature; with a stream alone both waits are
    // 1.
    const FastBlockPath path{messenger, raw.rawStream, raw.rawI2C, timeout, raw.rawI2C ? m_waitAfterWrite : 1,
                             raw.rawI2C ? m_waitBeforeRead : 1, &m_clock};
    // Built once before the loop, so a repeated try sends the same array.
    const ArrayHolder block = fastBlockArray(image, true);
    // With an attemptCount() of 3, the first failure leaves 2 and the second 1, so both repeat;
    // the third leaves 0 and rethrows. The test follows the try, so at least one try is made.
    for (long tries = attemptCount();;) {
        try {
            pushFastBlock(path, transaction, block.get(), {.refused = &refusedBlock});
            return;
        } catch (const kcl::Exception&) {
            // A kcl::Exception repeats the whole exchange for this block, announcement included. A
            // _com_error or anything else is logged and ends the write at once.
            if (--tries > 0)
                continue;
            throw;
        } catch (const _com_error& error) {
            kcl::Log::trace(5, kcl::format(L"Unexpected exception happened when executing FastFlashWrite: %s",
                                           static_cast<const wchar_t*>(_bstr_t(error.ErrorMessage())))
                                   .c_str());
            throw;
        } catch (...) {
            kcl::Log::trace(5, L"Unexpected exception happened when executing FastFlashWrite");
            throw;
        }
    }
}

void FastFlashWriteAuxImp::describeParameters()
{
    describe({flashdesc::image, flashdesc::wideOffset}, {});
}

void FastFlashWriteAuxImp::execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    // Must come before chipBufferSize() is read for the write below.
    refreshChipBuffer();
    startRun(transaction, L"Writing flash");
    const WriteArguments given = writeArguments(arguments);
    const FlashImage image(given.image);
    AuxMailbox mailbox(innerAccessor(), transaction, clock());
    // The fastLines form is given no split size, unlike the fastFrames form of the other aux
    // command.
    auxWriteImage(mailbox, image,
                  {.form = AuxBlockForm::fastLines,
                   .start = given.offset + static_cast<uint32_t>(image.lowerBound()),
                   .chipBufferSize = chipBufferSize()},
                  progressOf(transaction));
    *results = noResults();
    reportProgress(transaction, 1.0);
}

void FastFastFlashWriteAuxImp::describeParameters()
{
    describe({flashdesc::image, flashdesc::wideOffset}, {});
}

void FastFastFlashWriteAuxImp::execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    refreshChipBuffer();
    // The split size stays in the member, so it also carries over to a later run of the same
    // object if the property is then missing.
    m_rawSplitSize = ownNumber(this, L"FastFlashRawSplitSize", m_rawSplitSize);
    startRun(transaction, L"Writing flash");
    const WriteArguments given = writeArguments(arguments);
    const FlashImage image(given.image);
    AuxMailbox mailbox(innerAccessor(), transaction, clock());
    // The same start address rule as in the line form; splitSize is the extra setting that this
    // form takes.
    auxWriteImage(mailbox, image,
                  {.form = AuxBlockForm::fastFrames,
                   .start = given.offset + static_cast<uint32_t>(image.lowerBound()),
                   .chipBufferSize = chipBufferSize(),
                   .splitSize = m_rawSplitSize},
                  progressOf(transaction));
    *results = noResults();
    reportProgress(transaction, 1.0);
}

} // namespace CKavrel
