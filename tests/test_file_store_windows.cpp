// Saving a file in one step on Windows: new and existing files get exactly
// the new contents, an existing file keeps its attributes, and a failed save
// keeps the old file, says why and leaves no temporary file. Paths are
// UTF-8 whatever the system's ANSI code page.

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "core/FileStore.h"
#include "core/WidePath.h"
#include "plan/ResultsLog.h"
#include "testing/FileText.h"
#include "testing/ScratchDirectory.h"

namespace {

class FileStore : public testing::Test {
 protected:
  ScratchDirectory dir{"store"};
};

TEST_F(FileStore, WritesExactlyTheContents) {
  const std::string binary("a\r\nb\nc\0d\xff", 9);
  const std::string large(3 * 1024 * 1024 + 17, 'x');
  struct Case {
    const char* name;
    bool existing;
    std::string contents;
  } cases[] = {
      {"new file", false, "Freq;Level\r\n1000;90.00\r\n"},
      {"new file, empty", false, ""},
      {"new file, bytes kept as they are", false, binary},
      {"existing file, longer", true, large},
      {"existing file, shorter", true, "1"},
      {"existing file, empty", true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir.File("table.csv");
    std::remove(path.c_str());
    if (c.existing) WriteFile(path, std::string(1000, 'o'));
    std::string reason;
    EXPECT_TRUE(WriteFileAtomically(path, c.contents, reason)) << reason;
    EXPECT_EQ(reason, "");
    EXPECT_EQ(ReadFile(path), c.contents);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"table.csv"}) << "no temporary file left";
  }
}

TEST_F(FileStore, KeepsTheAttributesOfAnExistingFile) {
  std::string path = dir.File("table.csv");
  WriteFile(path, "old");
  ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  std::string reason;
  ASSERT_TRUE(WriteFileAtomically(path, "new", reason)) << reason;
  EXPECT_EQ(ReadFile(path), "new");
  DWORD attributes = GetFileAttributesA(path.c_str());
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN) << std::hex << attributes;
}

TEST_F(FileStore, FailureKeepsTheOldFileSaysWhyAndLeavesNoTemporary) {
  struct Case {
    const char* name;
    std::string path;  // relative to the test directory
    // Makes the situation; returns a handle to close afterwards, or null.
    std::function<HANDLE(const std::string& path)> prepare;
    const char* reasonStart;
  } cases[] = {
      {"directory missing", "missing\\table.csv", [](const std::string&) -> HANDLE { return nullptr; },
       "cannot create a temporary file beside "},
      {"target is a directory", "folder",
       [](const std::string& path) -> HANDLE {
         CreateDirectoryA(path.c_str(), nullptr);
         return nullptr;
       },
       "cannot replace "},
      {"target open in another program without delete sharing", "open.csv",
       [](const std::string& path) -> HANDLE {
         WriteFile(path, "old");
         // Like a spreadsheet program holding the file open.
         return CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
       },
       "cannot replace "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir.File(c.path);
    HANDLE held = c.prepare(path);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    std::vector<std::string> before = dir.Names();
    std::string old = ReadFile(path);
    std::string reason;
    EXPECT_FALSE(WriteFileAtomically(path, "new", reason));
    EXPECT_EQ(reason.rfind(c.reasonStart, 0), 0u) << reason;
    EXPECT_NE(reason.find(c.path.substr(c.path.rfind('\\') + 1)), std::string::npos) << reason;
    EXPECT_EQ(ReadFile(path), old);
    EXPECT_EQ(dir.Names(), before) << "no temporary file left";
    if (held) CloseHandle(held);
  }
}

}  // namespace

