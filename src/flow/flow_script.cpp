/*
 * Turns the text of a flow into a flat list of steps. Parse goes line by line: Words splits a line
 * and fills in environment variables, then MakeStep checks the words against the command table and
 * builds the step. A runFlow line is replaced by the steps of the file it names, which Include
 * reads and passes back to Parse with a Context one level deeper. The first error throws
 * FlowSyntaxError with file and line, so a caller never gets a partial list.
 */
#include "flow/flow_script.h"

#include <charconv>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

namespace zenvor::flow {
namespace {

// The outermost flow has depth 0, so a chain of nine files is accepted and a runFlow in the ninth
// fails. This is what ends a flow that includes itself.
constexpr int kDeepestInclude = 8;

struct Context {
    std::string file;
    std::filesystem::path folder;
    // A reference shared by all nested contexts; the caller's lookup must outlive the parse.
    const EnvLookup& env;
    int depth = 0;
};

[[noreturn]] void Fail(const Context& c, int line, const std::string& why) {
    throw FlowSyntaxError(c.file + ":" + std::to_string(line) + ": " + why);
}

// ${NAME} from the environment; a missing variable is an error, so a flow never
// runs with a silently empty password or port.
std::string Expand(std::string_view text, const Context& c, int line) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A "$" without "{" after it is ordinary text, so "$5" stays as it is.
        if (text[i] != '$' || i + 1 >= text.size() || text[i + 1] != '{') {
            out += text[i];
            continue;
        }
        const std::size_t end = text.find('}', i + 2);
        if (end == std::string_view::npos) Fail(c, line, "unclosed ${");
        const std::string name(text.substr(i + 2, end - i - 2));
        const std::optional<std::string> value = c.env ? c.env(name) : std::nullopt;
        if (!value) Fail(c, line, "the environment has no " + name);
        out += *value;
        // Continues after the closing brace. The inserted value is not scanned again, so a "${"
        // inside it stays literal.
        i = end;
    }
    return out;
}

// Words split at blanks; "double quotes" keep blanks, \" and \\ inside them; a # that
// starts a word begins a comment.
std::vector<std::string> Words(std::string_view line, const Context& c, int number) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        // Tested only where a word starts: in `a#b` the # belongs to the word.
        if (i >= line.size() || line[i] == '#') break;
        std::string word;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char ch = line[i++];
                if (ch == '"') {
                    closed = true;
                    break;
                }
                // A backslash before any other character is kept, so \n inside quotes remains two
                // characters.
                if (ch == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
                    word += line[i++];
                    continue;
                }
                word += ch;
            }
            if (!closed) Fail(c, number, "unclosed quote");
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') word += line[i++];
        }
        // Expanded after splitting, so a value containing blanks, quotes or # still forms a single
        // word. Quoted words are expanded too.
        words.push_back(Expand(word, c, number));
    }
    return words;
}

std::optional<double> Seconds(const std::string& word) {
    double value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The whole word must be a number above zero: "2.5" passes, while "5s" and "0" do not.
    if (error != std::errc() || end != word.data() + word.size() || value <= 0) return std::nullopt;
    return value;
}

struct Command {
    StepKind kind;
    int arguments;          // required words after the command
    double defaultTimeout;  // 0: takes no time-out
};

const std::map<std::string, Command, std::less<>>& Commands() {
    // A zero in the last place also makes MakeStep refuse a time-out word. Camera is checked
    // separately there, because it takes any number of sources.
    static const std::map<std::string, Command, std::less<>> commands{
        {"tapOn", {StepKind::TapOn, 1, kShortTimeout}},
        {"inputText", {StepKind::InputText, 2, kShortTimeout}},
        {"back", {StepKind::Back, 0, 0}},
        {"waitForScene", {StepKind::WaitForScene, 1, kLongTimeout}},
        {"waitFor", {StepKind::WaitFor, 1, kLongTimeout}},
        {"assertVisible", {StepKind::AssertVisible, 1, kShortTimeout}},
        {"assertNotVisible", {StepKind::AssertNotVisible, 1, kShortTimeout}},
        {"camera", {StepKind::Camera, 1, 0}},
        {"takeScreenshot", {StepKind::TakeScreenshot, 1, 0}},
        {"launchApp", {StepKind::LaunchApp, 0, 0}},
        {"network", {StepKind::Network, 1, 0}},
    };
    return commands;
}

// Relative paths start at the folder of the flow that contains the line, so an included flow finds
// its files beside itself.
std::filesystem::path Anchored(const std::string& path, const Context& c) {
    const std::filesystem::path p(path);
    return p.is_absolute() ? p : c.folder / p;
}

// Declared ahead because Parse and Include call each other.
std::vector<Step> Parse(std::string_view text, const Context& c);

