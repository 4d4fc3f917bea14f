/*
 * Runs four small commands: two debug switches that differ only in their request byte and run
 * name, a wait, and a text print. The switches share one template whose execute sends the byte and
 * checks the acknowledgement. The wait and the print send no board request through
 * exchangeAcknowledged.
 */
#include "SimpleControlCommands.h"

#include "ChainLinks.h"
#include "ControlFrame.h"

namespace CKavrel {

template <class T, unsigned char request, const wchar_t* runName>
void DebugSwitchCommand<T, request, runName>::execute(IKV_Transaction* transaction, SAFEARRAY*, SAFEARRAY** results)
{
    control::startRun(transaction, runName);
    control::exchangeAcknowledged(this, transaction, control::integerRequestOf({request}).get());
    control::endRun(transaction, results);
}

// The template's execute is defined in this source file, so it must be instantiated here for other
// files to link; a new switch needs its own line.
template class DebugSwitchCommand<DebugOffImp, 0x0A, kDebugOffName>;
template class DebugSwitchCommand<DebugOnImp, 0x09, kDebugOnName>;

void DelayImp::describeParameters()
{
    describe({{.name = L"Time", .type = 1, .maxValue = 4294967295.0}}, {});
}

void DelayImp::execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    control::startRun(transaction, L"Delay");
    const kcl::detail::VariantArrayReader values(arguments);
    const unsigned long milliseconds = control::unsignedOf(values.at(0));
    // Zero skips the call, since even Sleep(0) can give up the rest of the thread's time slice.
    if (milliseconds)
        Sleep(milliseconds);
    control::endRun(transaction, results);
}

void EchoImp::describeParameters()
{
    describe({{.name = L"message", .type = 3}}, {});
}

void EchoImp::execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    control::startRun(transaction, L"Echo");
    *results = kcl::detail::NewVariantArray(0).release();
    const kcl::detail::VariantArrayReader values(arguments);
    if (values.count() > 0) {
        const IKV_ElectronicComponentPtr owner = component();
        // A missing owner or print-capable messenger isn't an error: the text is dropped and the
        // run still succeeds.
        const IKV_ElectronicComponentFeaturePtr printing =
            owner ? chain::findFeature(owner, {L"FeatureType", L"Messenger", L"SupportsPrints", L"true"}) : nullptr;
        if (const auto filter = printing ? chain::innerInterface<IKV_PrintFilterPtr>(printing) : IKV_PrintFilterPtr())
            chain::check(filter->Print(kcl::detail::toText(values.at(0)) + L"\r\n"), filter, IID_IKV_PrintFilter);
    }
    // Not endRun, which would overwrite the results pointer stored above and leak its array.
    control::setProgress(transaction, 1.0);
}

} // namespace CKavrel
