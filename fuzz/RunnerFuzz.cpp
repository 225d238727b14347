// libFuzzer target for the whole scenario runner: any script, run on a simulated desktop
// with Gridmere on it, ends in a status and never in a crash, a sanitizer report or a hang.
// Each input runs in the same folder of this process, emptied first; shots are not drawn
// and dumps not written (drawing would be most of the time, and a script's paths could
// name any file on the machine).
#include "scenario/Runner.hpp"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

const std::filesystem::path& folder() {
    static const auto path = std::filesystem::temp_directory_path() /
                             ("gridmere-runner-fuzz-" + std::to_string(::getpid()));
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::error_code ec;
    std::filesystem::remove_all(folder(), ec);
    std::filesystem::create_directories(folder(), ec);
    std::ostringstream out;
    gridmere::scenario::RunResult result;
    {
        gridmere::scenario::Runner runner(folder(), out);
        runner.setWritesOutputs(false);
        result = runner.run(gridmere::scenario::parseScript(text, "fuzz.scenario"));
    }
    // The statuses the README promises, and a FILE:LINE: message with every failure.
    if (result.status < 0 || result.status > 2)
        std::abort();
    if ((result.status != 0) != result.message.starts_with("fuzz.scenario:"))
        std::abort();
    return 0;
}
