// The one construction of the command classes made by creation keys. A class names its base and
// how it is built:
//
//   class ATL_NO_VTABLE EchoImp : public ConstructedCommand<EchoImp, GenericCommandFeatureDefImp, {.attempts = 1}> {};
//
// The object is built in three steps: the constructors (the base's properties; the checks of
// Execute switched off where the class says so), the factory's COM creation, then
// FinalConstruct, which describes the parameters (describeParameters, which a class may hide)
// and sets the attempt count; a failure there destroys the object and fails the creation.
// A join goes through PassThroughResourceImp to the base's getInnerResource, unless the base
// is a resource itself.
#pragma once

#include "ComOperation.h"
#include "DbgRefCounter.h"
#include "GenericCommandFeatureDefImp.h"
#include "MultiDispatch.h"
#include "resources/ResourceTemplates.h"

#include <atlcom.h>

#include <type_traits>

namespace CKavrel {

struct CommandBuild {
    long attempts = 3;
    bool checks = true; // Execute checks the arguments and results
};

namespace detail {

struct JoinedByBase {};

template <class T, class Base>
using JoinOf = std::conditional_t<std::is_base_of_v<IKV_Resource, Base>, JoinedByBase,
                                  PassThroughResourceImp<T, IKV_Resource>>;

} // namespace detail

template <class T, class Base, CommandBuild build>
class ATL_NO_VTABLE ConstructedCommand : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
                                         public CMultiDispatch<T, Base, detail::JoinOf<T, Base>>,
                                         public GenericCommandErrorInfo,
                                         public Debug::DbgRefCounter {
public:
    BEGIN_COM_MAP(ConstructedCommand)
        GENERIC_COMMAND_COM_MAP_ENTRIES()
    END_COM_MAP()

    BEGIN_MULTI_DISPATCH_MAP(T)
        GENERIC_COMMAND_DISPATCH_ENTRIES()
    END_MULTI_DISPATCH_MAP()

    ConstructedCommand()
    {
        if (!build.checks)
            this->setArgumentCheck(false);
    }

    HRESULT FinalConstruct()
    {
        return comOperation(IID_IKV_Command, [&] {
            static_cast<T*>(this)->describeParameters();
            this->setAttemptCount(build.attempts);
        });
    }

    // No descriptions until the class's own work describes its parameters.
    void describeParameters() { this->describe({}, {}); }
};

} // namespace CKavrel
