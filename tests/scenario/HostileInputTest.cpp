// Scripts and files a hostile user could give `gridmere run`: each ends fast, with the
// status the README promises (2: the file could not be read or parsed, 1: a command or an
// expectation failed) and a FILE:LINE: message; never a hang, an abort, or a 0 for a
// failure.

#include "scenario/Runner.hpp"
#include "support/CaseNames.hpp"
#include "support/TestFolder.hpp"

#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <ostream>
#include <sstream>
#include <string>

namespace gridmere::scenario {
namespace {

using testsupport::PrintTo;

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using testsupport::TestFolder;

using namespace std::string_literals;

// `status` is 0, 1 or 2. `message` is compared only when the status is non-zero, and a 0 case must
// leave it empty.
struct Case {
    const char* what;
    std::string script;
    int status;
    std::string message; // the whole message after "hostile.scenario:"
};

// Parameterised over `Case`; each instance runs one script.
class HostileScriptTest : public ::testing::TestWithParam<Case> {};

TEST_P(HostileScriptTest, EndsWithItsStatusAndMessage) {
    const auto& c = GetParam();
    // A fresh folder per case, so files written by `shot` or `dump` in one case are not seen by
    // another.
    TestFolder folder("gridmere-hostile");
    std::ostringstream out;
    Runner runner(folder.path(), out);

    // Scripts refused while being read still come back through this result with status 2, and so
    // do run failures with status 1, so one check covers both.
    const auto result = runner.run(parseScript(c.script, "hostile.scenario"));

    // The runner's message is printed on a mismatch to show what went wrong.
    EXPECT_EQ(result.status, c.status) << result.message;
    if (c.status == 0)
        EXPECT_EQ(result.message, "");
    else
        EXPECT_EQ(result.message, "hostile.scenario:" + c.message);
}

// Five million digits. The expected message quotes only its first 60 characters followed by "...".
const std::string huge(5'000'000, '7');

INSTANTIATE_TEST_SUITE_P(
    Scripts, HostileScriptTest,
    ::testing::Values(
        // Time: a span that would run timers for ages is refused when read.
        Case{"wait 1e30 then start", "wait 1e30\nstart\n", 2,
             "1: wait: at most 1000000 seconds at a time, got \"1e30\""},
        Case{"wait 1e300", "start\nwait 1e300\n", 2,
             "2: wait: at most 1000000 seconds at a time, got \"1e300\""},
        Case{"glide over 1e300", "glide 10,10 over=1e300\n", 2,
             "1: over: at most 1000000 seconds at a time, got \"1e300\""},
        Case{"wait past a double", "wait 1e400\n", 2, "1: wait: \"1e400\" is not a number"},
        Case{"wait nan", "wait nan\n", 2, "1: wait: \"nan\" is not a number"},
        Case{"wait inf", "wait inf\n", 2, "1: wait: \"inf\" is not a number"},
        Case{"wait backwards", "wait -1\n", 2, "1: wait: time cannot go backwards"},
        Case{"a long wait that is allowed", "start\nwait 1000000\n", 0, ""},
        Case{"glide steps past the limit", "glide 10,10 over=1 steps=1e9\n", 2,
             "1: steps: expected a whole number from 1 to 100000, got \"1e9\""},
        // Numbers that become integers are range-checked first.
        Case{"log count 1e300", "expect log x count=1e300\n", 2,
             "1: count: expected a whole number from 0 to 4294967295, got \"1e300\""},
        Case{"vendor 1e300", "display D at=0,0 size=1440,900 vendor=1e300\n", 2,
             "1: vendor: expected a whole number from 0 to 4294967295, got \"1e300\""},
        Case{"pid past int32", "app A pid=3e9\n", 2,
             "1: pid: expected a whole number from -2147483648 to 2147483647, got \"3e9\""},
        Case{"display pixels 1e20", "display D at=0,0 size=1440,900 pixels=1e20,1e20\n", 2,
             "1: pixels: expected a whole number from 1 to 1000000, got \"1e20\""},
        Case{"display 1e19 points wide", "display D at=0,0 size=1e19,900\n", 2,
             "1: size: a display is more than 0 and at most 100000 points a side"},
        Case{"display of zero size", "display D at=0,0 size=0,900\n", 2,
             "1: size: a display is more than 0 and at most 100000 points a side"},
        Case{"display of negative size", "display D at=0,0 size=-5,900\n", 2,
             "1: size: a size cannot be negative"},
        Case{"a 5 MB number", "wait " + huge + "\n", 2,
             "1: wait: \"" + huge.substr(0, 60) + "...\" is not a number"},
        // A window far larger than any display is drawn without an out-of-range width.
        Case{"shot of a window 1e7 wide",
             "display Main at=0,0 size=1440,900\napp Notes\n"
             "window Notes Wide frame=-100,100,10000000,600\nshot wide.png\n",
             0, ""},
        // File names and text.
        Case{"file name with NUL", "file \"a\0b\" \"x\"\n"s, 2,
             "1: file: \"a\\x00b\" must be a plain file name"},
        Case{"file name with a folder", "file a/b x\n", 2,
             "1: file: \"a/b\" must be a plain file name"},
        Case{"dump name with NUL", "dump \"out\0.json\"\n"s, 2,
             "1: dump: a file name cannot be empty or hold NUL"},
        Case{"a NUL in a word", "wait 1\0\n"s, 2, "1: wait: \"1\\x00\" is not a number"},
        Case{"dump to a full device", "dump /dev/full\n", 1,
             "1: dump: cannot write /dev/full: No space left on device"},
        // Line endings: CR, LF and CR LF all end a line.
        Case{"CR line endings",
             "display Main at=0,0 size=1440,900\rapp Notes\r"
             "window Notes Wide frame=100,100,800,600\r\rexpect window Wide frame=1,1,1,1\r",
             1, "5: window \"Wide\" has frame 100,100,800,600, expected 1,1,1,1"},
        Case{"CR LF line endings",
             "display Main at=0,0 size=1440,900\r\napp Notes\r\n"
             "window Notes Wide frame=100,100,800,600\r\n\r\nexpect window Wide frame=1,1,1,1",
             1, "5: window \"Wide\" has frame 100,100,800,600, expected 1,1,1,1"},
        Case{"mixed line endings",
             "display Main at=0,0 size=1440,900\rapp Notes\nwindow Notes Wide "
             "frame=100,100,800,600\r\n\n\rexpect window Wide frame=1,1,1,1",
             1, "6: window \"Wide\" has frame 100,100,800,600, expected 1,1,1,1"}));

// Files that are not scenarios.
class HostileFileTest : public ::testing::Test {
protected:
    // Runs write into the out subfolder, apart from the scripts kept in the folder. Messages begin
    // with the path exactly as passed to `runFile`.
    RunResult runFile(const fs::path& file) {
        std::ostringstream out;
        Runner runner(folder.path() / "out", out);
        return runner.runFile(file);
    }

