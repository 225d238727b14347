// libFuzzer target for the scenario reader: a scenario file is outside input (a person, a
// generator or a file that is not a scenario at all). Splitting into lines and words, and
// every typed reading of a word, must end in a value or a ScriptError, nothing else.
#include "scenario/Script.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using namespace gridmere::scenario;

template <typename Read> void attempt(Read read) {
    try {
        read();
    } catch (const ScriptError&) {
    }
}

// Every reading a command may make of one word.
void readWord(const std::string& text) {
    attempt([&] { parseNumber(text, "n"); });
    attempt([&] { parsePoint(text, "p"); });
    attempt([&] { parseSize(text, "s"); });
    attempt([&] { parseRect(text, "r"); });
    attempt([&] { parseSeconds(text, "t"); });
    attempt([&] { parseInteger(text, "i", -2147483648LL, 4294967295LL); });
    attempt([&] { plainFileName(text, "file"); });
    attempt([&] { outputFileName(text, "dump"); });
    if (shownWord(text).size() > 60 * 4 + 5)
        std::abort(); // the shown form is bounded whatever the word
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto script = parseScript(text, "fuzz.scenario");
    int previous = 0;
    for (const auto& line : script.lines) {
        // Lines come in order, and a line either has words or says why it has none.
        if (line.number <= previous || line.words.empty() == line.error.empty())
            std::abort();
        previous = line.number;
        for (const auto& word : line.words)
            readWord(word.text);
        if (line.words.empty())
            continue;
        // Options and positionals as a handler takes them.
        attempt([&] {
            Args args(line);
            args.optionalPositional();
            args.option("frame");
            args.flag("builtin");
            while (args.optionalOption()) {
            }
            args.finish();
        });
        attempt([&] {
            Args args(line, 2);
            args.requiredOption("at", "X,Y");
            args.rawPositional("word");
        });
    }
    return 0;
}
