// A tournament run's record: what the simulation needs to play the run again, from
// the frame the run's screen is entered. The same record gives the same run, bit for
// bit, on every target the game is built for (see platform/math/exact_math.hpp).
//
// The format, raw (before zlib; all whole numbers are unsigned LEB128 varints, "z" a
// zig-zagged one, doubles 8 bytes little-endian):
//   "JFR" 0x01           magic and format version
//   simulation           kSimulationVersion of the build that made it
//   screen               the screen the record starts on (length, bytes): the
//                        tournament's run, or a level's for the determinism checks
//   random[4]            the generator's 4 words as the run's screen was entered (8 bytes each)
//   down x y             the pointer at entry: a byte 0/1 and two coordinates
//   globals n, n x (name length, name, double)   the profile's numbers at entry
//   video n, n x (byte answer, count)             the rewarded video's answers in order,
//                                                 runs of equal ones
//   frames               how many frames the record covers
//   events n, n x event
// An event is a byte: kind in the low 3 bits (0 press, 1 move, 2 release, 3 back),
// (a move is the pointer going elsewhere, down or up, a press or a release its going
// down or up, at the place given), and the frames since the last event in the high 5 bits, 31 meaning that a varint
// with the count follows. Press, move and release then give the pointer's new place
// as two coordinate deltas from its last one. A coordinate delta is a varint t: even
// t is z(t/2) sixteenths of a pixel; t = 1 is followed by the new coordinate itself
// as a double (for a point not on the sixteenths grid).
// Frames are counted from 1, the first frame of the run's screen.
//
// Packed, the raw bytes are compressed with zlib (a few KB for a 5-minute run).
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tournament {

// Raised whenever a change to the simulation makes an old record play differently.
inline constexpr std::uint32_t kSimulationVersion = 1;

struct RunRecord {
    enum class Kind : std::uint8_t { Press = 0, Move = 1, Release = 2, Back = 3 };
    struct Event {
        std::uint32_t frame = 0;  // 1 for the run's first frame
        Kind kind = Kind::Move;
        double x = 0, y = 0;  // the pointer in view coordinates (not for Back)
    };
    std::uint32_t simulation = kSimulationVersion;
    std::string screen = "roomturnir";
    std::array<std::uint64_t, 4> random{};
    bool pointerDown = false;
    double pointerX = 0, pointerY = 0;
    std::vector<std::pair<std::string, double>> globals;
    std::vector<std::pair<bool, std::uint32_t>> videoAnswers;  // answer, how many times in a row
    std::uint32_t frames = 0;
    std::vector<Event> events;
};

// The longest run a record may hold: an hour of play.
inline constexpr std::uint32_t kMaxRecordFrames = 60 * 60 * 60;
// The largest record, raw, that is read.
inline constexpr std::size_t kMaxRawRecord = 16u << 20;

std::string encodeRecord(const RunRecord& record);
// Nullopt with the reason for bytes that are not a record of this format.
std::optional<RunRecord> decodeRecord(std::string_view raw, std::string* error);

// zlib's compression of the raw bytes, and back (refusing more than kMaxRawRecord).
// In a build without zlib (JETFALL_HAVE_ZLIB unset: the cross-target checks, the
// browser version for now) packing gives nothing and unpacking refuses.
std::string packRecord(const RunRecord& record);
std::optional<RunRecord> unpackRecord(std::string_view packed, std::string* error);

}  // namespace tournament
