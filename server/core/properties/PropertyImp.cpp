/*
 * Implements the property interface on a kcl::PropertyHelper. Each method passes its work to
 * guarded, which takes the object's lock and hands over the bag, so a check and the change that
 * follows it form one step for other threads. Texts and lists are handed out as new copies that
 * the caller owns. The "readonly" flag is consulted in SetProperty alone.
 */
#include "PropertyImp.h"

#include "ComOperation.h"
#include "PropertyArrays.h"
#include "ServerErrors.h"

namespace CKavrel {
namespace {

const _bstr_t kReadOnly(L"readonly");

// VARIANT_TRUE is -1, so a plain bool converted to 1 would fail the callers' comparisons with
// VARIANT_TRUE.
VARIANT_BOOL toVariantBool(bool value)
{
    return value ? VARIANT_TRUE : VARIANT_FALSE;
}

} // namespace

PropertyImp::PropertyImp() : m_helper(new kcl::PropertyHelper) {}

PropertyImp::~PropertyImp() = default;

template <class Operation>
HRESULT PropertyImp::guarded(Operation&& operation) noexcept
{
    // The lock lives inside the operation, so it is released before an exception reaches
    // comOperation. As guarded is noexcept, an exception that got past comOperation would end the
    // process.
    return comOperation(IID_IKV_Properties, [&] {
        ztk::single_lock lock(m_lock, true);
        operation(*m_helper);
    });
}

STDMETHODIMP PropertyImp::SetProperty(BSTR name, BSTR value)
{
    return guarded([&](kcl::PropertyHelper& bag) {
        // The check and the write share one lock, so no other thread can flag the property in
        // between. A name that is not there yet has no flag to respect and is simply created.
        if (bag.hasProperty(name) && bag.hasAttribute(name, kReadOnly))
            throw PropertyImpException(errors::propertyImpReadOnly, L": %s", name ? name : L"");
        bag.setProperty(name, value);
    });
}

STDMETHODIMP PropertyImp::GetProperty(BSTR name, BSTR* value)
{
    return guarded([&](kcl::PropertyHelper& bag) {
        requireArgument(value);
        // The explicit test gives a missing name this class's own error with the name in it,
        // rather than whatever the bag would do.
        if (!bag.hasProperty(name))
            throw PropertyImpException(errors::propertyImpNotFound, L": %s", name ? name : L"");
        *value = bag.getProperty(name).copy();
    });
}

STDMETHODIMP PropertyImp::HasProperty(BSTR name, VARIANT_BOOL* has)
{
    return guarded([&](kcl::PropertyHelper& bag) {
        requireArgument(has);
        *has = toVariantBool(bag.hasProperty(name));
    });
}

STDMETHODIMP PropertyImp::RemoveProperty(BSTR name)
{
    return guarded([&](kcl::PropertyHelper& bag) {
        // Removing a name that is not there succeeds and changes nothing.
        if (bag.hasProperty(name))
            bag.removeProperty(name);
    });
}

STDMETHODIMP PropertyImp::GetProperties(SAFEARRAY** properties)
{
    return guarded([&](kcl::PropertyHelper& bag) {
        requireArgument(properties);
        *properties = bag.toSafeArray();
    });
}

// Read-only flags are not checked: this is how the server's own loaders restore values.
STDMETHODIMP PropertyImp::SetProperties(SAFEARRAY* properties)
{
    return guarded([&](kcl::PropertyHelper& bag) {
        // Pairs are set one by one: the elements a, 1, b, 2, c set a and b and leave out c. If a
        // pair fails, the ones before it stay set.
        forEachPair(properties, [&](const _bstr_t& name, const _bstr_t& value) { bag.setProperty(name, value); });
    });
}

STDMETHODIMP PropertyImp::GetPropertyNames(SAFEARRAY** names)
{
    return guarded([&](kcl::PropertyHelper& bag) {
        requireArgument(names);
        std::vector<_bstr_t> list;
        // The names are collected under the lock, so the array shows the bag at one moment.
        bag.getPropertyNames(list);
        *names = toTextArray(list);
    });
}

STDMETHODIMP PropertyImp::GetPropertyFlags(BSTR name, SAFEARRAY** flags)
{
    return guarded([&](kcl::PropertyHelper& bag) {
        requireArgument(flags);
        kcl::PropertyHelper::AttributeSet attributes;
        bag.getAttributes(name, attributes);
        *flags = toTextArray(std::vector<_bstr_t>(attributes.begin(), attributes.end()));
    });
}

STDMETHODIMP PropertyImp::SetPropertyFlags(BSTR name, SAFEARRAY* flags)
{
    return guarded([&](kcl::PropertyHelper& bag) {
        // The whole array is read before the bag is touched, so an unsuitable array leaves the
        // flags as they were.
        const std::vector<_bstr_t> list = textsOf(flags);
        bag.setAttributes(name, kcl::PropertyHelper::AttributeSet(list.begin(), list.end()));
    });
}

STDMETHODIMP PropertyImp::HasPropertyFlag(BSTR name, BSTR flag, VARIANT_BOOL* has)
{
    return guarded([&](kcl::PropertyHelper& bag) {
        // A missing property answers VARIANT_FALSE instead of raising, so callers need not ask
        // HasProperty first.
        requireArgument(has);
        *has = toVariantBool(bag.hasProperty(name) && bag.hasAttribute(name, flag));
    });
}

STDMETHODIMP PropertyImp::RemovePropertyFlag(BSTR name, BSTR flag)
{
    return guarded([&](kcl::PropertyHelper& bag) { bag.removeAttribute(name, flag); });
}

STDMETHODIMP PropertyImp::AddPropertyFlag(BSTR name, BSTR flag)
{
    return guarded([&](kcl::PropertyHelper& bag) { bag.addAttribute(name, flag); });
}

STDMETHODIMP PropertyImp::MatchProperties(SAFEARRAY* filter, double* score)
{
    return guarded([&](kcl::PropertyHelper& bag) {
        requireArgument(score);
        *score = bag.match(filter);
    });
}

} // namespace CKavrel
