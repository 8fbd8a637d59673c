// Test helper: listening to a captured mix (interleaved 16-bit stereo) over
// time windows: the energy of each side and the strongest frequency of a
// band.
#ifndef SOUND_SOUND_LISTENING_H
#define SOUND_SOUND_LISTENING_H

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace listening {

struct tMix {
    const int16_t* stereo;
    size_t frames;
    int rate;
};

// The window of ms from first_ms, cut to the mix: first frame and count.
inline void Frames(const tMix& mix, double first_ms, double ms, size_t* first, size_t* count) {
    double from = first_ms < 0 ? 0 : first_ms * mix.rate / 1000.0;
    *first = from < static_cast<double>(mix.frames) ? static_cast<size_t>(from) : mix.frames;
    size_t wanted = static_cast<size_t>(ms * mix.rate / 1000.0);
    *count = wanted < mix.frames - *first ? wanted : mix.frames - *first;
}

// The root-mean-square level of one side (0 left, 1 right) in a window.
inline double Energy(const tMix& mix, double first_ms, double ms, int side) {
    size_t first, count;
    Frames(mix, first_ms, ms, &first, &count);
    if (count == 0) return 0;
    double sum = 0;
    for (size_t i = first; i < first + count; i++) {
        double s = mix.stereo[i * 2 + side];
        sum += s * s;
    }
    return std::sqrt(sum / static_cast<double>(count));
}

// The level of frequency hz (both sides summed) in a window: the amplitude
// of a tone of that frequency, about.
inline double ToneLevel(const tMix& mix, double first_ms, double ms, double hz) {
    size_t first, count;
    Frames(mix, first_ms, ms, &first, &count);
    if (count == 0) return 0;
    double k = 2.0 * std::cos(2.0 * M_PI * hz / mix.rate);
    double s1 = 0, s2 = 0;
    for (size_t i = first; i < first + count; i++) {
        double s = 0.5 * (mix.stereo[i * 2] + mix.stereo[i * 2 + 1]) + k * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return 2.0 * std::sqrt(std::fmax(0.0, s1 * s1 + s2 * s2 - k * s1 * s2)) / static_cast<double>(count);
}

// The strongest frequency from low_hz to high_hz (in steps of step_hz) in a
// window; 0 for a silent one.
inline double StrongestFrequency(const tMix& mix, double first_ms, double ms, double low_hz, double high_hz,
                                 double step_hz = 1.0) {
    double best = 0, best_level = 1e-9;
    for (double hz = low_hz; hz <= high_hz; hz += step_hz) {
        double level = ToneLevel(mix, first_ms, ms, hz);
        if (level > best_level) best = hz, best_level = level;
    }
    return best;
}

struct tWindow {
    double start_ms;
    double left, right;  // energies
    double strongest_hz;
};

// The mix in windows of ms: each side's energy and the band's strongest
// frequency.
inline std::vector<tWindow> Windows(const tMix& mix, double ms, double low_hz, double high_hz) {
    std::vector<tWindow> windows;
    double length_ms = static_cast<double>(mix.frames) * 1000.0 / mix.rate;
    for (double t = 0; t + ms <= length_ms; t += ms)
        windows.push_back(
            {t, Energy(mix, t, ms, 0), Energy(mix, t, ms, 1), StrongestFrequency(mix, t, ms, low_hz, high_hz)});
    return windows;
}

}  // namespace listening

#endif
