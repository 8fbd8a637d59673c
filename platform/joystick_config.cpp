// Per-device joystick settings and the named force-feedback effects.
#include "platform/joystick_config.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/host.h"
#include "platform/errors.h"
#include "platform/shared_records.h"
#include "platform/utility.h"

// Holds each joystick's settings, copies them to the live input values, and keeps them as text
// blocks in one file. The per-device setters act on the selected joystick, or the last selected
// one, and change nothing when there is none. A block is '&' and the device name, then values in a
// fixed order, so its reader and writer must change together. Named force-feedback effects share
// one remembered slot, so playing another stops the one before. The rows of this table are what a
// button map stores, so reordering them changes the meaning of saved files.
const tButton_action gButton_actions[kButton_action_count] = {
    {"Recover", 60},      {"Reapir", 45},        {"Hand Brake", 54},  {"Use Powerup", 61},  {"Next Powerup", 64},
    {"Prev Powerup", 63}, {"Wheel Spin", 56},    {"Map", 57},         {"Cockpit View", 46}, {"Buy Armour", 67},
    {"Buy Power", 68},    {"Buy Offensive", 69}, {"Target Lock", 72}, {"Cycle Target", 73}, {"Camera Mode", 75},
    {"Doors", 74},        {"Horn", 59},          {"Accelerate", 49},  {"Brake", 50},        {"Left", 47},
    {"Right", 48},
};

namespace {

enum { kGain_step = 25, kDefault_gain = 50 };

const char kConfig_file[] = "JOYSTICK.TXT";
// Larger files are no settings file; they are neither read nor rewritten.
const long kConfig_file_limit = 4 << 20;

// Indexed by device number. The device records point into this array, so its entries must stay in
// place.
tJoystick_config gConfigs[kMax_joysticks];
// The slot last started by PlayForceFeedbackEffect, or -1 before the first.
int gPlaying_named_effect = -1;

// The device whose settings the controls change: the selected one, or the
// one last selected while none is.
int ConfiguredDevice() {
    // The remembered device is checked against the count as well, so an index past the present
    // devices gives -1.
    int device = gCurrent_joystick >= 0 ? gCurrent_joystick : gRemembered_joystick;
    return device >= 0 && device < gJoystick_count ? device : -1;
}

float ClampFactor(float factor) {
    // Written as a negated comparison so that a NaN, for which every comparison is false, also
    // becomes 0.
    if (!(factor >= 0.0f)) return 0.0f;
    return factor > 2.0f ? 2.0f : factor;
}

int ClampGain(int percent) { return percent < 0 ? 0 : (percent > 100 ? 100 : percent); }

// A name as the file writes it: '_' for every space, at most 79 characters.
std::string FileName(const char* name) {
    // A null name becomes an empty one. The cut keeps a long name equal to its block's name, which
    // the lookup cuts to the same length.
    std::string text(name ? name : "");
    if (text.size() > kJoystick_name_size - 1) text.resize(kJoystick_name_size - 1);
    for (char& c : text)
        if (c == ' ') c = '_';
    return text;
}

std::string ConfigPath() {
    char path[kPath_capacity];
    JoinPath(path, gApplication_path, kConfig_file);
    return path;
}

// The lines of the settings file; 0 when it cannot be read. size_out takes
// its length in bytes.
int ReadConfigLines(tJoystick_lines* lines, long* size_out) {
    FILE* file = HostFopen(ConfigPath().c_str(), "rt");
    if (file == nullptr) return 0;
    lines->clear();
    std::string line;
    long size = 0;
    int c;
    int ok = 1;
    while ((c = std::fgetc(file)) != EOF) {
        // The limit is 4,194,304 bytes: a file of exactly that size is read, and one byte more
        // ends the loop. The lines gathered by then remain in the vector, so a caller must heed
        // the result of 0.
        if (++size > kConfig_file_limit) {
            DebugPrintf("%s is too large to be a settings file", kConfig_file);
            ok = 0;
            break;
        }
        if (c == '\n') {
            lines->push_back(line);
            line.clear();
        } else if (c != '\r') {
            line.push_back(static_cast<char>(c));
        }
    }
    // A last line without a line end still counts.
    if (!line.empty()) lines->push_back(line);
    std::fclose(file);
    *size_out = size;
    return ok;
}

int IsBlockStart(const std::string& line) { return !line.empty() && line[0] == '&'; }

// Reads values one line at a time within a block.
class tBlock_reader {
  public:
    // Takes the index of the '&' line and starts on the line after it. The lines are held by
    // reference and must outlive the reader.
    tBlock_reader(const tJoystick_lines& lines, int first) : lines_(lines), at_(first + 1) {}
    // The next value line of the block (blank lines are passed over); null
    // at the block's end.
    const char* Next() {
        while (at_ < static_cast<int>(lines_.size())) {
            const std::string& line = lines_[at_];
            // The next block's first line is not consumed, so further calls keep returning null
            // and cannot run into another device's values.
            if (IsBlockStart(line)) return nullptr;
            at_++;
            if (line.find_first_not_of(" \t") != std::string::npos) return line.c_str();
        }
        return nullptr;
    }
    // The next line as one integer; 0 when the block ended or it holds none.
    int Int(int32_t* value) {
        const char* line = Next();
        if (line == nullptr) return 0;
        // strtol sets errno on overflow but does not clear it on success. Where long is 32 bits,
        // errno is what reveals an overflow; where it is wider, the range test does. Text after
        // the number is ignored, so "12 x" reads as 12.
        errno = 0;
        char* end = nullptr;
        long read = std::strtol(line, &end, 10);
        if (end == line || errno != 0 || read < INT32_MIN || read > INT32_MAX) return 0;
        *value = static_cast<int32_t>(read);
        return 1;
    }

