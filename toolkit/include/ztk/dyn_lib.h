#pragma once

#include "ztk/exception.h"
#include "ztk/ref_obj.h"
#include "ztk/string.h"
#include "ztk/ztk_export.h"

struct HINSTANCE__;

namespace ztk {

// A dynamic library loaded on request; its exports are looked up by name.
class ZTK_API dyn_lib : public ref_obj {
public:
    typedef dyn_lib_exception exception;

    dyn_lib(const string& file_name, bool unload_on_destruction);
    ~dyn_lib() override;

    void load();
    void unload();
    bool loaded() const { return m_module != nullptr; }

    // Throws when the library is not loaded or has no such export.
    void* get_proc_addr(const string& name) const;

private:
    string m_file_name;
    HINSTANCE__* m_module;
    bool m_unload_on_destruction;
};

} // namespace ztk
