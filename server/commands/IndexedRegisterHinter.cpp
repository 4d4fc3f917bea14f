#include "IndexedRegisterHinter.h"

#include "ChainLinks.h"

namespace CKavrel {

IKV_CommandPtr findRegisterCommand(IKV_ElectronicComponent* component, const wchar_t* name,
                                   const EIndexedRegister::Text& notFound)
{
    if (!component)
        _com_issue_error(E_POINTER);
    const IKV_ElectronicComponentFeaturePtr found = chain::findFeature(component, {L"FeatureType", L"Command", L"Name", name});
    if (!found)
        throw EIndexedRegister(notFound);
    return chain::innerInterface<IKV_CommandPtr>(found);
}

} // namespace CKavrel
