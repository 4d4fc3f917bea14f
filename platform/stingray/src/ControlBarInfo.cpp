#include <stingray/ControlBarInfo.h>

SECControlBarInfo::SECControlBarInfo() : m_fPctWidth(1.0f), m_dwStyle(0), m_dwExStyle(0) {}
