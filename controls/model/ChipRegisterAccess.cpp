/*
 * Looks up a chip's register accessor once and places both the chip and the accessor in the Global
 * Interface Table.
 */
#include "model/ChipRegisterAccess.h"

#include "model/ComCalls.h"

#include <KavrelUtil/Properties.h>

namespace KavrelCtrls {

namespace {

IKV_RegisterAccessorPtr registerAccessorOf(const IKV_ElectronicComponentPtr& chip)
{
    const detail::SafeArrayHolder filter(KavrelUtil::CreateProperties({L"FeatureType", L"RegisterAccessor"}));
    IKV_ElectronicComponentFeaturePtr feature;
    detail::check(chip->FindFeature(filter.get(), &feature), chip, IID_IKV_ElectronicComponent);
    IKV_RegisterAccessorPtr accessor;
    // A chip without the feature leaves this null, and the function then returns an empty accessor
    // instead of raising an error.
    if (feature)
        feature->QueryInterface(IID_IKV_RegisterAccessor, reinterpret_cast<void**>(&accessor));
    return accessor;
}

} // namespace

ChipRegisterAccess::ChipRegisterAccess(IKV_ElectronicComponentPtr chip)
{
    if (!chip)
        _com_issue_error(E_POINTER);
    // Searched before either registration, so a failed search throws with nothing yet entered in
    // the table.
    const IKV_RegisterAccessorPtr accessor = registerAccessorOf(chip);
    m_component = kcl::GIT_Ptr<IKV_ElectronicComponent>(chip.GetInterfacePtr());
    m_accessor = kcl::GIT_Ptr<IKV_RegisterAccessor>(accessor.GetInterfacePtr());
}

} // namespace KavrelCtrls
