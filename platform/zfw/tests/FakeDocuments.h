/*
 * Test doubles for Zfw documents and their template. The template's factory method builds a fake
 * in place of a real document, each overridden hook adds a line to that document's call list, and
 * a test reads the list to check which hooks ran and in what order.
 */
#pragma once

#include <string>
#include <vector>

#include "Zfw/DocumentTemplate.h"

namespace zfwtest {

// A document whose file work succeeds or fails as told, and which records its hooks.
class FakeDocument : public Zfw::Document {
public:
    using Zfw::Document::Document;

    // Set before the load or save under test, since the hook reads the flag when it is called.
    bool loadResult = true;
    bool saveResult = true;
    std::vector<std::string> calls;

    bool onCreate() override { return record("create", true); }
    bool onLoad(bool silent) override { return record(silent ? "load silent" : "load", loadResult); }
    bool onSave() override { return record(std::string("save ") + getPath().c_str(), saveResult); }
    void onActivate() override { calls.push_back("activate"); }
    void onDeactivate() override { calls.push_back("deactivate"); }
    // Logs the text and the flag together: "x" with true becomes "command x true". The text must
    // not be null, as it is appended to a string.
    bool onCommand(const char* text, bool flag) override
    {
        return record(std::string("command ") + text + (flag ? " true" : " false"), true);
    }

private:
    bool record(const std::string& call, bool result)
    {
        // Logged before the result is returned, so a hook told to fail still shows up in the list.
        calls.push_back(call);
        return result;
    }
};

class FakeTemplate : public Zfw::DocumentTemplate {
public:
    FakeTemplate() : Zfw::DocumentTemplate(true) {}
    using Zfw::DocumentTemplate::setDocTemplateType;

protected:
    ztk::auto_ptr<Zfw::Document> createDocumentInstance(const ztk::auto_ptr<Profile>& profile) override
    {
        return new FakeDocument(*this, profile);
    }
};

// Throws std::bad_cast when the document is not a FakeDocument. The reference holds no count, so
// the caller's pointer must keep the document alive.
inline FakeDocument& fake(const ztk::auto_ptr<Zfw::Document>& document)
{
    return dynamic_cast<FakeDocument&>(*document);
}

} // namespace zfwtest
