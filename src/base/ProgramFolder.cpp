/*
 * Finds the folder where the program keeps its files: ZARVO_HOME, else the executable's folder
 * when it is writable, else a folder it creates under the user's data directory. Each call reads
 * the environment anew, so nothing is cached between calls.
 */
#include "base/ProgramFolder.h"

#include "base/Files.h"

#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace base {
namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string HomeFolder() {
    std::string home = Env("HOME");
    if (!home.empty()) return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) {
        return pw->pw_dir;
    }
    return "/tmp";
}

}  // namespace

std::string ExecutableFolder() {
    char buffer[PATH_MAX];
    // readlink writes no terminating null, so the returned length n bounds the string instead.
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return "";
    return FolderOfPath(std::string(buffer, static_cast<size_t>(n)));
}

std::string UserDataFolder() {
    std::string data = Env("XDG_DATA_HOME");
    // The base-directory rules say a relative value is to be ignored.
    if (data.empty() || data[0] != '/') data = HomeFolder() + "/.local/share";
    return WithoutTrailingSlash(data);
}

std::string ProgramFolder() {
    std::string home = Env("ZARVO_HOME");
    if (!home.empty()) return WithoutTrailingSlash(home);
    std::string exe = ExecutableFolder();
    // access checks write permission for the real user ID.
    if (!exe.empty() && ::access(exe.c_str(), W_OK) == 0) return exe;
    std::string folder = UserDataFolder() + "/zarvo";
    CreateFolder(folder);
    return folder;
}

}  // namespace base
