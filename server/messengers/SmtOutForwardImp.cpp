/*
 * Wraps each SMT request in a forwarding header and sends it through the component's own connected
 * SMT "In" feature, found at Connect and kept in m_inner. The route in that header lives in
 * m_route and is mirrored in the "Route" property: construction and SaveToProperties write it out,
 * LoadFromProperties reads it back. Send and JoinTransaction run without the feature lock, so they
 * first copy m_inner into a local reference.
 */
#include "SmtOutForwardImp.h"

#include "ChainLinks.h"
#include "ComOperation.h"
#include "LinkErrors.h"

#include <kcl/Conversions.h>
#include <kcl/VariantArray.h>
#include <ztk/single_lock.h>

#include <memory>
#include <string>

namespace CKavrel {
namespace {

using Array = std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer>;

// The type tag and the union member written must agree, because a reader of the VARIANT picks the
// member by the tag.
void setElement(VARIANT& element, VARTYPE type, unsigned long value)
{
    V_VT(&element) = type;
    if (type == VT_UI4)
        V_UI4(&element) = value;
    else
        V_I4(&element) = static_cast<long>(value);
}

} // namespace

HRESULT SmtOutForwardImp::FinalConstruct()
{
    return comOperation(CLSID_SmtOutForward, [&] { saveRoute(); });
}

// Called at construction too, so a new feature shows its initial route as the text "0".
void SmtOutForwardImp::saveRoute()
{
    chain::setPropertyText(this, L"Route", std::to_wstring(m_route.load()).c_str());
}

STDMETHODIMP SmtOutForwardImp::Connect()
{
    return comOperation(CLSID_SmtOutForward, [&] {
        if (connected())
            return;
        ztk::single_lock lock(featureLock(), true);
        IKV_ElectronicComponent* owner = component();
        if (!owner)
            _com_issue_error(E_POINTER);
        const IKV_ElectronicComponentFeaturePtr in = chain::findFeature(
            owner, {L"ProtocolDirection", L"In", L"FeatureType", L"SMT", L"Connected", L"true"});
        if (!in || !chain::isConnected(in))
            throw ESmtOutForwardImp(errors::smtOutInnerNotConnected);
        m_inner.set(chain::innerInterface<IKV_SMTPtr>(in));
        setConnected(true);
    });
}

STDMETHODIMP SmtOutForwardImp::Disconnect()
{
    return comOperation(CLSID_SmtOutForward, [&] {
        if (!connected())
            return;
        ztk::single_lock lock(featureLock(), true);
        setConnected(false);
        m_inner.clear();
    });
}

STDMETHODIMP SmtOutForwardImp::LoadFromProperties()
{
    return comOperation(CLSID_SmtOutForward, [&] {
        // The text is converted before the assignment, so a conversion that throws leaves the old
        // route in force.
        m_route = kcl::toUnsigned32(chain::textOf(chain::propertyText(this, L"Route")));
    });
}

STDMETHODIMP SmtOutForwardImp::SaveToProperties()
{
    return comOperation(CLSID_SmtOutForward, [&] { saveRoute(); });
}

STDMETHODIMP SmtOutForwardImp::Send(IKV_Transaction* transaction, long port, SAFEARRAY* request, SAFEARRAY** response)
{
    return comOperation(CLSID_SmtOutForward, [&] {
        requireArgument(response);
        const long count = chain::elementCount(request);
        // The request's elements are copied behind kForwardHeaderSize leading slots, which are
        // filled below. The caller's array is not changed, and the copy is freed when this call
        // ends.
        const Array forwarded(chain::copyElements(request, 0, count, kForwardHeaderSize));
        VARIANT* header = static_cast<VARIANT*>(forwarded->pvData);
        // The route and port, then the header of an SMT data message: toggle 1, handle 0.
        const unsigned long port16 = static_cast<unsigned long>(port);
        // With route 2, port 0x1234 and a request of 3 elements the header is 0x41, 2, 0x12, 0x34,
        // 8, 0xFE, 0x02, 0x00. The length (3 + 5) is the one VT_UI4 element, the others are VT_I4.
        // The number of entries must stay equal to kForwardHeaderSize.
        const std::pair<VARTYPE, unsigned long> values[kForwardHeaderSize] = {
            {VT_I4, kForwardOpcode}, {VT_I4, m_route.load()}, {VT_I4, port16 >> 8}, {VT_I4, port16 & 0xFF},
            {VT_UI4, static_cast<unsigned long>(count) + 5}, {VT_I4, 0xFE}, {VT_I4, 0x02}, {VT_I4, 0x00},
        };
        for (long i = 0; i < kForwardHeaderSize; ++i)
            setElement(header[i], values[i].first, values[i].second);
        const IKV_SMTPtr inner = m_inner.get();
        if (!inner)
            _com_issue_error(E_POINTER);
        // The wrapped request uses the same port that its header names, and the inner feature
        // writes its reply straight to the caller's pointer.
        chain::check(inner->Send(transaction, port, forwarded.get(), response), inner, IID_IKV_SMT);
    });
}

STDMETHODIMP SmtOutForwardImp::JoinTransaction(IKV_Transaction* transaction)
{
    return comOperation(CLSID_SmtOutForward, [&] {
        const IKV_SMTPtr inner = m_inner.get();
        if (!inner)
            throw ESmtOutForwardImp(errors::smtOutNoInner);
        chain::joinInner(inner, transaction);
    });
}

} // namespace CKavrel
