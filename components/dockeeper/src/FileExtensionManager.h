#pragma once

// The associations of every extension the templates handle, the choice whether they are
// verified at start, writing the user's choices, and the verification at start.
#include <vector>

#include "Association.h"

namespace DocKeeper {
namespace FileAssociationManager {

class FileExtensionManager : public ztk::ref_obj {
public:
    // Reads "CheckAssociationsAtStart" (default 1); the list stays empty until reload.
    FileExtensionManager();
    ~FileExtensionManager() override;

    bool getCheckAtStart() const { return checkAtStart; }
    // Written at once.
    void setCheckAtStart(bool check);

    unsigned getAssociationsNumber() const { return static_cast<unsigned>(associations.size()); }
    ztk::auto_ptr<Association> getAssociation(unsigned index) const { return associations.at(index); }

    // Builds the list again, each entry's state read now: the document profiles with a document
    // name, then the project templates. A registry error is shown; the list keeps what was made.
    void reload();
    // Foreign entries stay as they are; the others lose this application's registration, and
    // the own ones are written again. The shell hears of it once, also after a failed write,
    // which ends the walk and passes on.
    void applyAssociations();
    // When switched on and an extension is not this application's: the File Associations sheet.
    void checkAssociationsAtStart();
    // The first component whose association manager handles the extension.
    ztk::auto_ptr<Zfw::IAssociationManager> findAssociationManager(const ztk::string& extension);

protected:
    // SHChangeNotify(SHCNE_ASSOCCHANGED).
    virtual void notifyShell();

private:
    void build();
    template <class Internal, class Source>
    void append(const ztk::string& extension, const ztk::auto_ptr<Source>& source);

    std::vector<ztk::auto_ptr<Association>> associations;
    bool checkAtStart;
};

} // namespace FileAssociationManager
} // namespace DocKeeper
