// The opponents' harness: the demo race under the null host with the
// opponents chosen and a player script, writing a trace line per opponent
// and frame and a top-down picture of the path network and the tracks the
// cars drove.
//
//   aitrace [--drivers 1,2] [--script FILE] [--player-at X,Z] [--seconds S]
//           [--trace FILE]// [--png FILE] [--game DIR]
//
// --game: the game folder to copy (default: the build's demo folder, game/
// beside the program);
//
// --player-at X,Z: the player's car is moved there at the race's first
// frame (out of the opponents' way and sight, say);
// --drivers: the race's opponents by driver number (OPPONENT.TXT order);
// the default script takes the menus into the race and leaves the player's
// car on the grid; --seconds: race seconds after the start (default 60).
// The trace starts with one line per path node ("node I X Y Z MATERIAL",
// the track material straight under the node, "-" for none) and one per
// section ("section I NODE0 NODE1 TYPE ONE_WAY MAX_SPEED WIDTH", the speed
// from the first node to the second), then one line
// per opponent and frame:
//   frame MS OPPONENT OBJECTIVE SECTION X Y Z SPEED_M_S STATUS
// where SECTION is the follower's graph section (-1 none) and MS the race
// clock (positions printed in full, so that two runs compare bit for bit);
// and one line for the player's car:
//   player MS X Y Z SPEED_M_S
#include <png.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ai/opponent_paths.h"
#include "ai/opponent_records.h"
#include "ai/opponents_internal.h"
#include "cars/car.h"
#include "game/game_hooks.h"
#include "game/game_main.h"
#include "game/race_loop.h"
#include "host/host.h"
#include "kit/kit.h"
#include "physics/collision.h"
#include "physics/prax.h"
#include "platform/game_clock.h"
#include "platform/win32_main.h"
#include "race/race_state.h"
#include "world/track.h"

namespace fs = std::filesystem;

