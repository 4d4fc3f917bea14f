#pragma once

#include <afxwin.h>

#include <vector>

#include "Zfw/Mfc/ZfwMfcExport.h"
#include "ztk/auto_ptr.h"
#include "ztk/exception.h"
#include "ztk/ref_obj.h"
#include "ztk/string.h"

namespace Zfw {
namespace Mfc {

// A named layout of a frame's docking bars and toolbars, stored in the profile section
// "ControlBars\<domain>.<name>" through a proxy that does the real work.
class ZFWMFC_API DockState : public ztk::ref_obj {
public:
    // Header-only, like load_exception: the docking binding implements and throws them without
    // linking this library.
    class Proxy : public ztk::ref_obj {
    public:
        ~Proxy() override = default;
        virtual bool load(const ztk::string& section) = 0;
        virtual bool save(const ztk::string& section) = 0;
        // Captures the frame's current layout.
        virtual bool getState(CWnd* frame) = 0;
        // Applies the captured layout to the frame.
        virtual bool setState(CWnd* frame) = 0;
        virtual bool createDefault() = 0;
    };

    // Thrown by a proxy's load when the stored layout cannot be used.
    class load_exception : public ztk::exception {
    public:
        explicit load_exception(const ztk::string& message) : ztk::exception(message) {}
    };

    typedef std::vector<ztk::string>::const_iterator const_iterator;

    // The proxy may be null; every proxy operation then throws ztk::memory_exception.
    explicit DockState(Proxy* proxy);
    ~DockState() override;

    // False, and the state initial, when the proxy's load fails or throws load_exception.
    virtual bool load(const ztk::string& name);
    virtual bool save(const ztk::string& name);
    virtual bool loadFromDefaultLocation();
    virtual bool saveToDefaultLocation();
    // Makes the state initial and has the proxy build the default layout.
    virtual bool setInitial();

    void setProfileDomain(const ztk::string& domain);
    bool isInitial() const { return !loaded; }
    const ztk::string& getSection() const { return section; }
    bool getState(CWnd* frame);
    bool setState(CWnd* frame);

    // Appends a toolbar name (a string resource of the module current at the call).
    void addToolbar(unsigned int stringId);
    void addToolbar(const ztk::string& name);
    const_iterator getBarsBegin() const { return toolbarNames.begin(); }
    const_iterator getBarsEnd() const { return toolbarNames.end(); }

    void disableDefaultToolbars() { defaultToolbarsDisabled = true; }
    bool areDefaultToolBarsDisabled() const { return defaultToolbarsDisabled; }

    // Equal sections, flags and toolbar lists; the domain and the proxy are not compared.
    bool operator==(const DockState& other) const;
    bool operator!=(const DockState& other) const { return !(*this == other); }

private:
    void makeSection(const ztk::string& name);

    ztk::string section;
    ztk::string profileDomain;
    ztk::auto_ptr<Proxy> proxy;
    std::vector<ztk::string> toolbarNames;
    bool loaded;
    bool defaultToolbarsDisabled;
};

} // namespace Mfc
} // namespace Zfw
