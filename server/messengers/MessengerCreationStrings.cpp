#include "MessengerCreationStrings.h"

#include "I2CInImp.h"
#include "I2COutImp.h"
#include "TcpStreamInImp.h"

namespace CKavrel {
namespace {

const CreationString kMessengerKeys[] = {
    {L"I2CIn", &createComObject<I2CInImp>},
    {L"I2COut", &createComObject<I2COutImp>},
    {L"TcpIn", &createComObject<TcpStreamInImp>},
};

} // namespace

std::span<const CreationString> messengerCreationStrings()
{
    return kMessengerKeys;
}

} // namespace CKavrel
