#pragma once

// The component set of the shell's test programs, once per process and in load order: the
// program's own factory (the log, an application logo when asked, a recording MDI shell
// interface), the real "MdiShell.zcm", then the test modules "a" and "b".
#include <string>
#include <vector>

#include "Zcm/CompMgrImp.h"
#include "ztk/string.h"

namespace MdiShellTest {

struct TitlePart {
    unsigned long order;
    std::string text;
    bool operator==(const TitlePart& other) const { return order == other.order && text == other.text; }
};

class TestComponents {
public:
    static TestComponents& get();

    Zcm::CompMgrImp& manager() { return *compMgr; }
    ztk::auto_ptr<Zcm::CompMgrImp> managerRef() { return compMgr; }
    // The load index of the component whose IComponentInfo name is name, or -1.
    int indexOf(const std::string& name);

    // What the modules wrote, in order; taken clears it.
    std::vector<std::string> lines;
    std::vector<std::string> take();
    // The lines that begin with prefix.
    std::vector<std::string> linesStarting(const std::string& prefix) const;

    // The program's application logo: served while hasLogo, with that name.
    bool hasLogo = false;
    std::string appName;
    // Served as the document manager (interface 1397) while set.
    ztk::auto_ptr<Zcm::Interface> documentManager;
    // addTitlePart calls that reached the recording shell interface.
    std::vector<TitlePart> titleParts;

private:
    TestComponents();
    void load();
    ztk::auto_ptr<Zcm::CompMgrImp> compMgr;
};

} // namespace MdiShellTest
