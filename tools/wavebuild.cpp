// wavebuild: makes the demo game folder's WAV files from a readable recipe.
//   wavebuild RECIPE GAME_FOLDER
//
// One command a line ('#' starts a comment), paths relative to the game
// folder, amplitudes 0..1 of full scale:
//   wave PATH RATE BITS CHANNELS    starts a PCM file (8 or 16 bits, 1 or 2 channels);
//                                   the segments that follow fill it
//   fade MS                         attack and release of the segments after it (3 at first)
//   tone HZ MS AMP [HZ_RIGHT]       a sine; a stereo file's right channel at HZ_RIGHT
//   square HZ MS AMP                a square wave
//   chirp FROM TO MS AMP            a sine sweeping from FROM to TO Hz
//   noise MS AMP                    white noise (the same samples every build)
//   silence MS
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Reads a recipe a line at a time and builds one wave in memory as float samples, which it turns
// into a RIFF file when the next wave command or the end of the recipe comes. main splits a line
// into words and RunCommand picks the command; the sounding ones hand a function of time and
// channel to Segment, which appends its samples to the open wave. tState carries everything
// between lines. Errors go through Fail, which returns false, and that false travels back up to
// main and ends the run.
struct tWave {
    fs::path path;
    int rate = 0;
    int bits = 0;
    int channels = 0;
    std::vector<float> samples;  // interleaved, -1..1
};

// The fade and the noise generator belong to the run and not to a wave: a new wave command leaves
// both as the lines before it set them.
struct tState {
    fs::path game;
    std::string where;
    bool open = false;
    tWave wave;
    double fade_ms = 3.0;
    uint32_t noise = 12345;
};

bool Fail(const tState& state, const std::string& message) {
    std::fprintf(stderr, "wavebuild: %s: %s\n", state.where.c_str(), message.c_str());
    return false;
}

// Lowest byte first, as RIFF wants its numbers on any host: 0x1234 in 2 bytes goes out as 34 12.
void Put(std::string* out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; i++) out->push_back(static_cast<char>(value >> (8 * i)));
}

bool WriteWave(tState* state) {
    if (!state->open) return true;
    // Cleared before the writing, so a second call finds nothing to do and returns true.
    state->open = false;
    const tWave& wave = state->wave;
    std::string data;
    for (float s : wave.samples) {
        // An amplitude above 1 is cut to full scale here; unclamped, the narrowing to 8 or 16 bits
        // would wrap round.
        float clamped = s > 1.0f ? 1.0f : (s < -1.0f ? -1.0f : s);
        // 8-bit samples are unsigned about 128, so -1, 0 and 1 become 1, 128 and 255. 16-bit ones
        // are signed: 0.25 becomes 8191.75, rounded to 8192.
        if (wave.bits == 8)
            Put(&data, static_cast<uint32_t>(std::lround(128.0 + clamped * 127.0)), 1);
        else
            Put(&data, static_cast<uint32_t>(static_cast<int32_t>(std::lround(clamped * 32767.0))) & 0xFFFF, 2);
    }
    int frame = wave.bits / 8 * wave.channels;
    std::string image = "RIFF";
    // 36 counts "WAVE" (4), the format chunk (8 + 16) and the data chunk's header (8). An odd data
    // size gets a pad byte that counts here but not in the data chunk's own size: 801 bytes of
    // data give 838 here and 801 there.
    Put(&image, static_cast<uint32_t>(36 + data.size() + (data.size() & 1)), 4);
    image += "WAVEfmt ";
    Put(&image, 16, 4);
    Put(&image, 1, 2);
    Put(&image, static_cast<uint32_t>(wave.channels), 2);
    Put(&image, static_cast<uint32_t>(wave.rate), 4);
    Put(&image, static_cast<uint32_t>(wave.rate * frame), 4);
    Put(&image, static_cast<uint32_t>(frame), 2);
    Put(&image, static_cast<uint32_t>(wave.bits), 2);
    image += "data";
    Put(&image, static_cast<uint32_t>(data.size()), 4);
    image += data;
    if (data.size() & 1) image.push_back('\0');
    fs::path path = state->game / wave.path;
    std::error_code error;
    // The error code keeps this from throwing; a folder that could not be made shows up as a
    // stream that fails to open.
    fs::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary);
    out.write(image.data(), static_cast<std::streamsize>(image.size()));
    if (!out) return Fail(*state, "cannot write " + path.string());
    return true;
}

bool Numbers(const tState& state, const std::vector<std::string>& args, size_t first, size_t count,
             std::vector<double>* out) {
    // Further values are allowed and read too, which is how tone gets its optional fourth one.
    if (args.size() < first + count) return Fail(state, "too few values");
    for (size_t i = first; i < args.size(); i++) {
        char* end = nullptr;
        double value = std::strtod(args[i].c_str(), &end);
        // The whole word has to be a number, so "10x" is refused, as are negative, infinite and
        // NaN values.
        if (end == args[i].c_str() || *end != '\0' || !std::isfinite(value) || value < 0)
            return Fail(state, "not a number: " + args[i]);
        out->push_back(value);
    }
    return true;
}

