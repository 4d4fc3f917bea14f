// Generates a large chip database in a temp folder and measures: the compile, a bare XmlLite
// pass over the same files (the floor of any compile), the compiled size, look-ups, and the
// opening of the compiled file in a new process against mapping it and touching its pages.
//   database_bench [chips] [registers per chip] [bit fields per register]
//   database_bench --open <databases.vod> <uid>   (the child that opens)
//   database_bench --touch <databases.vod>        (the child that touches the pages)
#include "vod/ContentDigest.h"
#include "vod/MappingGuard.h"
#include "vod/OpeningCheck.h"
#include "vod/ReaderCache.h"
#include "vod/TextIndex.h"
#include "vod/TimingProfile.h"
#include "vod/VodCompiler.h"
#include "vod/VodReader.h"
#include "vod/VodFormat.h"
#include "vod/VodValidation.h"
#include "vod/XmlFileList.h"
#include "vod/XmlFileReader.h"

#include "cmn/MemoryMappedFile.h"
#include "cmn/testing/TempFolder.h"

#include "GeneratedDatabase.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

double seconds()
{
    static const double frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / frequency;
}

// What every compile must do at least: read every node, name and value.
class NoHandler : public vod::XmlEventHandler {
    void onElementStart(std::wstring_view) override {}
    void onAttribute(std::wstring_view, std::wstring_view) override {}
    void onStartTagEnd() override {}
    void onText(std::wstring_view) override {}
    void onElementEnd() override {}
};

uint64_t processKernelTicks()
{
    FILETIME creation, exit, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &creation, &exit, &kernel, &user);
    return (static_cast<uint64_t>(kernel.dwHighDateTime) << 32) | kernel.dwLowDateTime;
}

// Median, minimum and maximum of per-operation times, in microseconds.
struct Spread {
    double median, minimum, maximum;
};
Spread spread(std::vector<double> perOperation)
{
    std::sort(perOperation.begin(), perOperation.end());
    return {perOperation[perOperation.size() / 2] * 1e6, perOperation.front() * 1e6, perOperation.back() * 1e6};
}

// What a new process does to open an up-to-date file: map it, check it, find one uid. Prints
// the whole time, then map, check and look-up apart (the look-up compares the blocks it reads
// with the check record).
int openChild(const std::string& path, const std::string& uid)
{
    const double start = seconds();
    cmn::MemoryMappedFile mapped;
    mapped.open(path, cmn::MemoryMappedFile::ReadOnly, 0);
    const double mappedAt = seconds();
    const std::string damage = vod::find_damage_at_opening(path, mapped.data(), mapped.size());
    const double checkedAt = seconds();
    const vod::Record record = vod::object_of_uid(mapped.data(), vod::find_string(mapped.data(), uid.c_str()));
    const double end = seconds();
    const vod::MappingGuard* guard = vod::MappingGuard::of(mapped.data());
    const size_t compared = guard ? guard->comparedBlocks() : 0;
    // What the library does besides: the staleness test, the header, the check record that
    // vouches for the file and the XML files' times from their listing against its last write.
    const double staleFrom = seconds();
    bool stale = !vod::is_valid_file(path) || !vod::has_check_record(path);
    const auto files = vod::list_xml_file_changes(path.substr(0, path.find_last_of('\\')));
    WIN32_FILE_ATTRIBUTE_DATA times;
    stale |= !GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &times);
    const uint64_t written = (static_cast<uint64_t>(times.ftLastWriteTime.dwHighDateTime) << 32) |
                             times.ftLastWriteTime.dwLowDateTime;
    for (const auto& file : files)
        stale |= file.lastChange > written;
    const double staleTest = seconds() - staleFrom;
    std::printf("%.1f %.1f %.1f %.1f %.2f %zu %zu %s\n", (end - start) * 1e3, (mappedAt - start) * 1e3,
                (checkedAt - mappedAt) * 1e3, (end - checkedAt) * 1e3, staleTest * 1e3, files.size(), compared,
                !damage.empty() ? damage.c_str() : !record ? "no record" : stale ? "stale" : "ok");
    vod::release_caches(mapped.data());
    return 0;
}

// The floor of any opening: map the file and read one byte of each page.
int touchChild(const std::string& path)
{
    const double start = seconds();
    cmn::MemoryMappedFile mapped;
    mapped.open(path, cmn::MemoryMappedFile::ReadOnly, 0);
    unsigned sum = 0;
    for (size_t at = 0; at < mapped.size(); at += 4096)
        sum += mapped.data()[at];
    std::printf("%.1f %u\n", (seconds() - start) * 1e3, sum);
    return 0;
}

