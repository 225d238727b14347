/*
 * Turns a scenario file's text into command lines and gives each command typed readers for its
 * words. readScriptFile reads the bytes under a size bound, and parseScript cuts them into lines
 * and each line into words through splitWords. A line that cannot be split keeps its error message
 * instead of throwing, so the run reports it only when it reaches that line. Args then walks one
 * line's words, marking each one used: positionals are taken in order, options and flags are taken
 * by name from anywhere, and finish rejects whatever is left. The scenario* writers produce text
 * that splitWords and parseNumber read back.
 */
#include "scenario/Script.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

namespace gridmere::scenario {

namespace {

// Spaces and tabs separate words. A '#' ends the line only at the start of a word and only when no
// digit follows it, so `close #3 # done` gives "close" and "#3", and `a#b` stays one word.
std::vector<Word> splitWords(std::string_view line) {
    std::vector<Word> words;
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t') {
            ++i;
            continue;
        }
        // A comment, unless it is a window number such as #12.
        if (c == '#' &&
            !(i + 1 < line.size() && std::isdigit(static_cast<unsigned char>(line[i + 1]))))
            break;
        if (c == '"') {
            Word word{{}, true, {}};
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char d = line[i];
                if (d == '\\') {
                    if (i + 1 >= line.size())
                        throw ScriptError("a backslash ends the line inside a quoted word");
                    // \" and \\ are decoded here; other escapes stay as written for the
                    // commands that define more of them.
                    const char e = line[i + 1];
                    // For any other escape the backslash is kept in `text`. For example, "a\nb"
                    // keeps backslash and n, while "say \"hi\"" gives the text say "hi".
                    if (e != '"' && e != '\\')
                        word.text += d;
                    word.text += e;
                    word.raw += line.substr(i, 2);
                    i += 2;
                    continue;
                }
                if (d == '"') {
                    closed = true;
                    ++i;
                    break;
                }
                word.text += d;
                word.raw += d;
                ++i;
            }
            if (!closed)
                throw ScriptError("unterminated quoted word");
            words.push_back(std::move(word));
            continue;
        }
        // An unquoted word runs to the next space or tab. Nothing in it is decoded, so raw is the
        // same as text.
        Word word;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
            if (line[i] == '"')
                throw ScriptError("a quote inside a word; quote the whole word");
            word.text += line[i++];
        }
        word.raw = word.text;
        words.push_back(std::move(word));
    }
    return words;
}

// Splits on every comma and parses each part before checking the count. "1,2,3" given as a point
// fails on the count, and "1," fails earlier because its empty part is not a number.
std::vector<double> parseNumbers(std::string_view text, std::size_t count, std::string_view what,
                                 std::string_view shape) {
    std::vector<double> values;
    std::size_t start = 0;
    while (true) {
        const auto comma = text.find(',', start);
        const auto part =
            text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
        values.push_back(parseNumber(part, what));
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    if (values.size() != count) {
        std::ostringstream msg;
        msg << what << ": expected " << shape << ", got " << shownWord(text);
        throw ScriptError(msg.str());
    }
    return values;
}

} // namespace

ScriptFileText readScriptFile(const std::filesystem::path& file) {
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec))
        return {std::nullopt, "this is a folder, not a scenario file"};
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return {std::nullopt, std::string("cannot read the scenario file: ") +
                                  std::generic_category().message(errno)};
    // Read in pieces up to one byte past the limit, so that a device that never ends
    // (/dev/zero) or a file grown past reason is refused without holding more.
    std::string text;
    char buffer[65536];
    // The loop stops as soon as the text passes the limit, so at most maxScriptBytes plus one 64
    // KiB buffer is ever held.
    while (text.size() <= maxScriptBytes && in.read(buffer, sizeof buffer).gcount() > 0)
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (in.bad())
        return {std::nullopt, "cannot read the scenario file"};
    if (text.size() > maxScriptBytes) {
        // Counting the newlines within the first maxScriptBytes, plus one, gives the number of the
        // line that the limit falls in.
        const auto lines = std::count(text.begin(), text.begin() + maxScriptBytes, '\n');
        return {std::nullopt, "the scenario file is larger than 16 MiB",
                static_cast<int>(lines) + 1};
    }
    return {std::move(text), {}};
}

