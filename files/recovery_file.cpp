/*
 * Turns a RecoveryState into the bytes of a recovery file and back. EncodeRecovery has a Writer
 * lay down the magic line, one record per field group, an end tag and the hash. DecodeRecovery
 * checks the magic line, end tag and hash before it looks at a record, then passes each record to
 * DecodeRecord, which fills in its part of the state. The field order and widths inside a record
 * are not stored, so the two sides must be changed together.
 */
#include "files/recovery_file.h"

#include <algorithm>
#include <cstring>

namespace moriso {

namespace {

constexpr char Magic[] = "MORISO-RECOVERY 1\n";
// Leaves out the terminating NUL, so 18 bytes go into the file.
constexpr std::size_t MagicSize = sizeof(Magic) - 1;

// Record tags. A reader skips tags it does not know, so a later version can add
// records that this one passes over.
enum Tag : std::uint8_t {
    // These numbers are stored in the file: renumbering one makes existing files read wrongly.
    BasePath = 1,
    Modified = 2,
    TakenAt = 3,
    OutlineBytes = 4,
    LineBytes = 5,
    RangeBytes = 6,
    Selected = 7,
    Expanded = 8,
    Editor = 9,
    Stamps = 10,
    End = 0xFF,
};

class Writer {
public:
    void U8(std::uint8_t v) { out_.push_back(static_cast<char>(v)); }
    void U32(std::uint32_t v) {
        // Low byte first whatever the machine's own order: 0x01020304 is written as 04 03 02 01.
        for (int i = 0; i < 4; ++i)
            U8(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void U64(std::uint64_t v) {
        for (int i = 0; i < 8; ++i)
            U8(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void Bytes(const std::string& s) {
        U32(static_cast<std::uint32_t>(s.size()));
        out_ += s;
    }
    // A record: its tag, its length and its contents, written by `body`.
    template <typename Body> void Record(Tag tag, Body&& body) {
        // The length goes before the contents, so the contents are built apart first.
        Writer inner;
        body(inner);
        U8(tag);
        Bytes(inner.out_);
    }
    std::string& Out() { return out_; }

private:
    std::string out_;
};

class Reader {
public:
    // Keeps only the pointer: the bytes must outlive the Reader.
    Reader(const char* data, std::size_t size) : data_(data), size_(size) {}
    bool U8(std::uint8_t& v) {
        if (pos_ + 1 > size_)
            return false;
        v = static_cast<std::uint8_t>(data_[pos_++]);
        return true;
    }
    bool U32(std::uint32_t& v) {
        v = 0;
        for (int i = 0; i < 4; ++i) {
            std::uint8_t b = 0;
            if (!U8(b))
                return false;
            v |= std::uint32_t{b} << (8 * i);
        }
        return true;
    }
    bool U64(std::uint64_t& v) {
        v = 0;
        for (int i = 0; i < 8; ++i) {
            std::uint8_t b = 0;
            if (!U8(b))
                return false;
            v |= std::uint64_t{b} << (8 * i);
        }
        return true;
    }
    bool I32(std::int32_t& v) {
        std::uint32_t u = 0;
        if (!U32(u))
            return false;
        v = static_cast<std::int32_t>(u);
        return true;
    }
    bool I64(std::int64_t& v) {
        std::uint64_t u = 0;
        if (!U64(u))
            return false;
        v = static_cast<std::int64_t>(u);
        return true;
    }
    bool Bytes(std::string& s) {
        std::uint32_t n = 0;
        // Compared with what is left rather than as pos_ + n, which could wrap where size_t has 32
        // bits; pos_ never passes size_, so the subtraction cannot.
        if (!U32(n) || n > size_ - pos_)
            return false;
        s.assign(data_ + pos_, n);
        pos_ += n;
        return true;
    }
    bool AtEnd() const { return pos_ == size_; }

private:
    const char* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// Returns false for a malformed record, perhaps with `state` half filled, which DecodeRecovery
// then throws away. A tag met twice overwrites the earlier values, and one that never comes leaves
// the defaults.
bool DecodeRecord(std::uint8_t tag, const std::string& body, RecoveryState& state) {
    Reader r(body.data(), body.size());
    std::uint8_t flag = 0;
    switch (tag) {
    case BasePath:
        state.basePath = body;
        return true;
    case Modified:
        if (!r.U8(flag) || flag > 1)
            return false;
        state.modified = flag == 1;
        break;
    case TakenAt:
        if (!r.I64(state.takenAt))
            return false;
        break;
    case OutlineBytes:
        state.outlineBytes = body;
        return true;
    case LineBytes:
        state.lineBytes = body;
        return true;
    case RangeBytes:
        state.rangeBytes = body;
        return true;
    case Selected:
        if (!r.I32(state.selected))
            return false;
        break;
    case Expanded: {
        std::uint32_t count = 0;
        // Bounds the count before memory is taken for it. The division ignores the count's own
        // four bytes, so a 12-byte body lets 3 through here although it holds two items; the third
        // read below then fails.
        if (!r.U32(count) || count > body.size() / 4)
            return false;
        state.expanded.assign(count, 0);
        for (std::int32_t& item : state.expanded)
            if (!r.I32(item))
                return false;
        break;
    }
    case Editor:
        if (!r.U8(flag) || flag > 1 || !r.Bytes(state.editorText) || !r.I32(state.selStart) ||
            !r.I32(state.selLength))
            return false;
        state.editorPending = flag == 1;
        break;
    case Stamps:
        // The number of stamps is not stored: each takes 25 bytes, and the size of `stamps` fixes
        // how many are read.
        for (FileStamp& stamp : state.stamps) {
            if (!r.U8(flag) || flag > 1 || !r.I64(stamp.size) || !r.I64(stamp.modifiedNs) ||
                !r.U64(stamp.hash))
                return false;
            stamp.exists = flag == 1;
        }
        break;
    default:
        return true; // a record of a later version
    }
    // Bytes left over mean the record does not have the layout expected here, so it is refused.
    return r.AtEnd();
}

} // namespace

bool RecoveryState::operator==(const RecoveryState& other) const {
    // Includes takenAt, so equal contents taken at different times compare unequal. A new field
    // has to be added here by hand.
    return basePath == other.basePath && modified == other.modified && takenAt == other.takenAt &&
           outlineBytes == other.outlineBytes && lineBytes == other.lineBytes &&
           rangeBytes == other.rangeBytes && selected == other.selected &&
           expanded == other.expanded && editorPending == other.editorPending &&
           editorText == other.editorText && selStart == other.selStart &&
           selLength == other.selLength && std::equal(std::begin(stamps), std::end(stamps), std::begin(other.stamps));
}

std::string EncodeRecovery(const RecoveryState& state) {
    Writer w;
    w.Out().append(Magic, MagicSize);
    // A lone string needs no length of its own, since the record's length bounds it.
    w.Record(BasePath, [&](Writer& r) { r.Out() = state.basePath; });
    w.Record(Modified, [&](Writer& r) { r.U8(state.modified ? 1 : 0); });
    w.Record(TakenAt, [&](Writer& r) { r.U64(static_cast<std::uint64_t>(state.takenAt)); });
    w.Record(OutlineBytes, [&](Writer& r) { r.Out() = state.outlineBytes; });
    w.Record(LineBytes, [&](Writer& r) { r.Out() = state.lineBytes; });
    w.Record(RangeBytes, [&](Writer& r) { r.Out() = state.rangeBytes; });
    w.Record(Selected, [&](Writer& r) { r.U32(static_cast<std::uint32_t>(state.selected)); });
    w.Record(Expanded, [&](Writer& r) {
        r.U32(static_cast<std::uint32_t>(state.expanded.size()));
        for (std::int32_t item : state.expanded)
            r.U32(static_cast<std::uint32_t>(item));
    });
    w.Record(Editor, [&](Writer& r) {
        r.U8(state.editorPending ? 1 : 0);
        // Carries its own length because the selection follows it in the same record.
        r.Bytes(state.editorText);
        r.U32(static_cast<std::uint32_t>(state.selStart));
        r.U32(static_cast<std::uint32_t>(state.selLength));
    });
    w.Record(Stamps, [&](Writer& r) {
        for (const FileStamp& stamp : state.stamps) {
            r.U8(stamp.exists ? 1 : 0);
            r.U64(static_cast<std::uint64_t>(stamp.size));
            r.U64(static_cast<std::uint64_t>(stamp.modifiedNs));
            r.U64(stamp.hash);
        }
    });
    // A bare tag without a length. It is written before the hash is computed, so the hash covers
    // it too.
    w.U8(End);
    w.U64(Hash64(w.Out().data(), w.Out().size()));
    return std::move(w.Out());
}

std::optional<RecoveryState> DecodeRecovery(const std::string& bytes) {
    // The end tag and the hash. The size check requires at least 18 + 9 = 27 bytes, which keeps
    // the subtractions below from wrapping: at 27, hashed is 19, the end tag is byte 18 and the
    // record reader gets 0 bytes, giving a default state.
    constexpr std::size_t Trailer = 1 + 8;
    if (bytes.size() < MagicSize + Trailer || bytes.compare(0, MagicSize, Magic, MagicSize) != 0)
        return std::nullopt;
    const std::size_t hashed = bytes.size() - 8;
    Reader trailer(bytes.data() + hashed, 8);
    std::uint64_t hash = 0;
    trailer.U64(hash);
    if (static_cast<std::uint8_t>(bytes[hashed - 1]) != End || Hash64(bytes.data(), hashed) != hash)
        return std::nullopt;
    RecoveryState state;
    Reader r(bytes.data() + MagicSize, hashed - 1 - MagicSize);
    while (!r.AtEnd()) {
        std::uint8_t tag = 0;
        std::string body;
        if (!r.U8(tag) || !r.Bytes(body) || !DecodeRecord(tag, body, state))
            return std::nullopt;
    }
    return state;
}

} // namespace moriso
