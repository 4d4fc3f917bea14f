// The keywords ECHO, SETPROPERTY and ADDPROPERTY, GETPROPERTY and GETALLPROPERTIES, and the
// object paths their properties belong to: none (the console's component), a feature or a
// component of the project ("X"), a component's feature ("C.F").
#include "ExecuteCommandTask.h"

#include "ComCalls.h"
#include "CommandText.h"
#include "ECommandExecute.h"

namespace Console {

namespace {

// The text cut at every ".".
std::vector<std::string> pathParts(const std::string& path)
{
    // "C.F.Baud" gives "C", "F" and "Baud"; "C." gives "C" and an empty part. An empty path still
    // gives one empty part, so the result is never an empty list.
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t dot = path.find('.'); dot != std::string::npos; dot = path.find('.', start)) {
        parts.push_back(path.substr(start, dot - start));
        start = dot + 1;
    }
    parts.push_back(path.substr(start));
    return parts;
}

// "owner.parts.name": the property's name after the last ".", its owner's path before it.
struct PropertyPath {
    // "Baud" leaves an empty owner, "C.F.Baud" leaves "C" and "F". Taking back() needs at least
    // one part, which pathParts guarantees.
    explicit PropertyPath(const std::string& text) : owner(pathParts(text))
    {
        name = owner.back();
        owner.pop_back();
    }
    std::vector<std::string> owner;
    std::string name;
};

SafeArrayHolder nameFilter(const std::string& name)
{
    const _bstr_t wanted(name.c_str());
    // The filter is a flat list of a key followed by its value, here the key "Name" and the wanted
    // name.
    return textArray({L"Name", static_cast<const wchar_t*>(wanted)});
}

// Looks only among the features of the given component. A search that finds nothing gives an empty
// pointer, not a failure.
IKV_PropertiesPtr featureNamed(const IKV_ElectronicComponentPtr& component, const std::string& name)
{
    IKV_ElectronicComponentFeaturePtr feature;
    checkCall(component->FindFeature(nameFilter(name).get(), &feature), component, IID_IKV_ElectronicComponent);
    return IKV_PropertiesPtr(feature);
}

// The search covers the project the given component belongs to, not the component itself. An owner
// without a project gives null, which callers treat as not found.
IKV_ElectronicComponentPtr componentNamed(const IKV_ElectronicComponentPtr& owner, const std::string& name)
{
    const IKV_ProjectObjectPtr object(owner);
    IKV_ProjectPtr project;
    if (object)
        checkCall(object->get_Project(&project), object, IID_IKV_ProjectObject);
    if (!project)
        return nullptr;
    IKV_ElectronicComponentPtr component;
    checkCall(project->FindElectronicComponent(nameFilter(name).get(), &component), project, IID_IKV_Project);
    return component;
}

std::string pair(const std::string& name, const std::string& value)
{
    return name + ": " + value + "\r\n";
}

} // namespace

void ExecuteCommandTask::echo(const CommandParser& line)
{
    const std::vector<CommandParser::Token>& tokens = line.tokens();
    // The keyword counts as a token, so exactly one argument is accepted.
    if (tokens.size() != 2)
        throw ECommandExecute(ECommandExecute::invalidParameterCount);
    const std::string word = upperCase(tokens[1].text);
    // Upper case makes the argument case-insensitive. A word other than ON or OFF changes nothing,
    // prints nothing and does not fail.
    if (word == "ON") {
        m_echo = true;
        output("echo on\r\n");
    } else if (word == "OFF") {
        m_echo = false;
        output("echo off\r\n");
    }
}

// Resolves a path by its number of parts. Not finding anything is a null result; propertyOwner
// turns that into an error.
IKV_PropertiesPtr ExecuteCommandTask::findObject(const std::vector<std::string>& parts,
                                                 const IKV_ElectronicComponentPtr& component)
{
    switch (parts.size()) {
    // An empty path asks the view for its current component anew instead of using the argument, so
    // a change made since the line started is seen. Without a view the result is null.
    case 0: {
        IKV_ElectronicComponentPtr current;
        withView([&](CommandView& view) { current = view.terminalData().currentComponent(); });
        return IKV_PropertiesPtr(current);
    }
    case 1:
        // A feature of the component wins over a project component of the same name, which is then
        // not reachable by this one-part path.
        if (const IKV_PropertiesPtr feature = featureNamed(component, parts[0]))
            return feature;
        return IKV_PropertiesPtr(componentNamed(component, parts[0]));
    case 2:
        // Only the first part is looked up in the project; the second must be a feature of the
        // component found there.
        if (const IKV_ElectronicComponentPtr owner = componentNamed(component, parts[0]))
            return featureNamed(owner, parts[1]);
        return nullptr;
    default:
        return nullptr;
    }
}

