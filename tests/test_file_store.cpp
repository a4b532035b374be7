// Writing a file in one step: what a new file, a replaced file and the file a
// link names end up with (contents, mode, owner, links kept), and that every
// failure leaves the old file and the directory exactly as they were.
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/FileStore.h"
#include "testing/FileText.h"
#include "testing/ScratchDirectory.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

// A file of `text` with exactly `mode` (the umask does not apply).
void WriteWithMode(const fs::path& path, const std::string& text, mode_t mode) {
  WriteFile(path, text);
  ::chmod(path.c_str(), mode);
}

// Every entry below a directory with what it is: "name -> target" for a link,
// "name mode uid:gid bytes" for a file, "name/" for a directory.
void AddEntries(const fs::path& directory, const fs::path& under,
                std::vector<std::string>& entries) {
  for (const auto& entry : fs::directory_iterator(directory)) {
    const std::string name = (under / entry.path().filename()).string();
    struct stat info {};
    ::lstat(entry.path().c_str(), &info);
    if (S_ISLNK(info.st_mode)) {
      entries.push_back(name + " -> " + fs::read_symlink(entry.path()).string());
    } else if (S_ISDIR(info.st_mode)) {
      entries.push_back(name + "/");
      AddEntries(entry.path(), under / entry.path().filename(), entries);
    } else {
      char mode[8];
      std::snprintf(mode, sizeof mode, "%04o", info.st_mode & 07777);
      entries.push_back(name + " " + mode + " " + std::to_string(info.st_uid) + ":" +
                        std::to_string(info.st_gid) + " " + ReadFile(entry.path()));
    }
  }
}

std::vector<std::string> Snapshot(const fs::path& directory) {
  std::vector<std::string> entries;
  AddEntries(directory, fs::path(), entries);
  std::sort(entries.begin(), entries.end());
  return entries;
}

// Who writes the file: this process, or (when this process is the superuser,
// whom permissions do not stop) a child that has given up every privilege,
// as an ordinary user is.
enum class Writer { ThisProcess, OrdinaryUser };

