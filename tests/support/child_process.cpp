/*
 * Spawns a child whose output goes into a pipe and hands the reading end to the caller, who then
 * has to close it and reap the pid.
 */
#include "child_process.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <stdexcept>

extern char** environ;

namespace testsupport {

int spawnWithStdout(const std::string& program, const std::vector<std::string>& args, int& out, bool mergeStderr)
{
    int fds[2];
    // The flag keeps both pipe ends out of the child; the dup2 copies at 1 and 2 do not inherit it
    // and survive the exec.
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    if (mergeStderr) posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    std::vector<std::string> full{program};
    full.insert(full.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : full) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held this writing end, its reads would never reach end of file.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        throw std::runtime_error("cannot start " + full[0]);
    }
    out = fds[0];
    return pid;
}

}  // namespace testsupport