  private:
    const tJoystick_lines& lines_;
    int at_;
};

// Copies one device's settings to the globals and passes the gain on to the force-feedback code.
void ApplyLiveSettings(const tJoystick_config* config) {
    gJoystick_x_factor = config->x_factor;
    gJoystick_y_factor = config->y_factor;
    gJoystick_y_enabled = config->y_axis;
    gForce_feedback_gain = config->gain;
    ApplyForceFeedbackGain(config->gain);
}

int WriteText(FILE* file, const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), file) == text.size();
}

// Writes text as the whole settings file; 0 when it cannot.
int WriteConfigFile(const std::string& text) {
    FILE* file = HostFopen(ConfigPath().c_str(), "wt");
    if (file == nullptr) {
        DebugPrintf("Can't write %s", kConfig_file);
        return 0;
    }
    int ok = WriteText(file, text);
    // The close stands first so that it happens even after a failed write. Its result matters too:
    // buffered text may fail to reach the file only now.
    return std::fclose(file) == 0 && ok;
}

}  // namespace

void FillDefaultJoystickConfig(tJoystick_config* config, const char* name, int button_count) {
    std::memset(config, 0, sizeof *config);
    std::snprintf(config->name, sizeof config->name, "%s", name ? name : "");
    if (button_count < 0) button_count = 0;
    if (button_count > kJoystick_buttons) button_count = kJoystick_buttons;
    config->button_count = button_count;
    // Button b starts on row b of the action table. With 4 buttons, entries 0 to 3 hold 0 to 3 and
    // the rest hold -1, for no action.
    for (int b = 0; b < kJoystick_buttons; b++) config->button_map[b] = b < button_count ? b : -1;
    config->y_axis = 1;
    config->x_factor = 1.0f;
    config->y_factor = 1.0f;
    config->dpad_mode = 0;
    config->gain = kDefault_gain;
    config->enabled = 0;
}

void CreateDefaultJoystickConfigs() {
    for (int device = 0; device < gJoystick_count; device++) {
        tJoystick_device& record = gJoystick_devices[device];
        // A device that has settings keeps them, so a repeated call only fills in the missing
        // ones.
        if (record.config != nullptr) continue;
        FillDefaultJoystickConfig(&gConfigs[device], record.product_name, record.button_count);
        record.config = &gConfigs[device];
        record.config_size = sizeof(tJoystick_config);
    }
}

// Null when no device is configured or its settings have not been created yet; callers must test
// for it.
tJoystick_config* GetCurrentJoystickConfig() {
    int device = ConfiguredDevice();
    return device >= 0 ? gJoystick_devices[device].config : nullptr;
}

void EnableJoystick() {
    if (tJoystick_config* config = GetCurrentJoystickConfig()) {
        config->enabled = 1;
        SelectJoystickIfEnabled();
    }
}

int DisableJoystick() {
    tJoystick_config* config = GetCurrentJoystickConfig();
    if (config == nullptr) return 0;
    config->enabled = 0;
    return DeselectJoystick();
}

int ToggleJoystickYAxis() {
    tJoystick_config* config = GetCurrentJoystickConfig();
    if (config == nullptr) return 0;
    config->y_axis = !config->y_axis;
    gJoystick_y_enabled = config->y_axis;
    return config->y_axis;
}

