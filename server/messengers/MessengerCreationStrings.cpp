/*
 * Ties the text keys by which messengers and streams are requested to the functions that create
 * their objects. The table is constant and built from createComObject instantiations, which is why
 * the header of every listed class is included here.
 */
#include "MessengerCreationStrings.h"

#include "DDC2BI3Imp.h"
#include "DDCInImp.h"
#include "DDCOutForwardImp.h"
#include "I2CInImp.h"
#include "I2COutImp.h"
#include "MailBoxMessengerImp.h"
#include "PollerMessengerImp.h"
#include "PrintFilterMessengerImp.h"
#include "SmtInPassThroughImp.h"
#include "SmtInUsingMessengerImp.h"
#include "SmtOutForwardImp.h"
#include "SerialOneForwardImp.h"
#include "SerialOneMessengerImp.h"
#include "SerialOnePassThroughImp.h"
#include "SerialStreamInImp.h"
#include "TcpStreamInImp.h"

namespace CKavrel {
namespace {

// The key is what callers depend on and need not match the class name: "TcpIn" creates a
// TcpStreamInImp. A new class needs its include above and a row here.
const CreationString kMessengerKeys[] = {
    {L"DDC2BI3", &createComObject<DDC2BI3Imp>},
    {L"DDCIn", &createComObject<DDCInImp>},
    {L"DDCOutForward", &createComObject<DDCOutForwardImp>},
    {L"I2CIn", &createComObject<I2CInImp>},
    {L"I2COut", &createComObject<I2COutImp>},
    {L"MailBoxMessenger", &createComObject<MailBoxMessengerImp>},
    {L"PollerMessenger", &createComObject<PollerMessengerImp>},
    {L"PrintFilterMessenger", &createComObject<PrintFilterMessengerImp>},
    {L"SmtInPassThrough", &createComObject<SmtInPassThroughImp>},
    {L"SmtInUsingMessenger", &createComObject<SmtInUsingMessengerImp>},
    {L"SmtOutForward", &createComObject<SmtOutForwardImp>},
    {L"SerialOneForward", &createComObject<SerialOneForwardImp>},
    {L"SerialOneMessenger", &createComObject<SerialOneMessengerImp>},
    {L"SerialOnePassThrough", &createComObject<SerialOnePassThroughImp>},
    {L"SerialStreamIn", &createComObject<SerialStreamInImp>},
    {L"TcpIn", &createComObject<TcpStreamInImp>},
};

} // namespace

// The span refers to the static table and copies nothing, so it stays valid while the program
// runs.
std::span<const CreationString> messengerCreationStrings()
{
    return kMessengerKeys;
}

} // namespace CKavrel
