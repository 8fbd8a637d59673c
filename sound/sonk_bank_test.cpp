// The sound bank's text and the sample cache's wave files.
#include <cstdio>

#include "sound/sound_test_support.h"

namespace {

using namespace audio_test;

// The cases write a bank and wave files into a test folder, start the library on them and compare
// what it found, loaded and reported with literal expectations. The bank text decides which
// descriptors exist, the descriptors name the wave files, and a load fills in the header that the
// checks read. Failures are seen twice, as a returned error code and as text gathered in
// gSound_failures. The library's state is global, so the table-driven cases shut it down at the
// end of each round before the next bank is read.
class SonkBankTest : public SoundTest {};

TEST_F(SonkBankTest, ValueLinesAndTheirNumbers) {
    WriteTone("T.WAV", 440, 100);
    std::string bank =
        "// a comment line\n"
        "  12     an indented line is not a value line\n"
        "0x10     the id, in hexadecimal\n"
        "0, 0     type, flags\n"
        "T.WAV    the file\n"
        "010      priority, in octal\n"
        "1\n"
        "-1, 200  volume\n"
        "0.0, 2.0 pitch\n"
        "0.5,1.5  speed\n"
        "0\n"
        "0\n"
        // The same id again: the first entry is found.
        "16\n2, 0\n7\n99\n1\n1, 2\n0, 0\n0, 0\n0\n0\n"
        // A CD track's name is kept as written.
        "17\n2, 0\n3\n0\n1\n1, 2\n0, 0\n0, 0\n0\n0\n";
    ASSERT_EQ(Init(bank), 0);
    // Two entries carry id 16, one with priority 8 (octal 010) and one with priority 99, so the
    // priority check below tells which of them was found.
    tSonk_descriptor* d = SonkFindDescriptor(16);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->type, kSonk_type_sample);
    EXPECT_EQ(d->priority, 8);
    EXPECT_EQ(d->volume_min, -1);
    EXPECT_EQ(d->volume_max, 200);
    // A lower pitch bound of 0.0 is stored as 65536, the same as 1.0, while 2.0 becomes 2 x 65536
    // = 131072. The speeds are scaled the same way: 0.5 gives 32768 and 1.5 gives 98304.
    EXPECT_EQ(d->pitch_min, 65536);
    EXPECT_EQ(d->pitch_max, 131072);
    EXPECT_EQ(d->speed_min, 32768);
    EXPECT_EQ(d->speed_max, 98304);
    // Samples lie beside the bank.
    EXPECT_EQ(std::string(d->file_name), folder_.Path("DATA/SOUND/T.WAV"));
    EXPECT_STREQ(SonkFindDescriptor(17)->file_name, "3");
    // The indented line starts with 12; had it been read as a value, the fields after it would
    // have shifted and an entry 12 might exist.
    EXPECT_EQ(SonkFindDescriptor(12), nullptr);
    EXPECT_EQ(SonkFindDescriptor(kSonk_sentinel_id), nullptr);
    EXPECT_EQ(SonkLoadSample(16), 0);
    EXPECT_EQ(SonkGetSoundHeader(16)->sample_rate, 22050);
    EXPECT_EQ(SonkSampleLengthMs(16), 200);  // bytes x 1000 / rate
}

TEST_F(SonkBankTest, TheAliasColumnChoosesAStandIn) {
    WriteTone("A.WAV", 440, 100);
    WriteTone("B.WAV", 880, 100);
    std::string bank = Entry(5, 0, 0, "A.WAV", 0, 1, 255, 255, "0, 0", {7, 8}) + Sample(7, "B.WAV") +
                       Entry(8, 0, 0, "A.WAV", 0, 1, 10, 10) +
                       // 1 and 2 lead to each other in column 1.
                       Entry(1, 0, 0, "A.WAV", 0, 1, 255, 255, "0, 0", {2}) +
                       Entry(2, 0, 0, "A.WAV", 0, 1, 255, 255, "0, 0", {1});
    // Entry 5 lists the aliases 7 and 8, so column 1 leads to 7 and column 2 to 8. Column 0
    // chooses no alias, and column 3 lies past the end of the list, so both leave entry 5 itself.
    // Entries 1 and 2 have one alias each and therefore form a loop in column 1 only.
    struct {
        int column, found;  // the id whose entry 5 plays; 0 none
        bool cycle_known;
    } cases[] = {{0, 5, true}, {1, 7, false}, {2, 8, true}, {3, 5, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        ASSERT_EQ(Init(bank, c.column), 0);
        tSonk_descriptor* d = SonkFindDescriptor(5);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->id, static_cast<uint32_t>(c.found));
        // Following a loop must end with no descriptor instead of running forever; in the other
        // columns entry 1 is found as itself.
        EXPECT_EQ(SonkFindDescriptor(1) != nullptr, c.cycle_known);
        tSonk_outlet* outlet = SonkCreateOutlet(1);
        EXPECT_EQ(SonkStartSound(outlet, 1) != 0, c.cycle_known);
        if (!c.cycle_known) {
            EXPECT_EQ(SonkLastError(), kSonk_error_unknown_id);
        }
        SonkShutdown();
    }
}