// Runs this program with the arguments and returns the first figure it prints.
std::string runChild(const std::string& arguments)
{
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE read = nullptr, write = nullptr;
    CreatePipe(&read, &write, &inherit, 0);
    SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = write;
    startup.hStdError = write;
    PROCESS_INFORMATION process{};
    std::string command = "\"" + std::string(self) + "\" " + arguments;
    const BOOL started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                        &startup, &process);
    CloseHandle(write);
    std::string output;
    char buffer[256];
    DWORD got = 0;
    while (started && ReadFile(read, buffer, sizeof buffer, &got, nullptr) && got)
        output.append(buffer, got);
    CloseHandle(read);
    if (started) {
        WaitForSingleObject(process.hProcess, INFINITE);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    return output.substr(0, output.find_first_of("\r\n"));
}

// FNV-1a, 64 bits, of the compiled file: a compiler change must leave it as it was.
uint64_t digest(const uint8_t* bytes, size_t count)
{
    uint64_t hash = 0xCBF29CE484222325ull;
    for (size_t i = 0; i < count; ++i)
        hash = (hash ^ bytes[i]) * 0x100000001B3ull;
    return hash;
}

int argument(int argc, char** argv, int index, int fallback)
{
    return argc > index ? std::atoi(argv[index]) : fallback;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--open")
        return openChild(argv[2], argv[3]);
    if (argc == 3 && std::string(argv[1]) == "--touch")
        return touchChild(argv[2]);
    vod::testing::DatabaseShape shape;
    shape.chips = argument(argc, argv, 1, shape.chips);
    shape.registersPerChip = argument(argc, argv, 2, shape.registersPerChip);
    shape.fieldsPerRegister = argument(argc, argv, 3, shape.fieldsPerRegister);

    cmn::testing::TempFolder folder;
    std::vector<std::string> files;
    double start = seconds();
    for (int chip = 0; chip < shape.chips; ++chip) {
        files.push_back(folder.file("chip" + std::to_string(chip) + ".xml"));
        vod::testing::writeGeneratedChip(files.back(), chip, shape);
    }
    std::printf("generated %d chips, %d registers, %d bit fields in %.2f s\n", shape.chips,
                shape.chips * shape.registersPerChip,
                shape.chips * shape.registersPerChip * shape.fieldsPerRegister, seconds() - start);

    NoHandler none;
    start = seconds();
    uint64_t kernel = processKernelTicks();
    for (const std::string& file : files)
        vod::read_xml_file(file, none);
    const double parse = seconds() - start;
    const double parseKernel = (processKernelTicks() - kernel) / 1e7;

    const std::string output = folder.file("databases.vod");
    start = seconds();
    kernel = processKernelTicks();
    vod::xml_to_vod(files, output);
    const double compile = seconds() - start;
    const double compileKernel = (processKernelTicks() - kernel) / 1e7;

    cmn::MemoryMappedFile mapped;
    mapped.open(output, cmn::MemoryMappedFile::ReadOnly, 0);
    const uint8_t* base = mapped.data();
    start = seconds();
    const std::string damage = vod::find_damage(base, mapped.size());
    const double check = seconds() - start;
    // Look-ups as a client's: each block compared with its digest where a read first reaches it.
    vod::CheckRecord checked;
    checked.blocks = vod::block_digests(base, mapped.size());
    vod::MappingGuard::install(std::make_unique<vod::MappingGuard>(base, mapped.size(), output, checked, false));
    const uint64_t fileDigest = digest(base, mapped.size());
    start = seconds();
    const uint64_t contentDigest = vod::content_digest(base, mapped.size());
    const double digesting = seconds() - start;
    start = seconds();
    const double textTable = [&] {
        const vod::TextIndex allTexts(base);
        return seconds() - start;
    }();

    std::mt19937 random(7);
    constexpr int kBatch = 100;
    const int lookups = 200000;
    std::vector<std::string> uids;
    for (int i = 0; i < lookups; ++i)
        uids.push_back(vod::testing::generatedRegisterUid(static_cast<int>(random() % shape.chips),
                                                          static_cast<int>(random() % shape.registersPerChip)));
    size_t checksum = 0;
    // Searches by string group, as every search is until the text table pays off.
    start = seconds();
    constexpr int kGroupSearches = 1000;
    for (int i = 0; i < kGroupSearches; ++i)
        checksum += vod::find_string(base, uids[i].c_str()) & 1;
    const double groupSearch = (seconds() - start) / kGroupSearches;
    // The rest of the searches after which the reader builds its text table: the look-ups
    // below measure the table.
    for (uint32_t i = kGroupSearches; i < vod::ReaderCache::kSearchesBeforeTexts; ++i)
        checksum += vod::find_string(base, uids[i % lookups].c_str()) & 1;
    // A first pass compares the blocks of every record and text with their digests (once per
    // process); the pass after it is what look-ups cost from then on.
    start = seconds();
    for (int i = 0; i < lookups; ++i) {
        const vod::Record record = vod::object_of_uid(base, vod::find_string(base, uids[i].c_str()));
        checksum += vod::get_property_value(base, record, "Name")[0];
    }
    const double firstPass = (seconds() - start) / lookups;
    std::vector<double> byUid;
    for (int first = 0; first < lookups; first += kBatch) {
        start = seconds();
        for (int i = first; i < first + kBatch; ++i) {
            const vod::Record record = vod::object_of_uid(base, vod::find_string(base, uids[i].c_str()));
            checksum += vod::get_property_value(base, record, "Name")[0];
        }
        byUid.push_back((seconds() - start) / kBatch);
    }

    constexpr int kSearchBatch = 10;
    std::vector<double> byName;
    for (int batch = 0; batch < 200; ++batch) {
        std::vector<std::string> names;
        for (int i = 0; i < kSearchBatch; ++i)
            names.push_back(vod::testing::generatedChipName(static_cast<int>(random() % shape.chips)));
        start = seconds();
        for (const std::string& name : names)
            checksum += vod::find_objects(base, {{"ObjectType", "ElectronicComponent"}, {"Name", name}}).size();
        byName.push_back((seconds() - start) / kSearchBatch);
    }
    vod::release_caches(base);
    const size_t size = mapped.size();
    mapped.close();

    const std::string uid = vod::testing::generatedRegisterUid(shape.chips - 1, shape.registersPerChip - 1);
    DeleteFileA(vod::check_record_path(output).c_str());
    const std::string firstOpened = runChild("--open \"" + output + "\" " + uid);
    const std::string opened = runChild("--open \"" + output + "\" " + uid);
    const std::string touched = runChild("--touch \"" + output + "\"");
    const auto figure = [](const std::string& line, int index) {
        std::istringstream in(line);
        double value = 0;
        for (int i = 0; i <= index; ++i)
            in >> value;
        return value;
    };

    const Spread uidSpread = spread(byUid);
    const Spread nameSpread = spread(byName);
    std::printf("bare XmlLite pass:        %8.2f s (process kernel %.2f s)\n", parse, parseKernel);
    std::printf("compile (xml_to_vod):     %8.2f s (process kernel %.2f s)\n", compile, compileKernel);
    std::printf("compile / bare pass:      %8.2f   (goal 1.3)\n", compile / parse);
    std::printf("databases.vod:            %8.1f MB (%zu bytes, digest %016llx)\n", size / 1048576.0, size,
                static_cast<unsigned long long>(fileDigest));
    std::printf("full check (find_damage): %8.1f ms (%s)\n", check * 1e3, damage.empty() ? "sound" : damage.c_str());
    std::printf("look-up by uid + Name:    %8.2f us median, %.2f min, %.2f max (goal 1; %.2f us each in the first "
                "pass, which compares the blocks)\n",
                uidSpread.median, uidSpread.minimum, uidSpread.maximum, firstPass * 1e6);
    std::printf("component by Name search: %8.2f us median, %.2f min, %.2f max (goal 1)\n", nameSpread.median,
                nameSpread.minimum, nameSpread.maximum);
    std::printf("whole-file digest:        %8.1f ms (%016llx)\n", digesting * 1e3,
                static_cast<unsigned long long>(contentDigest));
    std::printf("text table of all texts:  %8.1f ms to build (its blocks compared), after %u searches by group of %.2f us each\n",
                textTable * 1e3, vod::ReaderCache::kSearchesBeforeTexts, groupSearch * 1e6);
    std::printf("first open after compile: %8.1f ms (map %.1f, full check and record %.1f, first look-up %.1f)\n",
                figure(firstOpened, 0), figure(firstOpened, 1), figure(firstOpened, 2), figure(firstOpened, 3));
    std::printf("open in a new process:    %8.1f ms (map %.1f, check record and guard %.1f, first look-up %.1f with "
                "%.0f blocks of %zu bytes compared)%s\n",
                figure(opened, 0), figure(opened, 1), figure(opened, 2), figure(opened, 3), figure(opened, 6),
                vod::kDigestBlock,
                opened.find(" ok") == std::string::npos ? (" " + opened).c_str() : "");
    std::printf("staleness test:           %8.2f ms (%.0f XML files, not in the figure above)\n",
                figure(opened, 4), figure(opened, 5));
    std::printf("map and touch the pages:  %8.1f ms\n", figure(touched, 0));
    std::printf("open / map and touch:     %8.2f   (%.1f ms / %.1f ms, goal 3)\n", figure(opened, 0) / figure(touched, 0),
                figure(opened, 0), figure(touched, 0));
    std::printf("(checksum %zu)\n", checksum);
    for (vod::TimingProfile* profile : {&vod::TimingProfile::xmlToVod(), &vod::TimingProfile::saveVod()})
        std::printf("%s", vod::TimingProfile::report(profile->name(), profile->totals()).c_str());
    return 0;
}
