/*
 * Gives each player test its own throwaway program folder and makes small audio files by running
 * ffmpeg as a child process. TempHome creates a unique temporary directory, points the
 * program-folder environment variable at it and clears the ini cache so settings are read from
 * there; its destructor undoes both and deletes the folder. MakeSong builds an ffmpeg argument
 * list and hands it to RunProgram, which succeeds only on a zero exit.
 */
#include "PlayerTestSupport.h"

#include "base/IniItems.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

// Passed to posix_spawnp so the child inherits the current environment, including the folder
// variable set by TempHome.
extern char** environ;

namespace player::test {

namespace {

// Runs a program with its arguments (no shell) and waits for it.
bool RunProgram(const std::vector<std::string>& arguments) {
    // argv points into the strings of arguments, so those must stay alive until the spawn returns;
    // the trailing null ends the list.
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    // A child killed by a signal or exiting nonzero counts as failure.
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

TempHome::TempHome() {
    // mkdtemp fills in the trailing XXXXXX in place, hence a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "zarvo-player-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    ::setenv("ZARVO_HOME", path_.c_str(), 1);
    // Cleared after setenv so values cached from another folder are not reused.
    base::ClearIniCache();
}

TempHome::~TempHome() {
    ::unsetenv("ZARVO_HOME");
    base::ClearIniCache();
    // The error_code overload keeps the destructor from throwing if removal fails.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool MakeSong(const std::string& path, double seconds, std::string_view artist, std::string_view title) {
    std::vector<std::string> command = {"ffmpeg", "-nostdin", "-v",
                                        "error",  "-y",       "-f",
                                        "lavfi",  "-i",       "sine=frequency=440:duration=" + std::to_string(seconds),
                                        "-ac",    "2"};
    // Only .m4a gets an explicit codec; other extensions are left to ffmpeg's choice.
    if (path.ends_with(".m4a")) command.insert(command.end(), {"-c:a", "aac"});
    if (!artist.empty()) command.insert(command.end(), {"-metadata", "artist=" + std::string(artist)});
    if (!title.empty()) command.insert(command.end(), {"-metadata", "title=" + std::string(title)});
    // The output path has to come last, after every option.
    command.push_back(path);
    return RunProgram(command);
}

}  // namespace player::test
