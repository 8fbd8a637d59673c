// Game instances side by side on loopback: each a process of its own (its
// own folder, clock and NETWORK.INI) on 127.0.0.k, started, waited for and
// read back through its log.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "host/host.h"
#include "host/host_net.h"
#include "host/test_folder.h"
#include "network/net_internal.h"
#include "platform/pd_services.h"
#include "platform/win32_main.h"
#include "race/race_state.h"

namespace {

enum { kInstances = 3, kChild_seconds = 120 };

// One instance's log: "key value..." lines.
class tInstance_log {
  public:
    explicit tInstance_log(const std::string& path) : file_(std::fopen(path.c_str(), "w")) {}
    ~tInstance_log() {
        if (file_ != nullptr) std::fclose(file_);
    }
    void Line(const std::string& key, const std::string& value) {
        std::fprintf(file_, "%s %s\n", key.c_str(), value.c_str());
        // Flushed line by line, so what was logged survives if the instance is killed before the
        // destructor closes the file.
        std::fflush(file_);
    }

  private:
    FILE* file_;
};

// The ids in list order, joined by commas, so that comparing two strings compares both the members
// and their order.
std::string PlayerIds() {
    std::string ids;
    for (int i = 0; i < gNet_player_count; i++) ids += (i ? "," : "") + std::to_string(gNet_players[i].id);
    return ids;
}

// One service of the instance and a millisecond of its clock; the real
// pause lets the other processes run.
void Step() {
    NetService(0);
    HostSleep(1);
    usleep(200);
}

// Steps until done() or for at most ms of the instance's clock; whether done.
bool StepUntil(const std::function<bool()>& done, uint32_t ms) {
    // The unsigned difference below stays right when the clock wraps. A condition that holds at
    // the start returns without a step, and one that is always false makes a plain wait with the
    // network still served.
    uint32_t start = PDGetMilliseconds();
    while (!done()) {
        if (PDGetMilliseconds() - start > ms) return false;
        Step();
    }
    return true;
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// The search callback has no argument for its caller's state, so the result goes through this
// global. The first game is kept and later ones are disposed of.
tNet_game_details* gFound = nullptr;
void Found(tNet_game_details* game) {
    if (gFound == nullptr) {
        gFound = game;
    } else {
        NetDisposeGameDetails(game);
    }
}

// Searches until a game is found; logs how long it took.
tNet_game_details* FindGame(tInstance_log* log) {
    // Cleared first, because Found would dispose of new results while an old one is still held.
    gFound = nullptr;
    NetStartProducingJoinList(Found);
    uint32_t start = PDGetMilliseconds();
    StepUntil([] { return gFound != nullptr; }, 10000);
    // The search is ended after a timeout too; the function then returns null and the log has no
    // game line.
    NetEndJoinList();
    log->Line("found_ms", std::to_string(PDGetMilliseconds() - start));
    if (gFound != nullptr) log->Line("game", gFound->name);
    return gFound;
}

class NetInstancesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        HostInit();
        // The instances are separate processes, so their datagrams have to go through real
        // sockets.
        HostNetUseMemory(0);
        // A port free on every loopback address of the instances.
        for (int attempt = 0; attempt < 50 && port_ == 0; attempt++) {
            // Candidates lie in 20000 to 49999 and depend on the process id, so parallel runs tend
            // to start apart. Process 1000 tries 27000, then 27131.
            uint16_t candidate = (uint16_t)(20000 + (getpid() * 7 + attempt * 131) % 30000);
            bool free = true;
            int sockets[kInstances];
            for (int k = 0; k < kInstances; k++) {
                tHost_net_address at = {0x7F000001u + (uint32_t)k, candidate}, local;
                sockets[k] = HostNetOpenAt(&at, &local);
                free = free && sockets[k] >= 0;
            }
            // Closed again before any instance starts, since the instances open the same addresses
            // and port themselves.
            for (int s : sockets) HostNetClose(s);
            if (free) port_ = candidate;
        }
        ASSERT_NE(port_, 0);
    }
    void TearDown() override {
        // WaitAll empties the list, so this ends instances left behind when a test stops early;
        // waitpid then reaps them.
        for (pid_t pid : running_) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    // Starts instance k (1..3) in its own folder, running role.
    void Start(int k, const std::function<void(tInstance_log*)>& role) {
        std::string folder = folders_[k - 1].path();
        char ini[64];
        // The port is written in hexadecimal: 27000 becomes 6978.
        std::snprintf(ini, sizeof ini, "[Network]\nIPXSocket=%x\n", port_);
        folders_[k - 1].Write("NETWORK.INI", ini);
        // The child inherits a copy of unwritten stdio buffers, and their text could come out
        // twice.
        std::fflush(nullptr);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // An instance that hangs is ended by the alarm signal, which WaitAll counts as a
            // failure.
            alarm(kChild_seconds);
            if (chdir(folder.c_str()) != 0) _exit(2);
            setenv("RUCKSTORM_NET_INSTANCE", std::to_string(k).c_str(), 1);
            setenv("RUCKSTORM_NET_INSTANCES", std::to_string(kInstances).c_str(), 1);
            std::snprintf(gNetwork_ini_path, sizeof gNetwork_ini_path, "%s/NETWORK.INI", folder.c_str());
            gNetwork_ini_path_valid = 1;
            PDInitTimers();
            // Exit code 3 means that the network did not start, 2 that the folder could not be
            // entered. A role that returns early still gives 0, and the test notices it by the
            // missing log lines.
            int code = 3;
            {
                // The inner block closes the log before _exit, which runs no destructors.
                tInstance_log log(folder + "/instance.log");
                if (NetInitialise()) {
                    log.Line("socket", std::to_string(PDNetSocketNumber()));
                    role(&log);
                    code = 0;
                }
                NetShutdown();
            }
            // Returning instead would let the child go on with the parent's test code and
            // destructors.
            _exit(code);
        }
        running_.push_back(pid);
    }
    // Waits for every instance; 1 when all ended with code 0.
    bool WaitAll() {
        bool ok = true;
        for (pid_t pid : running_) {
            int status = 0;
            // Waits before looking at ok, so the remaining instances are reaped even after one has
            // failed.
            waitpid(pid, &status, 0);
            ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        running_.clear();
        return ok;
    }
    // Reads the log into a map. A repeated key keeps its last value, and the space behind the key
    // is cut off. A missing file gives an empty map.
    std::map<std::string, std::string> Log(int k) const {
        std::map<std::string, std::string> lines;
        std::ifstream in(folders_[k - 1].Path("instance.log"));
        std::string key, value;
        while (in >> key && std::getline(in, value)) lines[key] = value.empty() ? "" : value.substr(1);
        return lines;
    }
    std::string Shared(const std::string& name) const { return shared_.Path(name); }

    uint16_t port_ = 0;
    TempFolder folders_[kInstances] = {TempFolder("net_a"), TempFolder("net_b"), TempFolder("net_c")};
    TempFolder shared_{"net_shared"};
    std::vector<pid_t> running_;
};

TEST_F(NetInstancesTest, InstancesFindJoinAndLeaveEachOther) {
    // After the fork a role works on its own copy of memory, so these files are how the processes
    // signal each other. They are made empty and only their existence counts.
    std::string ready = Shared("host.ready"), b_joined = Shared("b.joined"), b_full = Shared("b.full");
    Start(1, [&](tInstance_log* log) {
        tNet_settings settings = {};
        NetHostGame(0, &settings, 0, "ALPHA", 0);
        // Made once the game is hosted; the second instance is not started before.
        std::fclose(std::fopen(ready.c_str(), "w"));
        StepUntil([] { return gNet_player_count == 3; }, 90000);
        log->Line("full", PlayerIds());
        StepUntil([] { return gNet_player_count == 2; }, 30000);
        log->Line("after_leave", PlayerIds());
        // Keeps serving for two seconds, which gives the second instance time to see the shorter
        // list and enter the race state before the host quits.
        StepUntil([] { return false; }, 2000);
        NetLeaveGame(gNet_current_game);
        log->Line("mode", std::to_string(gNet_mode));
    });
    while (!Exists(ready)) usleep(1000);
    Start(2, [&](tInstance_log* log) {
        tNet_game_details* game = FindGame(log);
        if (game == nullptr) return;
        log->Line("join", std::to_string(NetJoinGame(game, 1)));
        NetEnableProcessing();
        // Made after the join, so car 1 is taken before the third instance starts and the list
        // order is fixed: host, second, third.
        std::fclose(std::fopen(b_joined.c_str(), "w"));
        StepUntil([] { return gNet_player_count == 3; }, 90000);
        log->Line("full", PlayerIds());
        std::fclose(std::fopen(b_full.c_str(), "w"));
        StepUntil([] { return gNet_player_count == 2; }, 30000);
        log->Line("after_leave", PlayerIds());
        // Puts the instance in a race, so that the change to the main menus below shows the host's
        // leaving.
        gGame_state = eGame_race;
        StepUntil([] { return gGame_state == eGame_main_menus; }, 30000);
        log->Line("menus", std::to_string(gGame_state) + " notice " + std::to_string(gNet_last_notice));
    });
    while (!Exists(b_joined)) usleep(1000);
    Start(3, [&](tInstance_log* log) {
        tNet_game_details* game = FindGame(log);
        if (game == nullptr) return;
        // Car 1 is the second instance's.
        log->Line("join_taken_car", std::to_string(NetJoinGame(game, 1)));
        log->Line("join", std::to_string(NetJoinGame(game, 2)));
        NetEnableProcessing();
        StepUntil([] { return gNet_player_count == 3; }, 90000);
        log->Line("full", PlayerIds());
        // Leaves once the second instance has the whole list too.
        StepUntil([&] { return Exists(b_full); }, 90000);
        NetLeaveGame(gNet_current_game);
        log->Line("mode", std::to_string(gNet_mode));
    });
    // The logs are read after all instances have ended, when they are complete.
    ASSERT_TRUE(WaitAll());
    auto a = Log(1), b = Log(2), c = Log(3);
    EXPECT_EQ(a["socket"], std::to_string(port_));
    EXPECT_EQ(b["game"], "ALPHA");
    // Far below the 10000 ms that FindGame allows, so a slow search fails here even though it
    // found the game.
    EXPECT_LT(std::stoi(b["found_ms"]), 3000);
    EXPECT_LT(std::stoi(c["found_ms"]), 3000);
    EXPECT_EQ(b["join"], "0");
    // A taken car is refused with -4, and the same game can then be joined with another car.
    EXPECT_EQ(c["join_taken_car"], "-4");
    EXPECT_EQ(c["join"], "0");
    // One list, the same ids in the same order, everywhere.
    EXPECT_EQ(std::count(a["full"].begin(), a["full"].end(), ','), 2);
    EXPECT_EQ(b["full"], a["full"]);
    EXPECT_EQ(c["full"], a["full"]);
    EXPECT_EQ(b["after_leave"], a["after_leave"]);
    // The third instance joined last, so its id is at the end: "11,22,33" must become "11,22".
    EXPECT_EQ(a["after_leave"], a["full"].substr(0, a["full"].rfind(',')));
    EXPECT_EQ(a["mode"], "0");
    EXPECT_EQ(c["mode"], "0");
    // The host quit: its client went to the menus with the notice of text 73.
    EXPECT_EQ(b["menus"], "2 notice 73");
}

}  // namespace