TEST_F(SonkBankTest, AMalformedEntryEndsTheBankAndKeepsTheOnesBefore) {
    WriteTone("T.WAV", 440, 100);
    std::string good = Sample(1, "T.WAV");
    std::string tail = Sample(3, "T.WAV");
    // The junk case passes its length, 9, because it holds a zero byte that would otherwise end
    // the string early. The alias case claims two billion lines and supplies one, so a count read
    // from the text can't be taken at its word.
    struct {
        const char* what;
        std::string bad;
    } cases[] = {
        {"truncated", Sample(2, "T.WAV").substr(0, 20)},
        {"a word for a number", "2\n0, 0\nT.WAV\nloud\n1\n1, 2\n0, 0\n0, 0\n0\n0\n"},
        {"a pair without its comma", "2\n0 0\nT.WAV\n0\n1\n1, 2\n0, 0\n0, 0\n0\n0\n"},
        {"a pitch that is not a number", "2\n0, 0\nT.WAV\n0\n1\n1, 2\nfast, 0\n0, 0\n0\n0\n"},
        {"more aliases than lines", "2\n0, 0\nT.WAV\n0\n1\n1, 2\n0, 0\n0, 0\n0\n2000000000\n4\n"},
        {"an infinite pitch", "2\n0, 0\nT.WAV\n0\n1\n1, 2\ninf, 1e999\n0, 0\n0\n0\n"},
        {"binary junk", std::string("\x01\x02\xff-\x00zz\n\x80", 9)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The bad entry stands between two good ones, so the reader has a valid entry behind it
        // and more text to run into after the damage.
        std::string bank = good + c.bad + tail;
        std::vector<char> exact(bank.begin(), bank.end());
        // A malformed entry does not fail the start: the return is still 0 and the loss shows only
        // in which ids are found.
        ASSERT_EQ(Init(std::string(exact.begin(), exact.end())), 0);
        EXPECT_NE(SonkFindDescriptor(1), nullptr);
        EXPECT_EQ(SonkFindDescriptor(2), nullptr);
        SonkShutdown();
    }
    // No bank, or an empty one: the library does not start.
    EXPECT_EQ(Init(""), kSonk_error_no_bank);
    // A start that fails on the bank has already brought up the back end and the sentinel, so it
    // needs a shutdown like a successful one.
    SonkShutdown();
    EXPECT_EQ(SonkInit(folder_.Path("DATA/SOUND/NONE.TXT").c_str(), 0, nullptr), kSonk_error_no_bank);
    SonkShutdown();
    // The platform's file hook opens nothing.
    EXPECT_EQ(Init(good, kSonk_file_hook_column), kSonk_error_no_bank);
}

TEST_F(SonkBankTest, BadWaveFilesAreRefusedWithTheFileError) {
    std::string fmt = Chunk("fmt ", FmtBody(1, 16, 11025));
    // Four 16-bit samples make 8 bytes. With the headers the image is 12 (RIFF) + 24 (fmt) + 16
    // (data) = 52 bytes, the figure in the expected reasons.
    std::string data = Chunk("data", Samples16({1, 2, 3, 4}));
    std::string good = Riff(fmt + data);
    std::string riff_past = good;
    // The byte at offset 4 is the low byte of the RIFF size, which counts from offset 8. Raising
    // 44 to 46 claims 46 + 8 = 54 bytes in a file of 52.
    riff_past[4] = static_cast<char>(riff_past[4] + 2);
    struct {
        const char* what;
        std::string image;
        int error;
        const char* reason;  // after the file's name in the failure report
    } cases[] = {
        {"data before fmt", Riff(data + Chunk("LIST", "x") + fmt), 0, ""},
        {"8-bit stereo", Riff(Chunk("fmt ", FmtBody(2, 8, 8000)) + Chunk("data", "\x80\x80\x90\x70")), 0, ""},
        {"extensible PCM", Riff(Chunk("fmt ", ExtensibleFmtBody(2, 16, 96000, 1)) + data), 0, ""},
        {"empty", "", kSonk_error_file, "missing, empty or unreadable"},
        {"truncated", good.substr(0, good.size() - 5), kSonk_error_file, "cut short: 47 of 52 bytes"},
        {"RIFF size past the file", riff_past, kSonk_error_file, "cut short: 52 of 54 bytes"},
        {"chunk size past the end", Riff(fmt + "data" + std::string("\x00\x00\x01\x00", 4) + "ab"), kSonk_error_file,
         "a chunk runs past the end of the file"},
        {"fmt under 16 bytes", Riff(Chunk("fmt ", FmtBody(1, 16, 11025).substr(0, 14)) + data), kSonk_error_file,
         "a fmt chunk under 16 bytes"},
        {"floating point", Riff(Chunk("fmt ", FmtBody(1, 32, 11025, 3)) + data), kSonk_error_file,
         "floating-point samples (only PCM plays)"},
        {"extensible 24-bit", Riff(Chunk("fmt ", ExtensibleFmtBody(1, 24, 96000, 1)) + data), kSonk_error_file,
         "24-bit samples (only 8 and 16 bits play)"},
        {"rate 0", Riff(Chunk("fmt ", FmtBody(1, 16, 0)) + data), kSonk_error_file, "a sample rate of 0 Hz"},
        {"not a wave", "hello, world", kSonk_error_file, "not a RIFF WAVE file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteSound("W.WAV", c.image);
        ASSERT_EQ(Init(Sample(1, "W.WAV") + Sample(2, "MISSING.WAV")), 0);
        // The list is global and outlives a round; emptying it here makes the count below cover
        // just the one load that follows.
        gSound_failures.clear();
        EXPECT_EQ(SonkLoadSample(1), c.error);
        EXPECT_EQ(SonkGetSoundHeader(1) != nullptr, c.error == 0);
        // A refused file is reported exactly once, and a file that loads adds no report.
        EXPECT_EQ(gSound_failures.size(), c.error == 0 ? 0u : 1u);
        if (c.error != 0) {
            EXPECT_EQ(gSound_failures[0],
                      "Could not load sample:" + folder_.Path("DATA/SOUND/W.WAV") + ": " + c.reason);
            // A start of it fails with 8 and frees its channel at the service.
            tSonk_outlet* outlet = SonkCreateOutlet(1);
            EXPECT_EQ(SonkStartSound(outlet, 1), 0u);
            EXPECT_EQ(SonkLastError(), kSonk_error_sample);
            SonkService(0, 0);
            EXPECT_EQ(SonkCountChannelsInUse(outlet), 0);
        }
        EXPECT_EQ(SonkLoadSample(2), kSonk_error_file);
        SonkShutdown();
    }
}

// The game stops there: the failure report names the file, why, and the
// bank's line that names it.
TEST_F(SonkBankTest, AFlaggedSampleThatFailsAtBankTimeIsReportedWithTheBanksLine) {
    WriteTone("T.WAV", 440, 100);
    std::string bank = Entry(1, 0, 1, "T.WAV", 0, 1, 255, 255) + "// the second entry\n" +
                       Entry(2, 0, 1, "GONE.WAV", 0, 1, 255, 255) + Sample(3, "T.WAV");
    // Text still buffered from before would otherwise be flushed into the captured output and
    // spoil the exact comparison.
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    ASSERT_EQ(Init(bank), 0);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(SonkGetSoundHeader(1), nullptr);
    // The entry whose sample fails is dropped and reading stops there, so entry 3 is missing
    // although its file exists.
    EXPECT_EQ(SonkFindDescriptor(2), nullptr);
    EXPECT_EQ(SonkFindDescriptor(3), nullptr);
    EXPECT_EQ(printed, "\nSound bank file: couldn't load '" + folder_.Path("DATA/SOUND/GONE.WAV") + "'\n");
    ASSERT_EQ(gSound_failures.size(), 1u);
    EXPECT_EQ(gSound_failures[0], "Could not load sample:" + folder_.Path("DATA/SOUND/GONE.WAV") +
                                      ": missing, empty or unreadable (" + BankPath() + " line 14)");
}

TEST_F(SonkBankTest, AContentSetReadsItsOwnFolder) {
    WriteTone("T.WAV", 440, 100);
    WriteBank(Sample(1, "T.WAV"));
    folder_.Write("DATA/SOUND/ZOMSOUND/SOUND.TXT", Sample(2, "Z.WAV"));
    // The rate of 8000 differs from the tone's 22050, so the header check shows which file was
    // read.
    folder_.Write("DATA/SOUND/ZOMSOUND/Z.WAV", Wave16(1, 8000, {1, 2, 3}));
    // The set's folder replaces the bank's file name: what follows the last separator is cut off
    // and ZOMSOUND is put in its place. The main bank is not read as well, so id 1 is unknown.
    ASSERT_EQ(SonkInit(BankPath().c_str(), 0, "ZOMSOUND"), 0);
    EXPECT_EQ(SonkFindDescriptor(1), nullptr);
    EXPECT_EQ(SonkLoadSample(2), 0);
    EXPECT_EQ(SonkGetSoundHeader(2)->sample_rate, 8000);
}

}  // namespace
