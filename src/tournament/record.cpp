/*
 * Turns a RunRecord into a compact byte string and back, with zlib compression around it where the
 * build has it. encodeRecord() and decodeRecord() walk the same fields in the same order, so a
 * change to one needs its mirror in the other. Coordinates are stored as steps from the last
 * position and event frames as gaps, which keeps the numbers short. A failed decode returns
 * nothing and writes its reason through error, which must not be null.
 */
#include "tournament/record.hpp"

#include <cmath>
#include <cstring>

#if JETFALL_HAVE_ZLIB
#include <zlib.h>
#endif

namespace tournament {

namespace {

// (std::bit_cast is missing from the WebAssembly build's C++ library.)
std::uint64_t bitsOf(double d)
{
    std::uint64_t v;
    // Copying the bytes avoids the undefined behaviour of reading a double through an integer
    // pointer.
    std::memcpy(&v, &d, 8);
    return v;
}

double doubleOf(std::uint64_t v)
{
    double d;
    std::memcpy(&d, &v, 8);
    return d;
}

// The last byte is the number 1, not the digit, and no zero ends the array, so its length of 4 is
// passed wherever it is used.
constexpr char kMagic[4] = {'J', 'F', 'R', 1};

class Writer {
public:
    // Seven bits a byte, lowest first, with the top bit set while more follow: 300 becomes the
    // bytes 0xAC 0x02.
    void varint(std::uint64_t v)
    {
        while (v >= 0x80) {
            out.push_back(static_cast<char>((v & 0x7f) | 0x80));
            v >>= 7;
        }
        out.push_back(static_cast<char>(v));
    }
    void byte(std::uint8_t b) { out.push_back(static_cast<char>(b)); }
    void u64(std::uint64_t v)
    {
        // Shifting puts the lowest byte first whatever the byte order of the machine.
        for (int i = 0; i < 8; ++i) byte(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void real(double d) { u64(bitsOf(d)); }
    // A coordinate as a delta from the last one, in sixteenths where it lies on them.
    void coord(double v, double& last)
    {
        const double d = (v - last) * 16;
        // The short form is used only when the reader's own sum, last + d / 16, gives v again.
        // Anything else, such as a step of 0.1, is written as a full double.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 0x1p40 && last + d / 16 == v) {
            const auto i = static_cast<std::int64_t>(d);
            // The sign is folded into the lowest bit, then one more shift leaves bit 0 clear, so
            // the tag 1 is free to announce a full double. Going from 10 to 9.5 gives i = -8,
            // folded to 15 and written as 30.
            varint(static_cast<std::uint64_t>((i << 1) ^ (i >> 63)) << 1);
        } else {
            varint(1);
            real(v);
        }
        last = v;
    }
    std::string out;
};

class Reader {
public:
    explicit Reader(std::string_view in) : in_(in) {}
    bool varint(std::uint64_t& v)
    {
        v = 0;
        // Ten bytes at most; a tenth that still announces another makes the read fail, as does the
        // end of the input.
        for (int shift = 0; shift < 64; shift += 7) {
            if (pos_ >= in_.size()) return false;
            const auto b = static_cast<std::uint8_t>(in_[pos_++]);
            v |= static_cast<std::uint64_t>(b & 0x7f) << shift;
            if (!(b & 0x80)) return true;
        }
        return false;
    }
    bool byte(std::uint8_t& b)
    {
        if (pos_ >= in_.size()) return false;
        b = static_cast<std::uint8_t>(in_[pos_++]);
        return true;
    }
    bool u64(std::uint64_t& v)
    {
        // pos_ never passes the end of the input, so this subtraction cannot wrap, while pos_ + 8
        // would need its own check.
        if (in_.size() - pos_ < 8) return false;
        v = 0;
        for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(in_[pos_ + i])) << (8 * i);
        pos_ += 8;
        return true;
    }
    bool real(double& d)
    {
        std::uint64_t v;
        if (!u64(v)) return false;
        d = doubleOf(v);
        // Infinities and NaN are refused here, so they cannot enter a record through a global or a
        // coordinate.
        return std::isfinite(d);
    }
    bool coord(double& v, double& last)
    {
        std::uint64_t t;
        if (!varint(t)) return false;
        if (t == 1) {
            if (!real(v)) return false;
        } else {
            // coord() in Writer writes no odd tag but 1.
            if (t & 1) return false;
            const std::uint64_t z = t >> 1;
            const auto i = static_cast<std::int64_t>(z >> 1) ^ -static_cast<std::int64_t>(z & 1);
            v = last + static_cast<double>(i) / 16;
        }
        last = v;
        return true;
    }
    bool text(std::string& s, std::size_t limit)
    {
        std::uint64_t n;
        // The length is held against both the limit and the bytes left before anything is copied.
        if (!varint(n) || n > limit || n > in_.size() - pos_) return false;
        s.assign(in_.substr(pos_, n));
        pos_ += n;
        return true;
    }
    bool done() const { return pos_ == in_.size(); }
    std::size_t left() const { return in_.size() - pos_; }

private:
    std::string_view in_;
    std::size_t pos_ = 0;
};

}  // namespace

std::string encodeRecord(const RunRecord& r)
{
    Writer w;
    w.out.append(kMagic, 4);
    w.varint(r.simulation);
    w.varint(r.screen.size());
    w.out += r.screen;
    for (std::uint64_t word : r.random) w.u64(word);
    // One running position serves the starting pointer and all events after it: the pointer is
    // coded from 0, the first event with a position from the pointer.
    double lastX = 0, lastY = 0;
    w.byte(r.pointerDown ? 1 : 0);
    w.coord(r.pointerX, lastX);
    w.coord(r.pointerY, lastY);
    w.varint(r.globals.size());
    for (const auto& [name, value] : r.globals) {
        w.varint(name.size());
        w.out += name;
        w.real(value);
    }
    w.varint(r.videoAnswers.size());
    for (const auto& [answer, count] : r.videoAnswers) {
        w.byte(answer ? 1 : 0);
        w.varint(count);
    }
    w.varint(r.frames);
    w.varint(r.events.size());
    std::uint32_t lastFrame = 0;
    for (const RunRecord::Event& e : r.events) {
        // The difference is unsigned, so the events have to be in frame order; two in the same
        // frame give a gap of 0.
        const std::uint32_t gap = e.frame - lastFrame;
        lastFrame = e.frame;
        const auto kind = static_cast<std::uint8_t>(e.kind);
        // The kind takes the low three bits and the gap the upper five: kind 2 after 5 frames is 2
        // + 40 = 42. The value 31 is kept as a mark that the gap follows as a varint, so a gap of
        // exactly 31 takes the long way too.
        if (gap < 31) {
            w.byte(static_cast<std::uint8_t>(kind | (gap << 3)));
        } else {
            w.byte(static_cast<std::uint8_t>(kind | (31 << 3)));
            w.varint(gap);
        }
        // Back has no position, and lastX and lastY stay as they were for the next event; the
        // decoder skips it likewise.
        if (e.kind != RunRecord::Kind::Back) {
            w.coord(e.x, lastX);
            w.coord(e.y, lastY);
        }
    }
    // A plain return would copy the buffer, since a member of a local object is not moved by
    // itself.
    return std::move(w.out);
}

std::optional<RunRecord> decodeRecord(std::string_view raw, std::string* error)
{
    auto fail = [&](const char* why) -> std::optional<RunRecord> {
        *error = why;
        return std::nullopt;
    };
    if (raw.size() > kMaxRawRecord) return fail("the record is too large");
    if (raw.size() < 4 || std::memcmp(raw.data(), kMagic, 4) != 0) return fail("not a run's record");
    Reader in(raw.substr(4));
    RunRecord r;
    std::uint64_t v = 0;
    if (!in.varint(v)) return fail("the record is cut short");
    // Older and newer versions are refused alike, before the fields that follow are read.
    if (v != kSimulationVersion) return fail("the record is of another version of the game");
    r.simulation = static_cast<std::uint32_t>(v);
    if (!in.text(r.screen, 64) || r.screen.empty()) return fail("the record's screen is unreadable");
    for (auto& word : r.random)
        if (!in.u64(word)) return fail("the record is cut short");
    std::uint8_t b = 0;
    double lastX = 0, lastY = 0;
    if (!in.byte(b) || b > 1 || !in.coord(r.pointerX, lastX) || !in.coord(r.pointerY, lastY))
        return fail("the record's pointer is unreadable");
    r.pointerDown = b == 1;
    // The limits on globals and on name lengths are checked on reading only, so a record that is
    // to hold more needs them raised here.
    if (!in.varint(v) || v > 4096) return fail("the record's profile is unreadable");
    for (std::uint64_t i = 0; i < v; ++i) {
        std::string name;
        double value = 0;
        if (!in.text(name, 64) || !in.real(value)) return fail("the record's profile is unreadable");
        r.globals.emplace_back(std::move(name), value);
    }
    if (!in.varint(v) || v > in.left()) return fail("the record's video answers are unreadable");
    for (std::uint64_t i = 0, n = v; i < n; ++i) {
        std::uint64_t count = 0;
        if (!in.byte(b) || b > 1 || !in.varint(count) || count == 0 || count > kMaxRecordFrames)
            return fail("the record's video answers are unreadable");
        r.videoAnswers.emplace_back(b == 1, static_cast<std::uint32_t>(count));
    }
    if (!in.varint(v) || v > kMaxRecordFrames) return fail("the record is longer than a run may be");
    r.frames = static_cast<std::uint32_t>(v);
    std::uint64_t n = 0;
    // An event takes at least one byte, so a count above the bytes left cannot be true. The check
    // also bounds the reserve() below by the size of the input.
    if (!in.varint(n) || n > in.left()) return fail("the record's inputs are unreadable");
    std::uint64_t frame = 0;
    r.events.reserve(n);
    for (std::uint64_t i = 0; i < n; ++i) {
        RunRecord::Event e;
        if (!in.byte(b)) return fail("the record is cut short");
        const auto kind = b & 7;
        // Three bits could hold up to 7; a new kind of input needs this bound raised.
        if (kind > 3) return fail("the record holds an unknown input");
        e.kind = static_cast<RunRecord::Kind>(kind);
        std::uint64_t gap = b >> 3;
        if (gap == 31 && !in.varint(gap)) return fail("the record is cut short");
        frame += gap;
        // Frames of events run from 1 to r.frames. A gap of 0 is therefore refused for the first
        // event but allowed later, where it means the same frame as the event before.
        if (frame > r.frames || frame == 0) return fail("the record holds an input outside its frames");
        e.frame = static_cast<std::uint32_t>(frame);
        if (e.kind != RunRecord::Kind::Back && (!in.coord(e.x, lastX) || !in.coord(e.y, lastY)))
            return fail("the record is cut short");
        r.events.push_back(e);
    }
    if (!in.done()) return fail("the record has bytes past its end");
    return r;
}

#if JETFALL_HAVE_ZLIB
std::string packRecord(const RunRecord& record)
{
    const std::string raw = encodeRecord(record);
    // compressBound() gives the most that compress2() can need. compress2() then sets size to the
    // bytes it wrote, and resize() cuts off the rest.
    uLongf size = compressBound(raw.size());
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()), raw.size(),
              Z_BEST_COMPRESSION);
    out.resize(size);
    return out;
}

