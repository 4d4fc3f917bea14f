/*
 * Writes the object model as text by walking the view interfaces from the projects down to their
 * features. Projects and components append to the caller's string as they are read, while features
 * and property blocks are built apart and added when complete. The lower levels let exceptions
 * pass; the two infoText functions catch them and turn the reason into the failure line, whereas
 * projectText leaves them to its caller.
 */
#include "InfoText.h"

#include <kcl/Conversions.h>
#include <kcl/Exception.h>
#include <kcl/PropertyHelper.h>

#include <comdef.h>

#include <exception>

namespace CKavrel::info {
namespace {

using kcl::format;

// Joins with ", " between the flags only: two flags a and b give "a, b", and an empty set gives an
// empty text.
std::wstring flagsText(const kcl::PropertyHelper::AttributeSet& flags)
{
    std::wstring text;
    for (const _bstr_t& flag : flags) {
        if (!text.empty())
            text += L", ";
        // An empty _bstr_t can hand out a null pointer, which must not be appended to a wstring.
        text += static_cast<const wchar_t*>(flag) ? static_cast<const wchar_t*>(flag) : L"";
    }
    return text;
}

// A name that splits into Port with the flags a and b, and the value 3, gives "Port" = "3", a tab
// and (flags: a, b). Without flags the line ends after the value.
std::wstring propertyLine(const std::wstring& name, const std::wstring& value)
{
    kcl::PropertyHelper::AttributeSet flags;
    // Fills the flag set as well as returning the name, so it has to run before the set is looked
    // at.
    const _bstr_t bareName = kcl::PropertyHelper::splitName(name.c_str(), flags);
    std::wstring line = format(L"\"%s\" = \"%s\"", static_cast<const wchar_t*>(bareName) ? static_cast<const wchar_t*>(bareName) : L"",
                               value.c_str());
    if (!flags.empty())
        line += L"\t(flags: " + flagsText(flags) + L")";
    return line + L"\r\n";
}

// Everything after the properties is shown only for a connected feature.
std::wstring featureText(FeatureView& feature)
{
    // Asked once and kept, so the heading and the early return below agree even if the feature
    // connects or disconnects meanwhile.
    const bool connected = feature.isConnected();
    std::wstring text = connected ? L"Feature is connected\r\n" : L"Feature is not connected\r\n";
    text += L"Feature UID = " + feature.uid() + L"\r\n";
    // A feature without properties gets no block at all, which differs from a block that counts 0
    // properties.
    if (auto properties = feature.properties())
        text += L"Feature properties\r\n" + propertiesText(*properties);
    if (!connected)
        return text;
    if (auto address = feature.i2cAddress())
        text += format(L"Feature is I2CIn. I2C address: %d\r\n", *address);
    if (auto busId = feature.connectorBusId())
        text += format(L"Feature is connector. BusId = %s\r\n", busId->c_str());
    if (auto ddc = feature.ddcSettings())
        text += format(L"Feature has ddc settings: frequency %d, address %d\r\n", ddc->frequency, ddc->i2cAddress);
    if (auto serial = feature.serialSettings()) {
        text += L"Feature has serial settings.\r\n";
        text += format(L"Baud rate: %d\r\n", serial->baudRate);
        text += format(L"Stop: %d\r\n", serial->stopBits);
        text += format(L"Parity: %d\r\n", serial->parity);
        text += format(L"Data: %d\r\n", serial->dataBits);
        text += format(L"Port: %s\r\n", serial->portName.c_str());
    }
    // The optional parts are tested one after the other, not as alternatives, so a feature that
    // offers several of them gets a block for each.
    if (auto poller = feature.poller()) {
        text += L"Feature is poller.\r\n";
        text += format(L"Polling time: %d\r\n", poller->pollingTime);
        text += format(L"Polling is %s\r\n", poller->pollingEnabled ? L"enabled" : L"disabled");
    }
    if (auto memory = feature.memoryAccessor()) {
        text += L"Feature is memory accessor.\r\n";
        text += format(L"Start memory: %d\r\n", memory->startMemory);
        text += format(L"End memory: %d\r\n", memory->endMemory);
    }
    return text;
}

// Appends as it reads, so that a failure keeps what was read before it.
void appendComponent(std::wstring& text, ComponentView& component)
{
    const std::wstring id = component.instanceId();
    text += format(L"\r\n== Electronic component %s info\r\n", id.c_str());
    text += L"Electronic component properties\r\n" + propertiesText(component.properties());
    const auto features = component.features();
    // %d takes an int from the argument list, and size_t is wider than that on 64-bit builds,
    // hence the cast.
    text += format(L"\r\nNumber of features: %d\r\n", static_cast<int>(features.size()));
    // The text of a feature is added only when featureText returns, so a failure inside it drops
    // that feature's lines and keeps those of the features before it.
    for (const auto& feature : features)
        text += featureText(*feature) + L"\r\n\r\n";
    text += format(L"== End of electronic component %s info\r\n", id.c_str());
}

void appendProject(std::wstring& text, ProjectView& project)
{
    const std::wstring uid = project.instanceUid();
    text += format(L"Project %s\r\n", uid.c_str());
    text += project.isConnected() ? L"Project is connected\r\n" : L"Project is not connected\r\n";
    text += L"Project properties\r\n" + propertiesText(project.properties());
    const auto components = project.components();
    text += format(L"Number of electronic components: %d\r\n", static_cast<int>(components.size()));
    for (const auto& component : components)
        appendComponent(text, *component);
    // This closing line appears only when all components could be read; after a failure the
    // failure line follows the partial text instead.
    text += format(L"== End of project %s info\r\n", uid.c_str());
}

// The reason of the exception being handled.
std::wstring currentFailure()
{
    // Rethrows the exception in flight to sort it by type. It must be called from within a catch
    // block, since a bare throw with no exception being handled ends the process.
    try {
        throw;
    } catch (const _com_error& error) {
        return static_cast<const wchar_t*>(kcl::ComException(error, L"").message());
    } catch (const kcl::Exception& failure) {
        // Held in a local so that the pointer stays valid through both the test and the copy.
        const _bstr_t message = failure.message();
        return static_cast<const wchar_t*>(message) ? static_cast<const wchar_t*>(message) : L"";
    } catch (const std::exception& failure) {
        return static_cast<const wchar_t*>(_bstr_t(failure.what()));
    } catch (...) {
        return static_cast<const wchar_t*>(kcl::Exception().message());
    }
}

std::wstring failureLine()
{
    return L"Cannot read the object model: " + currentFailure() + L"\r\n";
}

} // namespace

std::wstring propertiesText(const PropertyList& properties)
{
    std::wstring text = format(L"Number of properties: %d\r\n", static_cast<int>(properties.size()));
    for (const auto& [name, value] : properties)
        text += propertyLine(name, value);
    return text;
}

std::wstring projectText(ProjectView& project)
{
    std::wstring text;
    appendProject(text, project);
    return text;
}

std::wstring infoText(ObjectModelView& model)
{
    // Declared outside the try block, so the catch adds the failure line to whatever was read
    // before the exception.
    std::wstring text;
    try {
        const auto projects = model.projects();
        text = format(L"Number of projects: %d\r\n\r\n", static_cast<int>(projects.size()));
        for (const auto& project : projects)
            appendProject(text, *project);
    } catch (...) {
        text += failureLine();
    }
    return text;
}

std::wstring infoText(const std::function<std::unique_ptr<ObjectModelView>()>& source)
{
    std::unique_ptr<ObjectModelView> model;
    try {
        model = source();
        // A null reader is treated like a failed one: the throw lands in the handler just below
        // and gives the failure line with the text of a default exception.
        if (!model)
            throw kcl::Exception();
    } catch (...) {
        return failureLine();
    }
    // Outside the try block because the other overload catches its own read failures; the model
    // lives until that call has returned its text.
    return infoText(*model);
}

} // namespace CKavrel::info
