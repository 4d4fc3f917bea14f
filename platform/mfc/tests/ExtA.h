#pragma once

// Test extension DLL A: a creatable class, strings, and a small table of ids requested by name
// (standing in for the framework's id registry) that it fills while it loads.
#include <afxext.h>

#ifdef MFC_TEST_EXT_A_BUILDING
#define EXT_A_API __declspec(dllexport)
#else
#define EXT_A_API __declspec(dllimport)
#endif

class EXT_A_API CExtAObject : public CObject
{
    DECLARE_DYNCREATE(CExtAObject)
public:
    int m_nValue = 42;
};

// The id of a name: the same name gives the same id in every module of the process.
extern "C" EXT_A_API UINT ExtARequestId(const char* name);

// Requested by name while A loads.
extern "C" EXT_A_API UINT MID_TEST_FIRE;
