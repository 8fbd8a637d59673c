// Sights of the demo seen whole under the null host: Dustbowl's animated
// sky and the wrecked car's smoke, checked by properties of captured frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "e2e/program_test_support.h"
#include "host/test_folder.h"
#include "platform/demo_ped_density.h"

namespace fs = std::filesystem;

namespace {

// Some 400 race frames: slow under the sanitizers.
const int kSights_run_seconds = 140;

// Starts the program on a demo script in folder (a copy of the demo game);
// its captures go to folder/captures.
pid_t StartScript(const TempFolder& folder, const std::string& script) {
    fs::create_directories(folder.Path("captures"));
    return Start(folder.path(), {"-nocutscenes"},
                 {{"RUCKSTORM_INPUT_SCRIPT", RUCKSTORM_SOURCE_DIR "/demo/" + script},
                  {"RUCKSTORM_LOG", folder.Path("run.log")},
                  {"RUCKSTORM_CAPTURE_DIR", folder.Path("captures")}},
                 folder.Path("run.out"));
}

// The pixels of rows [top, bottom) that differ between two frames.
int ChangedPixels(const tFrame& a, const tFrame& b, int top, int bottom) {
    int changed = 0;
    for (int y = top; y < bottom; y++) {
        for (int x = 0; x < a.width; x++) {
            changed += !std::equal(a.At(x, y), a.At(x, y) + 3, b.At(x, y));
        }
    }
    return changed;
}

// Names the track file's sky picture in a copied demo folder.
void SetDustbowlSky(const TempFolder& folder, const std::string& picture) {
    std::string path = folder.Path("DATA/RACES/DUSTBOWL/DUSTBOWL.TXT");
    std::string text = ReadWholeFile(path);
    size_t at = text.find("\nDUSTSKY.FLI");
    ASSERT_NE(at, std::string::npos);
    text.replace(at + 1, 11, picture);
    folder.Write("DATA/RACES/DUSTBOWL/DUSTBOWL.TXT", text);
}

// The largest patch of dark pixels (no channel at 40 or more) joined side to side.
struct tDark_patch {
    int pixels = 0;
    int left = 0, top = 0, right = -1, bottom = -1;
    size_t colours = 0;  // distinct colours within
    int black = 0;       // pixels of pure black
    std::vector<bool> inside;
};

tDark_patch LargestDarkPatch(const tFrame& frame) {
    auto dark = [&](int i) {
        const uint8_t* p = &frame.pixels[(size_t)i * 4];
        return std::max({p[0], p[1], p[2]}) < 40;
    };
    int count = frame.width * frame.height;
    std::vector<int> patch_of(count, 0);
    tDark_patch largest;
    int patches = 0;
    for (int start = 0; start < count; start++) {
        if (patch_of[start] != 0 || !dark(start)) {
            continue;
        }
        patches++;
        tDark_patch patch;
        patch.left = patch.right = start % frame.width;
        patch.top = patch.bottom = start / frame.width;
        std::set<uint32_t> colours;
        std::vector<int> open = {start};
        patch_of[start] = patches;
        while (!open.empty()) {
            int i = open.back();
            open.pop_back();
            int x = i % frame.width, y = i / frame.width;
            const uint8_t* p = &frame.pixels[(size_t)i * 4];
            colours.insert(p[0] | p[1] << 8 | p[2] << 16);
            patch.black += p[0] == 0 && p[1] == 0 && p[2] == 0;
            patch.pixels++;
            patch.left = std::min(patch.left, x);
            patch.right = std::max(patch.right, x);
            patch.top = std::min(patch.top, y);
            patch.bottom = std::max(patch.bottom, y);
            const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
            for (const auto& step : steps) {
                int nx = x + step[0], ny = y + step[1];
                if (nx < 0 || ny < 0 || nx >= frame.width || ny >= frame.height) {
                    continue;
                }
                int n = ny * frame.width + nx;
                if (patch_of[n] == 0 && dark(n)) {
                    patch_of[n] = patches;
                    open.push_back(n);
                }
            }
        }
        patch.colours = colours.size();
        if (patch.pixels > largest.pixels) {
            patch.inside.resize(count);
            for (int i = 0; i < count; i++) {
                patch.inside[i] = patch_of[i] == patches;
            }
            largest = std::move(patch);
        }
    }
    return largest;
}

// Pixels of rows [top, bottom) within margin of each channel of the box
// spanned by colours a and b (0xRRGGBB).
int PixelsBetween(const tFrame& frame, int top, int bottom, uint32_t a, uint32_t b, int margin) {
    int count = 0;
    for (int y = top; y < bottom; y++) {
        for (int x = 0; x < frame.width; x++) {
            bool inside = true;
            for (int c = 0; c < 3; c++) {
                int ca = (int)(a >> (16 - 8 * c)) & 0xFF, cb = (int)(b >> (16 - 8 * c)) & 0xFF;
                int v = frame.At(x, y)[c];
                inside = inside && v >= std::min(ca, cb) - margin && v <= std::max(ca, cb) + margin;
            }
            count += inside;
        }
    }
    return count;
}

}  // namespace

