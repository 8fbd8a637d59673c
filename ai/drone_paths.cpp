// The drones' path network: the race file's drone path block (which also
// places the race's drones), the section geometry, the random choice of
// the next section and the DPATH files the path editor saves.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "ai/drones.h"
#include "kit/kit_memory.h"
#include "platform/data_files.h"
#include "platform/errors.h"
#include "platform/memory.h"
#include "platform/pixelmap_loading.h"
#include "platform/random.h"
#include "platform/shared_records.h"
#include "platform/utility.h"
#include "platform/win32_main.h"

tDrone_node* gDrone_nodes = nullptr;
// The counts say what is valid: a load that skips its block zeroes both counts and leaves the
// arrays as they were, so loops go by the counts and not by the pointers.
int gNum_drone_nodes = 0;
tDrone_spec* gDrone_specs = nullptr;
int gNum_drones = 0;
char gDrone_path_file[256] = "";

namespace {

// Node links are 16-bit.
constexpr int kMax_readable_nodes = 32767;

[[noreturn]] void Refuse(const char* format, int a) {
    char message[200];
    std::snprintf(message, sizeof(message), format, a);
    PDShowFatalErrorAndExit(message);
}

// A fault the block's own reader never checks: the race file, its line and the node.
[[noreturn]] void RefuseNode(tFile_handle file, int node, const char* what, int value) {
    char message[256];
    std::snprintf(message, sizeof(message), "%.40s.TXT line %d: drone node %d: %s %d", gCurrent_load_name,
                  LineOfLastRead(file), node, what, value);
    PDShowFatalErrorAndExit(message);
}

void ClampedCopy(char* out, size_t size, const char* text) { std::snprintf(out, size, "%s", text); }

// With two types of the same name the last one wins. The compare minds case, so ReadNode makes the
// name upper case first.
int FindTypeByName(const char* name) {
    int found = -1;
    for (int t = 0; t < gNum_drone_types; t++) {
        if (std::strcmp(gDrone_types[t].name, name) == 0) {
            found = t;
        }
    }
    return found;
}

// Reads one node in the order WriteDronePaths writes it: position, type, flags, section count,
// then a line for each section. node_count is the whole block's count, because a link may lead to
// a node that isn't read yet.
void ReadNode(tFile_handle file, int i, tDrone_node* node, int node_count) {
    ServiceGameWhileLoading();
    ReadLineVector(file, &node->position);
    char name[kText_line_capacity];
    ReadLineString(file, name);
    for (char* c = name; *c != 0; c++) {
        *c = (char)std::toupper((unsigned char)*c);
    }
    if (name[0] == 0) {
        Refuse("Corrupt race text file - drone type corrupt in drone node %d", i);
    }
    node->drone_type = -1;
    if (std::strcmp(name, "NONE") != 0) {
        // Type names are kept to 12 characters: a longer one is found by its cut.
        name[kDrone_name_capacity - 1] = 0;
        int type = FindTypeByName(name);
        if (type < 0) {
            char message[200];
            std::snprintf(message, sizeof(message), "ERROR - '%.40s' no such drone type in drone node %d", name, i);
            PDShowFatalErrorAndExit(message);
        }
        node->drone_type = (int16_t)type;
    }
    node->flags = (uint8_t)(int)ReadLineFloat(file);
    int sections = ReadLineInt(file);
    if (sections > kDrone_sections_per_node) {
        Refuse("ERROR - drone node %d has too many sections", i);
    }
    if (sections < 0) {
        RefuseNode(file, i, "section count", sections);
    }
    node->section_count = (uint16_t)sections;
    // A link of 0 is a real node, so slots past the count are marked -1.
    for (int s = 0; s < kDrone_sections_per_node; s++) {
        node->sections[s].link_node = -1;
    }
    for (int s = 0; s < sections; s++) {
        float f[4];
        ReadLineFloatArray(file, 4, f);
        int link = (int)f[0];
        // -1 is a slot without a section (the editor's two-way paths write it).
        if (!(f[0] > -2.0f && f[0] < (float)node_count)) {
            RefuseNode(file, i, "links to node", link);
        }
        tDrone_section* section = &node->sections[s];
        section->link_node = (int16_t)link;
        section->second_value = (uint16_t)(int)f[1];
        section->fourth_byte = (uint8_t)(int)f[2];
        int type = (int)f[3];
        if (type > 7) {
            DebugPrintf("Weird type for drone section");
        }
        section->section_type = (uint8_t)type;
    }
}

// Leaves the file just after the end line, so the race file's reader can go on from there. Without
// an end line it runs to the end of the file.
void SkipToEnd(tFile_handle file) {
    char line[kText_line_capacity];
    while (GetNextTextLine(file, line) != nullptr && std::strcmp(line, "END OF DRONE PATHS") != 0) {
    }
}

__attribute__((format(printf, 2, 3))) void Append(std::string* text, const char* format, ...) {
    char line[kText_line_capacity];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    *text += line;
}

// Picks the lowest free number in the application's folder, so an earlier file isn't overwritten:
// with DPATH000.TXT there, it takes DPATH001.TXT. It only sets the name; the file appears when
// WriteDronePaths opens it.
void ChooseDronePathFile() {
    for (int n = 0; n < 1000; n++) {
        char name[32], path[kPath_capacity];
        std::snprintf(name, sizeof(name), "DPATH%03d.TXT", n);
        JoinPath(path, gApplication_path, name);
        if (!FileExists(path)) {
            ClampedCopy(gDrone_path_file, sizeof(gDrone_path_file), path);
            return;
        }
    }
    PDShowFatalErrorAndExit("Unable to open drone path output file");
}

}  // namespace

