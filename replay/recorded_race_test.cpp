// The demo race recorded under the null host: a demo script played in a
// fresh run of this test program, whose replay buffer is written out part
// way through the race.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ai/opponent_records.h"
#include "cars/car.h"
#include "game/game_child_test_support.h"
#include "game/game_hooks.h"
#include "game/game_main.h"
#include "game/race_loop.h"
#include "host/host.h"
#include "host/test_folder.h"
#include "platform/pd_services.h"
#include "platform/win32_main.h"
#include "replay/pipe_test_support.h"
#include "replay/replay.h"

namespace {

const char kDump_variable[] = "RUCKSTORM_REPLAY_DUMP";
const char kDump_time_variable[] = "RUCKSTORM_REPLAY_DUMP_TIME";  // host ms

// The chunks from the oldest to the newest, as they lie in the ring.
void DumpPipe(const char* path) {
    std::ofstream out(path, std::ios::binary);
    for (uint32_t c = OldestPipeChunk(); c != kPipe_none; c = NextPipeChunk(c)) {
        out.write(reinterpret_cast<const char*>(gPipe.start + c), GetPipeChunkSize(c));
    }
    // Then the player's damage levels and the vehicle count.
    for (const tZorevu_unit& unit : gSelf_car_spec->zorevu_units) {
        out.put(static_cast<char>(unit.zorevu_level));
    }
    uint32_t vehicles = 0;
    for (int category = 0; category <= 4; category++) {
        vehicles += static_cast<uint32_t>(GetCarCount(category));
    }
    out.write(reinterpret_cast<const char*>(&vehicles), 4);
}

void DumpWhenDue(const char* step) {
    if (std::string(step) == "RaceEndTest" &&
        HostTimeMs() >= static_cast<uint32_t>(std::atoi(std::getenv(kDump_time_variable)))) {
        DumpPipe(std::getenv(kDump_variable));
        std::_Exit(0);
    }
}

// Runs this program again on a copy of the demo game, a demo script
// playing, and reads the buffer it wrote at the time given.
std::string RecordScript(const char* script, int dump_time) {
    TempFolder folder("recorded_race");
    std::error_code error;
    std::filesystem::copy(RUCKSTORM_BUILD_DIR "/game", folder.path(), std::filesystem::copy_options::recursive, error);
    std::string dump = folder.Path("pipe.bin");
    const std::string time = std::to_string(dump_time);
    const std::string script_path = std::string(RUCKSTORM_SOURCE_DIR "/demo/") + script;
    int status = RunThisProgramInChild(folder.path(), {{kDump_variable, dump.c_str()},
                                                       {kDump_time_variable, time.c_str()},
                                                       {"RUCKSTORM_HOST", "null"},
                                                       {"RUCKSTORM_INPUT_SCRIPT", script_path.c_str()},
                                                       {"RUCKSTORM_CAPTURE_DIR", nullptr}});
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::ifstream in(dump, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The child's part, before any test: the game played whole until the
// buffer is written.
class DriveScriptRun : public ::testing::Environment {
  public:
    void SetUp() override {
        if (std::getenv(kDump_variable) == nullptr) {
            return;
        }
        gRace_step_observer = DumpWhenDue;
        PlayTheGameInThisChild();
    }
};

[[maybe_unused]] ::testing::Environment* const gDrive_script_run =
    ::testing::AddGlobalTestEnvironment(new DriveScriptRun);

// The checks of one recorded race: per frame (the chunks up to a frame
// time) one car-state chunk naming every vehicle once, at most one chunk
// each of sparks, shrapnel and puffs, and the player's damage only when it
// changed, the changes adding up to the damage at the end.
void CheckRecordedRace(const std::string& dump, int* damage_frames, int* spark_frames) {
    ASSERT_GT(dump.size(), 16u);
    uint32_t vehicles;
    std::memcpy(&vehicles, dump.data() + dump.size() - 4, 4);
    const size_t ring_size = dump.size() - 16;
    std::vector<uint8_t> ring(dump.begin(), dump.begin() + static_cast<std::ptrdiff_t>(ring_size));
    const int8_t* final_damage = reinterpret_cast<const int8_t*>(dump.data() + ring_size);
    ring.resize(std::max<size_t>(ring.size(), kPipe_smallest_buffer));
    InstallPipeBuffer(ring.data(), static_cast<uint32_t>(ring.size()));
    gPipe.types = gPipe_event_types;
    gPipe.type_count = kPipe_event_type_count;
    gPipe.oldest = 0;
    gPipe.write = static_cast<uint32_t>(ring_size);

    int frames = 0;
    int8_t damage[12] = {};
    std::map<int, int> in_frame;
    uint32_t end = 0;
    for (uint32_t c = OldestPipeChunk(); c != kPipe_none; c = NextPipeChunk(c)) {
        int type = PipeChunkType(c);
        in_frame[type]++;
        end = c + GetPipeChunkSize(c);
        if (type == kPipe_car_state) {
            std::set<uint32_t> named;
            tPipe_reader e = PipeChunkEvents(c);
            for (uint32_t i = PipeChunkCount(c); i > 0; i--) {
                named.insert(e.U32());
                e.Skip(68);
            }
            EXPECT_EQ(named.size(), vehicles);
            EXPECT_EQ(PipeChunkCount(c), vehicles);
        }
        if (type == kPipe_car_damage) {
            tPipe_reader e = PipeChunkEvents(c);
            EXPECT_EQ(PipeChunkCount(c), 1u);
            EXPECT_LT(e.U32(), 256u);  // the player's car only
            int changed = 0;
            for (int8_t& level : damage) {
                int8_t delta = static_cast<int8_t>(e.U8());
                level = static_cast<int8_t>(level + delta);
                changed |= delta != 0;
            }
            EXPECT_TRUE(changed);
        }
        if (type != kPipe_frame_time) {
            continue;
        }
        frames++;
        EXPECT_EQ(in_frame[kPipe_car_state], 1) << "frame " << frames;
        EXPECT_LE(in_frame[kPipe_car_damage], 1);
        EXPECT_LE(in_frame[kPipe_spark], 1);
        EXPECT_LE(in_frame[kPipe_shrapnel_slot], 1);
        EXPECT_LE(in_frame[kPipe_smoke_puff], 1);
        *damage_frames += in_frame[kPipe_car_damage];
        *spark_frames += in_frame[kPipe_spark];
        in_frame.clear();
    }
    EXPECT_EQ(end, gPipe.write);  // every chunk walked
    EXPECT_EQ(std::vector<int8_t>(damage, damage + 12), std::vector<int8_t>(final_damage, final_damage + 12));
    EXPECT_GT(frames, 300);
    EXPECT_GE(vehicles, 2u);
    gPipe.start = nullptr;  // the ring is the test's
    gPipe.size = 0;
    DisposeActionReplay();
}

TEST(RecordedRaceTest, TwoRunsOfTheDriveScriptRecordTheSameBytes) {
    std::string first = RecordScript("drive.script", 19000);
    EXPECT_EQ(RecordScript("drive.script", 19000), first);
    int damage_frames = 0, spark_frames = 0;
    CheckRecordedRace(first, &damage_frames, &spark_frames);
}

TEST(RecordedRaceTest, TheCrashScriptRecordsTheDamageAndTheSparks) {
    int damage_frames = 0, spark_frames = 0;
    CheckRecordedRace(RecordScript("crash.script", 41400), &damage_frames, &spark_frames);
    EXPECT_GE(damage_frames, 1);
    EXPECT_GT(spark_frames, 0);
}

}  // namespace
