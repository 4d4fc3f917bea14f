// Interpreting one command line: the look-up order of its first token (a command feature of the
// component, a keyword, a register access), running a command feature under a transaction of
// its own, and the one place where a failure is reported.
#include "ExecuteCommandTask.h"

#include "ComCalls.h"
#include "CommandText.h"
#include "CommandMutex.h"
#include "ECommandExecute.h"
#include "ResultFile.h"

#include "ztk/single_lock.h"

namespace Console {

namespace {

// reportFailure replaces this code's text with a fixed message when the line was taken as a
// register access.
constexpr HRESULT kRegisterNotFound = static_cast<HRESULT>(0x80045F50);

bool isPropertyKeyword(const std::string& keyword)
{
    return keyword == "SETPROPERTY" || keyword == "ADDPROPERTY" || keyword == "GETPROPERTY" ||
           keyword == "GETALLPROPERTIES";
}

// The component's connected command feature of that name; null when it has none.
IKV_ElectronicComponentFeaturePtr commandFeature(const IKV_ElectronicComponentPtr& component, const std::string& name)
{
    const _bstr_t wanted(name.c_str());
    // The filter is a flat list of name and value pairs. The named _bstr_t keeps the wide text
    // alive while the array is built.
    const SafeArrayHolder filter =
        textArray({L"Name", static_cast<const wchar_t*>(wanted), L"FeatureType", L"Command", L"Connected", L"true"});
    IKV_ElectronicComponentFeaturePtr feature;
    checkCall(component->FindFeature(filter.get(), &feature), component, IID_IKV_ElectronicComponent);
    return feature;
}

IKV_ProjectPtr projectOf(const IKV_ElectronicComponentPtr& component)
{
    // Constructing from another interface pointer runs QueryInterface, so a component without
    // IKV_ProjectObject leaves this null.
    const IKV_ProjectObjectPtr object(component);
    if (!object)
        _com_issue_error(E_NOINTERFACE);
    IKV_ProjectPtr project;
    checkCall(object->get_Project(&project), object, IID_IKV_ProjectObject);
    return project;
}

// A null project or a failed call counts as not connected.
bool isConnected(const IKV_ProjectPtr& project)
{
    VARIANT_BOOL connected = VARIANT_FALSE;
    return project && SUCCEEDED(project->IsConnected(&connected)) && connected != VARIANT_FALSE;
}

} // namespace

void ExecuteCommandTask::executeCommand(const IKV_ElectronicComponentPtr& component)
{
    if (!component) {
        // The one failure nothing else shows: the view has no component to run lines on.
        const ECommandExecute failure(ECommandExecute::noValidComponent);
        output(ansiText(failure.message()) + "\r\n");
        throw failure;
    }
    // Stays locked to the end of the function, so the failure report below is also written before
    // another line can start.
    const ztk::single_lock serialised(commandMutex(), true);
    CommandParser line(m_commandText);
    if (line.empty())
        return;
    if (!withView([&](CommandView& view) { m_lineWidth = view.lineWidth(); }))
        return;
    // Copied now because a register access rewrites the tokens, and the report should begin with
    // the word that was entered.
    const std::string firstToken = line.tokens().front().text;
    const bool connected = isConnected(projectOf(component));
    bool registerAccess = false;
    try {
        interpretLine(line, component, registerAccess);
    } catch (const BatchFailure&) {
        // A BatchFailure passes on without reportFailure, so this level adds no message.
        endTransaction(true);
        throw;
    } catch (...) {
        endTransaction(true);
        // Has to be called inside this handler, since reportFailure rethrows the current exception
        // to find its type.
        reportFailure(firstToken, registerAccess, connected);
        throw;
    }
}

// A component's own feature named Echo hides the keyword of that name, while :SETPROPERTY skips
// the feature look-up and still reaches the property keyword.
void ExecuteCommandTask::interpretLine(CommandParser& line, const IKV_ElectronicComponentPtr& component,
                                       bool& registerAccess)
{
    std::vector<CommandParser::Token>& tokens = line.tokens();
    std::string keyword = upperCase(tokens.front().text);
    // ":" takes the property keywords only, never a command feature.
    if (!keyword.empty() && keyword.front() == ':') {
        keyword.erase(0, 1);
        if (!isPropertyKeyword(keyword))
            throw ECommandExecute(ECommandExecute::commandNotFound);
    } else if (const IKV_ElectronicComponentFeaturePtr feature = commandFeature(component, tokens.front().text)) {
        runCommandFeature(feature, line, component);
        return;
    }
    if (keyword == "BATCH")
        return runBatch(line, component);
    if (keyword == "ECHO")
        return echo(line);
    if (keyword == "SETPROPERTY" || keyword == "ADDPROPERTY")
        return setProperty(line, component);
    if (keyword == "GETPROPERTY")
        return getProperty(line, component);
    if (keyword == "GETALLPROPERTIES")
        return getAllProperties(line, component);

    // Set before anything in this branch can throw, so that reportFailure knows the line got this
    // far.
    registerAccess = true;
    // The raw line is split rather than the tokens, as blanks around the sign are optional: both
    // R1=5 and R1 = 5 give RegisterWrite with the parameters R1 and 5. Only the first sign splits.
    const size_t equals = m_commandText.find('=');
    IKV_ElectronicComponentFeaturePtr feature;
    if (equals != std::string::npos) {
        feature = commandFeature(component, "RegisterWrite");
        if (!feature)
            throw ECommandExecute(ECommandExecute::commandNotFound);
        tokens = {{"RegisterWrite", CommandParser::CommandName},
                  {trimmed(m_commandText.substr(0, equals)), CommandParser::Parameter},
                  {trimmed(m_commandText.substr(equals + 1)), CommandParser::Parameter}};
    } else {
        // A read is a lone word: R1 becomes RegisterRead with parameter R1, while R1 R2 ends as
        // command not found.
        if (tokens.size() != 1)
            throw ECommandExecute(ECommandExecute::commandNotFound);
        feature = commandFeature(component, "RegisterRead");
        if (!feature)
            throw ECommandExecute(ECommandExecute::commandNotFound);
        // The parser marked the word as CommandName, and runCommandFeature passes on Parameter
        // tokens only, so the kind changes before the new name goes in front.
        tokens.front().kind = CommandParser::Parameter;
        tokens.insert(tokens.begin(), {"RegisterRead", CommandParser::CommandName});
    }
    runCommandFeature(feature, line, component);
}

// Converts the parameters before creating a transaction, so a bad parameter fails without one.
// Failures throw and leave ending the transaction to executeCommand.
void ExecuteCommandTask::runCommandFeature(const IKV_ElectronicComponentFeaturePtr& feature, const CommandParser& line,
                                           const IKV_ElectronicComponentPtr& component)
{
    const IKV_CommandPtr command(feature);
    if (!command)
        _com_issue_error(E_NOINTERFACE);
    std::vector<_bstr_t> texts;
    const CommandParser::Token* outputFile = nullptr;
    for (const CommandParser::Token& token : line.tokens()) {
        // The command name is left out, and the first output file wins; further ones are ignored.
        if (token.kind == CommandParser::Parameter)
            texts.emplace_back(token.text.c_str());
        else if (token.kind == CommandParser::OutputFile && !outputFile)
            outputFile = &token;
    }
    const SafeArrayHolder parameters = textArray(texts);
    IKV_ParameterConvertorPtr convertor;
    checkCall(convertor.CreateInstance(L"CKavrelHelper7.ParameterConvertor"), nullptr, IID_IKV_ParameterConvertor);
    SAFEARRAY* converted = nullptr;
    checkCall(convertor->ConvertParameters(command, parameters.get(), &converted), convertor, IID_IKV_ParameterConvertor);
    const SafeArrayHolder convertedHeld(converted);

    const IKV_TransactionManagerPtr transactions(projectOf(component));
    if (!transactions)
        _com_issue_error(E_NOINTERFACE);
    IKV_TransactionPtr transaction;
    checkCall(transactions->CreateTransaction(kTransactionLifespan, &transaction), transactions,
              IID_IKV_TransactionManager);
    // Registered before the join and the execution, so executeCommand can end it if either fails.
    holdTransaction(transaction);
    const IKV_ResourcePtr resource(command);
    if (!resource)
        _com_issue_error(E_NOINTERFACE);
    checkCall(resource->JoinTransaction(transaction), resource, IID_IKV_Resource);
    SAFEARRAY* results = nullptr;
    checkCall(command->Execute(transaction, converted, &results), command, IID_IKV_Command);
    const SafeArrayHolder resultsHeld(results);
    // Success passes false where executeCommand's handlers pass true. The results are formatted
    // after this, so a failure there comes when the transaction has already ended.
    endTransaction(false);

    if (outputFile) {
        output(formatCommandResult(results, fullPath(trimmed(outputFile->text)), command));
        return;
    }
    BSTR text = nullptr;
    checkCall(command->GetResultText(results, m_lineWidth, 0, &text), command, IID_IKV_Command);
    // The false makes _bstr_t take over the BSTR without a copy and free it.
    output(ansiText(_bstr_t(text, false)));
}

void ExecuteCommandTask::reportFailure(const std::string& firstToken, bool registerAccess, bool connected)
{
    std::string message;
    try {
        // Rethrows the exception being handled so the handlers below can sort it by type; with
        // none active, this would terminate the program.
        throw;
    } catch (const kcl::Exception& failure) {
        message = firstToken + ": " + ansiText(failure.message()) + "\r\n";
    } catch (const std::exception& failure) {
        message = firstToken + ": " + failure.what() + "\r\n";
    } catch (const _com_error& failure) {
        // The same code from an ordinary command feature keeps its own description.
        if (registerAccess && failure.Error() == kRegisterNotFound) {
            message = "No command or register with this name is found.\r\n";
        } else {
            const _bstr_t description = failure.Description();
            message = firstToken + ": " +
                      (description.length() > 0 ? ansiText(description) : std::string(failure.ErrorMessage())) + "\r\n";
        }
    } catch (...) {
        message = firstToken + ": on error. \r\n";
    }
    if (!connected)
        output("The project is not connected!\n");
    output(message);
}

std::string ExecuteCommandTask::fullPath(const std::string& name) const
{
    const bool absolute = (!name.empty() && (name[0] == '\\' || name[0] == '/')) || (name.size() > 1 && name[1] == ':');
    const std::string given =
        absolute || m_batchFolders.empty() ? name : m_batchFolders.back() + "\\" + name;
    char full[MAX_PATH];
    // GetFullPathNameA returns 0 on failure and the needed size when the buffer is too small, so
    // both ends are checked. An empty name is refused without asking.
    const DWORD length = name.empty() ? 0 : GetFullPathNameA(given.c_str(), MAX_PATH, full, nullptr);
    if (length == 0 || length >= MAX_PATH)
        throw ECommandExecute(_bstr_t(("Invalid file name: " + name).c_str()));
    return std::string(full, length);
}

} // namespace Console
