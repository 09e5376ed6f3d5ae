// The `story` program itself, headless: a signal ends a run cleanly with its own status, and a
// script it cannot read or that means nothing is the script's error (exit 2), never a pass.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/scratch_dir.hpp"

// POSIX leaves this declaration to the program; passing it on gives the child the test's
// environment.
extern char** environ;

namespace {

struct Child {
    pid_t pid = -1;
    std::string errPath;
};

// Returns without waiting for the child, so a caller that gets a valid pid must reap it with
// finish.
Child start(const std::string& dir, const std::string& script) {
    Child r;
    r.errPath = dir + "/stderr.txt";
    std::vector<std::string> args = {STORY_PROGRAM, "--headless", "--size",     "64x64",
                                     "--script",    script,       "--data-dir", dir + "/data"};
    // These pointers reach into the strings of args, which must stay unchanged until the spawn;
    // the null entry ends the list.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    // A file needs no reader while the child runs, and truncating it keeps one case's messages out
    // of the next when they share a directory.
    posix_spawn_file_actions_addopen(&files, 2, r.errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // A failed spawn may leave the pid unspecified, hence the reset to -1 that callers test for.
    if (posix_spawn(&r.pid, STORY_PROGRAM, &files, nullptr, argv.data(), environ) != 0) r.pid = -1;
    posix_spawn_file_actions_destroy(&files);
    return r;
}

/// Whether the process catches `sig` yet (its handlers are installed), from /proc.
bool catches(pid_t pid, int sig) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    // The mask is hexadecimal with signal n at bit n - 1: 4002 has bits 14 and 1 set, so SIGTERM
    // (15) and SIGINT (2) are caught.
    while (std::getline(status, line))
        if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (sig - 1)) & 1;
    return false;
}

// Blocks until the child ends. Death by a signal maps above 1000, clear of real exit codes: an
// uncaught SIGTERM gives 1015, a handled one 143.
int finish(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

std::string text(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ProgramStop, SigtermAndSigintEndAHeadlessRunWithTheirStatusAndALine) {
    for (int sig : {SIGTERM, SIGINT}) {
        std::string dir = testsupport::scratchDir("program-stop") + "/" + std::to_string(sig);
        std::filesystem::create_directories(dir);
        std::ofstream(dir + "/long.script") << "wait 3600\n";
        Child run = start(dir, dir + "/long.script");
        // Going on with -1 would make the kill below signal every process the user may signal.
        ASSERT_GT(run.pid, 0);
        // Wait (boundedly) until the program has its handlers: from then on a signal is noted.
        for (int i = 0; i < 6000 && !catches(run.pid, sig); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(catches(run.pid, sig)) << "the program never took over the signal";
        kill(run.pid, sig);
        EXPECT_EQ(finish(run.pid), 128 + sig);
        std::string said = text(run.errPath);
        EXPECT_NE(said.find(sig == SIGTERM ? "stopped by SIGTERM" : "stopped by SIGINT"), std::string::npos)
            << said;
    }
}

TEST(ProgramStop, AScriptThatCannotBeReadOrMeansNothingIsExitTwo) {
    std::string dir = testsupport::scratchDir("program-bad-script");
    std::filesystem::create_directory(dir + "/folder");
    ASSERT_EQ(mkfifo((dir + "/pipe").c_str(), 0600), 0);
    std::ofstream(dir + "/fraction.script") << "expect pref chapter 2.9\n";
    std::ofstream(dir + "/nan.script") << "wait 1\nexpect position Canvas nan nan\n";
    // The pipe has no writer and /dev/zero has no end, so simply reading either would never
    // finish; the type must be checked first.
    const std::pair<std::string, const char*> cases[] = {
        {dir + "/folder", "not a regular file"},
        {dir + "/pipe", "not a regular file"},
        {"/dev/zero", "not a regular file"},
        {dir + "/fraction.script", "line 1: a preference is a whole number"},
        {dir + "/nan.script", "line 2: a position is a finite number"},
    };
    for (const auto& [script, why] : cases) {
        Child run = start(dir, script);
        ASSERT_GT(run.pid, 0);
        EXPECT_EQ(finish(run.pid), 2) << script;
        // Read only after the child has exited, when its messages are complete.
        std::string said = text(run.errPath);
        EXPECT_NE(said.find(why), std::string::npos) << script << ": " << said;
    }
}

}  // namespace
