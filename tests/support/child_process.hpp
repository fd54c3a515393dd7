// Starts a program for a test with its output on a pipe: the game's tests run the real
// score server this way, and so do the score server's own tests.
#pragma once
#include <string>
#include <vector>

namespace testsupport {

// Starts PROGRAM with ARGS, its stdout (and, with mergeStderr, its stderr too) into a
// pipe whose reading end comes back in OUT; the child's pid, or throws when it cannot
// start.
int spawnWithStdout(const std::string& program, const std::vector<std::string>& args, int& out,
                    bool mergeStderr = false);

}  // namespace testsupport
