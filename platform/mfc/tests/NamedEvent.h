// A manual-reset event of the Wine session by name, made by the first that names it and opened by
// the others (the tests and the programs they start); closed when this goes.
#pragma once

#include <windows.h>

#include <string>

class NamedEvent
{
public:
    explicit NamedEvent(const std::string& name) : event(::CreateEventA(nullptr, TRUE, FALSE, name.c_str())) {}
    ~NamedEvent()
    {
        if (event)
            ::CloseHandle(event);
    }
    NamedEvent(const NamedEvent&) = delete;
    NamedEvent& operator=(const NamedEvent&) = delete;

    bool set() const { return event && ::SetEvent(event); }
    bool isSet() const { return event && ::WaitForSingleObject(event, 0) == WAIT_OBJECT_0; }
    bool waitFor(DWORD milliseconds) const { return event && ::WaitForSingleObject(event, milliseconds) == WAIT_OBJECT_0; }

private:
    HANDLE event;
};
