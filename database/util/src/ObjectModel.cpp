/*
 * Ties the two registered class names to the creation helpers. Every call creates a new object, so
 * a caller with several queries can keep the pointer it got.
 */
#include "KavrelUtil/ObjectModel.h"

#include "ObjectCreation.h"

namespace KavrelUtil {
namespace {

constexpr const wchar_t* kApplicationProgId = L"CKavrel7.CKavrelApp";
constexpr const wchar_t* kDatabaseProgId = L"CKavrelDatabase7.Database";

} // namespace

IKV_ProjectRepositoryPtr GetRepository(long version)
{
    return detail::repositoryOf(detail::createRunning(kApplicationProgId), version);
}

IKV_DatabasePtr GetDatabaseManager()
{
    return detail::databaseOf(detail::createRunning(kDatabaseProgId));
}

} // namespace KavrelUtil
