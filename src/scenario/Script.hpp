#pragma once

#include "platform/Geometry.hpp"

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace gridmere::sim {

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

// Splits the text into command lines. A line that cannot be split (an unterminated quote,
// a stray quote) keeps its error, reported when the run reaches it.
Script parseScript(std::string_view text, std::string file);

// Typed values of words. Each throws ScriptError with a readable message on bad input.
double parseNumber(std::string_view text, std::string_view what);
Point parsePoint(std::string_view text, std::string_view what);
Size parseSize(std::string_view text, std::string_view what);
Rect parseRect(std::string_view text, std::string_view what);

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

} // namespace gridmere::sim
