#pragma once

#include "platform/Geometry.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace gridmere::scenario {

// One word of a scenario line. Quoted words are never options or flags.
struct Word {
    std::string text;
    bool quoted = false;
    // A quoted word as written between its quotes, escapes undecoded (for commands with
    // escapes of their own, like `file`).
    std::string raw;
};

// One command line of a scenario, split into words. Handlers take their positional
// words first and then the options (`key=value`) and flags (bare words) they know.
struct ScriptLine {
    int number = 0;
    std::vector<Word> words;
    std::string error; // why the line could not be split into words; empty if it could
};

struct Script {
    std::string file;
    std::vector<ScriptLine> lines;
};

// A problem with one line: reported as FILE:LINE: message.
class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The largest scenario file read: far more than any script a person writes, and a bound
// on what a device or a runaway generator given as the file can make the run hold.
inline constexpr std::size_t maxScriptBytes = 16 * 1024 * 1024;

// A scenario file's text, or why it could not be read; `line` is where the reading
// stopped (1 for a file that could not be opened, the line the size limit fell in).
struct ScriptFileText {
    std::optional<std::string> text;
    std::string error;
    int line = 1;
};
ScriptFileText readScriptFile(const std::filesystem::path& file);

// Splits the text into command lines. A line that cannot be split (an unterminated quote,
// a stray quote) keeps its error, reported when the run reaches it.
Script parseScript(std::string_view text, std::string file);

// The longest span of virtual time one `wait` or `glide` may take (about 11.5 days). Time
// in a scenario is spent by running every timer that falls due on the way, so a span of
// years would keep a run busy for hours; a script that means that long says so in steps.
inline constexpr double maxScriptSeconds = 1e6;

// A word as an error message shows it, in quotes: bytes below space as \xNN and at most
// 60 bytes of it, so that a 5 MB number or a NUL byte makes a message a person can read.
std::string shownWord(std::string_view text);

// Typed values of words. Each throws ScriptError with a readable message on bad input.
double parseNumber(std::string_view text, std::string_view what);
// A whole number from `min` to `max` (both within ±2^53, so every one is exact).
std::int64_t parseInteger(std::string_view text, std::string_view what, std::int64_t min,
                          std::int64_t max);
// A span of virtual time: 0 to maxScriptSeconds.
double parseSeconds(std::string_view text, std::string_view what);
Point parsePoint(std::string_view text, std::string_view what);
Size parseSize(std::string_view text, std::string_view what);
Rect parseRect(std::string_view text, std::string_view what);

// Scenario text as a file holds it, for whatever writes commands for a run to read back.
// A number: the shortest text that reads back as the same value.
std::string scenarioNumber(double value);
// Two numbers as one word, "A,B" (a point or a size).
std::string scenarioPair(double a, double b);
// A word in double quotes, whatever it holds.
std::string scenarioWord(std::string_view text);

// A name of one of Gridmere's files for `command`: not empty, not "." or "..", without a
// folder separator and without NUL (the system would end the name there and write another
// file than the one named).
std::string plainFileName(std::string name, std::string_view command);
// A path a command writes to: not empty and without NUL.
std::string outputFileName(std::string name, std::string_view command);

// Reads a command's words: positionals in order, then options and flags, with a clear
// error for anything missing, unknown or repeated.
class Args {
public:
    explicit Args(const ScriptLine& line, std::size_t start = 1);

    const std::string& command() const { return command_; }
    // The next positional word; `what` names it in the error when it is missing.
    std::string positional(std::string_view what);
    std::optional<std::string> optionalPositional();
    // The next positional word as written (quoted or not).
    Word rawPositional(std::string_view what);
    // An option's value, once. Unknown options are reported by finish().
    std::optional<std::string> option(std::string_view key);
    // An option the command cannot do without; `shape` shows its form in the error
    // ("frame" and "X,Y,W,H": "move: frame=X,Y,W,H is required").
    std::string requiredOption(std::string_view key, std::string_view shape);
    bool flag(std::string_view name);
    // The next option not taken yet, whatever its key ("key=value"), or none.
    std::optional<std::string> optionalOption();
    // Fails on any word not taken.
    void finish();

private:
    struct Item {
        Word word;
        bool used = false;
    };
    std::string command_;
    std::vector<Item> items_;
    std::size_t next_ = 0;
};

} // namespace gridmere::scenario
