/*
 * Loads 32-bit test parameters into numbered slots on the board and starts a test by its number.
 * Both commands send a parameter through sendTestParameter; AppsTest takes the slot from the
 * argument's position, AppsTestParam from its first argument. Requests go out one at a time, and
 * one that throws leaves execute before endRun.
 */
#include "AppsTestCommands.h"

#include "CommandErrors.h"
#include "ControlFrame.h"

namespace CKavrel {
namespace {

constexpr double kLargest32 = 4294967295.0;
// The slot of a parameter is one byte: slot 0 is not a parameter slot of AppsTest.
constexpr long kMostTestParameters = 255;

// Shifts the value down and keeps the low byte each time: 0x12345678 for slot 2 goes out as 0x11,
// 0x02, 0x12, 0x34, 0x56, 0x78.
void sendTestParameter(GenericCommandFeatureDefImp* command, IKV_Transaction* transaction, unsigned char slot,
                       unsigned long value)
{
    const auto byte = [value](int shift) { return static_cast<unsigned char>(value >> shift); };
    const auto request = control::requestOf({0x11, slot, byte(24), byte(16), byte(8), byte(0)});
    control::exchangeAcknowledged(command, transaction, request.get());
}

} // namespace

void AppsTestImp::describeParameters()
{
    describe({{.name = L"Number", .type = 1, .maxValue = 255},
              {.name = L"TestParameter", .type = 1, .maxValue = kLargest32, .isOptional = true, .isRepeatable = true}},
             {});
}

void AppsTestImp::execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    control::startRun(transaction, L"AppsTest");
    const kcl::detail::VariantArrayReader values(arguments);
    const unsigned char number = control::byteOf(values.at(0));
    // Argument 0 is the test number, so 256 values are accepted and 257 refused. Past this limit
    // the cast below would turn slot 256 into 0. The check precedes the loop, so an overlong list
    // sends nothing.
    if (values.count() - 1 > kMostTestParameters)
        throw ECommonCommandImp(errors::commandInvalidCount);
    // The argument index doubles as the slot number; with only the test number given, the loop is
    // skipped.
    for (long slot = 1; slot < values.count(); ++slot)
        sendTestParameter(this, transaction, static_cast<unsigned char>(slot), control::unsignedOf(values.at(slot)));
    control::exchangeAcknowledged(this, transaction, control::requestOf({0x12, number}).get());
    control::endRun(transaction, results);
}

void AppsTestParamImp::describeParameters()
{
    describe({{.name = L"Index", .type = 1, .minValue = 1, .maxValue = 255},
              {.name = L"Value", .type = 1, .maxValue = kLargest32}},
             {});
}

void AppsTestParamImp::execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    control::startRun(transaction, L"AppsTestParam");
    const kcl::detail::VariantArrayReader values(arguments);
    const unsigned char slot = control::byteOf(values.at(0));
    sendTestParameter(this, transaction, slot, control::unsignedOf(values.at(1)));
    control::endRun(transaction, results);
}

} // namespace CKavrel
