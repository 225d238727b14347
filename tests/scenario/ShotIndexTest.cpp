// The index a run writes beside its shots: every shot in the order it was taken, captions
// shown as written, and no index for runs whose shots carry no caption.

#include "scenario/Runner.hpp"
#include "support/TestFolder.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace gridmere::scenario {
namespace {

using testsupport::TestFolder;

std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

constexpr const char* desktop = "display Main at=0,0 size=400,300\n";

TEST(ShotIndexTest, ListsShotsInOrderWithCaptionsAsWritten) {
    TestFolder folder("gridmere-index");
    std::ostringstream out;
    Runner runner(folder.path(), out);
    // b.png is shot again last: the later picture is the one in the folder, so it is
    // listed last, with its later caption.
    const auto result =
        runner.run(parseScript(std::string(desktop) + "shot b.png \"first b\"\n"
                                                      "shot a.png \"a *bold* [link]\"\n"
                                                      "shot c.png\n"
                                                      "shot b.png \"second b\"\n",
                               "story.scenario"));
    ASSERT_EQ(result.status, 0) << result.message;

    EXPECT_EQ(readAll(folder.path() / "README.md"), "# story.scenario\n\n"
                                                    "The shots in the order they were taken.\n\n"
                                                    "1. [a.png](<a.png>): a \\*bold\\* \\[link\\]\n"
                                                    "2. [c.png](<c.png>)\n"
                                                    "3. [b.png](<b.png>): second b\n");
}

TEST(ShotIndexTest, NoIndexWithoutCaptions) {
    TestFolder folder("gridmere-index");
    std::ostringstream out;
    Runner runner(folder.path(), out);
    const auto result =
        runner.run(parseScript(std::string(desktop) + "shot a.png\n", "plain.scenario"));
    ASSERT_EQ(result.status, 0) << result.message;
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "a.png"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "README.md"));
}

} // namespace
} // namespace gridmere::scenario
