// A network game of three ruckstorm processes on loopback, each in its own
// copy of the demo game: the host and two clients go through the real menus
// (Main, Network, NetSync) driven by input scripts, race a tag game to its
// end and meet in NetworkSummary. Real sockets between
// processes are not in step, so only outcomes are checked, never timing.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "e2e/program_test_support.h"

namespace {

// Instances 21 to 23 (127.0.0.21 and on): the network tests of the other
// programs bind the first few addresses.
enum { kPlayers = 3, kRun_seconds = 300, kFirst_instance = 21 };

// The host's game: a tag game won by the first to hold the role for 30 s
// (the type-7 block of the settings, its target in milliseconds).
const char kHost_options[] =
    "NETGAMETYPE 7\n"
    "NETSETTINGS 8\n"
    "1\n1\n1\n1\n0\n1\n0\n0\n0\n0\n3000\n30000\n";

// Main's network item, then in Network the host item. The race ends about
// 40 s after the start; the summary stays until the program closes, the
// host last so that no client is told the game ended before its capture.
const char kHost_script[] =
    "at 1500 mouse 445 105\n"
    "at 1700 click left\n"
    "at 3000 capture network\n"
    "at 3000 mouse 205 435\n"
    "at 3200 click left\n"
    // NetSync holds the first race for the host's start item.
    "at 30000 capture netsync\n"
    "at 30500 mouse 205 445\n"
    "at 30700 click left\n"
    "at 38000 capture race\n"
    "at 90000 capture summary\n"
    "at 92000 close\n";

// Main's network item, then the first game found and join, tried again
// later in case the host was not found yet (in NetSync the clicks meet no
// item); the race once the host's start arrives.
const char kClient_script[] =
    "at 1500 mouse 445 105\n"
    "at 1700 click left\n"
    "at 6000 capture network\n"
    "at 6000 mouse 365 95\n"
    "at 6200 click left\n"
    "at 7000 mouse 495 435\n"
    "at 7200 click left\n"
    "at 13000 mouse 365 95\n"
    "at 13200 click left\n"
    "at 14000 mouse 495 435\n"
    "at 14200 click left\n"
    "at 20000 mouse 365 95\n"
    "at 20200 click left\n"
    "at 21000 mouse 495 435\n"
    "at 21200 click left\n"
    "at 29000 capture netsync\n"
    "at 40000 capture race\n"
    "at 88000 capture summary\n"
    "at 90000 close\n";

// The lines of a log that start with a prefix.
std::vector<std::string> LinesOf(const std::string& text, const std::string& prefix) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    }
    return lines;
}

std::string ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

// Lit pixels in a box of a captured frame.
int LitIn(const tFrame& frame, int left, int top, int right, int bottom) {
    int lit = 0;
    for (int y = top; y < bottom && y < frame.height; y++) {
        for (int x = left; x < right && x < frame.width; x++) {
            const uint8_t* p = frame.At(x, y);
            lit += p[0] > 128 && p[1] > 128 && p[2] > 128;
        }
    }
    return lit;
}