Script parseScript(std::string_view text, std::string file) {
    Script script{std::move(file), {}};
    int number = 0;
    std::size_t start = 0;
    // Using <= lets empty text, or text that ends in a break, still visit a final empty line. That
    // line has no words, so it adds nothing. Every line counts toward `number`, blank and comment
    // lines included, so reported numbers match the file.
    while (start <= text.size()) {
        // A line ends at LF, CR or CR LF: files from any editor read the same.
        const auto end = text.find_first_of("\r\n", start);
        const auto line =
            text.substr(start, end == std::string_view::npos ? text.npos : end - start);
        ++number;
        try {
            auto words = splitWords(line);
            if (!words.empty())
                script.lines.push_back({number, std::move(words), {}});
        } catch (const ScriptError& e) {
            script.lines.push_back({number, {}, e.what()});
        }
        if (end == std::string_view::npos)
            break;
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return script;
}

// from_chars takes no leading '+', so one '+' is skipped first. The number must use the whole
// word. The checks reject out-of-range input such as "1e400", and isfinite rejects "inf" and
// "nan", which from_chars would otherwise accept.
double parseNumber(std::string_view text, std::string_view what) {
    double value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (!text.empty() && *first == '+')
        ++first;
    auto [ptr, ec] = std::from_chars(first, last, value);
    if (text.empty() || ec != std::errc() || ptr != last || !std::isfinite(value))
        throw ScriptError(std::string(what) + ": " + shownWord(text) + " is not a number");
    return value;
}

// The 60-byte limit counts input bytes, so an escaped word can come out longer than 60 characters.
// A tab, for example, shows as \x09.
std::string shownWord(std::string_view text) {
    constexpr std::size_t longest = 60;
    std::string shown = "\"";
    for (std::size_t i = 0; i < text.size() && i < longest; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            shown += escaped;
        } else {
            shown += static_cast<char>(c);
        }
    }
    if (text.size() > longest)
        shown += "...";
    return shown + "\"";
}

// The range and whole-number checks work on the double. "1e3" with bounds 0 to 5000 returns 1000,
// while "3.5" fails the floor test.
std::int64_t parseInteger(std::string_view text, std::string_view what, std::int64_t min,
                          std::int64_t max) {
    const double value = parseNumber(text, what);
    // Compared as doubles before the conversion, which is undefined for values out of range.
    if (value < static_cast<double>(min) || value > static_cast<double>(max) ||
        std::floor(value) != value)
        throw ScriptError(std::string(what) + ": expected a whole number from " +
                          std::to_string(min) + " to " + std::to_string(max) + ", got " +
                          shownWord(text));
    return static_cast<std::int64_t>(value);
}

double parseSeconds(std::string_view text, std::string_view what) {
    const double seconds = parseNumber(text, what);
    if (seconds < 0)
        throw ScriptError(std::string(what) + ": time cannot go backwards");
    if (seconds > maxScriptSeconds)
        throw ScriptError(std::string(what) + ": at most 1000000 seconds at a time, got " +
                          shownWord(text));
    return seconds;
}

Point parsePoint(std::string_view text, std::string_view what) {
    auto v = parseNumbers(text, 2, what, "a point X,Y");
    return {v[0], v[1]};
}

Size parseSize(std::string_view text, std::string_view what) {
    auto v = parseNumbers(text, 2, what, "a size W,H");
    if (v[0] < 0 || v[1] < 0)
        throw ScriptError(std::string(what) + ": a size cannot be negative");
    return {v[0], v[1]};
}

Rect parseRect(std::string_view text, std::string_view what) {
    auto v = parseNumbers(text, 4, what, "a rectangle X,Y,W,H");
    if (v[2] < 0 || v[3] < 0)
        throw ScriptError(std::string(what) + ": a rectangle's size cannot be negative");
    return {v[0], v[1], v[2], v[3]};
}

// The separators are given as a three-byte string_view, because a plain "\0" literal would end the
// set at the NUL.
std::string plainFileName(std::string name, std::string_view command) {
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos)
        throw ScriptError(std::string(command) + ": " + shownWord(name) +
                          " must be a plain file name");
    return name;
}

