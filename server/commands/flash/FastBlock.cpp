/*
 * Sends a fast block and checks its acknowledgement. The messenger carries the announcement and
 * the reply, while the image bypasses it over the raw stream or raw I2C. The configured waits
 * separate the three steps, which must stay in this order.
 */
#include "FastBlock.h"

#include "ChainLinks.h"

namespace CKavrel {

ArrayHolder fastBlockArray(const FlashBytes& image, bool zerosAsI4)
{
    BoardRequest block;
    for (size_t i = 0; i < image.size(); ++i) {
        // Picks the fourth and third bytes from the end, 16 and 17 in an image of 20. Adding to i
        // avoids the unsigned wraparound that subtracting from a size below 4 would cause.
        const bool zero = i + 4 == image.size() || i + 3 == image.size();
        zero && zerosAsI4 ? block.i4(image[i]) : block.ui1(image[i]);
    }
    return block.array();
}

void pushFastBlock(const FastBlockPath& path, IKV_Transaction* transaction, SAFEARRAY* image, const AckCheck& check)
{
    if (!path.messenger)
        _com_issue_error(E_POINTER);
    BoardRequest announcement;
    announcement.i4(0x10);
    const ArrayHolder announced = announcement.array();
    chain::check(path.messenger->SendMessage(transaction, path.timeout, announced.get()), path.messenger, IID_IKV_Messenger);
    path.clock->sleep(path.waitAfterSend);
    // The stream wins when both paths are set; the I2C write takes no timeout.
    if (path.rawStream)
        chain::check(path.rawStream->Write(transaction, path.timeout, image), path.rawStream, IID_IKV_Stream);
    else if (path.rawI2C)
        chain::check(path.rawI2C->Write(transaction, image), path.rawI2C, IID_IKV_I2C);
    else
        _com_issue_error(E_POINTER);
    path.clock->sleep(path.waitBeforeReceive);
    SAFEARRAY* reply = nullptr;
    chain::check(path.messenger->ReceiveMessage(transaction, path.timeout, &reply), path.messenger, IID_IKV_Messenger);
    const ArrayHolder held(reply);
    checkAck(replyBytes(reply), check);
}

} // namespace CKavrel
