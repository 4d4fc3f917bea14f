#include "MessengerCreationStrings.h"

#include "I2CInImp.h"
#include "I2COutImp.h"

namespace CKavrel {
namespace {

const CreationString kMessengerKeys[] = {
    {L"I2CIn", &createComObject<I2CInImp>},
    {L"I2COut", &createComObject<I2COutImp>},
};

} // namespace

std::span<const CreationString> messengerCreationStrings()
{
    return kMessengerKeys;
}

} // namespace CKavrel
