// An open registry key, closed when it goes.
#pragma once

#include <windows.h>

class ScopedKey
{
public:
    ScopedKey() = default;
    ~ScopedKey()
    {
        if (m_key)
            ::RegCloseKey(m_key);
    }
    ScopedKey(const ScopedKey&) = delete;
    ScopedKey& operator=(const ScopedKey&) = delete;
    HKEY* out() { return &m_key; }
    HKEY get() const { return m_key; }

private:
    HKEY m_key = nullptr;
};
