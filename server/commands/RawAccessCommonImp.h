// The base of the commands that drive the board's raw byte channel besides the user messenger:
// the stream or I2C feature whose uid stands in the messenger's "Raw". Connect finds the channel
// (and, for a stream, the component's connected "In" stream, whose line settings a command may
// change); a join reaches the messenger and the raw channel, after the previous holder completed.
//
//   class ATL_NO_VTABLE CThing : public CComObjectRootEx<CComMultiThreadModel>,
//                                public CMultiDispatch<CThing, RawAccessCommonImp>, ... {
//       void execute(...) override; // rawStream(), rawI2C(), inputStream()
//   };
#pragma once

#include "GenericCommandFeatureDefImp.h"

#include <ztk/crit_sect.h>

namespace CKavrel {

class ATL_NO_VTABLE RawAccessCommonImp : public GenericCommandFeatureDefImp, public IKV_Resource {
public:
    RawAccessCommonImp();
    ~RawAccessCommonImp() override;

    // Runs every step again when connected, refreshing the references.
    STDMETHODIMP Connect() override;
    STDMETHODIMP Disconnect() override;

    STDMETHODIMP JoinTransaction(IKV_Transaction* transaction) override;

protected:
    // The channels found at Connect (all empty when not connected), as counted copies, so a
    // run keeps them alive while Disconnect runs on another thread.
    struct Channels {
        IKV_StreamPtr rawStream;
        IKV_I2CPtr rawI2C;
        IKV_StreamPtr inputStream;
    };
    Channels channels();

private:
    Channels findChannels();
    void store(Channels found);

    ztk::crit_sect m_resourceLock;
    ATL::CComPtr<IKV_Transaction> m_holder; // guarded by m_resourceLock
    Channels m_channels;                    // guarded by the feature lock
};

} // namespace CKavrel

#define RAW_ACCESS_COMMAND_COM_MAP_ENTRIES() GENERIC_COMMAND_COM_MAP_ENTRIES()
#define RAW_ACCESS_COMMAND_DISPATCH_ENTRIES() GENERIC_COMMAND_DISPATCH_ENTRIES()
