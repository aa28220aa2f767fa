#include "files/set_stamps.h"

#include "files/file_names.h"

namespace moriso {

namespace {

// Past these sizes a file is larger than any set the program writes, and only
// its size and time are taken: a stamp costs no more than a load.
constexpr std::int64_t MostHashed[] = {32LL << 20, 32LL << 20, 4LL * 32767};

FileStamp StampFile(IFileSystem& fs, const std::string& path, std::int64_t mostHashed) {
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
    std::uint64_t hash = Hash64(nullptr, 0);
    std::int64_t size = 0;
    char block[65536];
    for (;;) {
        const long n = fs.Read(fd, block, sizeof block);
        if (n < 0) {
            fs.Close(fd);
            return stamp;
        }
        if (n == 0)
            break;
        hash = Hash64(block, static_cast<std::size_t>(n), hash);
        size += n;
    }
    fs.Close(fd);
    stamp.exists = true;
    stamp.size = size;
    stamp.modifiedNs = info.modifiedNs;
    stamp.hash = hash;
    return stamp;
}

} // namespace

SetStamps StampSet(IFileSystem& fs, const std::string& base) {
    SetStamps stamps;
    for (std::size_t i = 0; i < stamps.size(); ++i)
        stamps[i] = StampFile(fs, FindDocumentFile(fs, base, AllDocumentFiles[i]), MostHashed[i]);
    return stamps;
}

} // namespace moriso
