#pragma once

#include "FrameCommon/FrameCommonExport.h"
#include "kcl/Exception.h"

namespace FrameCommon {

// A command that cannot be listed or run; code 2.
class FRAMECOMMON_API ECommand : public kcl::Exception {
public:
    static constexpr HRESULT Code = 2;
    explicit ECommand(const _bstr_t& message);
    ECommand(const ECommand& other) = default;
    ~ECommand() override;
};

// A project operation that did not happen; code 3.
class FRAMECOMMON_API EProject : public kcl::Exception {
public:
    static constexpr HRESULT Code = 3;
    explicit EProject(const _bstr_t& message);
    EProject(const EProject& other) = default;
    ~EProject() override;
};

} // namespace FrameCommon
