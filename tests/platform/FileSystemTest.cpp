#include <gtest/gtest.h>

#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstring>

#include "clock/SettingsFile.h"
#include "clock/Tumbra.h"
#include "fakes/Fakes.h"
#include "platform/posix/FileSystem.h"
#include "tests/platform/TempFiles.h"

namespace {

const TBytes kRecord = {0x01, 0x00, 0x0F, 0x0F, 0x0F, 0x00, 0x1E, 0x1E, 0x1E, 0x00,
                        0xFF, 0xFF, 0xFF, 0x00, 0x06, 0x00, 0x00, 0x00, 0x54, 0x61,
                        0x68, 0x6F, 0x6D, 0x61, 0x01, 0x00, 0x00, 0x00};

TBytes ReadAll(IInputFile& file) {
    TBytes bytes(file.Remaining());
    bytes.resize(file.Read(bytes.data(), bytes.size()));
    return bytes;
}

// The message of the Exception that fn throws, or "" when it throws none.
template <class Fn>
std::string ErrorOf(Fn fn) {
    try {
        fn();
    } catch (const Exception& e) {
        return e.Message();
    }
    return "";
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Drops to the unprivileged user "nobody" when running as root, where file modes would not
// apply. Returns "" on success.
std::string BecomeUnprivileged() {
    if (::geteuid() != 0) {
        return "";
    }
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) {
        return std::string("cannot drop privileges: ") + std::strerror(errno);
    }
    return "";
}

}  // namespace

TEST(PosixFileSystem, ReadsAndWritesOverTheStartOfTheSameFile) {
    TTempDir dir;
    const std::string path = dir / "Tumbra.ini";
    TBytes longer(40);
    for (std::size_t i = 0; i < longer.size(); ++i) {
        longer[i] = static_cast<std::uint8_t>(0xC0 + i);
    }
    WriteBytes(path, longer);
    ::chmod(path.c_str(), 0640);
    struct stat before {};
    ::stat(path.c_str(), &before);

    TPosixFileSystem files;
    EXPECT_TRUE(files.FileExists(path));
    {
        const auto file = files.OpenRead(path);
        EXPECT_EQ(file->Remaining(), 40u);
        std::uint8_t first[3];
        EXPECT_EQ(file->Read(first, 3), 3u);
        EXPECT_EQ(first[2], 0xC2);
        EXPECT_EQ(file->Remaining(), 37u);
        // Asked for more than is left, it delivers what is there.
        TBytes rest(100);
        EXPECT_EQ(file->Read(rest.data(), rest.size()), 37u);
        EXPECT_EQ(file->Remaining(), 0u);
    }

    files.WriteFileStart(path, kRecord);
    TBytes expected = kRecord;
    expected.insert(expected.end(), longer.begin() + 28, longer.end());
    EXPECT_EQ(ReadBytes(path), expected);
    // The same file, not a replacement: its identity and mode stay.
    struct stat after {};
    ::stat(path.c_str(), &after);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);

    // A file shorter than the record grows to hold it.
    WriteBytes(path, {1, 2, 3});
    files.WriteFileStart(path, kRecord);
    EXPECT_EQ(ReadBytes(path), kRecord);
}

TEST(PosixFileSystem, OpensCreateNothingAndNameTheFileAndReason) {
    TTempDir dir;
    ::mkdir((dir / "folder").c_str(), 0755);
    ::mkfifo((dir / "fifo").c_str(), 0644);
    const struct {
        std::string Path, ReadReason, WriteReason;
    } kCases[] = {
        {dir / "missing.ini", "No such file or directory", "No such file or directory"},
        {dir / "no folder/Tumbra.ini", "No such file or directory", "No such file or directory"},
        {dir / "folder", "not a regular file", "Is a directory"},
        // Neither open waits for a writer or a reader to come.
        {dir / "fifo", "not a regular file", "No such device or address"},
    };
    TPosixFileSystem files;
    for (const auto& c : kCases) {
        EXPECT_FALSE(files.FileExists(c.Path)) << c.Path;
        const std::string read = ErrorOf([&] { files.OpenRead(c.Path); });
        EXPECT_TRUE(Contains(read, "\"" + c.Path + "\"")) << read;
        EXPECT_TRUE(Contains(read, c.ReadReason)) << read;
        const std::string write = ErrorOf([&] { files.WriteFileStart(c.Path, kRecord); });
        EXPECT_TRUE(Contains(write, "\"" + c.Path + "\"")) << write;
        EXPECT_TRUE(Contains(write, c.WriteReason)) << write;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "missing.ini"));
    EXPECT_FALSE(std::filesystem::exists(dir / "no folder"));
    EXPECT_TRUE(std::filesystem::is_fifo(dir / "fifo"));
    EXPECT_FALSE(files.FileExists(""));
}

