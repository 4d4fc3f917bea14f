// What the tests of a component module's interfaces share: an interface of the module's factory
// by its id, and a command's update that records what the module made of it.
#pragma once

#include <afxwin.h>

#include "Zcm/Component.h"

namespace kvtest {

// The factory's interface of the id as the wanted class; null when it makes none or another.
template <class Wanted>
ztk::auto_ptr<Wanted> interfaceOf(Zcm::ClassFactory& factory, unsigned long id)
{
    const ztk::auto_ptr<Zcm::Interface> found = factory.createInterface(id);
    return ztk::auto_ptr<Wanted>(dynamic_cast<Wanted*>(found.get()));
}

// A command's user interface update: the last Enable and how many there were.
class RecordingCmdUI : public CCmdUI {
public:
    void Enable(BOOL on) override
    {
        enabled = on != FALSE;
        ++calls;
    }
    bool enabled = true;
    int calls = 0;
};

} // namespace kvtest