int GetJoystickDPadMode() {
    tJoystick_config* config = GetCurrentJoystickConfig();
    return config ? config->dpad_mode : 0;
}

void SetJoystickDPadMode(int value) {
    if (tJoystick_config* config = GetCurrentJoystickConfig()) config->dpad_mode = value;
}

void SetForceFeedbackGain(int percent) {
    tJoystick_config* config = GetCurrentJoystickConfig();
    if (config == nullptr) return;
    // The stored gain, the live one and the effects' gain are changed together, all with the
    // clamped value.
    config->gain = ClampGain(percent);
    gForce_feedback_gain = config->gain;
    ApplyForceFeedbackGain(config->gain);
}

int GetForceFeedbackGain() {
    tJoystick_config* config = GetCurrentJoystickConfig();
    return config ? config->gain : gForce_feedback_gain;
}

// From the default of 50 the steps give 75, 100, 0, 25. A gain off the steps wraps as well: 90
// becomes 115, which is above 100 and so 0.
int CycleForceFeedbackGain() {
    gForce_feedback_gain += kGain_step;
    if (gForce_feedback_gain > 100) gForce_feedback_gain = 0;
    ApplyForceFeedbackGain(gForce_feedback_gain);
    return gForce_feedback_gain;
}

void SetJoystickAxisFactorX(float factor) {
    if (tJoystick_config* config = GetCurrentJoystickConfig()) {
        config->x_factor = ClampFactor(factor);
        gJoystick_x_factor = config->x_factor;
    }
}

void SetJoystickAxisFactorY(float factor) {
    if (tJoystick_config* config = GetCurrentJoystickConfig()) {
        config->y_factor = ClampFactor(factor);
        gJoystick_y_factor = config->y_factor;
    }
}

float GetJoystickAxisFactorX() {
    tJoystick_config* config = GetCurrentJoystickConfig();
    return config ? config->x_factor : gJoystick_x_factor;
}

float GetJoystickAxisFactorY() {
    tJoystick_config* config = GetCurrentJoystickConfig();
    return config ? config->y_factor : gJoystick_y_factor;
}

void ApplyJoystickDeadZones() {
    // Comes before the lookup, so the factors copied are those of the device configured after the
    // change.
    SelectNextJoystick();
    if (tJoystick_config* config = GetCurrentJoystickConfig()) {
        gJoystick_x_factor = config->x_factor;
        gJoystick_y_factor = config->y_factor;
        gJoystick_y_enabled = config->y_axis;
    }
}

// Compares names in the form the file uses, so spaces and underscores count as equal. When two
// blocks bear one name, the first is found.
int FindJoystickBlock(const tJoystick_lines& lines, const char* name) {
    std::string wanted = FileName(name);
    for (size_t i = 0; i < lines.size(); i++) {
        const std::string& line = lines[i];
        if (!IsBlockStart(line)) continue;
        // The whole name: "Pad" is not the block of "Gamepad_Pro".
        std::string found = line.substr(1);
        // For an empty or blank name find_last_not_of gives npos, and adding 1 wraps it to 0, so
        // the whole text is erased.
        found.erase(found.find_last_not_of(" \t") + 1);
        if (found.size() > kJoystick_name_size - 1) found.resize(kJoystick_name_size - 1);
        if (found == wanted) return static_cast<int>(i);
    }
    return -1;
}