std::vector<Step> Include(const std::string& name, const Context& c, int line) {
    if (c.depth >= kDeepestInclude) Fail(c, line, "runFlow nested too deep (a flow that runs itself?)");
    const std::filesystem::path file = Anchored(name, c);
    std::ifstream in(file, std::ios::binary);
    if (!in) Fail(c, line, "cannot read " + file.string());
    std::stringstream body;
    body << in.rdbuf();
    // Carries the included file's own name and folder, so errors and relative paths inside it
    // refer to that file.
    Context inner{file.string(), file.parent_path(), c.env, c.depth + 1};
    return Parse(body.str(), inner);
}

Step MakeStep(const std::vector<std::string>& words, const Context& c, int number, std::string_view written) {
    const auto it = Commands().find(words[0]);
    if (it == Commands().end()) Fail(c, number, "unknown step \"" + words[0] + "\"");
    const Command& command = it->second;
    const int given = static_cast<int>(words.size()) - 1;
    if (command.kind == StepKind::Camera) {
        if (given < 1) Fail(c, number, "camera takes one file or folder or more");
        Step step{command.kind, {}, {}, {}, 0, c.file, number, std::string(written)};
        for (std::size_t i = 1; i < words.size(); ++i) step.sources.push_back(Anchored(words[i], c).string());
        // The first source doubles as the target, which therefore holds a resolved path and not
        // the word as typed.
        step.target = step.sources.front();
        return step;
    }
    // For tapOn this gives 2: `tapOn ok 5` has target "ok" and a time-out of 5 seconds. In
    // `inputText name 5` the 5 is the text, as inputText needs two words before a time-out.
    const int most = command.arguments + (command.defaultTimeout > 0 ? 1 : 0);
    if (given < command.arguments || given > most)
        Fail(c, number, words[0] + " takes " + std::to_string(command.arguments) +
                            (command.defaultTimeout > 0 ? " words and an optional time-out" : " words"));
    Step step{command.kind, {}, {}, {}, command.defaultTimeout, c.file, number, std::string(written)};
    if (command.arguments >= 1) step.target = words[1];
    if (command.arguments >= 2) step.text = words[2];
    if (given == most && command.defaultTimeout > 0) {
        const std::optional<double> seconds = Seconds(words.back());
        if (!seconds) Fail(c, number, "\"" + words.back() + "\" is no time-out in seconds");
        step.timeoutSeconds = *seconds;
    }
    // The count alone does not ensure this: `tapOn ""` has its one word, but an empty one.
    if (step.target.empty() && command.arguments >= 1) Fail(c, number, words[0] + " needs a target");
    if (step.kind == StepKind::Network && step.target != "on" && step.target != "off")
        Fail(c, number, "network takes on or off, not \"" + step.target + "\"");
    // A screenshot waits for the flash of a vibration to fade.
    if (step.kind == StepKind::TakeScreenshot) step.timeoutSeconds = kShortTimeout;
    return step;
}

std::vector<Step> Parse(std::string_view text, const Context& c) {
    std::vector<Step> steps;
    int number = 0;
    std::size_t start = 0;
    // With `<=` the piece after a final newline is read too, as an empty line that yields no step.
    // The loop ends because start then becomes size + 1.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        // Blank and comment lines count as well, so the numbers in errors match the file.
        ++number;
        start = end + 1;
        const std::vector<std::string> words = Words(line, c, number);
        if (words.empty()) continue;
        if (words[0] == "runFlow") {
            if (words.size() != 2) Fail(c, number, "runFlow takes one file");
            // Spliced in at the place of the runFlow line; the steps keep the file and line they
            // were read from.
            for (Step& s : Include(words[1], c, number)) steps.push_back(std::move(s));
            continue;
        }
        // Taken from the raw line, so a ${NAME} stays in the step's written text as typed, without
        // its value.
        std::string_view written = line;
        while (!written.empty() && (written.front() == ' ' || written.front() == '\t')) written.remove_prefix(1);
        while (!written.empty() && (written.back() == '\r' || written.back() == ' ')) written.remove_suffix(1);
        steps.push_back(MakeStep(words, c, number, written));
    }
    return steps;
}

}  // namespace

std::vector<Step> ParseFlow(std::string_view text, const std::string& file, const std::filesystem::path& folder,
                            const EnvLookup& env) {
    return Parse(text, Context{file, folder, env, 0});
}

std::vector<Step> ReadFlow(const std::filesystem::path& file, const EnvLookup& env) {
    // Binary mode can leave a carriage return at the end of a line; Words treats it as a blank.
    std::ifstream in(file, std::ios::binary);
    if (!in) throw FlowSyntaxError(file.string() + ": cannot read the flow");
    std::stringstream body;
    body << in.rdbuf();
    return ParseFlow(body.str(), file.string(), file.parent_path(), env);
}

}  // namespace zenvor::flow
