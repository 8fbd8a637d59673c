// The demo track's pedestrian densities rewritten for tests and benchmarks
// that want more walkers, or none.
#ifndef PLATFORM_DEMO_PED_DENSITY_H
#define PLATFORM_DEMO_PED_DENSITY_H

#include <fstream>
#include <iterator>
#include <string>

// In a track file, the density line of a spawn material (the first line
// after its group's) becomes density. False when the file cannot be read
// or has no such material.
inline bool SetDemoPedDensity(const std::string& track_path, const std::string& material, int density) {
    std::ifstream in(track_path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    size_t at = text.find("\n" + material + " ");
    size_t group = at == std::string::npos ? at : text.find("// group", at);
    size_t line = group == std::string::npos ? group : text.find('\n', group);
    size_t end = line == std::string::npos ? line : text.find('\n', line + 1);
    if (end == std::string::npos) {
        return false;
    }
    if (text[end - 1] == '\r') {
        end--;
    }
    text.replace(line + 1, end - line - 1, std::to_string(density));
    std::ofstream out(track_path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

#endif
