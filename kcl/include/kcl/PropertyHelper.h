// The property bag behind every property container: named text values with case-insensitive
// names, attributes given in a bracketed prefix of a name ("[private,nonpersist]Connected"),
// the SAFEARRAY of name/value pairs that crosses COM, and the match score of every Find.
// Not locked: its owner serialises access.
#pragma once

#include <ztk/auto_ptr.h>
#include <ztk/ref_obj.h>

#include <windows.h>
#include <comdef.h>

#include <map>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

namespace kcl {

class PropertyHelper : public ztk::ref_obj {
public:
    // Shorter names first; names of one length compare case-insensitively.
    struct PropsLess {
        bool operator()(const _bstr_t& a, const _bstr_t& b) const;
    };
    // The names' order as PropsLess gives it: below 0, 0 or above 0.
    static int compareNames(std::wstring_view a, std::wstring_view b);
    // Exact, code unit by code unit; "caseinsensitive" is the one attribute with a meaning here.
    using AttributeSet = std::set<_bstr_t>;
    using ValueMap = std::map<_bstr_t, _bstr_t, PropsLess>;
    using AttributeMap = std::map<_bstr_t, AttributeSet, PropsLess>;

    PropertyHelper();
    // Throws kcl::PropertyHelperException "Invalid property SAFEARRAY" for a bad array.
    explicit PropertyHelper(SAFEARRAY* pairs);
    PropertyHelper(const PropertyHelper& other);
    PropertyHelper& operator=(const PropertyHelper& other);
    ~PropertyHelper() override;

    ztk::auto_ptr<PropertyHelper> clone() const;
    // Names and values compared exactly, unlike lookups.
    bool operator==(const PropertyHelper& other) const;
    bool operator!=(const PropertyHelper& other) const { return !(*this == other); }

    // Names are used as given; only setProperty reads a bracketed prefix.
    bool hasProperty(const _bstr_t& name) const;
    // Throws kcl::PropertyHelperException "Property not found".
    _bstr_t getProperty(const _bstr_t& name) const;
    // A prefix replaces the property's attributes ("[]" removes them); a plain name keeps them.
    void setProperty(const _bstr_t& name, const _bstr_t& value);
    void removeProperty(const _bstr_t& name);
    // Appends the bare names in order.
    void getPropertyNames(std::vector<_bstr_t>& out) const;
    void getAllProperties(std::vector<std::pair<_bstr_t, _bstr_t>>& out) const;
    // The bare names and their values, in PropsLess order.
    const ValueMap& values() const { return m_values; }
    void clear();

    // Replaces the bag with the (name, value) pairs of a VARIANT array read from index 0;
    // pairs read before a failure stay.
    void setProperties(SAFEARRAY* pairs);
    // A new array of (full name, value) texts owned by the caller.
    SAFEARRAY* toSafeArray() const;
    // "[a,b]name" when the property has attributes, else the name as given.
    _bstr_t getFullName(const _bstr_t& name) const;

    static bool hasAttributes(const _bstr_t& name);
    // The name without its prefix; `attributes` receives the prefix's attributes.
    static _bstr_t splitName(const _bstr_t& name, AttributeSet& attributes);
    static bool hasAnyAttribute(const _bstr_t& name, const AttributeSet& wanted);
    bool hasAttribute(const _bstr_t& name, const _bstr_t& attribute) const;
    void getAttributes(const _bstr_t& name, AttributeSet& out) const;
    // An empty set (or a count of 0 or less) removes the property's attributes.
    void setAttributes(const _bstr_t& name, const AttributeSet& attributes);
    void setAttributes(const _bstr_t& name, int count, ...);
    void addAttribute(const _bstr_t& name, const _bstr_t& attribute);
    // The property keeps its (possibly empty) attribute entry.
    void removeAttribute(const _bstr_t& name, const _bstr_t& attribute);

    // How well this bag matches a filter of (name, value) pairs: 0.0 when a pair is absent
    // or differs, else the matched pairs divided by this bag's property count; 1.0 for an
    // empty filter. Raises _com_error for a filter that cannot be read.
    double match(SAFEARRAY* query) const;

private:
    bool valuesMatch(const _bstr_t& name, const _bstr_t& stored, const _bstr_t& queried) const;

    ValueMap m_values;
    AttributeMap m_attributes;
};

} // namespace kcl
