/*
 * Writes the bitmap selected in a DC to a 24-bit BMP file for inspection, doing nothing when
 * KV_BUILD_DIR is unset or empty and giving up silently when the file can't be opened, so test
 * results don't depend on it.
 */
#pragma once

#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

// Saves a memory DC's picture as <build>/artifacts/<name>.bmp, to be looked at.
inline void saveArtifact(HDC dc, int width, int height, const std::string& name)
{
    const char* build = std::getenv("KV_BUILD_DIR");
    if (!build || !*build)
        return;
    // Turns a slash-separated path into a Windows one: /b becomes Z:\b\artifacts.
    std::string folder = "Z:" + std::string(build) + "/artifacts";
    for (char& c : folder)
        if (c == '/')
            c = '\\';
    CreateDirectoryA(folder.c_str(), nullptr);
    BITMAPINFOHEADER header{sizeof(header), width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    // BMP rows are padded to four bytes: a width of 5 needs 15 bytes and takes 16.
    int stride = (width * 3 + 3) & ~3;
    std::vector<char> bits(static_cast<size_t>(stride) * height);
    BITMAPINFO info{};
    info.bmiHeader = header;
    GetDIBits(dc, static_cast<HBITMAP>(GetCurrentObject(dc, OBJ_BITMAP)), 0, height, bits.data(), &info,
              DIB_RGB_COLORS);
    BITMAPFILEHEADER file{0x4D42, static_cast<DWORD>(sizeof(file) + sizeof(header) + bits.size()), 0, 0,
                          sizeof(file) + sizeof(header)};
    HANDLE out = CreateFileA((folder + "\\" + name + ".bmp").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(out, &file, sizeof(file), &written, nullptr);
    WriteFile(out, &header, sizeof(header), &written, nullptr);
    WriteFile(out, bits.data(), static_cast<DWORD>(bits.size()), &written, nullptr);
    CloseHandle(out);
}
