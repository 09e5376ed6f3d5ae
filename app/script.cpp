/*
 * Turns script text into a flat list of steps that can be run in order. Each line is split into
 * words, matched to a step by its first word and its word count, and then checked for numbers
 * outside that step's range. Loading from a file adds a recursive pass that replaces each play
 * step with the steps of the script it names. Errors travel back as text in the result, and a
 * failed parse or load returns no steps, so a script is never half run.
 */
#include "app/script.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace story {
namespace {

// Splits a line into words; a double-quoted word keeps its spaces and may use \" and \n.
bool splitWords(const std::string& line, std::vector<std::string>& out, std::string& why) {
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) break;
        // '#' starts a comment only where a word would begin. "Canvas/#0" is therefore one word,
        // while a path that starts with "#0" has to be quoted.
        if (line[i] == '#') break;
        std::string word;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '\\' && i < line.size()) {
                    char e = line[i++];
                    word += e == 'n' ? '\n' : e;
                } else if (c == '"') {
                    closed = true;
                    break;
                } else {
                    word += c;
                }
            }
            if (!closed) {
                why = "a quoted text is not closed";
                return false;
            }
            // The mark lets later code tell "12" in quotes from the number 12; unquote() takes it
            // off again.
            out.push_back("\"" + word);  // the leading quote marks a quoted word
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t') word += line[i++];
            out.push_back(word);
        }
    }
    return true;
}

// Any number strtod reads, nan and inf included: their range is checked with the step.
bool toNumber(const std::string& w, float& v) {
    // A quoted word is never a number, which lets a node whose name is numeric be written in
    // quotes.
    if (w.empty() || w[0] == '"') return false;
    char* end = nullptr;
    double d = std::strtod(w.c_str(), &end);
    if (!end || *end != '\0') return false;
    // A finite value past float's range stays out of range instead of becoming inf.
    v = std::isfinite(d) && std::fabs(d) > 3e38 ? static_cast<float>(std::copysign(3e38, d))
                                                : static_cast<float>(d);
    return true;
}

// The isfinite test refuses nan and both infinities; the two bounds themselves are accepted.
bool within(float v, float lo, float hi) { return std::isfinite(v) && v >= lo && v <= hi; }
bool allWithin(const std::vector<float>& v, size_t from, size_t to, float limit) {
    // Covers the indexes from `from` up to but not including `to`, and stops early when there are
    // fewer numbers. Absent optional numbers therefore pass.
    for (size_t i = from; i < to && i < v.size(); ++i)
        if (!within(v[i], -limit, limit)) return false;
    return true;
}

// Why a step's numbers cannot be meant, or nothing when they can.
std::optional<std::string> outOfRange(const Step& s) {
    const auto& n = s.numbers;
    const std::string units = "a finite number of canvas units within +-100000";
    switch (s.kind) {
        case StepKind::Wait:
            // Written as a negated "inside the range" test because every comparison with nan is
            // false: nan fails here, where "n <= 0 or n > max" would let it through. Exactly 3600
            // passes.
            if (!(n[0] > 0 && n[0] <= kMaxWaitSeconds)) return "wait takes seconds above 0, at most 3600";
            break;
        case StepKind::Monkey:
            if (!(n[0] > 0 && n[0] <= kMaxWaitSeconds)) return "monkey takes seconds above 0, at most 3600";
            break;
        case StepKind::TapPoint:
            if (!allWithin(n, 0, 2, kMaxCanvasUnits)) return "a point is " + units;
            break;
        case StepKind::DragPoints:
        case StepKind::DragPath: {
            // The duration is the last number in both forms: index 4 after two points, index 2
            // after an offset. What comes before it is coordinates.
            size_t seconds = n.size() - 1;
            if (!allWithin(n, 0, seconds, kMaxCanvasUnits)) return "a point or offset is " + units;
            if (!within(n[seconds], 0, kMaxDragSeconds)) return "a drag lasts 0 to 60 seconds";
            break;
        }
        case StepKind::Scroll:
            if (!allWithin(n, 0, 2, kMaxScrollNotches))
                return "a scroll is a finite number of notches within +-1000";
            // Numbers 2 and 3 exist only when the scroll names a point; without them this check
            // has nothing to look at.
            if (!allWithin(n, 2, 4, kMaxCanvasUnits)) return "a point is " + units;
            break;
        case StepKind::SetMixer:
            if (!within(n[0], kMinMixerDb, kMaxMixerDb)) return "a mixer level is from -80 to 20 dB";
            break;
        case StepKind::ExpectPosition:
            if (!allWithin(n, 0, 2, kMaxCanvasUnits)) return "a position is " + units;
            break;
        case StepKind::ExpectField: {
            std::vector<double> expected;
            // Only a value that reads entirely as numbers is examined, so "[1, nan]" is refused
            // here while ordinary text is left for the comparison at run time.
            if (readNumberList(s.value, expected))
                for (double v : expected)
                    if (!std::isfinite(v)) return "an expected number must be finite";
            break;
        }
        default:
            break;
    }
    return std::nullopt;
}

