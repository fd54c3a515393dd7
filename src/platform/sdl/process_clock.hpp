// How long this process has been running, from the kernel's own record of its start,
// so a launch can be timed from inside (Linux; elsewhere -1). No SDL: the bare window
// benchmark uses it too.
#pragma once
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#if defined(__linux__)
#include <time.h>
#include <unistd.h>
#endif

namespace rt::sdl {

inline double millisecondsSinceProcessStart()
{
#if defined(__linux__)
    std::ifstream stat("/proc/self/stat");
    const std::string all{std::istreambuf_iterator<char>(stat), std::istreambuf_iterator<char>()};
    std::size_t pos = all.rfind(')');
    if (pos == std::string::npos) return -1;
    // Field 22 is the start in clock ticks since boot; field 3 follows the ')'.
    pos += 2;
    for (int field = 3; field < 22 && pos != std::string::npos; ++field) {
        pos = all.find(' ', pos);
        if (pos != std::string::npos) ++pos;
    }
    if (pos == std::string::npos) return -1;
    const double ticks = std::strtod(all.c_str() + pos, nullptr);
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double hz = static_cast<double>(sysconf(_SC_CLK_TCK));
    return (static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9 - ticks / hz) * 1000;
#else
    return -1;
#endif
}

}  // namespace rt::sdl
