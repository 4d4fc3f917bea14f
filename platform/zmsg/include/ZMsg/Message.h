#pragma once

#include "ZMsg/ZMsgExport.h"
#include "ztk/auto_ptr.h"
#include "ztk/ref_obj.h"

namespace ZMsg {

// Identifies a kind of message. A new UID is the null value; createUID gives it a value no
// other createUID in the process gives.
class ZMSG_API UID {
public:
    UID() = default;
    void createUID();

    bool isNull() const { return m_value == 0; }
    unsigned long long getValue() const { return m_value; }
    bool operator==(const UID& other) const { return m_value == other.m_value; }
    bool operator!=(const UID& other) const { return m_value != other.m_value; }
    bool operator<(const UID& other) const { return m_value < other.m_value; }

private:
    unsigned long long m_value = 0;
};

// Base of every message: counted, passed as ztk::auto_ptr<Message>; subclasses add the payload.
class ZMSG_API Message : public ztk::ref_obj {
public:
    explicit Message(const UID& id);
    ~Message() override;

    const UID& getUID() const { return m_uid; }

private:
    UID m_uid;
};

// A message carrying one value of type T.
template <class T>
class TMessage : public Message {
public:
    TMessage(const UID& id, const T& value) : Message(id), m_value(value) {}

    T& getValue() { return m_value; }
    const T& getValue() const { return m_value; }

private:
    T m_value;
};

} // namespace ZMsg