TEST(NetworkGameTest, AHostAndTwoClientsMeetInNetSyncRaceATagGameToItsEndAndAgreeOnTheTotals) {
    const char* names[kPlayers] = {"HOSTA", "GUESTB", "GUESTC"};
    TempFolder folders[kPlayers] = {TempFolder("net_host"), TempFolder("net_guest"), TempFolder("net_guest")};
    std::vector<pid_t> pids;
    const unsigned port = 0x4000 + (unsigned)getpid() % 0x2000;
    for (int k = 0; k < kPlayers; k++) {
        const TempFolder& folder = folders[k];
        CopyDemoGame(folder);
        std::ofstream options(folder.path() + "/DATA/OPTIONS.TXT");
        options << "PlayerName 0\n" << names[k] << "\n" << (k == 0 ? kHost_options : "");
        // A port of this run's own: the network tests of the other programs,
        // run beside it, search and answer on the default one.
        std::ofstream(folder.path() + "/NETWORK.INI") << "[Network]\r\nIPXSocket=" << std::hex << port << "\r\n";
        std::string script = folder.path() + "/input.script";
        std::ofstream(script) << (k == 0 ? kHost_script : kClient_script);
        pids.push_back(Start(folder.path(), {},
                             {{"RUCKSTORM_INPUT_SCRIPT", script},
                              {"RUCKSTORM_CAPTURE_DIR", folder.path()},
                              {"RUCKSTORM_LOG", folder.path() + "/log.txt"},
                              {"RUCKSTORM_NET", "loopback"},
                              {"RUCKSTORM_NET_INSTANCE", std::to_string(kFirst_instance + k)},
                              {"RUCKSTORM_NET_INSTANCES", std::to_string(kFirst_instance + kPlayers - 1)},
                              {"RUCKSTORM_PACE", "1"},
                              {"RUCKSTORM_MUTE", "1"}},
                             folder.path() + "/output.txt"));
    }
    for (int k = 0; k < kPlayers; k++) {
        EXPECT_EQ(Wait(pids[k], kRun_seconds) & 0xFF, 0)
            << names[k] << ": " << ReadAll(folders[k].path() + "/output.txt");
    }
    for (int k = 0; k < kPlayers; k++) {
        SCOPED_TRACE(names[k]);
        std::string log = ReadAll(folders[k].path() + "/log.txt");
        // All joined one game and saw each other there.
        EXPECT_GE(Count(log, "NetSync: 3 players"), 1);
        EXPECT_EQ(Count(log, "NetSync: 4 players"), 0);
        // One race, started by the host alone, its start reaching each client.
        EXPECT_EQ(Count(log, "NetSync: the race starts with"), k == 0 ? 1 : 0);
        EXPECT_EQ(Count(log, "NetSync: the host's start arrived for 3 players"), k == 0 ? 0 : 1);
        tFrame sync = ReadFrame(folders[k].path() + "/netsync.png");
        ASSERT_EQ(sync.width, 640);
        // A status on each of three rows, none on a fourth.
        for (int row = 0; row < 4; row++) {
            int lit = LitIn(sync, 462, 96 + 26 * row, 522, 110 + 26 * row);
            if (row < kPlayers) {
                EXPECT_GT(lit, 10) << "row " << row;
            } else {
                EXPECT_EQ(lit, 0) << "row " << row;
            }
        }
    }
    std::string host_log = ReadAll(folders[0].path() + "/log.txt");
    EXPECT_EQ(Count(host_log, "NetSync: the race starts with 3 players"), 1);
    // Everybody races: the race view, not NetSync, on every screen.
    for (int k = 0; k < kPlayers; k++) {
        SCOPED_TRACE(names[k]);
        tFrame race = ReadFrame(folders[k].path() + "/race.png");
        tFrame sync = ReadFrame(folders[k].path() + "/netsync.png");
        ASSERT_EQ(race.width, 640);
        EXPECT_NE(race.pixels, sync.pixels);
    }
    // The race ends for all: one winner, told by the host, the others lose.
    int winners = 0;
    std::string winner;
    for (int k = 0; k < kPlayers; k++) {
        std::string log = ReadAll(folders[k].path() + "/log.txt");
        int won = Count(log, "race outcome 8");
        EXPECT_EQ(won + Count(log, "race outcome 9"), 1) << names[k];
        if (won) winner = names[k];
        winners += won;
    }
    EXPECT_EQ(winners, 1);
    // Every summary lists the same totals: each played one race, the winner
    // first with its 20 points, the second place's 15 next; the third has
    // 12, or 15 when the two never held the role and share the second place
    // (who touches whom in the race is not in step between processes).
    std::vector<std::string> totals = LinesOf(host_log, "NetworkSummary:");
    ASSERT_EQ(totals.size(), 3u);
    EXPECT_EQ(totals[0], "NetworkSummary: 1 " + winner + " played 1 won 1 points 20");
    EXPECT_NE(totals[1].find(" played 1 won 0 points 15"), std::string::npos) << totals[1];
    EXPECT_TRUE(totals[2].find(" played 1 won 0 points 15") != std::string::npos ||
                totals[2].find(" played 1 won 0 points 12") != std::string::npos)
        << totals[2];
    for (int k = 1; k < kPlayers; k++) {
        EXPECT_EQ(LinesOf(ReadAll(folders[k].path() + "/log.txt"), "NetworkSummary:"), totals) << names[k];
    }
    // The summary's points column has a row per player, no fourth.
    for (int k = 0; k < kPlayers; k++) {
        SCOPED_TRACE(names[k]);
        tFrame summary = ReadFrame(folders[k].path() + "/summary.png");
        ASSERT_EQ(summary.width, 640);
        for (int row = 0; row < 4; row++) {
            int lit = LitIn(summary, 448, 114 + 24 * row, 520, 128 + 24 * row);
            if (row < kPlayers) {
                EXPECT_GT(lit, 10) << "row " << row;
            } else {
                EXPECT_EQ(lit, 0) << "row " << row;
            }
        }
    }
}

}  // namespace