bool Write(Writer writer, const std::string& path, const std::string& contents,
           std::string& reason) {
  if (writer == Writer::ThisProcess || ::geteuid() != 0)
    return WriteFileAtomically(path, contents, reason);
  int pipe[2];
  if (::pipe(pipe) != 0) return false;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe[0]);
    std::string childReason = "could not give up the privileges";
    bool written = false;
    if (::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0)
      written = WriteFileAtomically(path, contents, childReason);
    if (::write(pipe[1], childReason.data(), childReason.size()) < 0) written = false;
    ::_exit(written ? 0 : 1);
  }
  ::close(pipe[1]);
  reason.clear();
  char buffer[256];
  for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) reason.append(buffer, n);
  ::close(pipe[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs `write` with the size of files this process may write limited to 16
// bytes: the write stops part way with EFBIG, as on a full disk.
bool WithSmallFileSizeLimit(const std::function<bool()>& write) {
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  small.rlim_cur = 16;
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  ::setrlimit(RLIMIT_FSIZE, &small);
  const bool written = write();
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  return written;
}

const std::string kNew = "frequency_hz,level_db_spl\n0,-94\n2.9296875,45.5\n";

std::string Owner() { return std::to_string(::geteuid()) + ":" + std::to_string(::getegid()); }

struct SaveCase {
  const char* name;
  mode_t umask;
  // Makes the files and returns the path to save to.
  std::function<std::string(const fs::path& dir)> prepare;
  // What the directory holds afterwards (Snapshot), or empty for a failure,
  // after which it must hold exactly what it held before.
  std::function<std::vector<std::string>()> after;
  const char* reason = "";  // how a failure's reason starts
  Writer writer = Writer::ThisProcess;
  bool smallFileSizeLimit = false;
};

TEST(WriteFileAtomically, KeepsWhatTheUserSetAndLosesNothingOnFailure) {
  const std::string owner = Owner();
  const std::string nobody = std::to_string(kNobody) + ":" + std::to_string(kNobody);
  // As the superuser the file can be given away; otherwise it stays ours.
  const std::string otherOwner = ::geteuid() == 0 ? nobody : owner;
  const SaveCase cases[] = {
      {"NewFileTakesItsModeFromTheUmask022", 022,
       [](const fs::path& d) { return (d / "t.csv").string(); },
       [&] { return std::vector<std::string>{"t.csv 0644 " + owner + " " + kNew}; }},
      {"NewFileTakesItsModeFromTheUmask077", 077,
       [](const fs::path& d) { return (d / "t.csv").string(); },
       [&] { return std::vector<std::string>{"t.csv 0600 " + owner + " " + kNew}; }},
      {"KeepsTheModeOfAnExisting0600File", 022,
       [](const fs::path& d) {
         WriteWithMode(d / "t.csv", "old", 0600);
         return (d / "t.csv").string();
       },
       [&] { return std::vector<std::string>{"t.csv 0600 " + owner + " " + kNew}; }},
      {"KeepsTheModeOfAnExisting0640File", 022,
       [](const fs::path& d) {
         WriteWithMode(d / "t.csv", "old", 0640);
         return (d / "t.csv").string();
       },
       [&] { return std::vector<std::string>{"t.csv 0640 " + owner + " " + kNew}; }},
      {"KeepsAModeWiderThanTheUmask", 077,
       [](const fs::path& d) {
         WriteWithMode(d / "t.csv", "old", 0664);
         return (d / "t.csv").string();
       },
       [&] { return std::vector<std::string>{"t.csv 0664 " + owner + " " + kNew}; }},
      {"KeepsTheOwnerAndGroupOfAnExistingFile", 022,
       [](const fs::path& d) {
         WriteWithMode(d / "t.csv", "old", 0640);
         if (::geteuid() == 0) {
           EXPECT_EQ(::chown((d / "t.csv").c_str(), kNobody, kNobody), 0);
         }
         return (d / "t.csv").string();
       },
       [&] { return std::vector<std::string>{"t.csv 0640 " + otherOwner + " " + kNew}; }},
      {"WritesThroughALinkToAFile", 022,
       [](const fs::path& d) {
         WriteWithMode(d / "real.csv", "old", 0600);
         fs::create_symlink("real.csv", d / "t.csv");
         return (d / "t.csv").string();
       },
       [&] {
         return std::vector<std::string>{"real.csv 0600 " + owner + " " + kNew,
                                          "t.csv -> real.csv"};
       }},
      {"WritesThroughAChainOfLinksIntoAnotherDirectory", 022,
       [](const fs::path& d) {
         fs::create_directory(d / "data");
         WriteWithMode(d / "data" / "real.csv", "old", 0640);
         fs::create_symlink("real.csv", d / "data" / "inner");
         fs::create_symlink(d / "data" / "inner", d / "t.csv");
         return (d / "t.csv").string();
       },
       [&] {
         return std::vector<std::string>{"data/", "data/inner -> real.csv",
                                          "data/real.csv 0640 " + owner + " " + kNew,
                                          "t.csv -> " + (fs::path("X") / "data" / "inner").string()};
       }},
      {"CreatesTheMissingFileThatALinkNames", 022,
       [](const fs::path& d) {
         fs::create_symlink("new.csv", d / "t.csv");
         return (d / "t.csv").string();
       },
       [&] {
         return std::vector<std::string>{"new.csv 0644 " + owner + " " + kNew,
                                          "t.csv -> new.csv"};
       }},
      // Failures: the directory keeps exactly what it held.
      {"ReadOnlyDirectoryForAnOrdinaryUser", 022,
       [](const fs::path& d) {
         WriteWithMode(d / "t.csv", "old", 0666);
         fs::permissions(d, fs::perms::owner_read | fs::perms::owner_exec |
                                fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
         return (d / "t.csv").string();
       },
       nullptr, "create: Permission denied", Writer::OrdinaryUser},
      {"ParentIsARegularFile", 022,
       [](const fs::path& d) {
         WriteWithMode(d / "notes", "old", 0644);
         return (d / "notes" / "t.csv").string();
       },
       nullptr, "look up: Not a directory"},
      {"MissingDirectory", 022,
       [](const fs::path& d) { return (d / "missing" / "t.csv").string(); }, nullptr,
       "create: No such file or directory"},
      {"NoFileName", 022, [](const fs::path& d) { return d.string() + "/"; }, nullptr,
       "no file name"},
      {"DirectoryIsNotReplaced", 022,
       [](const fs::path& d) {
         fs::create_directory(d / "t.csv");
         WriteWithMode(d / "t.csv" / "inside", "kept", 0644);
         return (d / "t.csv").string();
       },
       nullptr, "replace: not a regular file"},
      // Through a link to a device (a full disk when written): the device is
      // not replaced by a plain file.
      {"LinkToADeviceIsRefused", 022,
       [](const fs::path& d) {
         fs::create_symlink("/dev/full", d / "t.csv");
         return (d / "t.csv").string();
       },
       nullptr, "replace: not a regular file"},
      {"LinksInACircle", 022,
       [](const fs::path& d) {
         fs::create_symlink("b", d / "a");
         fs::create_symlink("a", d / "b");
         return (d / "a").string();
       },
       nullptr, "follow link: Too many levels of symbolic links"},
      {"WriteFailsPartWay", 022,
       [](const fs::path& d) {
         WriteWithMode(d / "real.csv", "old", 0600);
         fs::create_symlink("real.csv", d / "t.csv");
         return (d / "t.csv").string();
       },
       nullptr, "write: File too large", Writer::ThisProcess, true},
  };
  for (const SaveCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory scratch("store");
    ASSERT_FALSE(scratch.path.empty());
    const mode_t savedMask = ::umask(c.umask);
    const std::string path = c.prepare(scratch.path);
    const std::vector<std::string> before = Snapshot(scratch.path);
    std::string reason;
    const bool written =
        c.smallFileSizeLimit
            ? WithSmallFileSizeLimit([&] { return Write(c.writer, path, kNew, reason); })
            : Write(c.writer, path, kNew, reason);
    ::umask(savedMask);
    fs::permissions(scratch.path, fs::perms::owner_all, fs::perm_options::add);
    if (c.after) {
      EXPECT_TRUE(written) << reason;
      std::vector<std::string> expected = c.after();
      // An absolute link's text names the scratch directory.
      for (std::string& e : expected) {
        const std::string::size_type x = e.find("-> X/");
        if (x != std::string::npos) e.replace(x + 3, 1, scratch.path.string());
      }
      EXPECT_EQ(Snapshot(scratch.path), expected);
    } else {
      EXPECT_FALSE(written);
      EXPECT_TRUE(reason.starts_with(c.reason)) << reason;
      EXPECT_EQ(Snapshot(scratch.path), before);
    }
  }
  struct stat device {};
  ASSERT_EQ(::stat("/dev/full", &device), 0);
  EXPECT_TRUE(S_ISCHR(device.st_mode)) << "the device stays a device";
}

}  // namespace

namespace {

// Outside files are opened by one rule: regular files only, links followed,
// nothing else ever opened for reading or writing, and a FIFO never blocks.
TEST(OpenOutsideFile, RegularFilesOnlyAndAFifoNeverBlocks) {
  ScratchDirectory scratch("outside");
  const fs::path file = scratch.path / "file.txt", link = scratch.path / "link.txt",
                 fifo = scratch.path / "fifo", missing = scratch.path / "missing.txt";
  WriteFile(file, "abc");
  fs::create_symlink(file, link);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    fs::path path;
    OutsideAccess access;
    OutsideOpen expected;
  } cases[] = {
      {file, OutsideAccess::Read, OutsideOpen::Ok},
      {link, OutsideAccess::Read, OutsideOpen::Ok},
      {link, OutsideAccess::Append, OutsideOpen::Ok},
      {missing, OutsideAccess::Read, OutsideOpen::Missing},
      {scratch.path, OutsideAccess::Read, OutsideOpen::Directory},
      {scratch.path, OutsideAccess::Append, OutsideOpen::Failed},  // EISDIR
      {fifo, OutsideAccess::Read, OutsideOpen::Fifo},
      {fifo, OutsideAccess::Append, OutsideOpen::Fifo},  // no reader: ENXIO
      {"/dev/null", OutsideAccess::Read, OutsideOpen::NotRegular},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string() + (c.access == OutsideAccess::Read ? " read" : " append"));
    intptr_t handle = 12345;
    std::string reason;
    EXPECT_EQ(OpenOutsideFile(c.path.string(), c.access, handle, reason), c.expected) << reason;
    if (c.expected == OutsideOpen::Ok) {
      EXPECT_NE(handle, kNoFileHandle);
      char bytes[8];
      EXPECT_EQ(ReadOutsideFile(handle, bytes, sizeof bytes, reason), 3) << reason;
      CloseOutsideFile(handle);
    } else {
      EXPECT_EQ(handle, kNoFileHandle);
      if (c.expected != OutsideOpen::Missing && c.expected != OutsideOpen::Failed) {
        EXPECT_EQ(reason, "not a regular file");
      }
    }
  }
  // Appending creates a missing file; a link stays a link.
  intptr_t handle = kNoFileHandle;
  std::string reason;
  ASSERT_EQ(OpenOutsideFile(missing.string(), OutsideAccess::Append, handle, reason),
            OutsideOpen::Ok);
  CloseOutsideFile(handle);
  EXPECT_TRUE(fs::is_regular_file(missing));
  EXPECT_TRUE(fs::is_symlink(link));
}

}  // namespace