IKV_PropertiesPtr ExecuteCommandTask::propertyOwner(const std::vector<std::string>& parts,
                                                    const IKV_ElectronicComponentPtr& component)
{
    // Checked before the look-up, so that a path with too many parts gets its own error and not
    // the one for a missing object. "A.B.C.Name" leaves three owner parts and fails here.
    if (parts.size() > 2)
        throw ECommandExecute(ECommandExecute::unclearNames);
    const IKV_PropertiesPtr owner = findObject(parts, component);
    if (!owner)
        throw ECommandExecute(ECommandExecute::noProjectObject);
    return owner;
}

void ExecuteCommandTask::setProperty(const CommandParser& line, const IKV_ElectronicComponentPtr& component)
{
    const std::vector<CommandParser::Token>& tokens = line.tokens();
    // Keyword, path and value. "SetProperty C.F.Baud 500" sets Baud to the text "500" on feature F
    // of component C.
    if (tokens.size() != 3)
        throw ECommandExecute(ECommandExecute::invalidParameterCount);
    const PropertyPath path(tokens[1].text);
    const std::string& name = path.name;
    const IKV_PropertiesPtr owner = propertyOwner(path.owner, component);
    // The value goes over as text, without conversion or check on this side; the success line
    // below is printed only if the call's check lets it pass.
    checkCall(owner->SetProperty(_bstr_t(name.c_str()), _bstr_t(tokens[2].text.c_str())), owner, IID_IKV_Properties);
    output("setProperty: command successful!\r\n");
}

void ExecuteCommandTask::getProperty(const CommandParser& line, const IKV_ElectronicComponentPtr& component)
{
    const std::vector<CommandParser::Token>& tokens = line.tokens();
    if (tokens.size() != 2)
        throw ECommandExecute(ECommandExecute::invalidParameterCount);
    const PropertyPath path(tokens[1].text);
    const std::string& name = path.name;
    const IKV_PropertiesPtr owner = propertyOwner(path.owner, component);
    const _bstr_t wanted(name.c_str());
    VARIANT_BOOL has = VARIANT_FALSE;
    checkCall(owner->HasProperty(wanted, &has), owner, IID_IKV_Properties);
    // Asking first gives a missing property the console's own error instead of whatever
    // GetProperty would return for it.
    if (!has)
        throw ECommandExecute(ECommandExecute::propertyNameNotExists);
    BSTR value = nullptr;
    checkCall(owner->GetProperty(wanted, &value), owner, IID_IKV_Properties);
    // The false lets _bstr_t take over the returned string and free it. Only the last path part is
    // printed, so "C.F.Baud" shows as "Baud: 500".
    output(pair(name, ansiText(_bstr_t(value, false))));
}

void ExecuteCommandTask::getAllProperties(const CommandParser& line, const IKV_ElectronicComponentPtr& component)
{
    const std::vector<CommandParser::Token>& tokens = line.tokens();
    // The whole argument is the owner's path, with no property name to cut off: "C.F" lists
    // feature F of component C. No argument means the current component, and tokens after the
    // second are ignored.
    const std::vector<std::string> parts = tokens.size() > 1 ? pathParts(tokens[1].text) : std::vector<std::string>();
    const IKV_PropertiesPtr owner = propertyOwner(parts, component);
    SAFEARRAY* pairs = nullptr;
    checkCall(owner->GetProperties(&pairs), owner, IID_IKV_Properties);
    // Takes the array over before the elements are read, so it is freed even if converting one of
    // them throws.
    const SafeArrayHolder held(pairs);
    std::string text;
    if (pairs) {
        const kcl::detail::VariantArrayReader elements(pairs);
        // Names and values alternate, so the loop steps by two and needs both: 4 elements give
        // pairs at 0 and 2, and with 5 the unpaired last one is skipped.
        for (long i = 0; i + 1 < elements.count(); i += 2)
            text += pair(ansiText(kcl::detail::toText(elements.at(i))), ansiText(kcl::detail::toText(elements.at(i + 1))));
    }
    // The listing goes out as one delivery after the loop; without properties the text is empty.
    output(text);
}

} // namespace Console