// The car stands untouched on the grid after the countdown: between two
// captures 3 s apart the sky above the horizon has changed (its flic plays
// on the game clock) while the road, the walls and the car below are the
// same to the pixel. With a still picture named as the sky, the same run
// gives the same sky too: nothing else in the scene moves it. During the
// countdown, while the flicboard's flic plays too, the sky is in its own
// pale blue and sand, not in the flicboard's orange and blue.
TEST(DemoSights, DustbowlsSkyPlaysOnWhileTheSceneBelowStandsStill) {
    struct tCase {
        const char* sky;
        bool animated;
    };
    const tCase cases[] = {{"DUSTSKY.FLI", true}, {"WALLS", false}};
    TempFolder folders[2] = {TempFolder("ruckstorm_sky_a"), TempFolder("ruckstorm_sky_b")};
    pid_t runs[2];
    for (int r = 0; r < 2; r++) {
        CopyDemoGame(folders[r]);
        // The opponents would drive through the view once the countdown ends.
        DropDemoRaceOpponents(folders[r]);
        SetDustbowlSky(folders[r], cases[r].sky);
        runs[r] = StartScript(folders[r], "sky.script");
    }
    for (int r = 0; r < 2; r++) {
        SCOPED_TRACE(cases[r].sky);
        const TempFolder& folder = folders[r];
        ASSERT_EQ(Wait(runs[r], kSights_run_seconds), 0) << ReadWholeFile(folder.Path("run.out"));
        EXPECT_EQ(ReadWholeFile(folder.Path("run.log")).find("FATAL"), std::string::npos);
        tFrame early = ReadFrame(folder.Path("captures/sky-early.png"));
        tFrame late = ReadFrame(folder.Path("captures/sky-late.png"));
        ASSERT_FALSE(early.pixels.empty());
        ASSERT_EQ(early.width, 640);
        ASSERT_EQ(early.height, 480);
        ASSERT_EQ(late.pixels.size(), early.pixels.size());
        // The sky: rows below the head-up's top band and above the horizon
        // (the far wall's top stands near row 125).
        const int sky_top = 40, sky_bottom = 120;
        int sky_changed = ChangedPixels(early, late, sky_top, sky_bottom);
        if (cases[r].animated) {
            EXPECT_GT(sky_changed * 5, (sky_bottom - sky_top) * early.width) << sky_changed;
            tFrame countdown = ReadFrame(folder.Path("captures/sky-countdown.png"));
            ASSERT_EQ(countdown.pixels.size(), early.pixels.size());
            int sky_pixels = (sky_bottom - sky_top) * countdown.width;
            int own = PixelsBetween(countdown, sky_top, sky_bottom, 0xA0B0C8, 0xE0D0B0, 0x20);
            int flicboard = PixelsBetween(countdown, sky_top, sky_bottom, 0xFF8000, 0xFF8000, 0x30) +
                            PixelsBetween(countdown, sky_top, sky_bottom, 0x0040FF, 0x0040FF, 0x30);
            EXPECT_GT(own * 20, sky_pixels * 19) << own << " of " << sky_pixels;
            EXPECT_EQ(flicboard, 0);
        } else {
            EXPECT_EQ(sky_changed, 0);
        }
        // The road, the near wall and the car: the lower half.
        EXPECT_EQ(ChangedPixels(early, late, early.height / 2, early.height), 0);
    }
}

// A badly damaged car smokes: the largest dark patch of the frame is a puff,
// round (its box's corners are not in it and it fills about pi/4 of that
// box, where a square fills the whole) and see-through (shades of the
// background through it: many colours, not all of it pure black).
TEST(DemoSights, ABadlyDamagedCarsSmokePuffsAreRoundAndSeeThrough) {
    TempFolder folder("ruckstorm_smoke");
    CopyDemoGame(folder);
    // Crashes that hurt four to five times as much: the crash run's drive
    // leaves the car smoking hard.
    std::string general = ReadWholeFile(folder.Path("DATA/GENERAL.TXT"));
    size_t at = general.find("\n0.7, 0.9, 1.2\n");
    ASSERT_NE(at, std::string::npos);
    general.replace(at + 1, 13, "3.5, 4.5, 6.0");
    folder.Write("DATA/GENERAL.TXT", general);
    pid_t run = StartScript(folder, "smoke.script");
    ASSERT_EQ(Wait(run, kSights_run_seconds), 0) << ReadWholeFile(folder.Path("run.out"));
    std::string log = ReadWholeFile(folder.Path("run.log"));
    EXPECT_EQ(log.find("FATAL"), std::string::npos) << log;
    EXPECT_NE(log.find("player damage"), std::string::npos) << log;
    for (const char* name : {"smoke-over-sky", "smoke-over-car"}) {
        SCOPED_TRACE(name);
        tFrame frame = ReadFrame(folder.Path(std::string("captures/") + name + ".png"));
        ASSERT_FALSE(frame.pixels.empty());
        tDark_patch puff = LargestDarkPatch(frame);
        int box_width = puff.right - puff.left + 1, box_height = puff.bottom - puff.top + 1;
        ASSERT_GT(puff.pixels, 2000) << "a puff in view";
        // Round: about as high as wide, its box's corners outside it.
        EXPECT_LT(std::abs(box_width - box_height) * 4, box_width + box_height) << box_width << " x " << box_height;
        EXPECT_LT(puff.pixels * 100, box_width * box_height * 85)
            << puff.pixels << " in " << box_width << " x " << box_height;
        for (int corner_x : {puff.left, puff.right}) {
            for (int corner_y : {puff.top, puff.bottom}) {
                EXPECT_FALSE(puff.inside[(size_t)corner_y * frame.width + corner_x]) << corner_x << ", " << corner_y;
            }
        }
        // See-through: the background's shades darkened, not one black.
        EXPECT_GE(puff.colours, 10u);
        EXPECT_GT((puff.pixels - puff.black) * 5, puff.pixels) << puff.black << " of " << puff.pixels;
    }
}

