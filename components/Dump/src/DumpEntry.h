// One block of bytes a dump dispatcher reported, queued until the view shows it: its direction,
// time stamp, a private copy of the bytes (locked while the entry lives) and the prefix of its
// dispatcher.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include "ztk/auto_ptr.h"
#include "ztk/ref_obj.h"
#include "ztk/string.h"

namespace Dump {

// Direction codes as the dispatchers pass them.
enum DumpDirection : long {
    DirectionReceive = 1,
    DirectionSend = 2,
    DirectionUser = 1000,
};

class DumpEntry : public ztk::ref_obj {
public:
    // Copies the array; raises _com_error E_INVALIDARG when it is no array of VARIANT, and the
    // copy's failure otherwise.
    DumpEntry(long direction, double time, SAFEARRAY* data, const ztk::string& prefix);
    ~DumpEntry() override;
    DumpEntry(const DumpEntry&) = delete;
    DumpEntry& operator=(const DumpEntry&) = delete;

    long direction() const { return m_direction; }
    double time() const { return m_time; }
    // Locked for the entry's life.
    SAFEARRAY* data() const { return m_data; }
    const ztk::string& prefix() const { return m_prefix; }

private:
    long m_direction;
    double m_time;
    SAFEARRAY* m_data;
    ztk::string m_prefix;
};

using DumpEntryPtr = ztk::auto_ptr<DumpEntry>;

// The hex lines of a block: per 16 bytes prefix + mark + "%04X: " offset + "%02X " per byte +
// CR LF. The mark is ">" for sent, "<" for received and ":" for any other direction. A byte
// that cannot be read or converted ends the text there.
ztk::string formatDumpLines(const DumpEntry& entry);

} // namespace Dump