namespace {

// Into the race from the main menus (Start race, newgame's OK); the
// player's car stays where it is.
const char kMenu_script[] =
    "at 1600 key down RETURN\n"
    "at 1700 key up RETURN\n"
    "at 3000 key down RETURN\n"
    "at 3100 key up RETURN\n";

struct tPoint {
    float x, z;
    int who;  // -1 the player's car, else the opponent
};

fs::path gFolder;
std::FILE* gTrace = nullptr;
std::string gPng_path = "aitrace.png";
double gSeconds = 60.0;
bool gNodes_written = false;
bool gPark_player = false;
float gPark_x = 0.0f, gPark_z = 0.0f;
bool gRace_seen = false;
std::vector<tPoint> gPoints;

void RemoveFolder() {
    std::error_code error;
    fs::remove_all(gFolder, error);
}

// The material straight under a point, or null.
br_material* MaterialUnder(float x, float y, float z) {
    if (gTrack_actor == nullptr) {
        return nullptr;
    }
    br_vector3 start = {{x, y + 2.0f, z}}, down = {{0.0f, -4.0f, 0.0f}}, normal;
    br_scalar t = 100.0f;
    br_material* material = nullptr;
    br_actor* actor = nullptr;
    LineActorIntersect(&start, &down, gTrack_actor, &normal, &t, &material, &actor);
    return t <= 1.0f ? material : nullptr;
}

void WriteNodes() {
    for (int i = 0; i < gNum_opponent_path_nodes; i++) {
        const br_vector3& p = gOpponent_path_nodes[i].p;
        br_material* material = MaterialUnder(p.v[0], p.v[1], p.v[2]);
        std::fprintf(gTrace, "node %d %.3f %.3f %.3f %s\n", i, p.v[0], p.v[1], p.v[2],
                     material != nullptr && material->identifier != nullptr ? material->identifier : "-");
    }
    for (int i = 0; i < gNum_opponent_path_sections; i++) {
        const tOpponent_path_section& s = gOpponent_path_sections[i];
        std::fprintf(gTrace, "section %d %d %d %d %d %d %.3f\n", i, s.node_indices[0], s.node_indices[1], s.type,
                     s.one_way, s.diz_speed[1], s.width);
    }
}

void TraceFrame() {
    uint32_t ms = RaceElapsedMs();
    for (int i = 0; i < gNum_opponent_specs; i++) {
        tOpponent_spec* spec = &gOpponent_specs[i];
        tCar_spec* car = spec->car_spec;
        br_vector3 place = opponents::CarPlace(car);
        int section =
            spec->follow.current_section >= 0 ? opponents::GetRealSection(spec, spec->follow.current_section) : -1;
        std::fprintf(gTrace, "frame %u %d %d %d %.9g %.9g %.9g %.3f %d\n", ms, i, spec->objective, section, place.v[0],
                     place.v[1], place.v[2], opponents::CarSpeedMetres(car), GetOpponentStatus(car));
        gPoints.push_back({place.v[0], place.v[2], i});
    }
    if (gSelf_car_spec != nullptr) {
        br_vector3 place = opponents::CarPlace(gSelf_car_spec);
        std::fprintf(gTrace, "player %u %.4f %.4f %.4f %.3f\n", ms, place.v[0], place.v[1], place.v[2],
                     opponents::CarSpeedMetres(gSelf_car_spec));
        gPoints.push_back({place.v[0], place.v[2], -1});
    }
}

// The picture: the track's road and kerbs from above, the sections (race
// line white, ordinary blue, cheat-only red), the nodes, the player's track
// green and the opponents' in warm colours.
void WritePicture() {
    const float x0 = -8.0f, z0 = -28.0f, scale = 12.0f;
    const int width = 41 * 12, height = 42 * 12;
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    auto plot = [&](int px, int pz, uint32_t colour) {
        if (px < 0 || pz < 0 || px >= width || pz >= height) {
            return;
        }
        uint8_t* p = &rgb[(static_cast<size_t>(pz) * width + px) * 3];
        p[0] = static_cast<uint8_t>(colour >> 16);
        p[1] = static_cast<uint8_t>(colour >> 8);
        p[2] = static_cast<uint8_t>(colour);
    };
    for (int pz = 0; pz < height; pz += 3) {
        for (int px = 0; px < width; px += 3) {
            float x = x0 + (static_cast<float>(px) + 1.5f) / scale, z = z0 + (static_cast<float>(pz) + 1.5f) / scale;
            br_material* m = MaterialUnder(x, 1.0f, z);
            const char* name = m != nullptr && m->identifier != nullptr ? m->identifier : "";
            uint32_t colour = std::strstr(name, "ROAD")   ? 0x505258
                              : std::strstr(name, "KERB") ? 0xC04040
                              : std::strstr(name, "WALL") ? 0x905030
                                                          : 0xB89A5A;
            for (int k = 0; k < 9; k++) {
                plot(px + k % 3, pz + k / 3, colour);
            }
        }
    }
    auto to_px = [&](float x) { return static_cast<int>((x - x0) * scale); };
    auto to_pz = [&](float z) { return static_cast<int>((z - z0) * scale); };
    for (int i = 0; i < gNum_opponent_path_sections; i++) {
        const tOpponent_path_section& s = gOpponent_path_sections[i];
        const br_vector3& a = gOpponent_path_nodes[s.node_indices[0]].p;
        const br_vector3& b = gOpponent_path_nodes[s.node_indices[1]].p;
        uint32_t colour = s.type == kSection_race_line ? 0xFFFFFF : s.type == kSection_cheat_only ? 0xFF2020 : 0x4080FF;
        for (int k = 0; k <= 200; k++) {
            float t = static_cast<float>(k) / 200.0f;
            plot(to_px(a.v[0] + (b.v[0] - a.v[0]) * t), to_pz(a.v[2] + (b.v[2] - a.v[2]) * t), colour);
        }
    }
    const uint32_t colours[] = {0xFFA000, 0xFF40FF, 0x00E0E0, 0xFFFF40, 0xFF6060, 0xA0A0FF};
    for (const tPoint& p : gPoints) {
        plot(to_px(p.x), to_pz(p.z), p.who < 0 ? 0x20FF20 : colours[p.who % 6]);
    }
    for (int i = 0; i < gNum_opponent_path_nodes; i++) {
        const br_vector3& p = gOpponent_path_nodes[i].p;
        for (int k = -2; k <= 2; k++) {
            plot(to_px(p.v[0]) + k, to_pz(p.v[2]), 0x000000);
            plot(to_px(p.v[0]), to_pz(p.v[2]) + k, 0x000000);
        }
    }
    std::FILE* file = std::fopen(gPng_path.c_str(), "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "aitrace: cannot write %s\n", gPng_path.c_str());
        return;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; y++) {
        png_write_row(png, &rgb[static_cast<size_t>(y) * width * 3]);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

void Finish() {
    WritePicture();
    std::fflush(gTrace);
    gRace_step_observer = nullptr;
    QuitGame();
}

void Observe(const char* step) {
    if (std::strcmp(step, "RaceEndTest") != 0) {
        return;
    }
    if (gGame_state != eGame_race) {
        if (gRace_seen) {
            Finish();
        }
        return;
    }
    gRace_seen = true;
    if (!gNodes_written) {
        WriteNodes();
        gNodes_written = true;
        if (gPark_player && gSelf_car_spec != nullptr && gSelf_car_spec->car_master_actor != nullptr) {
            br_matrix34* m = &gSelf_car_spec->car_master_actor->t.t.mat;
            m->m[3][0] = gPark_x;
            m->m[3][1] += 0.05f;
            m->m[3][2] = gPark_z;
            if (gSelf_car_spec->body != nullptr) {
                gSelf_car_spec->body->matrix = *m;
                gSelf_car_spec->body->saved_matrix = *m;
            }
        }
    }
    TraceFrame();
    if (static_cast<double>(RaceElapsedMs()) > (7.5 + gSeconds) * 1000.0) {
        Finish();
    }
}

// The first race's opponents become the drivers listed.
bool ChooseDrivers(const fs::path& races, const std::string& list) {
    std::vector<std::string> drivers;
    std::stringstream in(list);
    for (std::string item; std::getline(in, item, ',');) {
        drivers.push_back(item);
    }
    std::ifstream file(races);
    std::stringstream whole;
    whole << file.rdbuf();
    std::string text;
    for (char c : whole.str()) {
        if (c != '\r') {
            text += c;
        }
    }
    const std::string head = "Dustbowl Dash\nDUSTBOWL DUSTBOWL.TXT\n";
    size_t at = text.find(head);
    if (at == std::string::npos) {
        return false;
    }
    // The opponent count, the listed count and its two driver lines.
    size_t end = at + head.size();
    for (int i = 0; i < 4; i++) {
        end = text.find('\n', end) + 1;
    }
    std::string block = std::to_string(drivers.size()) + "\n" + std::to_string(drivers.size()) + "\n";
    for (const std::string& d : drivers) {
        block += d + "\n";
    }
    text.replace(at + head.size(), end - at - head.size(), block);
    std::ofstream(races) << text;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // The build's demo folder beside the program.
    fs::path demo = fs::read_symlink("/proc/self/exe").parent_path() / "game";
    std::string drivers, script_path, trace_path = "aitrace.txt";
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string option = argv[i];
        if (option == "--drivers") {
            drivers = argv[i + 1];
        } else if (option == "--script") {
            script_path = fs::absolute(argv[i + 1]).string();
        } else if (option == "--player-at") {
            gPark_player = std::sscanf(argv[i + 1], "%f,%f", &gPark_x, &gPark_z) == 2;
        } else if (option == "--seconds") {
            gSeconds = std::atof(argv[i + 1]);
        } else if (option == "--trace") {
            trace_path = fs::absolute(argv[i + 1]).string();
        } else if (option == "--png") {
            gPng_path = fs::absolute(argv[i + 1]).string();
        } else if (option == "--game") {
            demo = argv[i + 1];
        } else {
            std::fprintf(stderr, "aitrace: unknown option %s\n", argv[i]);
            return 2;
        }
    }
    if (!fs::is_directory(demo / "DATA")) {
        std::fprintf(stderr, "aitrace: no game folder with DATA at %s\n", demo.string().c_str());
        return 1;
    }
    gTrace = std::fopen(trace_path.c_str(), "w");
    if (gTrace == nullptr) {
        std::fprintf(stderr, "aitrace: cannot write %s\n", trace_path.c_str());
        return 1;
    }
    gFolder = fs::temp_directory_path() / ("aitrace_" + std::to_string(getpid()));
    std::error_code error;
    fs::copy(demo, gFolder, fs::copy_options::recursive, error);
    if (error) {
        std::fprintf(stderr, "aitrace: cannot copy the game folder: %s\n", error.message().c_str());
        return 1;
    }
    std::atexit(RemoveFolder);
    if (!drivers.empty() && !ChooseDrivers(gFolder / "DATA" / "RACES.TXT", drivers)) {
        std::fprintf(stderr, "aitrace: the demo race is not in RACES.TXT\n");
        return 1;
    }
    if (script_path.empty()) {
        script_path = (gFolder / "aitrace.script").string();
        std::ofstream(script_path) << kMenu_script;
    }
    setenv("RUCKSTORM_HOST", "null", 1);
    setenv("RUCKSTORM_INPUT_SCRIPT", script_path.c_str(), 1);
    unsetenv("RUCKSTORM_CAPTURE_DIR");
    if (chdir(gFolder.c_str()) != 0 || !HostInit()) {
        std::fprintf(stderr, "aitrace: the machine layer could not start\n");
        return 1;
    }
    gRace_step_observer = Observe;
    char command_line[] = "-nocutscenes";
    InstallGameHooks();
    WinMain(nullptr, nullptr, command_line, 1);
    return gRace_seen ? 0 : 1;
}