TEST(PosixFileSystem, AFileHeldByAnotherProcessFailsAtOnce) {
    TTempDir dir;
    const std::string path = dir / "Tumbra.ini";
    WriteBytes(path, kRecord);
    TPosixFileSystem files;
    {
        TLockHolder other(path);
        ASSERT_TRUE(other.Locked);
        const std::string read = ErrorOf([&] { files.OpenRead(path); });
        EXPECT_EQ(read, "Cannot open file \"" + path + "\". The file is in use by another process");
        TBytes changed = kRecord;
        changed[0] = 0;
        const std::string write = ErrorOf([&] { files.WriteFileStart(path, changed); });
        EXPECT_EQ(write, read);
        EXPECT_EQ(ReadBytes(path), kRecord);
    }
    // Our own open holds the file against another process in the same way.
    const auto file = files.OpenRead(path);
    const std::string other = InChild([&] {
        TPosixFileSystem().WriteFileStart(path, TBytes{0});
        return std::string("written");
    });
    EXPECT_TRUE(Contains(other, "in use by another process")) << other;
    EXPECT_EQ(ReadAll(*file), kRecord);
}

TEST(PosixFileSystem, ReadOnlyAndUnreadableFilesAreReported) {
    TTempDir dir;
    const std::string readOnly = dir / "read-only.ini";
    const std::string unreadable = dir / "unreadable.ini";
    WriteBytes(readOnly, kRecord);
    WriteBytes(unreadable, kRecord);
    ::chmod(readOnly.c_str(), 0444);
    ::chmod(unreadable.c_str(), 0000);

    // Root ignores file modes, so the attempts run in a child as the user "nobody".
    const std::string out = InChild([&] {
        if (const std::string error = BecomeUnprivileged(); !error.empty()) {
            return error;
        }
        TPosixFileSystem files;
        TFakePlatform fake;
        fake.Platform.Files = &files;
        fake.App.Exe = dir / "Tumbra.scr";
        fake.Keys.Values["Control Panel/Desktop|Tumbra.ini"] = readOnly;
        TFakePanel panel;
        std::string result;
        {
            // A read-only file loads; its save fails.
            TTumbra clock(&panel, fake.Platform);
            result += clock.Get24Hour() ? "loaded\n" : "not loaded\n";
            clock.Set24Hour(false);
            result += ErrorOf([&] { clock.SaveSettings(); }) + "\n";
        }
        fake.Keys.Values["Control Panel/Desktop|Tumbra.ini"] = unreadable;
        result += ErrorOf([&] { TTumbra clock(&panel, fake.Platform); });
        return result;
    });
    if (out.starts_with("cannot drop privileges")) {
        GTEST_SKIP() << "no unprivileged user to check file modes with: " << out;
    }
    EXPECT_EQ(out, "loaded\nCannot open file \"" + readOnly + "\". Permission denied\n" +
                       "Cannot open file \"" + unreadable + "\". Permission denied");
    EXPECT_EQ(ReadBytes(readOnly), kRecord);
}

// The file-size limit makes the file system take part of the record and refuse the rest, as a
// full disk may.
TEST(PosixFileSystem, AWriteThatFailsAfterTheOpenIsReported) {
    TTempDir dir;
    const std::string path = dir / "Tumbra.ini";
    WriteBytes(path, {0xAA, 0xAA, 0xAA, 0xAA});
    const std::string out = InChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{16, 16};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        TPosixFileSystem().WriteFileStart(path, kRecord);
        return std::string("written");
    });
    EXPECT_EQ(out, "exception: Cannot write file \"" + path + "\". File too large");
    // What was taken stays; nothing is cut off.
    EXPECT_EQ(ReadBytes(path), TBytes(kRecord.begin(), kRecord.begin() + 16));
}

TEST(PosixFileSystem, AFullFileSystemIsReported) {
    TTempDir dir;
    const std::string mount = dir / "small";
    ::mkdir(mount.c_str(), 0755);
    const std::string path = mount + "/Tumbra.ini";
    // A tiny tmpfs in a mount namespace of the child's own, filled up before the save.
    const std::string out = InChild([&] {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tumbra-test", mount.c_str(), "tmpfs", 0, "size=64k") != 0) {
            return std::string("no mount: ") + std::strerror(errno);
        }
        WriteBytes(path, {});
        std::ofstream filler(mount + "/filler", std::ios::binary);
        const std::string block(4096, 'x');
        for (int i = 0; i < 64 && filler.write(block.data(), block.size()); ++i) {
            filler.flush();
        }
        filler.close();
        TPosixFileSystem().WriteFileStart(path, kRecord);
        return std::string("written");
    });
    if (out.starts_with("no mount")) {
        GTEST_SKIP() << "cannot mount a small tmpfs here (" << out
                     << "); the file-size limit test covers the same path";
    }
    EXPECT_EQ(out, "exception: Cannot write file \"" + path + "\". No space left on device");
}
