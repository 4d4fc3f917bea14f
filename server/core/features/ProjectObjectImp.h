// The base of every object that lives in a project (electronic components and features): the
// link to the project, held counted but registered with the project as a weak reference so
// that its own objects do not keep it alive.
#pragma once

#include "CKavrel7.h"
#include "ServerPointers.h"

#include <atlcom.h>

namespace CKavrel {

class ATL_NO_VTABLE ProjectObjectImp : public IKV_ProjectObject {
public:
    ProjectObjectImp() = default;
    virtual ~ProjectObjectImp() = default;
    ProjectObjectImp(const ProjectObjectImp&) = delete;
    ProjectObjectImp& operator=(const ProjectObjectImp&) = delete;

    STDMETHODIMP putref_Project(IKV_Project* project) override;
    STDMETHODIMP get_Project(IKV_Project** project) override;

protected:
    // Raises the project's failures; the weak reference moves with the link.
    void setProject(IKV_Project* project);
    IKV_ProjectPtr project() const { return m_project; }

    // The database object's properties, then its references (name, target uid), stored through
    // `self` as its own SetProperty would, so read-only properties refuse a change.
    static void loadFromDatabaseObject(IKV_DatabaseObject* databaseObject, IKV_Properties* self);

private:
    IKV_ProjectPtr m_project;
};

} // namespace CKavrel
