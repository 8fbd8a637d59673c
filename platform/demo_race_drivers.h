// The demo's race list rewritten for tests and benchmarks that want other
// opponents in its first race.
#ifndef PLATFORM_DEMO_RACE_DRIVERS_H
#define PLATFORM_DEMO_RACE_DRIVERS_H

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The first race of a race list (RACES.TXT) gets the listed drivers: its
// opponent count and listed count become their number, the demo's drivers
// give way to them.
inline void SetDemoRaceDrivers(const std::string& path, const std::vector<int>& drivers) {
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    for (const std::string end : {"\r\n", "\n"}) {
        const std::string head = "DUSTBOWL DUSTBOWL.TXT" + end, demo = "2" + end + "2" + end + "1" + end + "2" + end;
        size_t at = text.find(head + demo);
        if (at != std::string::npos) {
            std::string listed = std::to_string(drivers.size()) + end + std::to_string(drivers.size()) + end;
            for (int driver : drivers) {
                listed += std::to_string(driver) + end;
            }
            text.replace(at + head.size(), demo.size(), listed);
            break;
        }
    }
    std::ofstream(path, std::ios::binary) << text;
}

#endif