namespace {

// Takes Dustbowl's walkers off its kerbs in a copied demo folder.
void DropDustbowlWalkers(const TempFolder& folder) {
    ASSERT_TRUE(SetDemoPedDensity(folder.Path("DATA/RACES/DUSTBOWL/DUSTBOWL.TXT"), "1KERB.MAT", 0));
}

// The walkers wear a violet found nowhere else on the track: the start
// straight seen at the race's start shows it, and the same view without
// the walkers shows none of it.
TEST(DemoSights, TheWalkersWearAColourOfTheirOwn) {
    TempFolder folders[2] = {TempFolder("ruckstorm_walkers_a"), TempFolder("ruckstorm_walkers_b")};
    pid_t runs[2];
    for (int r = 0; r < 2; r++) {
        CopyDemoGame(folders[r]);
        if (r == 1) {
            DropDustbowlWalkers(folders[r]);
        }
        runs[r] = StartScript(folders[r], "run.script");
    }
    int violet[2];
    for (int r = 0; r < 2; r++) {
        ASSERT_EQ(Wait(runs[r], kSights_run_seconds), 0) << ReadWholeFile(folders[r].Path("run.out"));
        tFrame start = ReadFrame(folders[r].Path("captures/3-race-start.png"));
        ASSERT_EQ(start.height, 480);
        violet[r] = PixelsBetween(start, 0, start.height, 0x701CB0, 0x9030F0, 0x10);
    }
    EXPECT_GE(violet[0], 4);
    EXPECT_EQ(violet[1], 0);
}

// The bands of rows of [left, right) x [top, bottom) holding a pixel of
// text (every channel at 100 or more, over the menus' darker boxes and
// backdrops): top, bottom (exclusive).
std::vector<std::pair<int, int>> TextRows(const tFrame& frame, int left, int right, int top, int bottom) {
    std::vector<std::pair<int, int>> rows;
    for (int y = top; y < bottom; y++) {
        bool lit = false;
        for (int x = left; x < right && !lit; x++) {
            const uint8_t* p = frame.At(x, y);
            lit = std::min({p[0], p[1], p[2]}) >= 100;
        }
        if (lit && !rows.empty() && rows.back().second == y) {
            rows.back().second = y + 1;
        } else if (lit) {
            rows.push_back({y, y + 1});
        }
    }
    return rows;
}

// The demo run's menus as the player sees them: Main's race description
// shows its two lines apart, and the in-race Options menu's ten rows (left
// of the menu's model) step down by one step or whole steps of it.
TEST(DemoSights, TheMenusLinesStandApartAndTheOptionsRowsStepEvenly) {
    TempFolder folder("ruckstorm_menu_lines");
    CopyDemoGame(folder);
    pid_t run = StartScript(folder, "run.script");
    ASSERT_EQ(Wait(run, kSights_run_seconds), 0) << ReadWholeFile(folder.Path("run.out"));
    tFrame main = ReadFrame(folder.Path("captures/1-main.png"));
    ASSERT_EQ(main.height, 480);
    // The description's box: 40, 420, 360 by 40.
    std::vector<std::pair<int, int>> lines = TextRows(main, 40, 400, 420, 460);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_GE(lines[1].first - lines[0].second, 2);
    tFrame options = ReadFrame(folder.Path("captures/5-options.png"));
    ASSERT_EQ(options.height, 480);
    std::vector<std::pair<int, int>> rows = TextRows(options, 40, 175, 40, 400);
    ASSERT_EQ(rows.size(), 10u);
    int step = rows[1].first - rows[0].first;
    EXPECT_GT(step, rows[0].second - rows[0].first);
    for (size_t i = 1; i < rows.size(); i++) {
        EXPECT_EQ((rows[i].first - rows[i - 1].first) % step, 0) << rows[i - 1].first << " then " << rows[i].first;
    }
}

}  // namespace