// A preference value: a whole number in int's range, written without a fraction or exponent.
bool toWhole(const std::string& w, int& out) {
    // Parsed as long long first, so that a value just outside int's range is seen and refused
    // instead of being cut down. from_chars takes no leading '+' or space, and a quoted word fails
    // on its mark.
    long long v = 0;
    auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
    if (ec != std::errc() || end != w.data() + w.size() || v < INT_MIN || v > INT_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

bool numbersFrom(const std::vector<std::string>& w, size_t from, size_t count, Step& s) {
    // The count has to match exactly: with from 1 and count 2, the line must have three words.
    // This is how surplus arguments are found. On failure s may already hold some numbers, so the
    // caller must drop the step.
    if (w.size() != from + count) return false;
    for (size_t i = from; i < w.size(); ++i) {
        float v;
        if (!toNumber(w[i], v)) return false;
        s.numbers.push_back(v);
    }
    return true;
}

std::string unquote(const std::string& w) { return !w.empty() && w[0] == '"' ? w.substr(1) : w; }

}  // namespace

bool readNumberList(const std::string& value, std::vector<double>& out) {
    std::string s = value;
    // Brackets, parentheses and commas all count as spaces, so "(1, 2)", "[1 2]" and "1,2" give
    // the same list. Nesting is not kept.
    for (char& c : s)
        if (c == '[' || c == ']' || c == ',' || c == '(' || c == ')') c = ' ';
    std::istringstream in(s);
    std::string word;
    while (in >> word) {
        char* end = nullptr;
        double v = std::strtod(word.c_str(), &end);
        if (*end != '\0') return false;
        // Appends without clearing, so callers pass an empty vector. After a false return it may
        // hold the numbers read before the bad word.
        out.push_back(v);
    }
    return !out.empty();
}

ScriptFile readScriptFile(const std::string& path) {
    ScriptFile file;
    std::error_code ec;
    // The error_code form reports a failed lookup through ec instead of throwing. The type is
    // checked before opening, because opening a pipe could block.
    auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) {
        file.error = "cannot read the script " + path + ": there is no such file";
        return file;
    }
    if (!std::filesystem::is_regular_file(status)) {
        file.error = "cannot read the script " + path + ": it is not a regular file";
        return file;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        file.error = "cannot read the script " + path;
        return file;
    }
    // Read one byte past the limit: a file that grows while it is read is caught too.
    file.text.resize(kMaxScriptBytes + 1);
    in.read(file.text.data(), static_cast<std::streamsize>(file.text.size()));
    // A file shorter than the buffer ends the read with eof and fail set, which is normal here.
    // gcount() gives the real length, and only bad() below counts as a read error.
    file.text.resize(static_cast<size_t>(in.gcount()));
    if (in.bad()) {
        file.error = "cannot read the script " + path;
    } else if (file.text.size() > kMaxScriptBytes) {
        file.error = "the script " + path + " is larger than " + std::to_string(kMaxScriptBytes) + " bytes";
    }
    // Drops the partial or oversized text, so a result with an error never carries a script.
    if (file.error) file.text.clear();
    return file;
}

