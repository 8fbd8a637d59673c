// The force-feedback effect library: projects of named effects (FFB.IFR).
//
// A project file: "ifpr", a version byte (1), three zero bytes and the
// record count (u32, little-endian); then one record per effect: its name
// (NUL-terminated, at most 128 characters), a comment (NUL-terminated), a
// 47-byte parameter block, a list of NUL-terminated strings ended by an
// empty one, and NUL padding. The parameter block, little-endian: kind
// (u8, 0..12), axis mode (u8, 0 X, 1 Y, 2 both), duration in microseconds
// (u32, 0xFFFFFFFF without end), gain (u32, 0..10000), trigger button (i32,
// -1 none), trigger interval in microseconds (u32), direction in hundredths
// of a degree (i32), six i32 type parameters (the kind's, as in
// tForce_feedback_effect_desc), one reserved byte.
#ifndef PLATFORM_FFB_PROJECT_H
#define PLATFORM_FFB_PROJECT_H

#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/joysticks.h"

enum {
    kProject_header_size = 12,
    kProject_block_size = 47,
    kProject_name_limit = 128,
    kProject_file_limit = 4 << 20  // larger projects are read this far
};

// One effect of a project as the writer takes it.
struct tProject_effect {
    const char* name;
    const char* comment;
    int kind;
    int axis_mode;
    uint32_t duration_us;  // 0xFFFFFFFF without end
    uint32_t gain;
    int32_t trigger_button;
    uint32_t trigger_interval_us;
    int32_t direction;
    int32_t params[kSpec_param_words];
};

// Calls record for each record of a project's bytes, first to last, with
// its name and its parameter block (null when the file ends inside it);
// record returns 0 to stop. Returns 0 when the bytes are no project.
int WalkForceFeedbackProject(const uint8_t* bytes, size_t size,
                             const std::function<int(const char* name, const uint8_t* block)>& record);
// The bytes of a file opened directly ("rb"), at most kProject_file_limit;
// 0 when it cannot be opened.
int ReadProjectFileBytes(const char* path, uint8_t** bytes, size_t* size);

// A loaded project; null when the file cannot be read or is no project.
// The device is the one the effects will be made on.
struct tForce_feedback_project;
tForce_feedback_project* IFLoadProjectFile(const char* path, int device);
// The descriptions of the named effect (count out), owned by the project;
// null when it holds none of that name or its record is incomplete.
tForce_feedback_effect_desc* IFCreateEffectStructs(tForce_feedback_project* project, const char* name, int* count);
void IFReleaseProject(tForce_feedback_project* project);

// Writes a project file (a Windows path); 1 on success.
int WriteForceFeedbackProject(const char* path, const tProject_effect* effects, int count);

#endif