void LoadInDronePaths(tFile_handle file) {
    char line[kText_line_capacity];
    do {
        if (GetNextTextLine(file, line) == nullptr) {
            PDShowFatalErrorAndExit("Corrupt race text file - No drone path info");
        }
    } while (std::strcmp(line, "START OF DRONE PATHS") != 0);
    // Zeroed ahead of the early returns, so a skipped block leaves an empty network instead of the
    // last race's.
    gNum_drones = 0;
    gNum_drone_nodes = 0;
    if (gNet_mode != 0 || gDrones_off) {
        SkipToEnd(file);
        return;
    }
    int version = ReadLineInt(file);
    if (version <= 0) {
        SkipToEnd(file);
        return;
    }
    if (version != 2) {
        PDShowFatalErrorAndExit("Drones paths are not version 2");
    }
    int count = ReadLineInt(file);
    if (count < 0 || count > kMax_readable_nodes) {
        RefuseNode(file, -1, "node count", count);
    }
    BrMemFree(gDrone_nodes);
    gDrone_nodes =
        static_cast<tDrone_node*>(BrMemAllocate(sizeof(tDrone_node) * (count > 0 ? count : 1), kMem_drone_paths));
    gNum_drone_nodes = count;
    int drones = 0;
    for (int i = 0; i < count; i++) {
        ReadNode(file, i, &gDrone_nodes[i], count);
        if (gDrone_nodes[i].drone_type >= 0) {
            // Checked while reading, before a spec is filled, because the spec array holds
            // kMax_drones entries.
            if (++drones > kMax_drones) {
                Refuse("Too many drones in race (limit %d)", kMax_drones);
            }
        }
    }
    SkipToEnd(file);
    // Needs the whole network, as it subtracts positions and a link may lead to a later node.
    CalcDroneSectionGeometry();
    BrMemFree(gDrone_specs);
    gDrone_specs = static_cast<tDrone_spec*>(BrMemAllocate(sizeof(tDrone_spec) * kMax_drones, kMem_drone_specs));
    // Drones are numbered in node order: with types on nodes 0 and 2, drone 1 starts at node 2.
    for (int i = 0; i < count; i++) {
        if (gDrone_nodes[i].drone_type >= 0) {
            gDrone_specs[gNum_drones].index = gNum_drones;
            InitDroneSpec(&gDrone_specs[gNum_drones], i);
            gNum_drones++;
        }
    }
}

