/*
 * Creates COM objects from a class id or a registered name and asks them for the interfaces the
 * library starts from. Creation and databaseOf report failure as a null pointer; repositoryOf
 * raises _com_error instead, so a null from createRunning surfaces there as E_POINTER.
 */
#include "ObjectCreation.h"

namespace KavrelUtil::detail {
namespace {

template <class Pointer>
Pointer queried(IUnknown* object, const IID& interfaceId) noexcept
{
    Pointer result;
    // A null object or a refused interface both leave the result null.
    if (object)
        object->QueryInterface(interfaceId, reinterpret_cast<void**>(&result));
    return result;
}

} // namespace

UnknownPtr createRunning(const CLSID& classId) noexcept
{
    UnknownPtr object;
    if (FAILED(CoCreateInstance(classId, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&object))))
        return {};
    // Returning an empty pointer also releases an object that was made but could not be run.
    if (!object || FAILED(OleRun(object)))
        return {};
    return object;
}

UnknownPtr createRunning(const wchar_t* progId) noexcept
{
    CLSID classId;
    if (FAILED(CLSIDFromProgID(progId, &classId)))
        return {};
    return createRunning(classId);
}

IKV_DatabasePtr databaseOf(const UnknownPtr& object) noexcept
{
    return queried<IKV_DatabasePtr>(object, IID_IKV_Database);
}

IKV_ProjectRepositoryPtr repositoryOf(const UnknownPtr& application, long version)
{
    const auto app = queried<IKV_CKavrelPtr>(application, IID_IKV_CKavrel);
    IKV_CKavrel* served = require(app);
    IKV_ProjectRepositoryPtr repository;
    check(served->GetRepository(version, &repository), served, IID_IKV_CKavrel);
    return repository;
}

} // namespace KavrelUtil::detail
