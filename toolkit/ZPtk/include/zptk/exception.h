#pragma once

#include "ztk/exception.h"
#include "zptk/zptk_export.h"

namespace ZPtk {

// A scanner or parser failure with the line and position it was found at (-1: unknown).
class ZPTK_API Exception : public ztk::exception {
public:
    enum Type { cannot_open_file = 1, lexical_error = 2, syntax_error = 3, semantic_error = 4 };

    Exception(unsigned long type, const ztk::string& text, long line, long position);
    Exception(const Exception& other);
    Exception& operator=(const Exception& other);
    ~Exception() override;

    long getLine() const { return m_line; }
    long getPos() const { return m_position; }

private:
    long m_line;
    long m_position;
};

} // namespace ZPtk