ParseResult parseScript(const std::string& text) {
    ParseResult result;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    // Captures the line and its number by reference, so the message describes the line being read
    // at the time of the call. Steps already parsed are thrown away.
    auto fail = [&](const std::string& why) {
        result.error = "line " + std::to_string(number) + ": " + why + ": " + line;
        result.steps.clear();
        return result;
    };
    while (std::getline(in, line)) {
        ++number;
        // Files with CRLF line ends are read in binary mode, so getline leaves the '\r', which
        // would otherwise become part of the last word.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> w;
        std::string why;
        if (!splitWords(line, w, why)) return fail(why);
        // Blank and comment-only lines make no step, but they have been counted, so line numbers
        // match the file.
        if (w.empty()) continue;
        Step s{};
        s.line = number;
        s.source = line;
        const std::string& cmd = w[0];
        bool ok = true;
        if (cmd == "wait") {
            s.kind = StepKind::Wait;
            ok = numbersFrom(w, 1, 1, s);
        } else if (cmd == "tap") {
            float v;
            // Two forms share this word. "tap 100 200" is a point, because it has three words and
            // the second is a number; otherwise it must be a single path. v is only a probe, and
            // numbersFrom() reads the numbers again into the step.
            if (w.size() == 3 && toNumber(w[1], v)) {
                s.kind = StepKind::TapPoint;
                ok = numbersFrom(w, 1, 2, s);
            } else {
                s.kind = StepKind::TapPath;
                ok = w.size() == 2;
                if (ok) s.path = unquote(w[1]);
            }
        } else if (cmd == "drag") {
            float v;
            // Six words with a number second are two points and a duration. The path form has
            // five: a path, an offset and a duration.
            if (w.size() == 6 && toNumber(w[1], v)) {
                s.kind = StepKind::DragPoints;
                ok = numbersFrom(w, 1, 5, s);
            } else {
                s.kind = StepKind::DragPath;
                ok = w.size() == 5 && numbersFrom(w, 2, 3, s);
                if (ok) s.path = unquote(w[1]);
            }
        } else if (cmd == "scroll") {
            s.kind = StepKind::Scroll;
            if (w.size() == 3) {
                ok = numbersFrom(w, 1, 2, s);
            } else if (w.size() == 5) {
                ok = numbersFrom(w, 1, 4, s);
                s.hasPoint = true;
            } else if (w.size() == 4) {
                // numbersFrom() wants an exact word count, so it is given a copy without the path
                // at the end.
                std::vector<std::string> firstTwo(w.begin(), w.begin() + 3);
                ok = numbersFrom(firstTwo, 1, 2, s);
                s.path = unquote(w[3]);
            } else {
                ok = false;
            }
        } else if (cmd == "monkey") {
            // Seconds, then the nodes it must not press.
            s.kind = StepKind::Monkey;
            // The min keeps the end iterator inside the list when "monkey" stands alone; the size
            // test on the next line then refuses it.
            std::vector<std::string> first(w.begin(), w.begin() + std::min<size_t>(w.size(), 2));
            ok = w.size() >= 2 && numbersFrom(first, 1, 1, s);
            for (size_t i = 2; ok && i < w.size(); ++i) s.paths.push_back(unquote(w[i]));
        } else if (cmd == "back") {
            s.kind = StepKind::Back;
            ok = w.size() == 1;
        } else if (cmd == "shot") {
            s.kind = StepKind::Shot;
            ok = w.size() == 2;
            // Not unquoted: a quoted name keeps its mark, which the character check refuses.
            if (ok) s.path = w[1];
            for (char c : s.path)
                if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')) ok = false;
            if (!ok) return fail("a shot name uses letters, digits, '-' and '_' only");
        } else if (cmd == "play") {
            // Another script beside this one, by its plain file name.
            s.kind = StepKind::Play;
            ok = w.size() == 2;
            if (ok) s.path = unquote(w[1]);
            for (char c : s.path)
                if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.'))
                    ok = false;
            // With '/' already refused, a name that cannot start with '.' also rules out "..", so
            // a played script stays in the folder of the one that plays it.
            if (!ok || s.path.empty() || s.path[0] == '.')
                return fail("play takes the file name of a script in the same folder");
        } else if (cmd == "mixer") {
            s.kind = StepKind::SetMixer;
            ok = w.size() == 3 && numbersFrom(w, 2, 1, s);
            if (ok) s.path = w[1];
        } else if (cmd == "expect") {
            if (w.size() < 2) return fail("expect what?");
            const std::string& what = w[1];
            if (what == "pref") {
                s.kind = StepKind::ExpectPref;
                ok = w.size() == 4;
                if (ok) s.path = w[2];
                if (ok && !toWhole(w[3], s.whole)) return fail("a preference is a whole number");
            } else if (what == "scene") {
                s.kind = StepKind::ExpectScene;
                ok = w.size() == 3;
                if (ok) s.path = unquote(w[2]);
            } else if (what == "active" || what == "inactive") {
                s.kind = what == "active" ? StepKind::ExpectActive : StepKind::ExpectInactive;
                ok = w.size() == 3;
                if (ok) s.path = unquote(w[2]);
            } else if (what == "text") {
                s.kind = StepKind::ExpectText;
                // The text must be quoted even when it is a single word. This tells "12" as a
                // label from 12 as a number.
                ok = w.size() == 4 && w[3][0] == '"';
                if (ok) {
                    s.path = unquote(w[2]);
                    s.value = unquote(w[3]);
                }
            } else if (what == "position") {
                s.kind = StepKind::ExpectPosition;
                ok = w.size() == 5 && numbersFrom(w, 3, 2, s);
                if (ok) s.path = unquote(w[2]);
            } else if (what == "field") {
                s.kind = StepKind::ExpectField;
                ok = w.size() == 4;
                if (ok) {
                    // PATH:Type.field — the component part follows the last ':'.
                    const std::string fieldPath = unquote(w[2]);
                    // The last ':' is used so that node names may contain one.
                    // "Canvas/a:Type.size" gives the path "Canvas/a" and the text "Type.size"; the
                    // type and the field name must both be non-empty.
                    size_t colon = fieldPath.rfind(':');
                    size_t dot = colon == std::string::npos ? colon : fieldPath.find('.', colon);
                    ok = colon != std::string::npos && dot != std::string::npos && dot > colon + 1 &&
                         dot + 1 < fieldPath.size();
                    if (ok) {
                        s.path = fieldPath.substr(0, colon);
                        s.text = fieldPath.substr(colon + 1);
                        s.value = unquote(w[3]);
                    }
                }
            } else {
                return fail("unknown expectation '" + what + "'");
            }
        } else {
            return fail("unknown step '" + cmd + "'");
        }
        if (!ok) return fail("wrong arguments for '" + cmd + "'");
        // Comes after the argument check, which guarantees that the numbers it indexes are there.
        if (auto why = outOfRange(s)) return fail(*why);
        result.steps.push_back(std::move(s));
    }
    return result;
}

