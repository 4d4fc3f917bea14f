#include "Zfw/Interfaces.h"

namespace Zfw {

// Out-of-line destructors: the one definition of each interface's type information lives here.
ICmdLine::~ICmdLine() = default;
IApplication::~IApplication() = default;
IAppLogo::~IAppLogo() = default;
IDocumentComponent::~IDocumentComponent() = default;
IProjectComponent::~IProjectComponent() = default;
IDocManager::~IDocManager() = default;
ITemplateContainer::~ITemplateContainer() = default;
IAssociationManager::~IAssociationManager() = default;
ISearchManager::~ISearchManager() = default;

} // namespace Zfw
