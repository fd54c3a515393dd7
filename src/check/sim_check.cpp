// jetfall-sim-check: plays a tournament run's record (raw, as tools/sim-targets gives
// it) through the simulation alone and prints the run's end and its final state,
// every number in hexadecimal floating point, with a hash of every frame's entities:
// two builds agree on a record exactly when their outputs are the same bytes.
//   jetfall-sim-check ASSETS_DIR RECORD [SCRATCH_DIR]
//   jetfall-sim-check --math     hashes of the simulation's sine, cosine, arc tangent
//                                and hypotenuse over a million arguments
#include "core/game_entity.hpp"
#include "platform/math/exact_math.hpp"
#include "platform/looks.hpp"
#include "tournament/replay.hpp"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

// %a writes a double's exact binary value, so two numbers differing only in the last bit print
// differently, where a rounded decimal could show them alike; -0.0 keeps its sign as well.
std::string hex(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%a", v);
    return buf;
}

// Handed to a fields() call, it writes each field it is given as name=value with a leading space,
// so a whole entity stays on one line. The references are mutable because the visitor interface
// asks for them; here they are only read. Strings are quoted but not escaped.
class Printer final : public rt::FieldVisitor {
public:
    explicit Printer(std::ostream& out) : out_(out) {}
    void field(std::string_view name, double& v) override { out_ << ' ' << name << '=' << hex(v); }
    void field(std::string_view name, std::string& v) override { out_ << ' ' << name << "=\"" << v << '"'; }

private:
    std::ostream& out_;
};

// Folds the bit pattern of v into h, not its value: 0.0 and -0.0 compare equal yet hash
// differently. Shifts take the bytes lowest first, so the result doesn't depend on the machine's
// byte order. Each step multiplies after its xor, which makes the order of calls count.
std::uint64_t mix(std::uint64_t h, double v)
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i) h = (h ^ ((bits >> (8 * i)) & 0xff)) * 0x100000001b3ULL;
    return h;
}

int printMath()
{
    // The generator's state must not be zero: shifts and xors would keep it there for good.
    std::uint64_t s = 88172645463325252ULL;
    // One hash a function, so a mismatch between builds tells which of the four differs.
    std::uint64_t h[4] = {0xcbf29ce484222325ULL, 0xcbf29ce484222325ULL, 0xcbf29ce484222325ULL, 0xcbf29ce484222325ULL};
    for (int i = 0; i < 1000000; ++i) {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        // The shift leaves 53 bits, as many as a double holds exactly, so u is in [0, 1) with no
        // rounding.
        const double u = static_cast<double>(s >> 11) * 0x1p-53;
        // Angles run four turns either way: u = 0.75 gives 720 degrees, about 12.566 radians, and
        // x = 1500.
        const double r = (u * 2880 - 1440) * 3.141592653589793 / 180, x = u * 6000 - 3000;
        // A whole number from -3000 to 2999 with u as its fraction.
        const double y = static_cast<double>((s >> 3) % 6000) - 3000.0 + u;
        const double v[4] = {rt::math::sin(r), rt::math::cos(r), rt::math::atan2(y, x), rt::math::hypot(x, y)};
        for (int f = 0; f < 4; ++f) h[f] = mix(h[f], v[f]);
    }
    std::printf("math sin %016llx cos %016llx atan2 %016llx hypot %016llx\n", static_cast<unsigned long long>(h[0]),
                static_cast<unsigned long long>(h[1]), static_cast<unsigned long long>(h[2]),
                static_cast<unsigned long long>(h[3]));
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Taken before the count check, which would refuse a lone argument.
    if (argc == 2 && std::string_view(argv[1]) == "--math") return printMath();
    if (argc < 3 || argc > 4) {
        std::cerr << "usage: jetfall-sim-check ASSETS_DIR RECORD [SCRATCH_DIR]\n";
        return 2;
    }
    std::string error;
    auto looks = rt::LookTable::load(std::filesystem::path(argv[1]) / "looks.toml", &error);
    if (!looks) {
        std::cerr << "jetfall-sim-check: " << error << "\n";
        return 1;
    }
    std::ifstream in(argv[2], std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // Catches a file that did not open. An empty one sets the fail bit on bytes, not on in, and
    // reaches decodeRecord as an empty string.
    if (!in) {
        std::cerr << "jetfall-sim-check: cannot read " << argv[2] << "\n";
        return 1;
    }
    auto record = tournament::decodeRecord(bytes.str(), &error);
    if (!record) {
        std::cerr << "jetfall-sim-check: " << error << "\n";
        return 1;
    }
    // Never reset between frames, so the order of frames, and of entities within one, is part of
    // the result.
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    std::ostringstream state;
    tournament::ReplayHooks hooks;
    hooks.afterFrame = [&](rt::Runtime& r, core::GameState&) {
        for (const auto& e : r.room().entities()) {
            if (e->removed()) continue;
            // The innermost call runs first: x, y, direction, then speed. Other fields show only
            // in the final state.
            hash = mix(mix(mix(mix(hash, e->x), e->y), e->direction), e->speed);
        }
    };
    // Fills a buffer during the replay; it is printed after the end line and the hash, which are
    // known only once replayRun returns.
    hooks.atEnd = [&](rt::Runtime& r, core::GameState& s) {
        state << "room " << r.room().name() << "\nglobals";
        Printer globals(state);
        s.g.fields(globals);
        state << "\n";
        for (const auto& e : r.room().entities()) {
            if (e->removed()) continue;
            state << e->kind() << " x=" << hex(e->x) << " y=" << hex(e->y) << " depth=" << hex(e->depth)
                  << " speed=" << hex(e->speed) << " direction=" << hex(e->direction) << " angle=" << hex(e->angle)
                  << " frame=" << hex(e->frameIndex) << " look=" << e->look();
            Printer fields(state);
            e->fields(fields);
            state << "\n";
        }
    };
    const std::filesystem::path scratch = argc > 3 ? argv[3] : std::filesystem::temp_directory_path() / "jetfall-sim-check";
    auto end = tournament::replayRun(*record, *looks, scratch, &error, tournament::kMaxRecordFrames, hooks);
    if (!end) {
        std::cerr << "jetfall-sim-check: " << error << "\n";
        return 1;
    }
    std::cout << "end lost=" << end->lost << " score=" << hex(end->score) << " loss_frame=" << end->lossFrame
              << " frames=" << end->frames << " closed=" << end->closed << "\n";
    // Mixing printf with std::cout keeps its order only while the two stay synchronized, as they
    // are by default.
    std::printf("hash %016llx\n", static_cast<unsigned long long>(hash));
    std::cout << state.str();
    return 0;
}
