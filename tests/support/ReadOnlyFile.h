/*
 * Blocks writing to a file for as long as an object lives, through permission bits for an ordinary
 * user and the immutable attribute for root, whom permission bits do not stop.
 */
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>

namespace testing_support {

namespace fs = std::filesystem;

// Makes a file unwritable even for root (immutable flag); undone when it goes.
class ReadOnlyFile {
 public:
  explicit ReadOnlyFile(const fs::path& path) : path_(path) {
    if (geteuid() != 0) {
      fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
      done_ = true;
      return;
    }
    // Stays false where the file system refuses the attribute, so callers can ask Done() first.
    done_ = SetImmutable(true);
  }
  ~ReadOnlyFile() {
    if (!done_) return;
    // Cleared before the permissions change, which an immutable file would refuse.
    if (geteuid() == 0) SetImmutable(false);
    fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write);
  }
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  bool Done() const { return done_; }

 private:
  bool SetImmutable(bool on) {
    // Read-only access is enough for these ioctls, and an immutable file cannot be opened for
    // writing.
    const int fd = ::open(path_.c_str(), O_RDONLY);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    // Changes one bit of the flags just read, keeping the file's other attributes.
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
  }
  fs::path path_;
  bool done_ = false;
};

}  // namespace testing_support
