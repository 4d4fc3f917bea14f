// The FTDI D2XX library's entry points that the serial plug-in uses. They are exported by
// ordinal only (FTD2XX.def): importers bind them by number.
#pragma once

#include <windows.h>

#if defined(FTD2XX_BUILDING)
#define FTD2XX_API extern "C"   // FTD2XX.def exports them
#else
#define FTD2XX_API extern "C" __declspec(dllimport)
#endif

typedef void* FT_HANDLE;
typedef ULONG FT_STATUS;

enum : FT_STATUS {
    FT_OK = 0,
    FT_INVALID_HANDLE = 1,
    FT_DEVICE_NOT_FOUND = 2,
    FT_DEVICE_NOT_OPENED = 3,
    FT_INVALID_PARAMETER = 6,
};

// Flag of FT_W32_CreateFile: the name is the adapter's serial number.
constexpr DWORD FT_OPEN_BY_SERIAL_NUMBER = 1;

// The leading part of the EEPROM program data: the signatures select the layout version; the
// caller provides the text buffers. The reserved tail leaves room for the fields of later
// layouts, which a library may write too.
struct FT_PROGRAM_DATA {
    DWORD Signature1;
    DWORD Signature2;
    DWORD Version;
    WORD VendorId;
    WORD ProductId;
    char* Manufacturer;
    char* ManufacturerId;
    char* Description;
    char* SerialNumber;
    BYTE Reserved[512];
};

FTD2XX_API FT_STATUS WINAPI FT_CreateDeviceInfoList(LPDWORD count);
FTD2XX_API FT_STATUS WINAPI FT_Open(int index, FT_HANDLE* handle);
FTD2XX_API FT_STATUS WINAPI FT_Close(FT_HANDLE handle);
FTD2XX_API FT_STATUS WINAPI FT_EE_Read(FT_HANDLE handle, FT_PROGRAM_DATA* data);

// Win32-style access to an adapter as a serial port.
FTD2XX_API FT_HANDLE WINAPI FT_W32_CreateFile(LPCSTR name, DWORD access, DWORD share,
                                              LPSECURITY_ATTRIBUTES security, DWORD creation,
                                              DWORD flags, HANDLE templateFile);
FTD2XX_API BOOL WINAPI FT_W32_CloseHandle(FT_HANDLE handle);
FTD2XX_API BOOL WINAPI FT_W32_ReadFile(FT_HANDLE handle, LPVOID buffer, DWORD count,
                                       LPDWORD transferred, LPOVERLAPPED overlapped);
FTD2XX_API BOOL WINAPI FT_W32_WriteFile(FT_HANDLE handle, LPCVOID buffer, DWORD count,
                                        LPDWORD transferred, LPOVERLAPPED overlapped);
FTD2XX_API BOOL WINAPI FT_W32_GetOverlappedResult(FT_HANDLE handle, LPOVERLAPPED overlapped,
                                                  LPDWORD transferred, BOOL wait);
FTD2XX_API BOOL WINAPI FT_W32_ClearCommError(FT_HANDLE handle, LPDWORD errors, LPCOMSTAT status);
FTD2XX_API BOOL WINAPI FT_W32_GetCommState(FT_HANDLE handle, LPDCB dcb);
FTD2XX_API BOOL WINAPI FT_W32_GetCommTimeouts(FT_HANDLE handle, LPCOMMTIMEOUTS timeouts);
FTD2XX_API DWORD WINAPI FT_W32_GetLastError(FT_HANDLE handle);
FTD2XX_API BOOL WINAPI FT_W32_PurgeComm(FT_HANDLE handle, DWORD flags);
FTD2XX_API BOOL WINAPI FT_W32_SetCommMask(FT_HANDLE handle, DWORD mask);
FTD2XX_API BOOL WINAPI FT_W32_SetCommState(FT_HANDLE handle, LPDCB dcb);
FTD2XX_API BOOL WINAPI FT_W32_SetCommTimeouts(FT_HANDLE handle, LPCOMMTIMEOUTS timeouts);
FTD2XX_API BOOL WINAPI FT_W32_CancelIo(FT_HANDLE handle);
