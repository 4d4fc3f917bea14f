#pragma once

#include "ZMsg/ZMsgExport.h"
#include "ztk/exception.h"

namespace ZMsg {
namespace Notification {

// A notification without data; held through ztk::smart_ptr by whoever reports to it.
class ZMSG_API ISimpleNotification {
public:
    ISimpleNotification();
    virtual ~ISimpleNotification();
    virtual void notify() = 0;
};

// Calls a member function without arguments of one object.
template <class T>
class SimpleCallback : public ISimpleNotification {
public:
    typedef void (T::*Callback)();

    SimpleCallback(T* object, Callback callback) : m_object(object), m_callback(callback)
    {
        if (!object || !callback)
            throw ztk::memory_exception(ztk::memory_exception::null_pointer, "SimpleCallback");
    }

    void notify() override { (m_object->*m_callback)(); }

private:
    T* m_object;
    Callback m_callback;
};

} // namespace Notification
} // namespace ZMsg
