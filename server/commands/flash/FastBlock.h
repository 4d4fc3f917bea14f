// The fast block exchange: [0x10] through the user messenger announces a block, its image goes
// unframed through the raw channel (the stream when there is one, else the I2C feature), and
// the messenger brings the one acknowledgement, with a wait after the announcement and one
// before the reply.
#pragma once

#include "BoardBytes.h"
#include "ServerPointers.h"
#include "WaitClock.h"

namespace CKavrel {

struct FastBlockPath {
    IKV_Messenger* messenger = nullptr;
    IKV_Stream* rawStream = nullptr;
    IKV_I2C* rawI2C = nullptr;
    long timeout = 1000;
    unsigned long waitAfterSend = 1;
    unsigned long waitBeforeReceive = 1;
    const WaitClock* clock = nullptr;
};

// The block image as the raw channel takes it, VT_UI1 each; with `zerosAsI4` the two zero bytes
// before the CRC go as VT_I4.
ArrayHolder fastBlockArray(const FlashBytes& image, bool zerosAsI4);

// One try of the block; COM failures of the channels and the reply's verdict raised.
void pushFastBlock(const FastBlockPath& path, IKV_Transaction* transaction, SAFEARRAY* image, const AckCheck& check);

} // namespace CKavrel
