// Reads an XML file on a thread of its own, ahead of the handler: the parse and the handler's
// work overlap on two cores. The reading thread copies each node's names and values into
// chunks of events, which a bounded queue hands to the handler's thread.
#pragma once

#include "vod/XmlFileReader.h"

#include <memory>
#include <string>
#include <vector>

namespace vod {

// Reads the files of a list, each on a thread of its own, a few files ahead of the one that the
// handler takes. Not for use by several threads at once.
class XmlReadAhead {
public:
    // Reads at most `filesAhead` files beyond the one being handed over.
    XmlReadAhead(std::vector<std::string> paths, unsigned filesAhead = usualFilesAhead());
    // Stops the readings still going.
    ~XmlReadAhead();
    XmlReadAhead(const XmlReadAhead&) = delete;
    XmlReadAhead& operator=(const XmlReadAhead&) = delete;

    // One file fewer than the cores, from one to three.
    static unsigned usualFilesAhead();

    // As read_xml_file for the file numbered `index`; the files are taken in ascending order,
    // each once.
    void read(size_t index, XmlEventHandler& handler);

private:
    class Pool;
    class FileReading;
    // Starts the readings of the files from `from` to before `end` that have none yet.
    void start(size_t from, size_t end);

    std::vector<std::string> m_paths;
    // Before the readings, which give their chunks back to it.
    std::unique_ptr<Pool> m_pool;
    std::vector<std::unique_ptr<FileReading>> m_readings;
    unsigned m_filesAhead;
};

// As read_xml_file: the handler sees the same calls in the same order on the calling thread,
// and every error names the same file and place. A parse error is thrown once the handler has
// seen everything read before it; when the handler throws, reading stops.
void read_xml_file_ahead(const std::string& path, XmlEventHandler& handler);

} // namespace vod
