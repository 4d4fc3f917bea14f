// The base of every command (IKV_Command): its input and output descriptions, the check of the
// arguments and results against them, and the run of the class's own work (`execute`) under
// the command's lock, again at once on a time-out while attempts are left.
//
//   class ATL_NO_VTABLE CThing : ..., public CMultiDispatch<CThing, FeatureImp, CommandImp> {
//       HRESULT FinalConstruct();     // describes its parameters, sets its attempt count
//       void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;
//   };
#pragma once

#include "CKavrel7.h"
#include "ServerPointers.h"

#include <ztk/crit_sect.h>

#include <atlcom.h>

#include <exception>
#include <initializer_list>

#include <vector>

namespace CKavrel {

// The fields of one description, as a command class fills them.
struct ValueDescriptionFields {
    const wchar_t* name = L"";
    long type = 1; // 1 integer, 2 real, 3 text, 4 database object, 5 object, 6 any value
    double minValue = 0.0;
    double maxValue = 0.0;
    bool isArray = false;
    bool isOptional = false;
    bool isRepeatable = false;
    bool allowEmpty = false;
};

class ATL_NO_VTABLE CommandImp : public IKV_Command {
public:
    using Descriptions = std::vector<IKV_ValueDescriptionPtr>;

    CommandImp();
    virtual ~CommandImp();
    CommandImp(const CommandImp&) = delete;
    CommandImp& operator=(const CommandImp&) = delete;

    STDMETHODIMP GetInputDescriptions(SAFEARRAY** descriptions) override;
    STDMETHODIMP SetInputDescriptions(SAFEARRAY* descriptions) override;
    STDMETHODIMP GetOutputDescriptions(SAFEARRAY** descriptions) override;
    STDMETHODIMP SetOutputDescriptions(SAFEARRAY* descriptions) override;
    STDMETHODIMP Execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;
    STDMETHODIMP GetResultText(SAFEARRAY* results, LONG lineWidth, LONG indent, BSTR* text) override;

    // The command's own work: stores a new results array and throws on failure. The base has
    // none: "Command is not implemented".
    virtual void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results);

    // How often one Execute may run `execute`, and whether it checks arguments and results.
    long attemptCount() const { return m_attempts; }
    bool argumentCheck() const { return m_argumentCheck; }

protected:
    // The descriptions made in process and set through SetInputDescriptions and
    // SetOutputDescriptions, as a class does while it is built.
    void describe(std::initializer_list<ValueDescriptionFields> inputs,
                  std::initializer_list<ValueDescriptionFields> outputs);
    void setAttemptCount(long count) { m_attempts = count; }
    void setArgumentCheck(bool on) { m_argumentCheck = on; }
    const Descriptions& inputDescriptions() const { return m_inputs; }
    const Descriptions& outputDescriptions() const { return m_outputs; }
    // The lock held for one Execute; a feature's Connect takes it so it never overlaps a run.
    ztk::crit_sect& executeLock() { return m_lock; }

private:
    HRESULT setDescriptions(SAFEARRAY* descriptions, Descriptions& list);
    HRESULT getDescriptions(SAFEARRAY** descriptions, const Descriptions& list);
    void runAttempts(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results);

    Descriptions m_inputs;
    Descriptions m_outputs;
    long m_attempts = 3;
    bool m_argumentCheck = true;
    ztk::crit_sect m_lock;
};

// A new description object of the core (made in process) with the fields.
IKV_ValueDescriptionPtr createValueDescription(const ValueDescriptionFields& fields);

// The HRESULT of a failure an attempt may end with; S_OK for one of no known kind.
HRESULT failureCode(std::exception_ptr failure) noexcept;

} // namespace CKavrel
