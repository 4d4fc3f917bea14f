/*
 * Verifies the first suitable chip of an unconnected project. verifyChip picks the chip, finds its
 * verify features and fetches the expected database object before it connects; askFeature then
 * puts the question to the first feature. The order decides how errors surface: the steps before
 * the connect raise to the caller, while a failure of the connect or of askFeature becomes the
 * outcome's text. Result 0 with a message means that there was nothing to verify, which is not a
 * failure.
 */
#include "ChipVerification.h"

#include "HelperErrors.h"
#include "ObjectModelCalls.h"

#include <KavrelUtil/Components.h>
#include <KavrelUtil/ObjectModel.h>
#include <KavrelUtil/Properties.h>
#include <kcl/VariantArray.h>

#include <atlbase.h>

#include <memory>
#include <vector>

namespace CKavrel {
namespace {

bool isConnected(IKV_Project* project)
{
    VARIANT_BOOL connected = VARIANT_FALSE;
    checkCall(project->IsConnected(&connected), project, IID_IKV_Project);
    return connected == VARIANT_TRUE;
}

IKV_ElectronicComponentPtr firstChip(IKV_ElectronicComponent* component, IKV_Project* project)
{
    std::vector<IKV_ElectronicComponentPtr> candidates;
    if (component)
        candidates.emplace_back(component);
    else
        KavrelUtil::GetAllElectronicComponents(IKV_ProjectPtr(project), candidates);
    const IKV_ElectronicComponentPtr pc = KavrelUtil::GetPcComponent(IKV_ProjectPtr(project));
    // The PC component is skipped even when the caller names it: passing it as the component
    // yields null, which ends as "no chips found".
    for (const IKV_ElectronicComponentPtr& candidate : candidates)
        if (candidate && !sameObject(candidate, pc))
            return candidate;
    return nullptr;
}

// The features named "VerifyChip", in the component's order.
std::vector<IKV_ElectronicComponentFeaturePtr> verifyFeatures(const IKV_ElectronicComponentPtr& chip)
{
    // The filter is a flat list of name and value. Detach hands the string over to the array
    // element; without it the temporary's destructor would free a string the array still refers
    // to.
    kcl::detail::NewVariantArray filter(2);
    filter.elements()[0] = _variant_t(L"Name").Detach();
    filter.elements()[1] = _variant_t(L"VerifyChip").Detach();
    const HeldArray held(filter.release());
    SAFEARRAY* found = nullptr;
    checkCall(chip->FindFeatures(held.get(), &found), chip, IID_IKV_ElectronicComponent);
    const HeldArray features(found);
    std::vector<IKV_ElectronicComponentFeaturePtr> result;
    if (!found)
        return result;
    const kcl::detail::VariantArrayReader list(found);
    // Both variant types can be read through V_UNKNOWN, since an IDispatch pointer is also an
    // IUnknown pointer. An object without the feature interface gives a null pointer here and is
    // left out.
    for (long i = 0; i < list.count(); ++i)
        if (V_VT(&list.at(i)) == VT_DISPATCH || V_VT(&list.at(i)) == VT_UNKNOWN)
            if (const IKV_ElectronicComponentFeaturePtr feature(V_UNKNOWN(&list.at(i))); feature)
                result.push_back(feature);
    return result;
}

// Steps after the project is connected: the first feature verifies, when it is connected.
void askFeature(const IKV_ElectronicComponentFeaturePtr& feature, IKV_DatabaseObject* expected, const std::wstring& name,
                VerificationOutcome& outcome)
{
    VARIANT_BOOL connected = VARIANT_FALSE;
    check(feature->IsConnected(&connected), feature, IID_IKV_ElectronicComponentFeature);
    if (connected != VARIANT_TRUE) {
        outcome = {0, L"chip " + name + L" cannot be verified"};
        return;
    }
    const IKV_VerifyChipPtr verify(feature);
    // The smart pointer is null when the feature lacks the interface. The error raised here is
    // caught in verifyChip and reported as -1 with its text.
    if (!verify)
        _com_issue_error(E_NOINTERFACE);
    VARIANT_BOOL match = VARIANT_FALSE;
    check(verify->Verify(nullptr, expected, &match), verify, IID_IKV_VerifyChip);
    if (match == VARIANT_TRUE) {
        outcome.result = 0;
        return;
    }
    BSTR text = nullptr;
    check(verify->get_LastMessage(&text), verify, IID_IKV_VerifyChip);
    outcome.result = -1;
    // The false makes _bstr_t take over the string without copying it, so it is freed at the end
    // of this statement.
    outcome.message += static_cast<const wchar_t*>(_bstr_t(text, false));
}

} // namespace

VerificationOutcome verifyChip(IKV_ElectronicComponent* component, IKV_Project* project)
{
    if (!project)
        throw kcl::Exception::invalidParameter();
    VerificationOutcome outcome;
    // Returns ahead of the disconnect at the end, so a connection the caller had opened stays
    // open.
    if (isConnected(project))
        return {0, L"Project is already connected - no need to verify chip"};
    const IKV_ElectronicComponentPtr chip = firstChip(component, project);
    const IKV_DatabasePtr database = KavrelUtil::GetDatabaseManager();
    if (!chip) {
        outcome = {0, L"no chips found to verify in current project"};
    } else {
        const std::wstring name = static_cast<const wchar_t*>(KavrelUtil::GetProperty(IKV_PropertiesPtr(chip), L"Name"));
        const std::vector<IKV_ElectronicComponentFeaturePtr> features = verifyFeatures(chip);
        if (features.empty()) {
            outcome = {0, L"chip " + name + L" cannot be verified"};
        } else {
            // Checked only once a feature exists, so a project with nothing to verify gets its
            // message even without a database manager.
            if (!database)
                _com_issue_error(E_POINTER);
            const _bstr_t uid = KavrelUtil::GetProperty(IKV_PropertiesPtr(chip), L"UID");
            IKV_DatabaseObjectPtr expected;
            checkCall(database->GetObject(uid, &expected), database, IID_IKV_Database);
            // Starts at the connect: nothing thrown from here on may skip the disconnect below.
            try {
                check(project->Connect(), project, IID_IKV_Project);
                askFeature(features.front(), expected, name, outcome);
            } catch (const _com_error& failure) {
                outcome = {-1, comErrorMessage(failure)};
            } catch (...) {
                outcome = {-1, L" (" + name + L") unknown exception happened"};
            }
        }
    }
    if (outcome.message.empty())
        outcome.result = 0;
    // The state is asked again because the connect may have failed. The result of Disconnect is
    // not evaluated, so it does not replace the outcome.
    if (isConnected(project))
        project->Disconnect();
    return outcome;
}

} // namespace CKavrel