// Stores each value as soon as it is read. When the block ends early, the result is 0 but the
// values read so far stay, and the later fields keep what the caller had in them.
int ReadJoystickBlock(const tJoystick_lines& lines, int first, tJoystick_config* config) {
    if (first < 0 || first >= static_cast<int>(lines.size()) || !IsBlockStart(lines[first])) return 0;
    std::string name = lines[first].substr(1);
    name.erase(name.find_last_not_of(" \t") + 1);
    for (char& c : name)
        if (c == '_') c = ' ';
    std::snprintf(config->name, sizeof config->name, "%s", name.c_str());

    tBlock_reader reader(lines, first);
    int whole = 0;
    int32_t count = 0;
    int32_t value = 0;
    // Runs once; the loop is there so that each break leads to the shared check of whole below.
    do {
        if (!reader.Int(&count)) break;
        if (count < 0) count = 0;
        int32_t entry = 0;
        // Goes through as many lines as the block announces, even past the button map's size: the
        // surplus is read but not stored, which keeps the values after it in step.
        for (; entry < count; entry++) {
            if (!reader.Int(&value)) break;
            // A row outside the button-action table maps to nothing.
            if (entry < kJoystick_buttons)
                config->button_map[entry] = value >= -1 && value < kButton_action_count ? value : -1;
        }
        if (entry < count) break;
        // A count below the map's size clears the remaining entries. This happens only once the
        // announced lines were all found; otherwise the old entries stay.
        for (int b = count; b < kJoystick_buttons; b++) config->button_map[b] = -1;
        if (!reader.Int(&value)) break;
        config->y_axis = value != 0;
        const char* factors = reader.Next();
        if (factors == nullptr) break;
        char* end = nullptr;
        float x = std::strtof(factors, &end);
        if (end == factors) break;
        config->x_factor = ClampFactor(x);
        // Both factors share one line. For "1.000, 0.500" the first conversion stops at the comma,
        // and the comma and space are skipped before the second. With the second missing, the
        // first has been stored already.
        const char* rest = end + std::strspn(end, " \t,");
        float y = std::strtof(rest, &end);
        if (end == rest) break;
        config->y_factor = ClampFactor(y);
        if (!reader.Int(&value)) break;
        config->dpad_mode = value != 0;
        if (!reader.Int(&value)) break;
        config->gain = ClampGain(value);
        if (!reader.Int(&value)) break;
        config->enabled = value != 0;
        whole = 1;
    } while (0);
    if (!whole)
        DebugPrintf("%s: the block of \"%s\" ends early; the rest keeps its defaults", kConfig_file, config->name);
    return whole;
}

// Writes the values in the order ReadJoystickBlock expects them.
std::string WriteJoystickBlock(const tJoystick_config* config) {
    std::string text = "&" + FileName(config->name) + "\n";
    char line[64];
    // The count written is the map's full size, not the device's button count, because the loop
    // below writes every entry of the map.
    std::snprintf(line, sizeof line, "%d\n", static_cast<int>(kJoystick_buttons));
    text += line;
    for (int32_t entry : config->button_map) {
        std::snprintf(line, sizeof line, "%d\n", entry);
        text += line;
    }
    std::snprintf(line, sizeof line, "%d\n%.3f, %.3f\n%d\n%d\n%d\n\n", config->y_axis, config->x_factor,
                  config->y_factor, config->dpad_mode, config->gain, config->enabled);
    return text + line;
}

int LoadJoystickConfig() {
    tJoystick_config* config = GetCurrentJoystickConfig();
    if (config == nullptr) return 0;
    tJoystick_lines lines;
    long size = 0;
    if (!ReadConfigLines(&lines, &size)) return 0;
    // A block is read however short the file: what it lacks keeps its value.
    int block = FindJoystickBlock(lines, gJoystick_devices[ConfiguredDevice()].product_name);
    if (block >= 0) ReadJoystickBlock(lines, block, config);
    // Also done when the file has no block for this device: its present settings are then applied,
    // and the result is still 1.
    ApplyLiveSettings(config);
    if (config->enabled) {
        SelectJoystickIfEnabled();
    } else {
        DeselectJoystick();
    }
    return 1;
}

int SaveJoystickConfig() {
    // With no file yet, one is made from the devices that have settings. Otherwise the file is
    // merged block by block, so that blocks of devices not present now survive.
    if (!FileExists(ConfigPath().c_str())) {
        std::string text;
        for (int device = 0; device < gJoystick_count; device++) {
            if (gJoystick_devices[device].config != nullptr)
                text += WriteJoystickBlock(gJoystick_devices[device].config);
        }
        return WriteConfigFile(text);
    }
    tJoystick_lines lines;
    long size = 0;
    // An unreadable, oversized or too short file is left as it is, and the save reports 0.
    if (!ReadConfigLines(&lines, &size) || size < kJoystick_file_minimum) return 0;
    // The file as its blocks: what stands before the first is kept as it is.
    std::string preamble;
    std::vector<std::string> keys;
    std::vector<std::string> blocks;
    // keys and blocks run in parallel: entry i of one belongs to entry i of the other. Each '&'
    // line opens a new pair, and the lines up to the next one are added to its block.
    for (const std::string& line : lines) {
        if (IsBlockStart(line)) {
            std::string key = line.substr(1);
            key.erase(key.find_last_not_of(" \t") + 1);
            keys.push_back(key);
            blocks.emplace_back();
        }
        (blocks.empty() ? preamble : blocks.back()) += line + "\n";
    }
    // A file without a single '&' line is not rewritten.
    if (blocks.empty()) return 0;
    for (int device = 0; device < gJoystick_count; device++) {
        const tJoystick_device& record = gJoystick_devices[device];
        if (record.config == nullptr) continue;
        std::string key = FileName(record.product_name);
        size_t at = 0;
        while (at < keys.size() && keys[at].substr(0, kJoystick_name_size - 1) != key) at++;
        // A device new to the file gets its block at the end; a known one is replaced in place, so
        // the order of the blocks does not change.
        if (at == keys.size()) {
            keys.push_back(key);
            blocks.emplace_back();
        }
        blocks[at] = WriteJoystickBlock(record.config);
    }
    std::string text = preamble;
    for (const std::string& block : blocks) text += block;
    return WriteConfigFile(text);
}