namespace {

// Outside files are opened by one rule: regular files only, nothing else
// ever opened for reading or writing.
TEST_F(FileStore, OutsideFilesAreRegularFilesOnly) {
  const std::string file = dir.File("file.txt"), missing = dir.File("missing.txt");
  WriteFile(file, "abc");
  struct Case {
    std::string path;
    OutsideAccess access;
    OutsideOpen expected;
  } cases[] = {
      {file, OutsideAccess::Read, OutsideOpen::Ok},
      {file, OutsideAccess::Append, OutsideOpen::Ok},
      {missing, OutsideAccess::Read, OutsideOpen::Missing},
      {dir.path.string(), OutsideAccess::Read, OutsideOpen::Directory},
      {"NUL", OutsideAccess::Read, OutsideOpen::NotRegular},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    intptr_t handle = 12345;
    std::string reason;
    EXPECT_EQ(OpenOutsideFile(c.path, c.access, handle, reason), c.expected) << reason;
    if (c.expected == OutsideOpen::Ok) {
      char bytes[8];
      EXPECT_EQ(ReadOutsideFile(handle, bytes, sizeof bytes, reason), 3) << reason;
      CloseOutsideFile(handle);
    } else {
      EXPECT_EQ(handle, kNoFileHandle);
    }
  }
}

}  // namespace

namespace {

// A folder named outside ASCII, one in the Western code pages and one in
// none: a plan saved there, replaced, read back, and a log opened there by
// the outside files' rule all reach the file the wide API names, and the
// outside rule still tells a folder and a missing file apart.
TEST_F(FileStore, PathsAreUtf8WhateverTheCodePage) {
  struct Case {
    const wchar_t* wideFolder;
    const char* folder;  // UTF-8
  } cases[] = {
      {L"Pr\u00fcfpl\u00e4ne", "Prüfpläne"},
      {L"\u6e2c\u5b9a \u039c\u03ad\u03c4\u03c1\u03b7\u03c3\u03b7", "測定 Μέτρηση"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    const std::wstring wideFolder = dir.path.wstring() + L"\\" + c.wideFolder;
    ASSERT_TRUE(CreateDirectoryW(wideFolder.c_str(), nullptr));
    const std::string folder = Utf8(dir.path.wstring()) + "\\" + c.folder;
    const std::string plan = folder + "\\Lautst\xc3\xa4rke.plan";
    const std::wstring widePlan = wideFolder + L"\\Lautst\u00e4rke.plan";

    std::string reason;
    ASSERT_TRUE(WriteFileAtomically(plan, "old", reason)) << reason;
    ASSERT_TRUE(WriteFileAtomically(plan, "plan text", reason)) << reason;
    EXPECT_NE(GetFileAttributesW(widePlan.c_str()), INVALID_FILE_ATTRIBUTES);
    std::string contents;
    EXPECT_EQ(ReadWholeFile(plan, 100, contents, reason), FileRead::Ok) << reason;
    EXPECT_EQ(contents, "plan text");

    ResultsLog log;
    const std::string logPath = folder + "\\Lautst\xc3\xa4rke.csv";
    ASSERT_TRUE(log.Open(logPath, reason)) << reason;
    EXPECT_TRUE(log.IsFile(logPath));
    log.Close();
    EXPECT_NE(GetFileAttributesW((wideFolder + L"\\Lautst\u00e4rke.csv").c_str()), INVALID_FILE_ATTRIBUTES);

    // Only the two files, under their own names: no temporary file left, no
    // file under a name in another encoding.
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((wideFolder + L"\\*").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    do {
      if (found.cFileName[0] != L'.') names.push_back(found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Lautst\u00e4rke.csv", L"Lautst\u00e4rke.plan"}));

    struct Opened {
      std::string path;
      OutsideOpen expected;
    } opened[] = {
        {plan, OutsideOpen::Ok},
        {folder, OutsideOpen::Directory},
        {folder + "\\missing.plan", OutsideOpen::Missing},
    };
    for (const auto& o : opened) {
      SCOPED_TRACE(o.path);
      intptr_t handle = kNoFileHandle;
      EXPECT_EQ(OpenOutsideFile(o.path, OutsideAccess::Read, handle, reason), o.expected);
      CloseOutsideFile(handle);
    }
  }
}

}  // namespace
