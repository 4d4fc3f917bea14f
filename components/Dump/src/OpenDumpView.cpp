// Opening a Dump View: the MDI shell, the view with its set-up dialog, a document of the
// module's template and a DumpFrame opened as an MDI child worksheet titled "Dump View".
#include "ClassFactory.h"
#include "DumpDocumentTempl.h"
#include "DumpFrame.h"
#include "ModuleState.h"

#include "Mdx/IMdiShell.h"

#include <memory>

namespace Dump {

namespace {

constexpr const char* kTitle = "Dump View";

} // namespace

bool openDumpView()
{
    try {
        const ztk::auto_ptr<Zcm::Interface> found = componentManager()->createInterface(Mdx::IMdiShell::ID);
        auto* shell = dynamic_cast<Mdx::IMdiShell*>(found.get());
        if (!shell)
            return false;
        auto view = std::make_unique<DumpView>();
        if (!view->initialize())
            return false;
        const ztk::auto_ptr<Zfw::Document> document = documentTemplate().createDocument("");
        auto* mfcDocument = dynamic_cast<Zfw::Mfc::Document*>(document.get());
        if (!mfcDocument)
            return false;
        const ztk::auto_ptr<DumpFrame> frame(new DumpFrame(*mfcDocument));
        frame->setView(view.release());
        if (!shell->openWorksheet(ztk::auto_ptr<Zfw::Mfc::Worksheet>(frame), Mdx::IMdiShell::mdiChild))
            return false;
        try {
            frame->setTitle(kTitle);
        } catch (...) {
            // The frame keeps the title it has.
        }
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace Dump
