// The exception classes of the core server and the fixed code and text of each of their errors.
//
//   throw EProject(errors::projectConnected);                       // fixed text
//   throw EProject(errors::missingProperty, L"%s", name);           // fixed text + detail
//
// An error text is typed by its class, so a text can only be thrown by the class it belongs to.
#pragma once

#include <kcl/Exception.h>

#include <cstdarg>

namespace CKavrel {

// Each tag is only declared and serves to make a separate class: a handler for EProject does not
// catch an EThread, while one for kcl::Exception catches both. The template adds no data members,
// so code and text stay readable through a base reference.
template <class Tag>
class ServerError : public kcl::Exception {
public:
    // Holds a pointer to the text, not a copy, so the text must outlive the constant; the string
    // literals below do. The code alone does not identify an error, because several entries share
    // one.
    struct Text {
        // Must be a failure code (top bit set). comOperation hands the exception's code on as the
        // result of the COM call, so a success code would tell the client that the call worked.
        HRESULT code;
        const wchar_t* text;
    };

    explicit ServerError(const Text& error) : kcl::Exception(error.text, error.code) {}
    // The printf-style detail (at most 2047 characters) follows the fixed text directly.
    ServerError(const Text& error, const wchar_t* format, ...);
};

// The fixed text followed directly by the formatted detail, cut to 2047 characters.
_bstr_t appendDetail(const wchar_t* text, const wchar_t* format, va_list args);

// The base has to be constructed before the body can read the variable arguments, so the body
// builds the full message and assigns it over the base part. For example, projectMissingProperty
// with L"%s" and L"BusId" gives "Missing property BusId" with code 0x80045F60.
template <class Tag>
ServerError<Tag>::ServerError(const Text& error, const wchar_t* format, ...) : kcl::Exception(L"", error.code)
{
    // The compiler does not convert the variable arguments to what the format expects: "%s" needs
    // a plain const wchar_t*, so a _bstr_t must be cast before it is passed.
    va_list args;
    va_start(args, format);
    // The cast selects the base class's assignment. The code is given again because the assignment
    // replaces the whole base part, not just the text.
    static_cast<kcl::Exception&>(*this) = kcl::Exception(appendDetail(error.text, format, args), error.code);
    va_end(args);
}

using ECKVApp = ServerError<struct ECKVAppTag>;
using ESettings = ServerError<struct ESettingsTag>;
using EParameter = ServerError<struct EParameterTag>;
using EBigInteger = ServerError<struct EBigIntegerTag>;
using EProject = ServerError<struct EProjectTag>;
using EProjectRepository = ServerError<struct EProjectRepositoryTag>;
using ETransaction = ServerError<struct ETransactionTag>;
using EThread = ServerError<struct EThreadTag>;
using EEC = ServerError<struct EECTag>;
using EActive = ServerError<struct EActiveTag>;
using EChainable = ServerError<struct EChainableTag>;
using EHolder = ServerError<struct EHolderTag>;
using EBaseConnector = ServerError<struct EBaseConnectorTag>;
using EConnector = ServerError<struct EConnectorTag>;
using PropertyImpException = ServerError<struct PropertyImpExceptionTag>;
using EProperty = ServerError<struct EPropertyTag>;
using EFeatureChain = ServerError<struct EFeatureChainTag>;

// Codes that many classes share, each with texts of their own.
inline constexpr HRESULT kTimeOutCode = static_cast<HRESULT>(0x800455F0);
// Not the code of errors::projectNotConnected, which is 0x80045F39; a test for one does not match
// the other.
inline constexpr HRESULT kNotConnectedCode = static_cast<HRESULT>(0x800455F5);
// The entries activeTransactionExpired and holderTransactionExpired repeat this value as a
// literal, so a change here must be made there too.
inline constexpr HRESULT kTransactionExpiredCode = static_cast<HRESULT>(0x80045600);
// Repeated as a literal by transactionParentInvalid, activeTransactionInvalid and
// holderTransactionInvalid.
inline constexpr HRESULT kTransactionInvalidCode = static_cast<HRESULT>(0x80045601);
// Repeated as a literal by ecPropertyNotFound, propertyImpNotFound and propertyNotFound, which
// belong to three different classes.
inline constexpr HRESULT kPropertyNotFoundCode = static_cast<HRESULT>(0x80045623);

namespace errors {

// HRESULT is a signed 32-bit type, so a literal such as 0x80045F38 does not fit it as a positive
// number. Without the cast, the braces of the entries below would reject it as a narrowing
// conversion.
constexpr HRESULT code(unsigned long value) { return static_cast<HRESULT>(value); }

// Marked "detail" where the class also (or only) builds the text with a detail.
inline constexpr ECKVApp::Text appNullArgument{code(0x80070057), L"Null argument"};
inline constexpr ECKVApp::Text appIncompatibleVersion{code(0x80045F5C), L"Incompatible version"};

// The general E_FAIL, also used by the two feature chain errors and by reportFailure when it
// cannot report; only class and text tell them apart.
inline constexpr ESettings::Text settingsRegistry{code(0x80004005), L"Cannot access the Windows registry."};

inline constexpr EParameter::Text parameterInvalidType{code(0x80045634), L"Invalid type value"};

inline constexpr EBigInteger::Text bigIntegerNotInitialized{code(0x80045A20), L"Not initialized."};

inline constexpr EProject::Text projectCannotCreateKernelObject{code(0x80045F36), L"Cannot create a new kernel object. System error."};
// No space follows the fixed text, so a detail needs a separator at the start of its own format.
inline constexpr EProject::Text projectKernelObjectAbandoned{code(0x80045F3B), L"A kernel object has been abandoned. System error."}; // detail
inline constexpr EProject::Text projectConnected{code(0x80045F38), L"The project is connected"};
inline constexpr EProject::Text projectNotConnected{code(0x80045F39), L"The project is not connected"};
inline constexpr EProject::Text projectNoPropertiesInterfaces{code(0x80045F3D), L"Electronic component does not support properties interfaces"};
// This and the next two entries share E_INVALIDARG; a client can tell which argument was null only
// from the text.
inline constexpr EProject::Text projectNullDatabaseObject{code(0x80070057), L"The database object passed as parameter is null"};
inline constexpr EProject::Text projectNullElectronicComponent{code(0x80070057), L"The electronic component passed as parameter is null"};
inline constexpr EProject::Text projectNullParameter{code(0x80070057), L"The passed parameter is null"};
inline constexpr EProject::Text projectNoComponentConnected{code(0x80045F3F), L"Cannot connect the project: no electronic component is connected to PC."};
// The trailing space separates the name that follows as the detail.
inline constexpr EProject::Text projectMissingProperty{code(0x80045F60), L"Missing property "};                // detail
inline constexpr EProject::Text projectUnrecognizedCreationString{code(0x80045F66), L"Unrecognized creation string"}; // detail
// The same code as repositoryComponentNotFound, under another class and text.
inline constexpr EProject::Text projectComponentNotFound{code(0x80045F62), L"Electronic component not found"}; // detail
inline constexpr EProject::Text projectDetailOnly{code(0x80045F75), L""};                                   // detail

// E_POINTER, whereas repositoryNullParameter below carries E_INVALIDARG; code that tests the
// HRESULT has to treat them as two cases.
inline constexpr EProjectRepository::Text repositoryInvalidParameter{code(0x80004003), L"Invalid parameter"};
inline constexpr EProjectRepository::Text repositoryContentCorrupted{code(0x80045F57), L"The project content is corrupted"}; // both
inline constexpr EProjectRepository::Text repositoryUserContentCorrupted{code(0x80045F63), L"The project user content is corrupted"}; // detail
inline constexpr EProjectRepository::Text repositoryConnectPreferencesCorrupted{code(0x80045F5E), L"The project connect preferences content is corrupted"};
inline constexpr EProjectRepository::Text repositoryUnknownVersion{code(0x80045F58), L"Unknown project version"}; // both
inline constexpr EProjectRepository::Text repositoryMissingDatabaseObjectUid{code(0x80045F59), L"Failed to load an electronic component because of missing database object uid"};
inline constexpr EProjectRepository::Text repositoryMissingInstanceUid{code(0x80045F61), L"Failed to load an electronic component because of missing instance uid"};
inline constexpr EProjectRepository::Text repositoryNullParameter{code(0x80070057), L"Null parameter encountered"};
inline constexpr EProjectRepository::Text repositoryComponentNotFound{code(0x80045F62), L"Cannot find an electronic component"}; // detail
inline constexpr EProjectRepository::Text repositoryProjectNotFound{code(0x80045F68), L"Project not found"};                      // detail

inline constexpr ETransaction::Text transactionDisposed{code(0x80045F69), L"Transaction has been disposed"};
inline constexpr ETransaction::Text transactionEventFailed{code(0x80045611), L"Failed to create a Win32 event"};
inline constexpr ETransaction::Text transactionNotInitialized{code(0x80045F67), L"The object is not initialized properly"};
inline constexpr ETransaction::Text transactionLifespanElapsed{code(0x80045F71), L"Cannot create a new transaction because the lifespan has elapsed"};
// Shares its code with the invalid-transaction errors of EActive and EHolder, so a client sees one
// HRESULT whether the parent or the transaction itself is invalid.
inline constexpr ETransaction::Text transactionParentInvalid{code(0x80045601), L"Cannot create a new transaction because the parent transaction is invalid"};

inline constexpr EThread::Text threadCannotCreate{code(0x800456C0), L"Cannot create the thread"};
inline constexpr EThread::Text threadCannotStart{code(0x800456C1), L"Cannot start the thread"};
inline constexpr EThread::Text threadNotStarted{code(0x800456C4), L"The thread is not started"};

inline constexpr EEC::Text ecFeatureNotFound{code(0x80045F30), L"Feature not found"}; // detail
inline constexpr EEC::Text ecFeatureNoPropertiesInterfaces{code(0x80045F3C), L"Feature does not support properties interfaces"};
inline constexpr EEC::Text ecPropertyNotFound{code(0x80045623), L"Property noty found"}; // detail
inline constexpr EEC::Text ecDuplicatedFeature{code(0x80045F3E), L"Duplicated feature UID"}; // detail

inline constexpr EActive::Text activeNullParameter{code(0x80070057), L"The passed parameter is null"}; // detail
inline constexpr EActive::Text activeTransactionInvalid{code(0x80045601), L"Transaction is invalid"};
inline constexpr EActive::Text activeTransactionExpired{code(0x80045600), L"Transaction has expired"}; // detail

inline constexpr EChainable::Text chainableNoInnerStream{code(0x800455F8), L"No inner stream"};

inline constexpr EHolder::Text holderTransactionInvalid{code(0x80045601), L"Transaction is invalid"};
inline constexpr EHolder::Text holderTransactionExpired{code(0x80045600), L"Transaction has expired"};

inline constexpr EBaseConnector::Text connectorMissing{code(0x80045F72), L"Invalid call on a missing connector"};
inline constexpr EConnector::Text connectorBusIdNotSet{code(0x80045F31), L"Cannot connect: BusId not set"};

inline constexpr PropertyImpException::Text propertyImpNotFound{code(0x80045623), L"Property not found"};    // detail
inline constexpr PropertyImpException::Text propertyImpReadOnly{code(0x80045624), L"Property is read only"}; // detail

// The newline at the end puts the detail on a line of its own.
inline constexpr EProperty::Text propertyNotFound{code(0x80045623), L"Property not found\n"}; // detail

// Both texts of this class end where the detail continues the sentence, and both carry E_FAIL, so
// a handler can tell them apart only by the text.
inline constexpr EFeatureChain::Text featureChainNotConnector{code(0x80004005), L"The physical connector is not a connector: "}; // detail
inline constexpr EFeatureChain::Text featureChainCircular{code(0x80004005), L"The feature dependencies form a circle at "};      // detail

} // namespace errors

} // namespace CKavrel