std::optional<RunRecord> unpackRecord(std::string_view packed, std::string* error)
{
    // Zeroed fields make zlib use its own allocator.
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        *error = "cannot inflate the record";
        return std::nullopt;
    }
    std::string raw;
    char buffer[16384];
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    z.avail_in = static_cast<uInt>(packed.size());
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        rc = inflate(&z, Z_NO_FLUSH);
        raw.append(buffer, sizeof buffer - z.avail_out);
        // Checked after each buffer, so a small input that inflates enormously is stopped at most
        // 16384 bytes past the limit.
        if (raw.size() > kMaxRawRecord) rc = Z_MEM_ERROR;
        // With the input used up and room left in the buffer, the stream was cut short and another
        // round would bring nothing. A full buffer gets another round, as inflate() may still hold
        // output.
        if (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0) rc = Z_BUF_ERROR;
    }
    // Comes before the result is looked at, so that failure and success both free zlib's state.
    inflateEnd(&z);
    if (rc != Z_STREAM_END) {
        *error = raw.size() > kMaxRawRecord ? "the record is too large" : "the record is not zlib's or is cut short";
        return std::nullopt;
    }
    return decodeRecord(raw, error);
}
#else
// The empty string means no run: Outbox::save() then writes no record for the score.
std::string packRecord(const RunRecord&) { return {}; }

std::optional<RunRecord> unpackRecord(std::string_view, std::string* error)
{
    *error = "this build reads no packed records (it has no zlib)";
    return std::nullopt;
}
#endif

}  // namespace tournament
