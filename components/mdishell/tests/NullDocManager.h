#pragma once

// A document manager (interface 1397) that does nothing and opens nothing: the base of the
// tests' fakes, which override what they watch.
#include "Zfw/Document.h"
#include "Zfw/Interfaces.h"
#include "Zfw/Project.h"

namespace MdiShellTest {

class NullDocManager : public Zfw::IDocManager {
public:
    bool createProject(const char*, const char*, const char*) override { return false; }
    bool openProject(const char*) override { return false; }
    void addNewToProject() override {}
    bool addFilesToProject(const char*) override { return false; }
    bool addFileToProject(const char*) override { return false; }
    bool closeProject() override { return false; }
    bool createDocument(const char*, bool) override { return false; }
    ztk::auto_ptr<Zfw::Document> newDocument() override { return nullptr; }
    bool openDocument(const char*, bool) override { return false; }
    ztk::auto_ptr<Zfw::Document> getActiveDocument() override { return nullptr; }
    ztk::auto_ptr<Zfw::Project> getProject() override { return nullptr; }
    void saveAll(bool) override {}
};

} // namespace MdiShellTest
