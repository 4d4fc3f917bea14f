/*
 * Keeps a set of named text values, each with optional attributes, and scores how well it matches
 * a query. Values and attributes sit in two containers, both keyed by name. A name may arrive with
 * a prefix, as in "[a,b]Name": setProperty splits it off through splitName, and toSafeArray puts
 * it back through getFullName, so that setProperties can read a written array again. getProperty
 * and hasProperty look up the name as given, without splitting it.
 */
#include "kcl/PropertyHelper.h"

#include "kcl/Exception.h"
#include "kcl/VariantArray.h"

#include <cstdarg>
#include <cwchar>
#include <string_view>

namespace kcl {
namespace {

const _bstr_t kCaseInsensitive(L"caseinsensitive");

std::wstring_view viewOf(const _bstr_t& text)
{
    const wchar_t* characters = text;
    return characters ? std::wstring_view(characters, text.length()) : std::wstring_view();
}

// Null and empty text count as equal here, unlike in sameExactly; the length test also keeps null
// pointers away from _wcsnicmp.
bool sameIgnoringCase(const _bstr_t& a, const _bstr_t& b)
{
    const unsigned length = a.length();
    return length == b.length() && (length == 0 || _wcsnicmp(a, b, length) == 0);
}

// Present on both sides and the same code units, or null on both.
bool sameExactly(const _bstr_t& a, const _bstr_t& b)
{
    const bool aNull = static_cast<const wchar_t*>(a) == nullptr;
    const bool bNull = static_cast<const wchar_t*>(b) == nullptr;
    if (aNull || bNull)
        return aNull && bNull;
    return viewOf(a) == viewOf(b);
}

} // namespace

// Shorter names sort first whatever their letters, and only names of equal length are compared,
// without regard to case: "zip" comes before "Alpha", and "Color" equals "COLOR".
int PropertyHelper::compareNames(std::wstring_view a, std::wstring_view b)
{
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.empty() ? 0 : _wcsnicmp(a.data(), b.data(), a.size());
}

bool PropertyHelper::PropsLess::operator()(const _bstr_t& a, const _bstr_t& b) const
{
    const auto view = [](const _bstr_t& text) {
        const wchar_t* characters = text;
        return characters ? std::wstring_view(characters, text.length()) : std::wstring_view();
    };
    return compareNames(view(a), view(b)) < 0;
}

PropertyHelper::PropertyHelper() = default;

PropertyHelper::PropertyHelper(SAFEARRAY* pairs)
{
    setProperties(pairs);
}

PropertyHelper::PropertyHelper(const PropertyHelper& other)
    : ztk::ref_obj(), m_values(other.m_values), m_attributes(other.m_attributes)
{
}

PropertyHelper& PropertyHelper::operator=(const PropertyHelper& other)
{
    m_values = other.m_values;
    m_attributes = other.m_attributes;
    return *this;
}

PropertyHelper::~PropertyHelper() = default;

ztk::auto_ptr<PropertyHelper> PropertyHelper::clone() const
{
    return ztk::auto_ptr<PropertyHelper>(new PropertyHelper(*this));
}

bool PropertyHelper::operator==(const PropertyHelper& other) const
{
    if (m_values.size() != other.m_values.size() || m_attributes.size() != other.m_attributes.size())
        return false;
    // Equal sizes let both iterators step together with an end check on one alone. Names are
    // compared exactly here, so two sets that differ only in the case of a name are unequal.
    for (auto mine = m_values.begin(), theirs = other.m_values.begin(); mine != m_values.end(); ++mine, ++theirs) {
        if (!sameExactly(mine->first, theirs->first) || !sameExactly(mine->second, theirs->second))
            return false;
    }
    for (auto mine = m_attributes.begin(), theirs = other.m_attributes.begin(); mine != m_attributes.end();
         ++mine, ++theirs) {
        if (!sameExactly(mine->first, theirs->first) || mine->second != theirs->second)
            return false;
    }
    return true;
}

bool PropertyHelper::hasProperty(const _bstr_t& name) const
{
    return m_values.count(name) != 0;
}

_bstr_t PropertyHelper::getProperty(const _bstr_t& name) const
{
    const auto found = m_values.find(name);
    if (found == m_values.end())
        throw PropertyHelperException::propertyNotFound();
    return found->second;
}

void PropertyHelper::setProperty(const _bstr_t& name, const _bstr_t& value)
{
    // A plain name changes the value and keeps the attributes already stored, while a prefixed one
    // replaces them. "[]Name" therefore clears them, since its attribute list is empty.
    if (!hasAttributes(name)) {
        m_values[name] = value;
        return;
    }
    AttributeSet attributes;
    const _bstr_t bare = splitName(name, attributes);
    m_values[bare] = value;
    setAttributes(bare, attributes);
}

// Attributes go along only when a value was removed; those set for a name without a value stay.
void PropertyHelper::removeProperty(const _bstr_t& name)
{
    if (m_values.erase(name) != 0)
        m_attributes.erase(name);
}

// Appends to out, whereas getAllProperties replaces its content.
void PropertyHelper::getPropertyNames(std::vector<_bstr_t>& out) const
{
    for (const auto& property : m_values)
        out.push_back(property.first);
}

void PropertyHelper::getAllProperties(std::vector<std::pair<_bstr_t, _bstr_t>>& out) const
{
    out.assign(m_values.begin(), m_values.end());
}

void PropertyHelper::clear()
{
    m_values.clear();
    m_attributes.clear();
}

// The old content is gone before the array is read, so a failure leaves the object empty or
// holding the pairs stored up to then. With a repeated name the later pair wins.
void PropertyHelper::setProperties(SAFEARRAY* pairs)
{
    clear();
    try {
        detail::VariantArrayReader reader(pairs);
        if (reader.count() % 2 != 0)
            throw PropertyHelperException::badPropertyArray();
        for (long i = 0; i + 1 < reader.count(); i += 2)
            setProperty(detail::toText(reader.at(i)), detail::toText(reader.at(i + 1)));
    } catch (const _com_error&) {
        throw PropertyHelperException::badPropertyArray();
    }
}

SAFEARRAY* PropertyHelper::toSafeArray() const
{
    detail::NewVariantArray array(static_cast<long>(2 * m_values.size()));
    VARIANT* element = array.elements();
    for (const auto& property : m_values) {
        V_VT(element) = VT_BSTR;
        // Each element gets its own copy of the text, because the array frees its strings when it
        // is destroyed.
        V_BSTR(element) = getFullName(property.first).copy();
        ++element;
        V_VT(element) = VT_BSTR;
        V_BSTR(element) = property.second.copy();
        ++element;
    }
    return array.release();
}

_bstr_t PropertyHelper::getFullName(const _bstr_t& name) const
{
    const auto found = m_attributes.find(name);
    if (found == m_attributes.end() || found->second.empty())
        return name;
    _bstr_t full(L"[");
    bool first = true;
    for (const _bstr_t& attribute : found->second) {
        if (!first)
            full += L",";
        full += attribute;
        first = false;
    }
    full += L"]";
    full += name;
    return full;
}

// Needs an opening bracket in front and at least one character after the first closing one:
// "[a]Name" qualifies, "[a]" and "a[b]c" do not.
bool PropertyHelper::hasAttributes(const _bstr_t& name)
{
    const std::wstring_view text = viewOf(name);
    if (text.empty() || text.front() != L'[')
        return false;
    const std::size_t close = text.find(L']');
    return close != std::wstring_view::npos && close != text.size() - 1;
}

// Returns the bare name and fills attributes from scratch. "[a,b]Name" gives a and b with "Name";
// "a[b]" comes back whole; "[a]" yields an empty name and no attributes.
_bstr_t PropertyHelper::splitName(const _bstr_t& name, AttributeSet& attributes)
{
    attributes.clear();
    const std::wstring_view text = viewOf(name);
    if (text.empty())
        return _bstr_t(L"");
    const std::size_t open = text.find(L'[');
    const std::size_t close = text.find(L']');
    if (open != 0 || close == std::wstring_view::npos)
        return name;
    if (close == text.size() - 1)
        return _bstr_t(L"");

    const std::wstring_view inside = text.substr(1, close - 1);
    std::size_t start = 0;
    for (std::size_t comma = inside.find(L','); comma != std::wstring_view::npos; comma = inside.find(L',', start)) {
        attributes.insert(_bstr_t(std::wstring(inside.substr(start, comma - start)).c_str()));
        start = comma + 1;
    }
    // No empty attribute is added after a final comma, though one between two commas is.
    if (start < inside.size())
        attributes.insert(_bstr_t(std::wstring(inside.substr(start)).c_str()));
    return _bstr_t(std::wstring(text.substr(close + 1)).c_str());
}

// Looks at the prefix written in the name itself, not at stored attributes as hasAttribute does.
bool PropertyHelper::hasAnyAttribute(const _bstr_t& name, const AttributeSet& wanted)
{
    if (!hasAttributes(name))
        return false;
    AttributeSet attributes;
    splitName(name, attributes);
    for (const _bstr_t& attribute : wanted) {
        if (attributes.count(attribute) != 0)
            return true;
    }
    return false;
}

bool PropertyHelper::hasAttribute(const _bstr_t& name, const _bstr_t& attribute) const
{
    const auto found = m_attributes.find(name);
    return found != m_attributes.end() && found->second.count(attribute) != 0;
}

void PropertyHelper::getAttributes(const _bstr_t& name, AttributeSet& out) const
{
    const auto found = m_attributes.find(name);
    if (found == m_attributes.end())
        out.clear();
    else
        out = found->second;
}

void PropertyHelper::setAttributes(const _bstr_t& name, const AttributeSet& attributes)
{
    if (attributes.empty())
        m_attributes.erase(name);
    else
        m_attributes[name] = attributes;
}

// Expects count arguments of type const wchar_t*; other types give undefined behaviour, and a
// count of 0 clears the attributes.
void PropertyHelper::setAttributes(const _bstr_t& name, int count, ...)
{
    AttributeSet attributes;
    va_list args;
    va_start(args, count);
    for (int i = 0; i < count; ++i)
        attributes.insert(_bstr_t(va_arg(args, const wchar_t*)));
    va_end(args);
    setAttributes(name, attributes);
}

void PropertyHelper::addAttribute(const _bstr_t& name, const _bstr_t& attribute)
{
    m_attributes[name].insert(attribute);
}

// The set may be left empty in its container; getFullName treats that like having no attributes.
void PropertyHelper::removeAttribute(const _bstr_t& name, const _bstr_t& attribute)
{
    const auto found = m_attributes.find(name);
    if (found != m_attributes.end())
        found->second.erase(attribute);
}

// The attributes of the stored property decide how values are compared; match drops any prefix
// found in the query.
bool PropertyHelper::valuesMatch(const _bstr_t& name, const _bstr_t& stored, const _bstr_t& queried) const
{
    if (hasAttribute(name, kCaseInsensitive))
        return sameIgnoringCase(stored, queried);
    return sameExactly(stored, queried);
}

// Every queried pair must match or the score is 0; otherwise it is the share of stored properties
// covered, so two matches out of four properties give 0.5. An empty query scores 1.
double PropertyHelper::match(SAFEARRAY* query) const
{
    detail::VariantArrayReader reader(query);
    if (reader.count() == 0)
        return 1.0;
    long matched = 0;
    bool failed = false;
    for (long i = 0; i + 1 < reader.count(); i += 2) {
        AttributeSet ignored;
        const _bstr_t name = splitName(detail::toText(reader.at(i)), ignored);
        const _bstr_t value = detail::toText(reader.at(i + 1));
        const auto found = m_values.find(name);
        if (found == m_values.end() || !valuesMatch(found->first, found->second, value))
            failed = true;
        else
            ++matched;
    }
    // The emptiness test also keeps the division below from a zero divisor.
    if (failed || m_values.empty())
        return 0.0;
    return static_cast<double>(matched) / static_cast<double>(m_values.size());
}

} // namespace kcl