    // Created per test, so every test starts from an empty folder.
    TestFolder folder{"gridmere-hostile-file"};
};

TEST_F(HostileFileTest, AFolderIsNotAScenario) {
    const auto result = runFile(folder.path());
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.message, folder.path().string() + ":1: this is a folder, not a scenario file");
}

// The system's reason follows the fixed text.
TEST_F(HostileFileTest, AMissingFileSaysWhy) {
    const auto missing = folder.path() / "missing.scenario";
    const auto result = runFile(missing);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.message,
              missing.string() + ":1: cannot read the scenario file: No such file or directory");
}

// /dev/zero never ends, so the read must stop at the size limit rather than run on.
TEST_F(HostileFileTest, ADeviceThatNeverEndsStopsAtTheSizeLimit) {
    const auto result = runFile("/dev/zero");
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.message, "/dev/zero:1: the scenario file is larger than 16 MiB");
}

// Each line is "#", 98 c's and a newline, 100 bytes, so 200000 lines make 20000000 bytes. Whole
// lines before the limit are `maxScriptBytes / 100`, and the limit falls in the next one, +1.
TEST_F(HostileFileTest, AFileLargerThanTheLimitNamesTheLineItReached) {
    // 20 MB of comment lines of 100 bytes: the limit falls in line 167773.
    const auto file = folder.path() / "comments.scenario";
    {
        // Binary mode keeps each line exactly 100 bytes, with no newline translation.
        std::ofstream out(file, std::ios::binary);
        const std::string line = "#" + std::string(98, 'c') + "\n";
        for (int i = 0; i < 200'000; ++i)
            out << line;
    }
    const auto result = runFile(file);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.message, file.string() + ":" + std::to_string(maxScriptBytes / 100 + 1) +
                                  ": the scenario file is larger than 16 MiB");
}

TEST_F(HostileFileTest, PreferencesThatCannotBeSavedFailTheRun) {
    // Where the run's preferences go, a file stands in the way of the folder.
    fs::create_directories(folder.path() / "out" / "Library");
    // A plain file named Preferences where the run expects to create a folder.
    std::ofstream(folder.path() / "out" / "Library" / "Preferences") << "in the way";
    const auto script = folder.path() / "prefs.scenario";
    std::ofstream(script) << "pref hoverPopoverEnabled false\n\n";

    const auto result = runFile(script);

    // A save failure is a failed command, status 1, not a read error.
    EXPECT_EQ(result.status, 1);
    // Only the prefix is checked, because the system's reason follows it.
    EXPECT_THAT(result.message,
                StartsWith(script.string() + ":1: cannot save the run's preferences: "));
}

// A hard link shares the saved file's data. If the second run rewrote that file in place, the link
// would show the new value; replacing the file leaves the link with the old one.
TEST_F(HostileFileTest, PreferencesAreReplacedByANewFileNotRewrittenInPlace) {
    const auto script = folder.path() / "prefs.scenario";
    const auto saved = folder.path() / "out" / "Library" / "Preferences" /
                       (std::string(World::ownBundleId) + ".json");
    std::ofstream(script) << "pref hoverPopoverEnabled false\n";
    ASSERT_EQ(runFile(script).status, 0);
    // A reader of the old file keeps it whole while the next run saves.
    fs::create_hard_link(saved, folder.path() / "reader");
    std::ofstream(script) << "pref hoverPopoverEnabled true\n";
    ASSERT_EQ(runFile(script).status, 0);

    const auto slurp = [](const fs::path& path) {
        std::ifstream in(path);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    };
    // The link still reads the first run's value while the saved path reads the second's.
    EXPECT_THAT(slurp(folder.path() / "reader"), HasSubstr("\"hoverPopoverEnabled\": false"));
    EXPECT_THAT(slurp(saved), HasSubstr("\"hoverPopoverEnabled\": true"));
}

} // namespace
} // namespace gridmere::scenario
