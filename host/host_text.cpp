// Text held in memory: lines, blanks, UTF-16 and line breaks.
#include <cstring>
#include <string>
#include <vector>

#include "host/host_files.h"

// Stateless helpers over text in memory; splitting takes LF and CRLF even mixed in one text and
// drops the endings, so the crlf flag is what tells that a CRLF occurred.
std::vector<std::string> HostSplitLines(const std::string& contents, bool* crlf) {
    std::vector<std::string> lines;
    if (crlf) *crlf = contents.find("\r\n") != std::string::npos;
    size_t start = 0;
    // A final line break adds no empty line: "a\n" gives one line, "a\n\nb" gives three, and empty
    // contents give none.
    while (start < contents.size()) {
        size_t end = contents.find('\n', start);
        if (end == std::string::npos) end = contents.size();
        std::string text = contents.substr(start, end - start);
        if (!text.empty() && text.back() == '\r') text.pop_back();
        lines.push_back(std::move(text));
        start = end + 1;
    }
    return lines;
}

std::string HostTrimBlanks(const std::string& text) {
    size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos) return "";
    size_t end = text.find_last_not_of(" \t");
    return text.substr(start, end - start + 1);
}

bool HostLooksUtf16(const std::string& contents) {
    if (contents.size() >= 2) {
        unsigned char a = static_cast<unsigned char>(contents[0]);
        unsigned char b = static_cast<unsigned char>(contents[1]);
        if ((a == 0xFF && b == 0xFE) || (a == 0xFE && b == 0xFF)) return true;
        // Without a mark: text starting with a character and a zero byte.
        if ((a == 0) != (b == 0)) return true;
    }
    return false;
}

// text must end in a NUL, since both searches may run to its end.
bool HostHasLineBreak(const char* text) { return strchr(text, '\n') || strchr(text, '\r'); }
