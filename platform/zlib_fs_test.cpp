/*
 * Checks the gzip file system by writing a temporary file one way and reading it back another.
 * WriteGzip prepares valid streams for the ZlibFS_ functions, WriteRaw puts down bytes as they are
 * for damaged ones, and ReadRaw shows what is really on disk. The last test installs the table in
 * the kit and sends a pixelmap through it.
 */
#include "platform/zlib_fs.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kit/kit.h"

namespace {

// Each test gets a file of its own, made in SetUp and removed in TearDown. Both write helpers
// replace its whole content, so a loop can use the same path for each case.
class ZlibFsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/ruckstorm_zlib_XXXXXX";
        int fd = mkstemp(pattern);
        ASSERT_GE(fd, 0);
        // mkstemp is used for its unique name; the tests open the file again by path, so the
        // descriptor is not needed.
        close(fd);
        path_ = pattern;
    }
    void TearDown() override { std::remove(path_.c_str()); }

    // Writes bytes as a gzip file.
    void WriteGzip(const std::string& bytes) {
        gzFile file = gzopen(path_.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        if (!bytes.empty()) {
            ASSERT_EQ(gzwrite(file, bytes.data(), static_cast<unsigned>(bytes.size())), static_cast<int>(bytes.size()));
        }
        gzclose(file);
    }
    void WriteRaw(const std::string& bytes) {
        FILE* file = std::fopen(path_.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    std::string ReadRaw() {
        FILE* file = std::fopen(path_.c_str(), "rb");
        std::string bytes;
        // An int keeps EOF apart from a 0xFF byte, which compressed data may well contain.
        int c;
        while ((c = std::fgetc(file)) != EOF) {
            bytes.push_back(static_cast<char>(c));
        }
        std::fclose(file);
        return bytes;
    }

    std::string path_;
};

TEST_F(ZlibFsTest, TableHasItsNameAndEntries) {
    EXPECT_STREQ(tZlib_filesystem.identifier, "Zlib filesystem");
    EXPECT_EQ(tZlib_filesystem.attributes(), 11u);
    EXPECT_EQ(tZlib_filesystem.get_line, ZlibFS_GetLine);
    EXPECT_EQ(tZlib_filesystem.advance, ZlibFS_Advance);
}

TEST_F(ZlibFsTest, WritesAndReadsBack) {
    void* out = tZlib_filesystem.open_write(path_.c_str(), 0);
    ASSERT_NE(out, nullptr);
    uint32_t values[3] = {1, 2, 0xDEADBEEF};
    EXPECT_EQ(ZlibFS_Write(values, sizeof(uint32_t), 3, out), 3u);
    // The reads below must follow the order of these writes: 12 bytes of values, one character,
    // then the line with its line feed.
    ZlibFS_PutChar('Q', out);
    ZlibFS_PutLine("line one", out);
    ZlibFS_Close(out);
    EXPECT_EQ(static_cast<unsigned char>(ReadRaw()[0]), 0x1F);  // a gzip stream

    void* in = ZlibFS_OpenRead(path_.c_str(), nullptr);
    ASSERT_NE(in, nullptr);
    uint32_t back[3] = {};
    EXPECT_EQ(ZlibFS_Read(back, sizeof(uint32_t), 3, in), 3u);
    EXPECT_EQ(back[2], 0xDEADBEEF);
    EXPECT_EQ(ZlibFS_Eof(in), 0);
    EXPECT_EQ(ZlibFS_GetChar(in), 'Q');
    char line[32];
    EXPECT_EQ(ZlibFS_GetLine(line, sizeof(line), in), 8u);
    EXPECT_STREQ(line, "line one");
    // ZlibFS_GetLine has consumed the line feed along with the line, so nothing is left to read.
    EXPECT_EQ(ZlibFS_GetChar(in), -1);
    ZlibFS_Close(in);
}

TEST_F(ZlibFsTest, GetLineStopsAndTerminates) {
    // In the 0xFF row the literal is split because 'c' and 'd' are hex digits and would join the
    // escape. The size column includes the terminator, so size 4 yields three characters.
    struct {
        std::string bytes;
        size_t size;
        const char* expected;
        size_t count;
    } cases[] = {
        {"abc\ndef", 32, "abc", 3},
        {std::string("ab\xFF"
                     "cd\n",
                     6),
         32, "ab", 2},
        {"abcdefgh", 4, "abc", 3},
        {"abc", 32, "abc", 3},
        {"", 32, "", 0},
        {"\nxyz", 32, "", 0},
        {"abc", 1, "", 0},
    };
    for (const auto& c : cases) {
        WriteGzip(c.bytes);
        void* in = ZlibFS_OpenRead(path_.c_str(), nullptr);
        ASSERT_NE(in, nullptr);
        char line[32];
        // With the buffer full of '#', a missing terminator would show up as a longer string.
        std::memset(line, '#', sizeof(line));
        EXPECT_EQ(ZlibFS_GetLine(line, c.size, in), c.count) << c.bytes;
        EXPECT_STREQ(line, c.expected) << c.bytes;
        ZlibFS_Close(in);
    }
}

TEST_F(ZlibFsTest, ReadCountsWholeElements) {
    WriteGzip("1234567");
    void* in = ZlibFS_OpenRead(path_.c_str(), nullptr);
    ASSERT_NE(in, nullptr);
    char buffer[16];
    // Asks for 16 bytes and gets 7, which make three whole elements; the odd byte is consumed but
    // not counted.
    EXPECT_EQ(ZlibFS_Read(buffer, 2, 8, in), 3u);
    EXPECT_EQ(ZlibFS_Read(buffer, 0, 8, in), 0u);
    // The product does not fit an unsigned length, so the call gives 0 before it touches the small
    // buffer.
    EXPECT_EQ(ZlibFS_Read(buffer, SIZE_MAX / 2, 4, in), 0u);
    ZlibFS_Close(in);
}

TEST_F(ZlibFsTest, AdvanceSkipsBytes) {
    WriteGzip("abcdef");
    void* in = ZlibFS_OpenRead(path_.c_str(), nullptr);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(ZlibFS_Advance(0, in), -1);
    // 1 is the result of the last one-byte read, not the number of bytes skipped; the 'c' that
    // follows shows that two were.
    EXPECT_EQ(ZlibFS_Advance(2, in), 1);
    EXPECT_EQ(ZlibFS_GetChar(in), 'c');
    // Three bytes are left after 'c', so the fourth read returns 0 and ends the skipping early.
    EXPECT_EQ(ZlibFS_Advance(10, in), 0);
    ZlibFS_Close(in);
}

TEST_F(ZlibFsTest, TextWritesAndMissingFilesGiveNull) {
    EXPECT_EQ(ZlibFS_OpenWrite(path_.c_str(), 1), nullptr);
    EXPECT_EQ(ZlibFS_OpenRead("/tmp/ruckstorm_no_such_folder/x.gz", nullptr), nullptr);
    EXPECT_EQ(ZlibFS_OpenRead(nullptr, nullptr), nullptr);
    EXPECT_EQ(ZlibFS_GetChar(nullptr), -1);
    // Filled beforehand to show that even a null stream leaves a terminated, empty line.
    char line[4] = "zz";
    EXPECT_EQ(ZlibFS_GetLine(line, sizeof(line), nullptr), 0u);
    EXPECT_STREQ(line, "");
    ZlibFS_Close(nullptr);
}

// A FIFO (with a writer, so that an open would not wait) or a device is
// not read.
TEST_F(ZlibFsTest, SpecialFilesAreNotRead) {
    std::string fifo = path_ + ".fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // On Linux, opening a FIFO for both reading and writing does not wait for a partner, and the
    // descriptor then serves as the writer.
    int writer = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    for (const std::string& name : {fifo, std::string("/dev/zero")}) {
        void* file = ZlibFS_OpenRead(name.c_str(), nullptr);
        EXPECT_EQ(file, nullptr) << name;
        if (file != nullptr) {
            ZlibFS_Close(file);
        }
    }
    close(writer);
    // TearDown removes only path_, so the FIFO has to be deleted here.
    std::remove(fifo.c_str());
}

TEST_F(ZlibFsTest, TruncatedOrCorruptStreamsEndQuietly) {
    WriteGzip(std::string(5000, 'k') + "\nend\n");
    std::string whole = ReadRaw();
    // The cases are a stream cut in half, one cut to 12 bytes, a valid start followed by garbage,
    // and the two gzip marker bytes alone. The garbage literal holds a zero byte, so its length of
    // 27 is given explicitly.
    struct {
        std::string bytes;
    } cases[] = {
        {whole.substr(0, whole.size() / 2)},
        {whole.substr(0, 12)},
        {std::string("\x1f\x8b\x08\x00garbage-garbage-garbage", 27)},
        {std::string("\x1f\x8b", 2)},
    };
    for (const auto& c : cases) {
        WriteRaw(c.bytes);
        void* in = ZlibFS_OpenRead(path_.c_str(), nullptr);
        // Refusing the file is as good an outcome as opening it and ending early.
        if (in == nullptr) {
            continue;
        }
        char line[64];
        size_t guard = 0;
        // The guard keeps a stream that never ends from hanging the test. Even the undamaged 5000
        // characters would need only 80 reads of up to 63 each.
        while (ZlibFS_GetLine(line, sizeof(line), in) > 0 && guard < 1000) {
            ASSERT_LT(std::strlen(line), sizeof(line));
            guard++;
        }
        char buffer[256];
        // The results are not checked; reading and skipping after the damage must simply return.
        ZlibFS_Read(buffer, 1, sizeof(buffer), in);
        ZlibFS_Advance(100, in);
        ZlibFS_Close(in);
    }
}

}  // namespace

namespace {

// Installed as the kit's file system, the table writes and reads kit
// datafiles as gzip streams.
TEST_F(ZlibFsTest, ServesTheKitAsItsFilesystem) {
    br_pixelmap* picture = BrPixelmapAllocate(BR_PMT_RGB_565, 3, 2, nullptr, 0);
    ASSERT_NE(picture, nullptr);
    auto* pixels = static_cast<uint16_t*>(picture->pixels);
    for (int i = 0; i < 6; i++) {
        // Gives each pixel its own value within 16 bits; the last is 0x1234 * 6 = 0x6D38, which is
        // compared after loading.
        pixels[i] = static_cast<uint16_t>(0x1234 * (i + 1));
    }

    br_filesystem* previous = BrFilesystemSet(&tZlib_filesystem);
    EXPECT_EQ(BrPixelmapSave(path_.c_str(), picture), 1u);
    br_pixelmap* loaded = BrPixelmapLoad(path_.c_str());
    // The previous file system goes back before the first check that can leave the test, so a
    // failure does not pass the gzip table on to other tests.
    BrFilesystemSet(previous);

    std::string raw = ReadRaw();
    ASSERT_GE(raw.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(raw[0]), 0x1F);  // a gzip stream
    EXPECT_EQ(static_cast<unsigned char>(raw[1]), 0x8B);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->width, 3);
    EXPECT_EQ(loaded->height, 2);
    EXPECT_EQ(static_cast<uint16_t*>(loaded->pixels)[5], static_cast<uint16_t>(0x1234 * 6));
    BrPixelmapFree(loaded);
    BrPixelmapFree(picture);
}

}  // namespace
