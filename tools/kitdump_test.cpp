/*
 * Runs the built kitdump program on fixture files and on files made here, and checks its exit
 * code, its listing and its messages. The fixture's Dump builds a shell command, collects both
 * output streams into a ToolRun and leaves the judging to the tests. Files made by a test go into
 * a folder that is set up before it and removed after it. Speed is tested by the work counts that
 * --count prints, not by a clock, so a slow machine does not change the result.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/test_child.h"
#include "kit/kit.h"
#include "testdata/testdata_path.h"

namespace {

// A kit fixture file; a missing one fails the test with its name.
std::string Fixture(const std::string& name) { return TestdataPath("kit/" + name); }
const std::string kKitdump = std::string(RUCKSTORM_BUILD_DIR) + "/kitdump";

// What one run gave: code is -1 when the command did not exit normally, out holds the lines of
// standard output without their newlines, and err is the whole error text.
struct ToolRun {
    int code;
    std::vector<std::string> out;
    std::string err;
};

class KitdumpTool : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's folders.
        dir_ = std::filesystem::temp_directory_path() / ("kitdump_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Every entry is passed as a quoted argument in the order given, so an option such as --count
    // can stand in the list too.
    ToolRun Dump(const std::vector<std::string>& files) {
        // A run that blocks is cut short (and shows as a failure).
        std::string cmd = "ASAN_OPTIONS='" + WholeProgramSanitizerOptions() + "' timeout 20 '" + kKitdump + "'";
        for (const std::string& f : files) cmd += " '" + f + "'";
        // A pipe from popen carries standard output only, so the errors go through a file.
        std::string err_file = (dir_ / "stderr").string();
        cmd += " 2>'" + err_file + "'";
        ToolRun r;
        FILE* p = popen(cmd.c_str(), "r");
        EXPECT_NE(p, nullptr);
        char line[1024];
        // Reads to the end before pclose, so that the tool can't stall on a full pipe. A line
        // longer than 1023 characters would arrive as several entries.
        while (p && std::fgets(line, sizeof line, p)) {
            std::string s(line);
            if (!s.empty() && s.back() == '\n') s.pop_back();
            r.out.push_back(s);
        }
        // A run that timeout cuts short normally gives 124, which the checks for 0 catch. If popen
        // failed, the status of -1 does not count as a normal exit and the code becomes -1.
        int status = p ? pclose(p) : -1;
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // Read only after pclose, when the tool has ended and its error text is complete.
        std::ifstream in(err_file);
        r.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return r;
    }
    std::string Path(const char* name) { return (dir_ / name).string(); }

    std::filesystem::path dir_;
};

TEST_F(KitdumpTool, ListsFixtureFiles) {
    struct Case {
        const char* file;
        std::vector<std::string> lines;
    };
    // The whole listing must match, line for line. A pixelmap with a palette gives a second line,
    // indented by two spaces.
    const std::vector<Case> cases = {
        {"tile.pix",
         {"pixelmap c:\\tmp\\foo.tga type=3 width=128 height=128", "  palette palette type=7 width=1 height=256"}},
        {"earth15.pix", {"pixelmap earth type=4 width=256 height=256"}},
        {"checkerboard.mat", {"material checkerboard.mat colour_map=checkerboard.pix"}},
        {"cube.dat", {"model Cube vertices=8 faces=12"}},
        {"tri.dat", {"model Triangle vertices=3 faces=1"}},
    };
    for (const Case& c : cases) {
        ToolRun r = Dump({Fixture(c.file)});
        EXPECT_EQ(r.code, 0) << c.file << ": " << r.err;
        EXPECT_EQ(r.out, c.lines) << c.file;
    }
    ToolRun robo = Dump({Fixture("robo.act")});
    EXPECT_EQ(robo.code, 0) << robo.err;
    ASSERT_FALSE(robo.out.empty());
    // Searching backwards from position 0 can only match at the start, so this tests a prefix and
    // leaves the number of children open. The tool prints a missing name as two quote marks.
    EXPECT_EQ(robo.out[0].rfind("actor \"\" type=0 children=", 0), 0u) << robo.out[0];
    ToolRun many = Dump({Fixture("robo.dat")});
    EXPECT_EQ(many.code, 0);
    EXPECT_GT(many.out.size(), 10u);
    EXPECT_EQ(many.out[0].rfind("model r wrist vertices=", 0), 0u) << many.out[0];
}

// The tree has a grandchild under one of two children, so the listing shows both the indent and
// that a child's own children come before its next sibling.
TEST_F(KitdumpTool, IndentsChildrenTwoSpacesPerLevel) {
    br_actor* root = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    root->identifier = BrResStrDup(root, "root");
    br_actor* a = BrActorAdd(root, BrActorAllocate(BR_ACTOR_MODEL, nullptr));
    a->identifier = BrResStrDup(a, "second");
    // Added after "second" but listed before it: a new child goes to the head of its parent's
    // list.
    br_actor* b = BrActorAdd(root, BrActorAllocate(BR_ACTOR_CAMERA, nullptr));
    b->identifier = BrResStrDup(b, "first");
    br_actor* c = BrActorAdd(b, BrActorAllocate(BR_ACTOR_LIGHT, nullptr));
    c->identifier = BrResStrDup(c, "deep");
    std::string file = Path("tree.act");
    ASSERT_EQ(BrActorSave(file.c_str(), root), 1u);
    BrActorFree(root);
    ToolRun r = Dump({file});
    EXPECT_EQ(r.code, 0) << r.err;
    // The types are the kit's numbers for the actors made above: none 0, model 1, light 2 and
    // camera 3.
    std::vector<std::string> want = {"actor root type=0 children=2", "  actor first type=3 children=1",
                                     "    actor deep type=2 children=0", "  actor second type=1 children=0"};
    EXPECT_EQ(r.out, want);
}

TEST_F(KitdumpTool, UnreadableFilesGiveAReasonAndFail) {
    std::string cut = Path("cut.dat");
    {
        // The inner block closes the output file, so the cut copy is fully on disk before the tool
        // opens it.
        std::ifstream in(Fixture("torus.dat"), std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream out(cut, std::ios::binary);
        // Half the file keeps the header that the tool checks first, so the failure has to come
        // from loading the contents.
        out.write(bytes.data(), (std::streamsize)(bytes.size() / 2));
    }
    struct Case {
        std::string file;
        const char* reason;
    };
    // The reasons come from different stages: the script and the missing file are turned down by
    // the header check, the cut file by the kit's loader.
    const Case cases[] = {
        {Fixture("std.mat"), "material script"},
        {cut, "truncated"},
        {Path("missing.dat"), "cannot open"},
    };
    for (const Case& c : cases) {
        ToolRun r = Dump({c.file});
        EXPECT_NE(r.code, 0) << c.file;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        // One bad file must give one line of errors, with no second message such as "holds
        // nothing" after the reason.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    // A good file listed beside a bad one is still listed.
    ToolRun both = Dump({Fixture("cube.dat"), Path("missing.dat")});
    EXPECT_NE(both.code, 0);
    EXPECT_EQ(both.out, std::vector<std::string>{"model Cube vertices=8 faces=12"});
}

// A material file naming 40,000 distinct colour maps lists in time linear
// in its size (it took quadratic time through the registry's find).
// A material file naming count distinct colour maps; its path.
std::string WriteManyMaps(const std::string& file, int count) {
    // Both lists are kept until the file is saved, since each material points to its map.
    std::vector<br_pixelmap*> maps;
    std::vector<br_material*> materials;
    for (int i = 0; i < count; i++) {
        char name[32];
        std::snprintf(name, sizeof name, "map%05d", i);
        // A single pixel is enough: the listing needs only the map's name.
        br_pixelmap* map = BrPixelmapAllocate(BR_PMT_INDEX_8, 1, 1, nullptr, 0);
        map->identifier = BrResStrDup(map, name);
        // The buffer can be used again because the map already has its own copy of the name.
        std::snprintf(name, sizeof name, "m%05d", i);
        br_material* material = BrMaterialAllocate(name);
        material->colour_map = map;
        maps.push_back(map);
        materials.push_back(material);
    }
    br_uint32 saved = BrMaterialSaveMany(file.c_str(), materials.data(), count);
    for (br_material* m : materials) {
        // The link is cut first, so that freeing a material does not involve its map, which is
        // freed on its own below.
        m->colour_map = nullptr;
        BrMaterialFree(m);
    }
    for (br_pixelmap* pm : maps) BrPixelmapFree(pm);
    // An empty path tells the caller that the save fell short; the test stops on it.
    return saved == (br_uint32)count ? file : "";
}

// Listing work grows with the file, not with its square: each colour map
// reference is one look-up, and no look-up walks the maps registered so far
// (a registry walk would make eight times the references 64 times the work).
TEST_F(KitdumpTool, ManyDistinctColourMapsListInLinearTime) {
    std::string small = WriteManyMaps(Path("some.mat"), 5000);
    std::string large = WriteManyMaps(Path("many.mat"), 40000);
    ASSERT_FALSE(small.empty());
    ASSERT_FALSE(large.empty());
    // At least 25 bytes a material, a sign that the names really are in the file.
    EXPECT_GT(std::filesystem::file_size(large), 1000000u);
    ToolRun r = Dump({large});
    ASSERT_EQ(r.out.size(), 40000u);
    // A line from the middle shows that the order is kept and that each material has its own map.
    EXPECT_EQ(r.out[12345], "material m12345 colour_map=map12345");
    // The work of listing a file: its look-ups plus the maps they walked.
    auto work = [this](const std::string& file, size_t lines) {
        ToolRun listing = Dump({"--count", file});
        EXPECT_EQ(listing.code, 0) << listing.err;
        EXPECT_EQ(listing.out.size(), lines);
        unsigned long lookups = 0;
        unsigned long walked = 0;
        // The match starts at the first character, so any other message ahead of the counts fails
        // the check as well.
        EXPECT_EQ(std::sscanf(listing.err.c_str(), "kitdump: look-ups=%lu maps-walked=%lu", &lookups, &walked), 2)
            << listing.err;
        // Each material names one map, so there must be one look-up a line, no more and no fewer.
        EXPECT_EQ(lookups, lines);
        return lookups + walked;
    };
    unsigned long small_work = work(small, 5000);
    unsigned long large_work = work(large, 40000);
    // Allows an average of one map walked for each look-up. A walk over every map registered so
    // far would add 0 + 1 + ... + 4999 = 12,497,500, far over the limit of 10,000.
    EXPECT_LE(small_work, 2 * 5000u);
    // Eight times the files' materials may cost at most eight times the work: with no maps walked,
    // 40,000 against 8 * 5,000.
    EXPECT_LE(large_work, 8 * small_work) << small_work << " for 5000, " << large_work << " for 40000";
}

TEST_F(KitdumpTool, SpecialFilesAreRefusedBeforeOpening) {
    std::string fifo = Path("pipe.dat");
    // Nothing ever writes to this pipe, so a tool that opened it for reading would wait until the
    // time limit.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_symlink(fifo, Path("link.dat"));
    std::filesystem::create_symlink(Path("none.dat"), Path("dangling.dat"));
    std::filesystem::create_symlink(Fixture("cube.dat"), Path("cube.dat"));
    // Four of the five are bad. The tool's stat follows links, so the link to the pipe is refused
    // as a pipe is, while the dangling link fails stat and is reported when the open fails.
    ToolRun r = Dump({fifo, dir_.string(), Path("link.dat"), Path("dangling.dat"), Path("cube.dat")});
    EXPECT_NE(r.code, 0);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 4) << r.err;
    EXPECT_NE(r.err.find("pipe.dat: not a regular file"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("link.dat: not a regular file"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("dangling.dat: cannot open"), std::string::npos) << r.err;
    // A link to a datafile is read as the file.
    EXPECT_EQ(r.out, std::vector<std::string>{"model Cube vertices=8 faces=12"});
}

}  // namespace

namespace {

// A fixture missing from testdata/ fails the test at once, naming the file.
TEST(KitdumpFixtures, MissingFixtureFailsNamingTheFile) {
    // Shows that the call works for a fixture that exists, so the error below is due to the
    // missing file.
    EXPECT_NO_THROW(Fixture("cube.dat"));
    try {
        Fixture("no_such_fixture.dat");
        // Reached only when nothing was thrown; without it a silent return would pass.
        ADD_FAILURE() << "no error for a missing fixture";
    } catch (const std::runtime_error& error) {
        // The message must hold the path with the kit/ folder that Fixture adds, so that the
        // missing file can be found from it.
        EXPECT_NE(std::string(error.what()).find("testdata/kit/no_such_fixture.dat"), std::string::npos)
            << error.what();
    }
}

}  // namespace
