// Generates a large chip database in a temp folder and measures: the compile, a bare XmlLite
// pass over the same files (the floor of any compile), the compiled size, and look-ups.
#include "vod/TimingProfile.h"
#include "vod/VodCompiler.h"
#include "vod/VodReader.h"
#include "vod/XmlFileReader.h"

#include "cmn/MemoryMappedFile.h"
#include "cmn/testing/TempFolder.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

struct Shape {
    int chips = 50;
    int registersPerChip = 4000;
    int fieldsPerRegister = 4;
};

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

std::string hex(unsigned value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

std::string registerUid(int chip, int reg)
{
    return "c" + std::to_string(chip) + ".r" + std::to_string(reg);
}

// One chip: its component, a register block, registers with bit fields and a connector.
void writeChip(const std::string& path, int chip, const Shape& shape)
{
    const std::string name = "Chip" + std::to_string(chip);
    std::ofstream out(path, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<database uid=\"db." << name
        << "\" version=\"1.0\" file_version=\"3\" ckavrel_version=\"7.4\">\n";
    out << " <object uid=\"" << name << "\" index=\"" << name << "\">\n"
        << "  <property name=\"ObjectType\">ElectronicComponent</property>\n"
        << "  <property name=\"Name\">" << name << "</property>\n"
        << "  <property name=\"[readonly,caseinsensitive]Vendor\">Halvex</property>\n"
        << "  <object_ref name=\"RegisterBlock\" uid=\"" << name << ".block\"/>\n"
        << "  <collection name=\"Connectors\"><object_ref uid=\"" << name << ".ddc\"/></collection>\n"
        << " </object>\n";
    out << " <object uid=\"" << name << ".ddc\" index=\"" << name << "\">\n"
        << "  <property name=\"ObjectType\">Connector</property>\n"
        << "  <property name=\"Name\">DDC</property>\n </object>\n";
    out << " <object uid=\"" << name << ".block\" index=\"" << name << "\">\n"
        << "  <property name=\"ObjectType\">RegisterBlock</property>\n"
        << "  <collection name=\"Registers\">\n";
    // Listed in reverse so that the compiler has to sort them by address.
    for (int reg = shape.registersPerChip - 1; reg >= 0; --reg)
        out << "   <object_ref uid=\"" << registerUid(chip, reg) << "\"/>\n";
    out << "  </collection>\n </object>\n";
    for (int reg = 0; reg < shape.registersPerChip; ++reg) {
        const std::string uid = registerUid(chip, reg);
        out << " <object uid=\"" << uid << "\" index=\"" << name << "\">\n"
            << "  <property name=\"ObjectType\">Register</property>\n"
            << "  <property name=\"Name\">REG_" << reg << "</property>\n"
            << "  <property name=\"Address\">" << hex(0x1000 + 4 * reg) << "</property>\n"
            << "  <property name=\"Size\">32</property>\n"
            << "  <property name=\"[readonly]Access\">RW</property>\n"
            << "  <property name=\"Description\">Register " << reg << " of " << name << "</property>\n"
            << "  <collection name=\"Bitfields\">";
        for (int field = 0; field < shape.fieldsPerRegister; ++field)
            out << "<object_ref uid=\"" << uid << ".f" << field << "\"/>";
        out << "</collection>\n </object>\n";
        for (int field = 0; field < shape.fieldsPerRegister; ++field) {
            const int width = 32 / shape.fieldsPerRegister;
            out << " <object uid=\"" << uid << ".f" << field << "\" index=\"" << name << "\">"
                << "<property name=\"ObjectType\">Bitfield</property>"
                << "<property name=\"Name\">F" << field << "</property>"
                << "<property name=\"Offset\">" << field * width << "</property>"
                << "<property name=\"Width\">" << width << "</property>"
                << "<property name=\"Description\">Field " << field << " of REG_" << reg
                << "</property></object>\n";
        }
    }
    out << "</database>\n";
}

// What every compile must do at least: read every node, name and value.
class NoHandler : public vod::XmlEventHandler {
    void onElementStart(std::wstring_view) override {}
    void onAttribute(std::wstring_view, std::wstring_view) override {}
    void onStartTagEnd() override {}
    void onText(std::wstring_view) override {}
    void onElementEnd() override {}
};

int argument(int argc, char** argv, int index, int fallback)
{
    return argc > index ? std::atoi(argv[index]) : fallback;
}

} // namespace

int main(int argc, char** argv)
{
    Shape shape;
    shape.chips = argument(argc, argv, 1, shape.chips);
    shape.registersPerChip = argument(argc, argv, 2, shape.registersPerChip);
    shape.fieldsPerRegister = argument(argc, argv, 3, shape.fieldsPerRegister);

    cmn::testing::TempFolder folder;
    // The compiler's timing reports land in the current folder: keep them in the temp one.
    SetCurrentDirectoryA(folder.path().c_str());
    std::vector<std::string> files;
    double start = seconds();
    for (int chip = 0; chip < shape.chips; ++chip) {
        files.push_back(folder.file("chip" + std::to_string(chip) + ".xml"));
        writeChip(files.back(), chip, shape);
    }
    std::printf("generated %d chips, %d registers, %d bit fields in %.2f s\n", shape.chips,
                shape.chips * shape.registersPerChip,
                shape.chips * shape.registersPerChip * shape.fieldsPerRegister, seconds() - start);

    NoHandler none;
    start = seconds();
    for (const std::string& file : files)
        vod::read_xml_file(file, none);
    const double parse = seconds() - start;

    const std::string output = folder.file("databases.vod");
    start = seconds();
    vod::xml_to_vod(files, output);
    const double compile = seconds() - start;

    cmn::MemoryMappedFile mapped;
    mapped.open(output, cmn::MemoryMappedFile::ReadOnly, 0);
    const uint8_t* base = mapped.data();

    std::mt19937 random(7);
    const int lookups = 200000;
    std::vector<std::string> uids;
    for (int i = 0; i < lookups; ++i)
        uids.push_back(registerUid(static_cast<int>(random() % shape.chips),
                                   static_cast<int>(random() % shape.registersPerChip)));
    size_t checksum = 0;
    start = seconds();
    for (const std::string& uid : uids) {
        const vod::Record record = vod::object_of_uid(base, vod::find_string(base, uid.c_str()));
        checksum += vod::get_property_value(base, record, "Name")[0];
    }
    const double byUid = (seconds() - start) / lookups;

    const int searches = 2000;
    start = seconds();
    for (int i = 0; i < searches; ++i) {
        const std::string name = "Chip" + std::to_string(random() % shape.chips);
        checksum += vod::find_objects(base, {{"ObjectType", "ElectronicComponent"}, {"Name", name}}).size();
    }
    const double byName = (seconds() - start) / searches;
    vod::release_caches(base);

    std::printf("bare XmlLite pass:        %8.2f s\n", parse);
    std::printf("compile (xml_to_vod):     %8.2f s\n", compile);
    std::printf("compile / bare pass:      %8.2f\n", compile / parse);
    std::printf("databases.vod:            %8.1f MB (%zu bytes)\n", mapped.size() / 1048576.0, mapped.size());
    std::printf("look-up by uid + Name:    %8.2f us\n", byUid * 1e6);
    std::printf("component by Name search: %8.2f us\n", byName * 1e6);
    std::printf("(checksum %zu)\n", checksum);
    for (vod::TimingProfile* profile : {&vod::TimingProfile::xmlToVod(), &vod::TimingProfile::saveVod()})
        std::printf("%s", vod::TimingProfile::report(profile->name(), profile->totals()).c_str());
    mapped.close();
    // The temp folder goes; the reports written at exit land in the system's temp folder.
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    SetCurrentDirectoryA(temp);
    return 0;
}
