/*
 * Creates plug-in streams and reads a board's device id over a stream of its own. The id read gets
 * a stream from CreateFromCache, joins it to the caller's transaction, writes the request and
 * reads the reply in two parts, the first byte giving the length of the rest. A failing HRESULT of
 * an inner COM call is raised again as a _com_error, so that comOperation can return it to the
 * caller.
 */
#include "StreamFactoryImp.h"

#include "DeviceIdReply.h"
#include "PluginStreamImp.h"

#include <kcl/VariantArray.h>

#include <memory>

namespace CKavrel {
namespace {

using ArrayHolder = std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer>;

std::vector<unsigned char> readBytes(IKV_Stream* stream, IKV_Transaction* transaction, long count)
{
    SAFEARRAY* data = nullptr;
    const HRESULT hr = stream->Read(transaction, 200, count, &data);
    if (FAILED(hr))
        _com_issue_errorex(hr, stream, IID_IKV_Stream);
    const ArrayHolder owned(data);
    return messageBytes(data);
}

} // namespace

STDMETHODIMP StreamFactoryImp::Create(IKV_QueryProperty* source, IKV_Stream** stream)
{
    return comOperation(IID_IKV_StreamFactory, [&] {
        createObject<PluginStreamImp>(source, stream, L"Could not create a plugin stream object.");
    });
}

STDMETHODIMP StreamFactoryImp::CreateFromCache(IKV_Stream** stream)
{
    return comOperation(IID_IKV_StreamFactory, [&] {
        createFromCache<PluginStreamImp>(stream, L"Could not create a plugin stream object.");
    });
}

STDMETHODIMP StreamFactoryImp::ReadDeviceId(IKV_Transaction* transaction, long address, BSTR* id)
{
    return comOperation(IID_IKV_DeviceID, [&] {
        requireArgument(transaction);
        requireArgument(id);
        requireDeviceIdAddress(address);
        checkTransaction(transaction);
        IKV_StreamPtr stream;
        HRESULT hr = CreateFromCache(&stream);
        if (FAILED(hr))
            _com_issue_errorex(hr, static_cast<IKV_StreamFactory2*>(this), IID_IKV_StreamFactory2);
        const IKV_ResourcePtr resource(stream);
        if (!resource)
            _com_issue_error(E_NOINTERFACE);
        // The stream is a resource apart from the factory, so the factory's own joining does not
        // admit the stream's transfers; without this step the Write below would be refused.
        hr = resource->JoinTransaction(transaction);
        if (FAILED(hr))
            _com_issue_errorex(hr, resource, IID_IKV_Resource);
        const ArrayHolder request(integerMessage(streamDeviceIdRequest(address)));
        hr = stream->Write(transaction, 0, request.get());
        if (FAILED(hr))
            _com_issue_errorex(hr, stream, IID_IKV_Stream);
        std::vector<unsigned char> reply = readBytes(stream, transaction, 1);
        // The first byte counts itself: a 9 means that 8 bytes are still to come. Refusing values
        // up to 3 also keeps the next count from being 0 or negative.
        if (reply.size() != 1 || reply[0] <= 3)
            throw EFactory(errors::factoryInvalidResponse);
        const std::vector<unsigned char> rest = readBytes(stream, transaction, reply[0] - 1);
        reply.insert(reply.end(), rest.begin(), rest.end());
        *id = streamDeviceId(reply).Detach();
    });
}

} // namespace CKavrel
