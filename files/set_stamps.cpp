#include "files/set_stamps.h"

#include "files/file_names.h"

namespace moriso {

namespace {

// Past these sizes a file is larger than any set the program writes, and only
// its size and time are taken: a stamp costs no more than a load.
constexpr std::int64_t MostHashed[] = {32LL << 20, 32LL << 20, 4LL * 32767};

// The stamp of the file at `path` without its hash; its bytes in `bytes` when
// they are to be hashed (not past `mostHashed`, and read whole), and `whole` true.
FileStamp StampFile(IFileSystem& fs, const std::string& path, std::int64_t mostHashed,
                    std::string& bytes, bool& whole) {
    FileStamp stamp;
    FileInfo info;
    if (fs.Lstat(path, info) != 0)
        return stamp;
    if (!info.isLink && info.size > mostHashed) {
        stamp.exists = true;
        stamp.size = info.size;
        stamp.modifiedNs = info.modifiedNs;
        return stamp;
    }
    const int fd = fs.OpenForReading(path);
    if (fd < 0)
        return stamp;
    if (info.size > 0)
        bytes.reserve(static_cast<std::size_t>(info.size));
    char block[65536];
    for (;;) {
        const long n = fs.Read(fd, block, sizeof block);
        if (n < 0) {
            fs.Close(fd);
            bytes.clear();
            return stamp;
        }
        if (n == 0)
            break;
        bytes.append(block, static_cast<std::size_t>(n));
        // A link may lead to a file that never ends: past the bound its bytes
        // are not kept, and only how far it was read and its time count.
        if (static_cast<std::int64_t>(bytes.size()) > mostHashed) {
            fs.Close(fd);
            stamp.exists = true;
            stamp.size = static_cast<std::int64_t>(bytes.size());
            stamp.modifiedNs = info.modifiedNs;
            bytes.clear();
            return stamp;
        }
    }
    fs.Close(fd);
    whole = true;
    stamp.exists = true;
    stamp.size = static_cast<std::int64_t>(bytes.size());
    stamp.modifiedNs = info.modifiedNs;
    return stamp;
}

} // namespace

SetStamps StampSet(IFileSystem& fs, const std::string& base) {
    SetStamps stamps;
    std::array<std::string, 3> bytes;
    std::array<bool, 3> whole{};
    for (std::size_t i = 0; i < stamps.size(); ++i)
        stamps[i] = StampFile(fs, FindDocumentFile(fs, base, AllDocumentFiles[i]), MostHashed[i],
                              bytes[i], whole[i]);
    // The three hashes side by side, once every file is read.
    const std::array<std::uint64_t, 3> hashes = Hash64Each({bytes[0], bytes[1], bytes[2]});
    for (std::size_t i = 0; i < stamps.size(); ++i)
        if (whole[i])
            stamps[i].hash = hashes[i];
    return stamps;
}

} // namespace moriso