void PlayForceFeedbackEffect(const char* name, int restart) {
    if (!gForce_feedback_active) return;
    int slot = FindForceFeedbackEffect(name);
    if (slot < 0) return;
    // Another effect is stopped and unloaded before the new slot is remembered, while its number
    // is still known.
    if (gPlaying_named_effect >= 0 && gPlaying_named_effect != slot) {
        StopForceFeedbackEffectAt(gPlaying_named_effect);
        UnloadForceFeedbackEffect(gPlaying_named_effect);
    } else if (gPlaying_named_effect == slot && !restart) {
        // An endless effect that was the last one started is left running unless a restart is
        // asked for. One with a set duration is started again, as it may have ended.
        const tForce_feedback_effect_desc* desc = GetForceFeedbackEffect(slot);
        if (desc != nullptr && desc->duration == kEffect_infinite) return;
    }
    gPlaying_named_effect = slot;
    StartForceFeedbackEffectAt(slot);
}

// Leaves the remembered slot alone, so the effect can run beside the one from
// PlayForceFeedbackEffect, and StopForceFeedbackEffect does not address it.
void StartNamedForceFeedbackEffect(const char* name) {
    if (gForce_feedback_active) StartForceFeedbackEffectAt(FindForceFeedbackEffect(name));
}

void StopForceFeedbackEffect() {
    if (gForce_feedback_active) StopForceFeedbackEffectAt(gPlaying_named_effect);
}

void PlayCollisionFeedback(const br_vector3* impact, float strength) {
    // The negated test turns a NaN into 0.5 too, so the conversion to int below gets a number in
    // range.
    if (!(strength >= 0.5f)) strength = 0.5f;
    if (strength > 2.7f) strength = 2.7f;
    // The strength range of 0.5 to 2.7 becomes a magnitude of 1851 to 10000; 1.0 gives 3703.
    int magnitude = static_cast<int>(strength * 3703.7037037);
    // The direction used when there is no impact vector or its length is nearly zero; it comes out
    // as 89 degrees. The length test also prevents a division by zero.
    float x = 1.0f;
    float z = 0.0f;
    if (impact != nullptr) {
        const br_scalar* v = impact->v;
        float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        if (length > 2.384e-7f) {
            x = v[0] / length;
            z = v[2] / length;
        }
    }
    double cosine = -z;
    // Rounding can put the quotient slightly outside -1 to 1, where acos would return a NaN.
    if (!(cosine > -1.0)) {
        cosine = -1.0;  // a NaN as well
    } else if (cosine > 1.0) {
        cosine = 1.0;
    }
    // Slightly below 180 / pi: a right angle gives 89.
    int degrees = static_cast<int>(std::acos(cosine) * 57.29577951308);
    // Folds the angle towards the sideways direction: 30 becomes 60 and 150 becomes 120, while 45
    // to 135 stay as they are.
    if (degrees < 45) degrees = 90 - degrees;
    if (degrees > 135) degrees = 270 - degrees;
    // Mirrors the angle to 225 to 315 for an impact whose x is negative or zero. An impact of (3,
    // 0, 4) has x 0.6 and cosine -0.8, so 143 degrees, folded to 127; with x at -3 it becomes 233.
    if (!(x > 0.0f)) degrees = 360 - degrees;
    // The direction is passed in hundredths of a degree, so 127 goes out as 12700.
    PlayCollisionEffect(magnitude, degrees * 100);
}

// Clears the settings in place. The device records' pointers into the array are not touched here.
void JoystickConfigResetForTests() {
    std::memset(gConfigs, 0, sizeof gConfigs);
    gPlaying_named_effect = -1;
}