namespace {

// Returns the steps of one script with its play steps expanded, by calling itself for each script
// played. `playing` is the chain from the first script down to this one. It is popped on success
// only, because an error makes every caller give up as well.
ParseResult loadPlayed(const std::filesystem::path& path, std::vector<std::filesystem::path>& playing) {
    ParseResult result;
    ScriptFile file = readScriptFile(path.string());
    if (file.error) {
        result.error = *file.error;
        return result;
    }
    ParseResult parsed = parseScript(file.text);
    if (parsed.error) {
        result.error = path.string() + ": " + *parsed.error;
        return result;
    }
    // Pushed before the steps are walked, so that a script playing itself is found on the chain.
    playing.push_back(path);
    for (Step& s : parsed.steps) {
        if (s.kind != StepKind::Play) {
            result.steps.push_back(std::move(s));
            continue;
        }
        auto where = [&] { return path.string() + ": line " + std::to_string(s.line) + ": "; };
        std::filesystem::path played = path.parent_path() / s.path;
        // Compares resolved paths, so two spellings of one file count as the same. Only the
        // current chain is searched: a script may be played twice in a row, just not from within
        // itself.
        for (const auto& p : playing)
            if (std::filesystem::weakly_canonical(p) == std::filesystem::weakly_canonical(played)) {
                result.error = where() + s.path + " is already playing: a script cannot play itself";
                result.steps.clear();
                return result;
            }
        // The chain includes the first script. With a limit of 4 it may hold five scripts, and a
        // play step in the fifth is refused.
        if (static_cast<int>(playing.size()) > kMaxPlayDepth) {
            result.error =
                where() + "scripts play scripts more than " + std::to_string(kMaxPlayDepth) + " deep";
            result.steps.clear();
            return result;
        }
        ParseResult inner = loadPlayed(played, playing);
        if (inner.error) {
            // A message that starts with the played script's path already says where the mistake
            // is. Others, such as a file that cannot be read, gain the path and line of the play
            // step.
            result.error =
                inner.error->rfind(played.string(), 0) == 0 ? *inner.error : where() + *inner.error;
            result.steps.clear();
            return result;
        }
        const std::string stem = played.stem().string();
        for (Step& t : inner.steps) {
            // The prefix keeps shots of different scripts apart and builds up with depth: shot "x"
            // in c, played by b, played by a, ends as "b-c-x".
            if (t.kind == StepKind::Shot) t.path = stem + "-" + t.path;
            // Set only when empty, so a step keeps the name of the script it was written in and
            // not that of an outer one.
            if (t.file.empty()) t.file = played.filename().string();
            result.steps.push_back(std::move(t));
        }
    }
    playing.pop_back();
    return result;
}

}  // namespace

ParseResult loadScriptFile(const std::string& path) {
    // Each load starts with an empty chain, so nothing carries over between calls.
    std::vector<std::filesystem::path> playing;
    return loadPlayed(path, playing);
}

}  // namespace story