// Appends ms of a segment: value(t, channel) at each frame, with the fade.
template <typename F>
bool Segment(tState* state, double ms, F value) {
    if (!state->open) return Fail(*state, "no wave started");
    tWave& wave = state->wave;
    size_t frames = static_cast<size_t>(std::lround(ms * wave.rate / 1000.0));
    // Fade length in frames: 3 ms at 8000 Hz is 24, so the gains run 1/24, 2/24 up to 1 and fall
    // back to 1/24 on the last frame. In a segment shorter than two fades the ramps meet below 1:
    // 32 frames peak at 16/24.
    double fade = state->fade_ms * wave.rate / 1000.0;
    for (size_t i = 0; i < frames; i++) {
        // Time restarts at 0 in each segment, so a tone does not carry on the phase of the one
        // before it.
        double t = static_cast<double>(i) / wave.rate;
        double gain = 1.0;
        if (fade > 0) gain = std::fmin(1.0, std::fmin((i + 1) / fade, (frames - i) / fade));
        for (int c = 0; c < wave.channels; c++) wave.samples.push_back(static_cast<float>(gain * value(t, c)));
    }
    return true;
}

bool RunCommand(tState* state, const std::string& command, const std::vector<std::string>& args) {
    std::vector<double> v;
    if (command == "wave") {
        // The wave before is written out here, before its samples are dropped and before the new
        // numbers are checked.
        if (args.size() != 4 || !WriteWave(state) || !Numbers(*state, args, 1, 3, &v)) return Fail(*state, "wave");
        state->wave = tWave();
        state->wave.path = args[0];
        // The cast drops fractions, so a rate of 0.5 becomes 0 and fails the check below.
        state->wave.rate = static_cast<int>(v[0]);
        state->wave.bits = static_cast<int>(v[1]);
        state->wave.channels = static_cast<int>(v[2]);
        if (state->wave.rate <= 0 || (state->wave.bits != 8 && state->wave.bits != 16) ||
            (state->wave.channels != 1 && state->wave.channels != 2))
            return Fail(*state, "a wave is 8 or 16 bits, 1 or 2 channels, at a rate above 0");
        state->open = true;
        return true;
    }
    if (command == "fade") {
        if (!Numbers(*state, args, 0, 1, &v)) return false;
        state->fade_ms = v[0];
        return true;
    }
    if (command == "tone" || command == "square") {
        if (!Numbers(*state, args, 0, 3, &v)) return false;
        double left = v[0], right = v.size() > 3 ? v[3] : v[0], amp = v[2];
        bool square = command == "square";
        // Capturing locals by reference works because Segment makes all its calls before it
        // returns.
        return Segment(state, v[1], [&](double t, int c) {
            double s = std::sin(2.0 * M_PI * (c == 0 ? left : right) * t);
            return amp * (square ? (s >= 0 ? 1.0 : -1.0) : s);
        });
    }
    if (command == "chirp") {
        if (!Numbers(*state, args, 0, 4, &v)) return false;
        double from = v[0], to = v[1], seconds = v[2] / 1000.0, amp = v[3];
        return Segment(state, v[2], [&](double t, int) {
            // The phase is the integral of the frequency, which climbs evenly. From 100 to 200 Hz
            // in 50 ms makes 5 + 2.5 = 7.5 cycles, the same as a steady 150 Hz. With 0 ms there
            // are no frames, so the division is not reached.
            return amp * std::sin(2.0 * M_PI * (from * t + (to - from) * t * t / (2.0 * seconds)));
        });
    }
    if (command == "noise") {
        if (!Numbers(*state, args, 0, 2, &v)) return false;
        double amp = v[1];
        return Segment(state, v[0], [&](double, int) {
            // One step per sample and channel, so the two sides of a stereo file differ. A noise
            // line added earlier in the recipe changes the noise after it.
            state->noise = state->noise * 1103515245u + 12345u;
            // Takes 16 bits of the state: 0 gives -1 and 65535 gives 1, times amp.
            return amp * ((state->noise >> 8 & 0xFFFF) / 32767.5 - 1.0);
        });
    }
    if (command == "silence") {
        if (!Numbers(*state, args, 0, 1, &v)) return false;
        return Segment(state, v[0], [](double, int) { return 0.0; });
    }
    return Fail(*state, "unknown command " + command);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: wavebuild RECIPE GAME_FOLDER\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "wavebuild: cannot read %s\n", argv[1]);
        return 1;
    }
    tState state;
    state.game = argv[2];
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        number++;
        state.where = fs::path(argv[1]).filename().string() + ":" + std::to_string(number);
        // Without a '#', find gives npos and substr keeps the whole line. Words split at white
        // space, so a path can hold neither spaces nor '#'.
        std::istringstream words(line.substr(0, line.find('#')));
        std::vector<std::string> args;
        for (std::string word; words >> word;) args.push_back(word);
        if (args.empty()) continue;
        std::string command = args[0];
        args.erase(args.begin());
        // The first bad line ends the run: waves already finished stay on disk, the open one is
        // not written.
        if (!RunCommand(&state, command, args)) return 1;
    }
    // No wave command follows the last wave, so it is written here.
    return WriteWave(&state) ? 0 : 1;
}