// Works out offset, length and direction from the node positions, so it has to run again after a
// node moves. From (0, 0, 0) to (3, 0, 4) gives length 5 and direction (0.6, 0, 0.8). A slot
// linked to -1 keeps its old values.
void CalcDroneSectionGeometry() {
    for (int i = 0; i < gNum_drone_nodes; i++) {
        tDrone_node* node = &gDrone_nodes[i];
        for (int s = 0; s < node->section_count; s++) {
            tDrone_section* section = &node->sections[s];
            int link = section->link_node;
            if (link < 0 || link >= gNum_drone_nodes) {
                continue;
            }
            BrVector3Sub(&section->offset, &gDrone_nodes[link].position, &node->position);
            section->length = BrVector3Length(&section->offset);
            // Dividing by a length near zero would give a useless direction, so two nodes on one
            // spot get the unit x axis.
            if (section->length > 2.3841858e-7f) {
                BrVector3InvScale(&section->direction, &section->offset, section->length);
            } else {
                BrVector3Set(&section->direction, 1.0f, 0.0f, 0.0f);
            }
        }
    }
}

// Moves the drone one section on and draws the one after, so the next turn is known in advance.
// Returns 1 with a section to drive, 0 at the end. On 0 -> 1 -> 2 the first call gives current 0,
// next 1, after 2; the second current 1, next 2, after -1; the third current 2, no section, and
// returns 0.
int ChooseNextDroneSection(tDrone_spec* drone) {
    if (drone->next_node < 0) {
        if (drone->current_node < 0 || gDrone_nodes[drone->current_node].section_count == 0) {
            drone->current_node = -1;
            drone->current_section = nullptr;
            drone->next_section = nullptr;
            drone->node_after = -1;
            return 0;
        }
        tDrone_node* node = &gDrone_nodes[drone->current_node];
        drone->current_section = &node->sections[RandomIntInRange(0, node->section_count - 1)];
    } else {
        drone->current_node = drone->next_node;
        drone->current_section = drone->next_section;
    }
    // -1 comes from a dead end or from a drawn slot that has no section; both end the path.
    drone->next_node = drone->current_section != nullptr ? drone->current_section->link_node : -1;
    if (drone->next_node < 0) {
        return 0;
    }
    tDrone_node* next = &gDrone_nodes[drone->next_node];
    if (next->section_count > 0) {
        drone->next_section = &next->sections[RandomIntInRange(0, next->section_count - 1)];
        drone->node_after = drone->next_section->link_node;
    } else {
        drone->next_section = nullptr;
        drone->node_after = -1;
    }
    return 1;
}

// The next save then picks a free name again; the file already written stays.
void ForgetDronePathFile() { gDrone_path_file[0] = 0; }

// Builds the whole text in memory and writes it in one go. Lengths and directions aren't saved,
// since loading works them out again.
void WriteDronePaths() {
    if (gDrone_path_file[0] == 0) {
        ChooseDronePathFile();
    }
    tFile_handle file = WRfopen(gDrone_path_file, "wt");
    if (file == 0) {
        PDShowFatalErrorAndExit("Unable to open drone path output file");
    }
    std::string text;
    Append(&text, "%s\n", "START OF DRONE PATHS");
    Append(&text, "\n%-3d   // version\n", 2);
    Append(&text, "%-3d   // n_nodes\n", gNum_drone_nodes);
    for (int i = 0; i < gNum_drone_nodes; i++) {
        const tDrone_node* node = &gDrone_nodes[i];
        Append(&text, "\t\n// %d:\n", i);
        // Positions keep three decimals, so 1.23456 comes back as 1.235.
        Append(&text, "\t%.3f, %.3f, %.3f\n", node->position.v[0], node->position.v[1], node->position.v[2]);
        Append(&text, "\t%s\n", node->drone_type >= 0 ? gDrone_types[node->drone_type].name : "NONE");
        Append(&text, "\t%d\n", node->flags);
        Append(&text, "\t%d\n", node->section_count);
        // Slots with link -1 within the count are written too, which keeps the slot order on
        // reading back.
        for (int s = 0; s < node->section_count; s++) {
            const tDrone_section* section = &node->sections[s];
            Append(&text, "\t\t%d, %d, %d, %d\n", section->link_node, section->second_value, section->fourth_byte,
                   section->section_type);
        }
    }
    Append(&text, "\n%s\n", "END OF DRONE PATHS");
    PackedFile_Write(text.data(), 1, text.size(), file);
    PackedFile_Close(file);
}
