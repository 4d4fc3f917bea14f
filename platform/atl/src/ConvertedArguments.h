// The arguments of a late-bound call converted to their parameters' types before the type
// library's Invoke sees them.
//
// Wine's Invoke converts an argument of another type (a script passes its variables by
// reference) into a copy of its own and, when a later argument then fails (a wrong type, an
// object without the interface the parameter names, a missing argument), returns without
// releasing the copies it made: an object passed so stays referenced for ever, and a local server
// with it. Here every by-value argument of a simple, enumeration or interface parameter is
// converted first, in the parameters' order, and an object is asked for the parameter's
// interface; the first that fails ends the call before Invoke, with everything taken released.
// The converted values are held by this object until the call is over.
#pragma once

#include <oaidl.h>

#include <vector>

namespace ATL::detail {

class ConvertedArguments {
public:
    // `function` (may be null) of `info` is the one called; `params` is kept and must outlive
    // the object.
    ConvertedArguments(ITypeInfo* info, const FUNCDESC* function, DISPPARAMS* params) noexcept;
    ~ConvertedArguments();
    ConvertedArguments(const ConvertedArguments&) = delete;
    ConvertedArguments& operator=(const ConvertedArguments&) = delete;

    // S_OK when the call may go on, else what ends it and the argument's position.
    HRESULT failure() const noexcept { return m_failure; }
    UINT failedPosition() const noexcept { return m_failedPosition; }

    // The parameters to call with: the caller's, or a copy with the converted values.
    DISPPARAMS* params() noexcept { return m_converted.empty() ? m_params : &m_copy; }

private:
    struct Target {
        VARTYPE type = VT_EMPTY; // VT_EMPTY: the argument goes as it is
        bool isInterface = false;
        GUID iid{};              // of an interface parameter
    };

    static Target targetOf(ITypeInfo* info, const TYPEDESC& type) noexcept;
    static Target referencedTarget(ITypeInfo* info, HREFTYPE reference, bool pointer) noexcept;
    void convertAll(ITypeInfo* info, const FUNCDESC& function);
    // Converts the argument at `position`; false when that fails the call.
    bool convert(const Target& target, UINT position);
    bool convertObject(const Target& target, UINT position);
    bool fail(HRESULT failure, UINT position) noexcept;
    VARIANTARG& ownedSlot(UINT position);

    DISPPARAMS* m_params;
    DISPPARAMS m_copy{};
    std::vector<VARIANTARG> m_converted; // shallow copies of the caller's, and the owned values
    std::vector<bool> m_owned;
    HRESULT m_failure = S_OK;
    UINT m_failedPosition = 0;
};

} // namespace ATL::detail
