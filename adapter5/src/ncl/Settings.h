// A hierarchical store of named text values, and reading one with a default.
#pragma once

#include "ncl/Base.h"

#include <cstdint>
#include <string>

namespace ncl {

class Settings : public AbstractBaseClass {
public:
    // A child store owned by this one; it lives as long as this object.
    virtual Settings& subSettings(const std::string& name) = 0;
    virtual void flush() {}
    virtual std::string getString(const std::string& name) = 0;
    virtual void setString(const std::string& name, const std::string& value) = 0;
    // atoi of the text.
    virtual std::int32_t getInteger(const std::string& name);
    virtual void setInteger(const std::string& name, std::int32_t value);
    virtual bool getBoolean(const std::string& name);
    virtual void setBoolean(const std::string& name, bool value);
    virtual void removeValue(const std::string& name) = 0;
};

// The value, or the default when it is missing or its default is asked for (not stored).
std::string getStringOr(Settings& settings, const std::string& name, const std::string& defaultValue);

} // namespace ncl
