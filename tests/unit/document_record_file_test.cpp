// The record file of the range file: records written and read back, the end of
// the file, and the message every error number of every step maps to.

#include "document_test_support.h"

#include "platform/errors.h"
#include "platform/record_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

using namespace moriso;
using namespace moriso::testing;

namespace {

// System calls that fail one chosen step with a chosen error number.
struct FailingCalls : IFileCalls {
    enum class Step { None, Open, Read, Write, Sync, Close };
    // With None and no write limit every call passes straight through, so a test starts from
    // working files and breaks just one thing.
    Step failing = Step::None;
    // Held as a positive errno and handed back negated, the form in which these calls report
    // failure.
    int error = 0;
    long writeLimit = -1; // bytes a write takes at most, -1 for all
    // Steps that are not made to fail act on real files, so a test can check the bytes left on
    // disk.
    IFileCalls& real = SystemFileCalls();

    int OpenForReading(const std::string& path) override {
        return failing == Step::Open ? -error : real.OpenForReading(path);
    }
    int CreateForWriting(const std::string& path, unsigned mode) override {
        return failing == Step::Open ? -error : real.CreateForWriting(path, mode);
    }
    long Read(int fd, void* buffer, std::size_t size) override {
        return failing == Step::Read ? -error : real.Read(fd, buffer, size);
    }
    long Write(int fd, const void* data, std::size_t size) override {
        if (failing == Step::Write)
            return -error;
        // Caps each call, not the total: with a limit of 3, eight bytes offered again and again
        // until taken go out as 3, 3 and 2.
        if (writeLimit >= 0)
            size = std::min<std::size_t>(size, static_cast<std::size_t>(writeLimit));
        // A limit of 0 reports zero bytes taken and no error number, a case the caller has to
        // recognise for itself.
        return size == 0 ? 0 : real.Write(fd, data, size);
    }
    int StartFlush(int fd) override { return real.StartFlush(fd); }
    int Sync(int fd) override { return failing == Step::Sync ? -error : real.Sync(fd); }
    int Close(int fd) override {
        // The descriptor is really closed before the failure is reported, so a chosen Close error
        // leaks none.
        const int rc = real.Close(fd);
        return failing == Step::Close ? -error : rc;
    }
};

// An empty result means the step threw nothing, so comparing with a real message also proves that
// it failed. Exceptions of other types pass through and fail the test.
std::string MessageOf(const std::function<void()>& step) {
    try {
        step();
    } catch (const EInOutError& e) {
        return e.Message();
    }
    return "";
}

TEST(RecordFile, WritesAndReadsRecordsUntilTheEnd) {
    ScratchFolder folder;
    const std::string path = folder / (MemoFolder + ".DAT");
    TRecordFile out(4);
    out.Rewrite(path);
    // Each record holds its own index, so a lost, repeated or misplaced one shows at the first
    // mismatch; 40000 records of 4 bytes make the 160000 checked below.
    for (std::uint32_t i = 0; i < 40000; ++i)
        out.Write(&i);
    out.Close();
    EXPECT_EQ(std::filesystem::file_size(path), 160000u);

    TRecordFile in(4);
    in.Reset(path);
    std::uint32_t record = 0;
    for (std::uint32_t i = 0; i < 40000; ++i) {
        in.Read(&record);
        ASSERT_EQ(record, i);
    }
    // No record written above has this value, so finding it afterwards shows that the failed read
    // left the caller's buffer alone.
    record = 0xDEADBEEF;
    EXPECT_EQ(MessageOf([&] { in.Read(&record); }), msg::ReadBeyondEnd);
    EXPECT_EQ(record, 0xDEADBEEFu);
    in.Close();
    EXPECT_FALSE(in.IsOpen());
}

TEST(RecordFile, APartRecordAtTheEndIsReadBeyondTheEnd) {
    ScratchFolder folder;
    const std::string path = folder / "part.DAT";
    // The explicit length keeps the zero bytes, at the first of which a plain literal would end.
    // Six bytes are one whole record and half of another.
    WriteBytes(path, std::string("\x01\x00\x02\x00\x03\x00", 6));
    TRecordFile in(4);
    in.Reset(path);
    unsigned char record[4];
    in.Read(record);
    EXPECT_EQ(MessageOf([&] { in.Read(record); }), msg::ReadBeyondEnd);
}

TEST(RecordFile, CreateTruncatesAnExistingFile) {
    ScratchFolder folder;
    const std::string path = folder / "old.DAT";
    // Longer than the new content: without truncation, 96 old bytes would follow the four written.
    WriteBytes(path, std::string(100, 'x'));
    TRecordFile out(4);
    out.Rewrite(path);
    out.Write("abcd");
    out.Close();
    EXPECT_EQ(ReadBytes(path), "abcd");
}

TEST(RecordFile, ResetNeedsNoWriteAccess) {
    ScratchFolder folder;
    const std::string path = folder / "ro.DAT";
    WriteBytes(path, "abcd");
    ::chmod(path.c_str(), 0444);
    // Permission bits do not stop root, so a successful Reset alone would prove little; recording
    // the call shows whether write access was asked for under any user.
    struct Recording : FailingCalls {
        bool askedForWriting = false;
        int CreateForWriting(const std::string& p, unsigned mode) override {
            askedForWriting = true;
            return FailingCalls::CreateForWriting(p, mode);
        }
    } calls;
    TRecordFile in(4, calls);
    in.Reset(path);
    // The fifth byte stays zero and ends the string for the comparison.
    char record[5] = {};
    in.Read(record);
    in.Close();
    EXPECT_STREQ(record, "abcd");
    EXPECT_FALSE(calls.askedForWriting);
}

TEST(RecordFile, MapsTheErrorNumberOfAMissingFileOrFolder) {
    ScratchFolder folder;
    // One object serves all five attempts, so a failed open must leave it fit to be opened again.
    TRecordFile file(4);
    EXPECT_EQ(MessageOf([&] { file.Reset(folder / "none.DAT"); }),
              msg::FileNotFoundNamed(folder / "none.DAT"));
    // A missing folder gives ENOENT just as a missing file does, yet another message is expected,
    // so the error number alone cannot decide.
    EXPECT_EQ(MessageOf([&] { file.Reset(folder / "no-folder/none.DAT"); }), msg::InvalidFileName);
    EXPECT_EQ(MessageOf([&] { file.Rewrite(folder / "no-folder/new.DAT"); }), msg::InvalidFileName);
    WriteBytes(folder / "plain", "x");
    EXPECT_EQ(MessageOf([&] { file.Reset(folder / "plain/under.DAT"); }), msg::InvalidFileName);
    // A name of 300 bytes exceeds the usual limit of 255 for one path component.
    EXPECT_EQ(MessageOf([&] { file.Rewrite(folder / std::string(300, 'n')); }),
              msg::InvalidFileName);
}

TEST(RecordFile, EveryStepMapsItsErrorNumber) {
    const std::vector<std::pair<int, std::string>> errors = {
        {EMFILE, msg::TooManyOpenFiles}, {ENFILE, msg::TooManyOpenFiles},
        {EACCES, msg::AccessDenied},     {EPERM, msg::AccessDenied},
        {EROFS, msg::AccessDenied},      {ENODEV, msg::InvalidDrive},
        {ENXIO, msg::InvalidDrive},      {ENOSPC, msg::DiskFull},
        {ENOTDIR, msg::InvalidFileName}, {EIO, "I/O エラー (5)"},
        {EISDIR, "I/O エラー (21)"},
    };
    ScratchFolder folder;
    const std::string path = folder / "steps.DAT";
    // The file must exist for the Read step, whose Reset has to succeed before the read is
    // refused.
    WriteBytes(path, "abcdefgh");
    using Step = FailingCalls::Step;
    for (const auto& [error, message] : errors) {
        for (const Step step : {Step::Open, Step::Read, Step::Write, Step::Sync, Step::Close}) {
            FailingCalls calls;
            calls.failing = step;
            calls.error = error;
            // The record file lives inside the lambda and is destroyed during unwinding, while the
            // calls it refers to still exist.
            const std::string shown = MessageOf([&] {
                TRecordFile file(4, calls);
                unsigned char record[4] = {};
                if (step == Step::Read) {
                    file.Reset(path);
                    file.Read(record);
                } else {
                    // Open, Write, Sync and Close share this path. Written records may be held
                    // back, so the refused write may surface in a later call; any of them may
                    // throw the message.
                    file.Rewrite(path);
                    file.Write(record);
                    if (step == Step::Sync)
                        file.Sync();
                    file.Close();
                }
            });
            EXPECT_EQ(shown, message) << "errno " << error << " step " << static_cast<int>(step);
        }
    }
}

TEST(RecordFile, AWriteThatTakesNothingIsADiskFullAndAPartialOneIsCompleted) {
    ScratchFolder folder;
    FailingCalls full;
    full.writeLimit = 0;
    TRecordFile file(4, full);
    file.Rewrite(folder / "full.DAT");
    // Stands outside MessageOf because it must not throw: the record is held in memory and the
    // full disk shows only at Close.
    file.Write("abcd");
    EXPECT_EQ(MessageOf([&] { file.Close(); }), msg::DiskFull);
    // A Close that fails still leaves the object closed.
    EXPECT_FALSE(file.IsOpen());

    // A write that takes part of the bytes is followed by one for the rest.
    FailingCalls partial;
    // Not a multiple of the record size, so a write stops inside a record and the rest must resume
    // at the exact byte.
    partial.writeLimit = 3;
    TRecordFile again(4, partial);
    again.Rewrite(folder / "partial.DAT");
    again.Write("abcd");
    again.Write("efgh");
    again.Close();
    EXPECT_EQ(ReadBytes(folder / "partial.DAT"), "abcdefgh");
}

} // namespace
