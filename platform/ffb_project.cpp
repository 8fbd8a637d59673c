// The force-feedback effect library: reading and writing projects.
#include "platform/ffb_project.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/host.h"
#include "platform/byte_reader.h"
#include "platform/errors.h"

namespace {

// The array also holds a terminating NUL; both the check and the writer give the length 4, so that
// NUL never reaches a file.
const char kProject_magic[] = "ifpr";

// Appends the least significant byte first whatever the host's byte order: 0x0102 becomes 02 01 00
// 00.
void PutU32(std::string* out, uint32_t value) {
    for (int i = 0; i < 4; i++) out->push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The effect description of a parameter block.
tForce_feedback_effect_desc DescOfBlock(const uint8_t* block) {
    tForce_feedback_effect_desc desc;
    std::memset(&desc, 0, sizeof desc);
    desc.size = 52;
    desc.flags = 0x22;
    // One cursor runs through the block, so the reads must stay in field order. They take 46 of
    // the 47 bytes and leave the reserved one unread.
    tByte_reader in(block, kProject_block_size);
    desc.kind = in.U8();
    desc.param_size = ForceFeedbackParamSize(desc.kind);
    SetForceFeedbackAxes(&desc, in.U8());
    uint32_t duration = in.U32();
    // Only the all-ones value means endless; every other duration is widened unsigned, so large
    // values stay positive.
    desc.duration = duration == 0xFFFFFFFFu ? static_cast<int64_t>(kEffect_infinite) : duration;
    uint32_t gain = in.U32();
    desc.gain = gain > 10000 ? 10000 : gain;
    int32_t trigger = in.S32();
    // Any button outside 0 to kJoystick_buttons - 1, the file's -1 included, becomes -1. A valid
    // one is shifted by the offset: button 2 becomes 50.
    desc.trigger_button = trigger >= 0 && trigger < kJoystick_buttons ? kJoystick_button_offset + trigger : -1;
    desc.trigger_interval = in.U32();
    desc.direction = in.S32();
    for (int i = 0; i < kSpec_param_words; i++) desc.params[i] = in.S32();
    // The two-axis spring holds one condition per axis: both alike here.
    for (int i = kSpec_param_words; i < kEffect_param_words; i++) desc.params[i] = desc.params[i - kSpec_param_words];
    return desc;
}

}  // namespace

// The two vectors run in parallel: names[i] belongs to descs[i]. They grow only while the project
// loads, which keeps pointers into descs valid afterwards.
struct tForce_feedback_project {
    std::vector<std::string> names;
    std::vector<tForce_feedback_effect_desc> descs;
};

int WalkForceFeedbackProject(const uint8_t* bytes, size_t size,
                             const std::function<int(const char* name, const uint8_t* block)>& record) {
    // The size test comes first so that memcmp never reads past a short buffer. The magic alone,
    // with no fifth byte, is refused.
    if (bytes == nullptr || size < 5 || std::memcmp(bytes, kProject_magic, 4) != 0) return 0;
    tByte_reader in(bytes, size);
    // The record count in the header is not consulted; the walk goes on until the bytes run out.
    in.Skip(kProject_header_size);
    std::string name, text;
    while (in.Left() > 0) {
        if (!in.TerminatedText(&name, kProject_name_limit)) {
            return 1;  // a name cut off by the end of the file is no record
        }
        // A record cut off in its comment or block ends the walk after it.
        const uint8_t* block = in.TerminatedText(&text, 0) ? in.Bytes(kProject_block_size) : nullptr;
        // Drops the record's strings up to the empty one that ends the list. The padding NULs
        // skipped next would otherwise be taken for the start of a name.
        while (in.Left() > 0 && in.TerminatedText(&text, 0) && !text.empty()) {
        }
        while (in.Left() > 0 && in.Peek() == 0) in.Skip(1);
        if (!record(name.c_str(), block)) return 1;
    }
    return 1;
}

// On success the caller owns *bytes and must release it with std::free.
int ReadProjectFileBytes(const char* path, uint8_t** bytes, size_t* size) {
    FILE* file = HostFopen(path, "rb");
    if (file == nullptr) return 0;
    std::vector<uint8_t> read;
    uint8_t buffer[4096];
    size_t n;
    // The limit is tested before each chunk, so the last chunk may pass it; the resize below cuts
    // the excess.
    while (read.size() < kProject_file_limit && (n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        read.insert(read.end(), buffer, buffer + n);
    }
    std::fclose(file);
    if (read.size() > kProject_file_limit) read.resize(kProject_file_limit);
    *size = read.size();
    *bytes = static_cast<uint8_t*>(std::malloc(read.size() + 1));
    // The extra byte requested keeps the size above zero, so null here means a failed allocation
    // and not an empty file.
    if (*bytes == nullptr) return 0;
    if (!read.empty()) std::memcpy(*bytes, read.data(), read.size());
    return 1;
}

tForce_feedback_project* IFLoadProjectFile(const char* path, int) {
    uint8_t* bytes = nullptr;
    size_t size = 0;
    if (!ReadProjectFileBytes(path, &bytes, &size)) return nullptr;
    tForce_feedback_project* project = new tForce_feedback_project;
    int ok = WalkForceFeedbackProject(bytes, size, [project](const char* name, const uint8_t* block) {
        // The first byte of the block is the kind. A kind without a parameter size, such as 200,
        // is logged and left out, and the rest of the project still loads.
        if (block != nullptr && ForceFeedbackParamSize(block[0]) > 0) {
            project->names.push_back(name);
            project->descs.push_back(DescOfBlock(block));
        } else {
            DebugPrintf("Force feedback project: effect \"%s\" is incomplete", name);
        }
        return 1;
    });
    // Names and descriptions were copied during the walk, so nothing points into these bytes any
    // more.
    std::free(bytes);
    if (!ok) {
        delete project;
        return nullptr;
    }
    return project;
}

// Matches the exact name, and the first of several equal names wins. The result points into the
// project and ends with IFReleaseProject.
tForce_feedback_effect_desc* IFCreateEffectStructs(tForce_feedback_project* project, const char* name, int* count) {
    if (count) *count = 0;
    if (project == nullptr || name == nullptr) return nullptr;
    for (size_t i = 0; i < project->names.size(); i++) {
        if (project->names[i] == name) {
            if (count) *count = 1;
            return &project->descs[i];
        }
    }
    return nullptr;
}

void IFReleaseProject(tForce_feedback_project* project) { delete project; }

// Builds the whole file in memory before opening it. Values are written as given, apart from the
// cut name; limits on gain, button and kind are applied when loading.
int WriteForceFeedbackProject(const char* path, const tProject_effect* effects, int count) {
    std::string out(kProject_magic, 4);
    out.push_back(1);
    out.append(3, '\0');
    PutU32(&out, static_cast<uint32_t>(count));
    for (int i = 0; i < count; i++) {
        const tProject_effect& effect = effects[i];
        out += std::string(effect.name ? effect.name : "").substr(0, kProject_name_limit);
        out.push_back('\0');
        out += effect.comment ? effect.comment : "";
        out.push_back('\0');
        out.push_back(static_cast<char>(effect.kind));
        out.push_back(static_cast<char>(effect.axis_mode));
        PutU32(&out, effect.duration_us);
        PutU32(&out, effect.gain);
        PutU32(&out, static_cast<uint32_t>(effect.trigger_button));
        PutU32(&out, effect.trigger_interval_us);
        PutU32(&out, static_cast<uint32_t>(effect.direction));
        for (int32_t param : effect.params) PutU32(&out, static_cast<uint32_t>(param));
        out.push_back('\0');  // reserved
        out.push_back('\0');  // no strings
        out.append(2, '\0');  // padding
    }
    FILE* file = HostFopen(path, "wb");
    if (file == nullptr) return 0;
    int ok = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    // fclose may still have to flush buffered data, so its result counts too. It stands first so
    // that the file is closed even after a short write.
    return std::fclose(file) == 0 && ok;
}
