#pragma once

#include <afxwin.h>

#include "Zfw/DocumentTemplate.h"
#include "Zfw/Mfc/ZfwMfcExport.h"
#include "ztk/auto_ptr.h"
#include "ztk/iprofile.h"
#include "ztk/path.h"
#include "ztk/ref_obj.h"
#include "ztk/string.h"

namespace Zfw {
namespace Mfc {

// The framework's dialog for files to open or a file to save: the explorer-style system dialog
// with file-type filters, the last folder kept in a settings profile, extensions following the
// chosen type and, for Open, a drop-down Open button choosing the template that opens the file.
class ZFWMFC_API FileOpenSaveDlgEx {
public:
    enum Action { Open = 0, Save = 1 };

    class DialogInterface : public ztk::ref_obj {
    public:
        ~DialogInterface() override = default;
        virtual void addFilter(const ztk::string& pattern, const ztk::string& description) = 0;
        virtual void addOpenAsDescriptor(const ztk::string& caption, ztk::auto_ptr<Zfw::DocumentTemplate> docTemplate,
                                         unsigned long order) = 0;
        virtual bool doModal() = 0;
        virtual ztk::path getResultPath() const = 0;
        virtual unsigned long getSelectedCount() const = 0;
        virtual ztk::path getSelectedPath(unsigned long index) const = 0;
        virtual void setFilterIndex(unsigned long index) = 0;
        virtual ztk::auto_ptr<Zfw::DocumentTemplate> getSelectedTemplate() = 0;
        virtual unsigned long getDocTemplatesCount() const = 0;
        virtual ztk::auto_ptr<Zfw::DocumentTemplate> getDocTemplate(unsigned long index) = 0;
    };

    FileOpenSaveDlgEx(CWnd* parent, Action action, unsigned long flags, const ztk::string& initialPath,
                      const ztk::string& title, bool openAs);
    virtual ~FileOpenSaveDlgEx();

    // Appends unless the same pattern with the same description is there.
    void addFilter(const ztk::string& pattern, const ztk::string& description);
    // Before the first choice whose order is not less; nothing when that one has the same caption.
    void addOpenAsDescriptor(const ztk::string& caption, ztk::auto_ptr<Zfw::DocumentTemplate> docTemplate,
                             unsigned long order);
    // True when the user confirmed a selection.
    bool doModal();
    ztk::path getResultPath() const;
    unsigned long getSelectedCount() const;
    ztk::path getSelectedPath(unsigned long index) const;
    void setFilterIndex(unsigned long index);
    // The template of the open-as choice taken; empty for a plain open.
    ztk::auto_ptr<Zfw::DocumentTemplate> getSelectedTemplate();
    unsigned long getDocTemplatesCount() const;
    ztk::auto_ptr<Zfw::DocumentTemplate> getDocTemplate(unsigned long index);

    // A file can be opened for writing at the path; a file made for the test goes again.
    static bool checkFileName(const ztk::path& path);
    // Keeps the last folder of every dialog of the process.
    static void setProfile(ztk::auto_ptr<ztk::iprofile> profile);

private:
    ztk::auto_ptr<DialogInterface> implementation;
};

} // namespace Mfc
} // namespace Zfw
