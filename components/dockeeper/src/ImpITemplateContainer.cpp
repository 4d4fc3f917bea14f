/*
 * Forwards template queries, URLs and the closing of all documents to the current DocumentManager.
 * The manager is used without a test for null, so calls belong between the component's initialise
 * and its shut down.
 */
#include "DocManClassFactory.h"
#include "DocumentManager.h"
#include "ModuleState.h"

namespace DocKeeper {

unsigned long ImpITemplateContainer::getDocTemplatesNumber()
{
    return documentManager()->getDocTemplatesNumber();
}

ztk::auto_ptr<Zfw::DocumentTemplate> ImpITemplateContainer::getDocTemplate(unsigned long index)
{
    return documentManager()->getDocTemplate(index);
}

unsigned long ImpITemplateContainer::getProjectTemplatesNumber()
{
    return documentManager()->getProjectTemplatesNumber();
}

ztk::auto_ptr<Zfw::ProjectTemplate> ImpITemplateContainer::getProjectTemplate(unsigned long index)
{
    return documentManager()->getProjectTemplate(index);
}

ztk::auto_ptr<Zfw::DocumentTemplate> ImpITemplateContainer::findDocTemplate(const char* fileName)
{
    // The second argument is false, as in openFile() of the notify recipient, so both look up a
    // document template by the same rule.
    return documentManager()->findDocTemplate(fileName, false);
}

ztk::auto_ptr<Zfw::ProjectTemplate> ImpITemplateContainer::findProjectTemplate(const char* fileName)
{
    return documentManager()->findProjectTemplate(fileName);
}

void ImpITemplateContainer::runURL(const char* text)
{
    documentManager()->runURL(text);
}

bool ImpITemplateContainer::closeAllDocuments()
{
    return documentManager()->closeAllDocuments();
}

} // namespace DocKeeper