std::string outputFileName(std::string name, std::string_view command) {
    if (name.empty() || name.find('\0') != std::string::npos)
        throw ScriptError(std::string(command) + ": a file name cannot be empty or hold NUL");
    return name;
}

// The first `start` words, joined with spaces, name the command in messages ("expect window" for
// start 2). The remaining words become unused items.
Args::Args(const ScriptLine& line, std::size_t start) {
    for (std::size_t i = 0; i < start && i < line.words.size(); ++i)
        command_ += (i ? " " : "") + line.words[i].text;
    for (std::size_t i = start; i < line.words.size(); ++i)
        items_.push_back({line.words[i], false});
}

std::string Args::positional(std::string_view what) {
    auto value = optionalPositional();
    if (!value)
        throw ScriptError(command_ + ": missing " + std::string(what));
    return *value;
}

// This works because positional() has just moved next_ one past the item it took.
Word Args::rawPositional(std::string_view what) {
    positional(what);
    return items_[next_ - 1].word; // the word positional() just took
}

// Items already taken as flags or options are skipped. An unquoted word holding '=' stops the
// positionals without being taken, so in `move Notes frame=1,2,3,4` only "Notes" is positional.
std::optional<std::string> Args::optionalPositional() {
    // Positionals come before options and flags; a quoted word is always positional.
    while (next_ < items_.size() && items_[next_].used)
        ++next_;
    if (next_ >= items_.size())
        return std::nullopt;
    auto& item = items_[next_];
    if (!item.word.quoted && item.word.text.find('=') != std::string::npos)
        return std::nullopt;
    item.used = true;
    ++next_;
    return item.word.text;
}

// Every item is scanned, not just the first match, so a key written twice is caught here. Quoted
// words are never read as options.
std::optional<std::string> Args::option(std::string_view key) {
    std::optional<std::string> value;
    for (auto& item : items_) {
        if (item.used || item.word.quoted)
            continue;
        const auto& text = item.word.text;
        const auto eq = text.find('=');
        if (eq == std::string::npos || std::string_view(text).substr(0, eq) != key)
            continue;
        if (value)
            throw ScriptError(command_ + ": option " + std::string(key) + " given twice");
        value = text.substr(eq + 1);
        item.used = true;
    }
    return value;
}

// Returns the unused options in the order they were written, one per call.
std::optional<std::string> Args::optionalOption() {
    for (auto& item : items_) {
        if (item.used || item.word.quoted || item.word.text.find('=') == std::string::npos)
            continue;
        item.used = true;
        return item.word.text;
    }
    return std::nullopt;
}

std::string Args::requiredOption(std::string_view key, std::string_view shape) {
    auto value = option(key);
    if (!value)
        throw ScriptError(command_ + ": " + std::string(key) + "=" + std::string(shape) +
                          " is required");
    return *value;
}

// Every unused copy of the word is marked, so a flag written twice counts once and raises no
// error.
bool Args::flag(std::string_view name) {
    bool found = false;
    for (auto& item : items_) {
        if (!item.used && !item.word.quoted && item.word.text == name) {
            item.used = true;
            found = true;
        }
    }
    return found;
}

// Only the first word left over is reported. Unquoted words holding '=' are named as unknown
// options by their key.
void Args::finish() {
    for (const auto& item : items_) {
        if (item.used)
            continue;
        const auto& text = item.word.text;
        const auto eq = text.find('=');
        if (!item.word.quoted && eq != std::string::npos)
            throw ScriptError(command_ + ": unknown option " + shownWord(text.substr(0, eq)));
        throw ScriptError(command_ + ": unexpected word " + shownWord(text));
    }
}

// to_chars without a format gives the shortest text that reads back as the same double. If it
// fails, the result is "0".
std::string scenarioNumber(double value) {
    std::array<char, 32> text{};
    auto [end, ec] = std::to_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() ? std::string(text.data(), end) : "0";
}

std::string scenarioPair(double a, double b) {
    return scenarioNumber(a) + "," + scenarioNumber(b);
}

// Only the quote and the backslash are escaped, which are the two escapes splitWords decodes, so
// `text` reads back unchanged.
std::string scenarioWord(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

} // namespace gridmere::scenario
