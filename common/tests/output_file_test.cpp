// An output is whole or absent: its final name holds the earlier bytes until
// the complete file is closed, whatever ends the run and whatever the final
// name is (a file, a link, a FIFO, a device, a folder that cannot be written).
#include "common/output_file.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/fatal.h"
#include "tests/support/fatal_line.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir_test.h"

namespace wexla {
namespace {

namespace fs = std::filesystem;
using Contents = std::map<std::string, std::string>;
using testing::folder_contents;
using testing::read_file;
using testing::write_file;

// The partial files in `dir`.
std::vector<std::string> partial_files(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& [name, what] : folder_contents(dir)) {
    if (name.find(".partial-") != std::string::npos) names.push_back(name);
  }
  return names;
}

mode_t permissions(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 0777;
}

class OutputFileTest : public testing::TempDirTest {};

// How an output ends, with and without an earlier file: only a close after
// the whole file was written puts the new bytes under the final name.
TEST_F(OutputFileTest, TheFinalNameKeepsTheEarlierBytesUntilTheCompleteFileIsClosed) {
  enum class End { close, abandon, fatal_part_way, never_replaced };
  const struct {
    const char* name;
    OutputFile::Start start;
    End end;
  } cases[] = {
      {"closed", OutputFile::Start::replace, End::close},
      {"opened to be kept, replaced, closed", OutputFile::Start::keep, End::close},
      {"abandoned", OutputFile::Start::replace, End::abandon},
      {"a Fatal part-way", OutputFile::Start::replace, End::fatal_part_way},
      {"opened to be kept, never replaced, closed", OutputFile::Start::keep, End::never_replaced},
  };
  const std::string name = path("out.txt");
  for (const auto& c : cases) {
    for (const bool earlier : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (earlier ? ", over an earlier file" : ", a new file"));
      fs::remove(name);
      if (earlier) write_file(name, "earlier\n");
      const Contents before = folder_contents(dir());
      const std::string line = testing::fatal_line([&] {
        OutputFile f(name, OutputFile::Mode::text, c.start);
        if (c.end != End::never_replaced) {
          f.replace();
          f.line("new");
        }
        // Part-way: the final name as it was, the bytes in one partial file
        // beside it, named after it and the process.
        EXPECT_EQ(folder_contents(dir()).size(), before.size() + 1);
        const std::vector<std::string> partial = partial_files(dir());
        ASSERT_EQ(partial.size(), 1u);
        EXPECT_EQ(partial[0].rfind(".out.txt.partial-" + std::to_string(::getpid()) + "-", 0), 0u) << partial[0];
        EXPECT_EQ(fs::exists(name), earlier);
        switch (c.end) {
          case End::close: f.close(); break;
          case End::abandon: f.abandon(); break;
          case End::fatal_part_way: io_error("input", "damaged"); break;
          case End::never_replaced: f.close(); break;
        }
      });
      EXPECT_EQ(line, c.end == End::fatal_part_way ? "input: damaged" : "");
      const Contents replaced = {{"out.txt", "new\n"}};
      EXPECT_EQ(folder_contents(dir()), c.end == End::close ? replaced : before);
    }
  }
}

// Where the bytes land for each kind of final name, and what is left beside
// it: the relative paths listed must hold what the case says, and no folder
// of the case a partial file.
TEST_F(OutputFileTest, ALinkIsFollowedAndAnExistingFileKeepsItsPermissions) {
  struct Case {
    const char* name;
    std::function<void(const std::string& d)> prepare;
    const char* output;
    Contents after;                      // relative path: bytes, or what folder_contents says of it
    const char* kept_mode_of = nullptr;  // a file whose permissions are 0604 before and after
  };
  const auto earlier = [](const char* file) {
    return [file](const std::string& d) { write_file(d + "/" + file, "earlier\n"); };
  };
  const auto link = [](const char* target, const char* at) {
    return [=](const std::string& d) { ASSERT_EQ(::symlink(target, (d + "/" + at).c_str()), 0); };
  };
  const auto both = [](auto a, auto b) {
    return [=](const std::string& d) {
      a(d);
      b(d);
    };
  };
  const auto in_sub = [](const std::string& d) { fs::create_directory(d + "/sub"); };
  // clang-format off
  const Case cases[] = {
      {"an existing file", earlier("out.txt"), "out.txt", {{"out.txt", "new\n"}}, "out.txt"},
      {"a symbolic link: its target replaced, the link kept",
       both(in_sub, both(earlier("sub/t.txt"), link("sub/t.txt", "out.txt"))), "out.txt",
       {{"out.txt", "<link to sub/t.txt>"}, {"sub/t.txt", "new\n"}}, "sub/t.txt"},
      {"a chain of links into another folder",
       both(in_sub, both(earlier("sub/t.txt"), both(link("t.txt", "sub/u.txt"), link("sub/u.txt", "out.txt")))),
       "out.txt", {{"out.txt", "<link to sub/u.txt>"}, {"sub/u.txt", "<link to t.txt>"}, {"sub/t.txt", "new\n"}}},
      {"a dangling link: its target created, the link kept", both(in_sub, link("sub/t.txt", "out.txt")), "out.txt",
       {{"out.txt", "<link to sub/t.txt>"}, {"sub/t.txt", "new\n"}}},
      {"a hard link: the other name keeps the earlier bytes",
       both(earlier("out.txt"), [](const std::string& d) {
         ASSERT_EQ(::link((d + "/out.txt").c_str(), (d + "/other.txt").c_str()), 0);
       }),
       "out.txt", {{"out.txt", "new\n"}, {"other.txt", "earlier\n"}}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string d = dir() + "/case";
    fs::create_directory(d);
    c.prepare(d);
    if (c.kept_mode_of != nullptr) {
      ASSERT_EQ(::chmod((d + "/" + c.kept_mode_of).c_str(), 0604), 0);
    }
    {
      OutputFile f(d + "/" + c.output);
      f.line("new");
      f.close();
    }
    for (const auto& [file, what] : c.after) {
      const fs::path p(file);
      const Contents there = folder_contents(d + "/" + p.parent_path().string());
      EXPECT_EQ(there.count(p.filename().string()) == 1 ? there.at(p.filename().string()) : "(missing)", what) << file;
    }
    if (c.kept_mode_of != nullptr) {
      EXPECT_EQ(permissions(d + "/" + c.kept_mode_of), 0604u);
    }
    EXPECT_EQ(partial_files(d), std::vector<std::string>{});
    if (fs::exists(d + "/sub")) {
      EXPECT_EQ(partial_files(d + "/sub"), std::vector<std::string>{});
    }
    fs::remove_all(d);
  }
  // A new file gets the permissions of any file the process creates.
  const mode_t mask = ::umask(022);
  ::umask(mask);
  OutputFile f(path("new.txt"));
  f.close();
  EXPECT_EQ(permissions(path("new.txt")), 0666u & ~mask);
}

// A FIFO or a device has no folder entry to replace: written directly, once.
TEST_F(OutputFileTest, AFifoOrADeviceIsWrittenDirectly) {
  ASSERT_EQ(::mkfifo(path("out.fifo").c_str(), 0644), 0);
  const int reader = ::open(path("out.fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  {
    OutputFile f(path("out.fifo"), OutputFile::Mode::text, OutputFile::Start::keep);
    f.replace();
    f.line("through the pipe");
    f.close();
  }
  char got[64] = {};
  EXPECT_EQ(::read(reader, got, sizeof got), 17);
  EXPECT_EQ(std::string(got), "through the pipe\n");
  ::close(reader);
  {
    OutputFile null("/dev/null");
    null.line("lost");
    null.close();
  }
  EXPECT_EQ(folder_contents(dir()), (Contents{{"out.fifo", "<fifo>"}}));
}

// The open refuses what the write would need and cannot have, before anything
// is written, and leaves the folder as it was. The cases run in a child
// process without the privileges that pass over permissions.
TEST_F(OutputFileTest, WhatCannotBeWrittenIsRefusedWhenOpened) {
  struct Case {
    const char* name;
    std::function<void(const std::string& d)> prepare;
    const char* output;
    const char* message;      // after the output's path
    bool needs_root = false;  // to make a file of another user
  };
  const auto folder = [](const char* name, mode_t mode) {
    return [=](const std::string& d) {
      ASSERT_EQ(::mkdir((d + "/" + name).c_str(), 0755), 0);
      ASSERT_EQ(::chmod((d + "/" + name).c_str(), mode), 0);
    };
  };
  const auto file = [](const char* name, mode_t mode) {
    return [=](const std::string& d) {
      write_file(d + "/" + name, "earlier\n");
      ASSERT_EQ(::chmod((d + "/" + name).c_str(), mode), 0);
    };
  };
  // clang-format off
  const Case cases[] = {
      {"a folder in its place", folder("out.txt", 0755), "out.txt", ": cannot open for writing: Is a directory"},
      {"a missing folder", [](const std::string&) {}, "missing/out.txt",
       ": cannot open for writing: No such file or directory"},
      {"a file in the place of its folder", file("plain", 0644), "plain/out.txt",
       ": cannot open for writing: Not a directory"},
      {"a folder that may not be written", folder("ro", 0555), "ro/out.txt",
       ": cannot open for writing: Permission denied"},
      {"a file that may be written in a folder that may not",
       [](const std::string& d) {
         ASSERT_EQ(::mkdir((d + "/ro").c_str(), 0755), 0);
         write_file(d + "/ro/out.txt", "earlier\n");
         ASSERT_EQ(::chmod((d + "/ro/out.txt").c_str(), 0666), 0);
         ASSERT_EQ(::chmod((d + "/ro").c_str(), 0555), 0);
       },
       "ro/out.txt", ": cannot create the file that replaces it when complete, in its folder: Permission denied"},
      {"a file that may not be written", file("out.txt", 0444), "out.txt",
       ": cannot open for writing: Permission denied"},
      // Made by root, opened by another user: a file that user may write in a
      // folder where only its owner may replace it.
      {"another user's file in a sticky folder",
       [](const std::string& d) {
         ASSERT_EQ(::mkdir((d + "/tmp").c_str(), 0755), 0);
         write_file(d + "/tmp/out.txt", "earlier\n");
         ASSERT_EQ(::chmod((d + "/tmp/out.txt").c_str(), 0666), 0);
         ASSERT_EQ(::chmod((d + "/tmp").c_str(), 01777), 0);
       },
       "tmp/out.txt",
       ": cannot be replaced by this user, in a folder where only a file's owner may replace it: Operation not "
       "permitted",
       true},
  };
  // clang-format on
  ASSERT_EQ(::chmod(dir().c_str(), 0755), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needs_root && ::geteuid() != 0) continue;
    const std::string d = dir() + "/case";
    ASSERT_EQ(::mkdir(d.c_str(), 0755), 0);
    c.prepare(d);
    const Contents before = folder_contents(d);
    const Contents before_ro = fs::is_directory(d + "/ro") ? folder_contents(d + "/ro") : Contents{};
    const std::string output = d + "/" + c.output;
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipe_fds[0]);
      if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
        ::_exit(1);
      }
      const std::string line = testing::fatal_line([&] { OutputFile f(output); });
      if (::write(pipe_fds[1], line.data(), line.size()) != static_cast<ssize_t>(line.size())) ::_exit(1);
      ::_exit(0);
    }
    ::close(pipe_fds[1]);
    std::string line;
    char buf[512];
    for (ssize_t n; (n = ::read(pipe_fds[0], buf, sizeof buf)) > 0;) line.append(buf, static_cast<std::size_t>(n));
    ::close(pipe_fds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(line, output + c.message);
    EXPECT_EQ(folder_contents(d), before);
    if (!before_ro.empty()) {
      EXPECT_EQ(folder_contents(d + "/ro"), before_ro);
    }
    if (fs::is_directory(d + "/ro")) ::chmod((d + "/ro").c_str(), 0755);
    fs::remove_all(d);
  }
}

// A group of files is moved into place as one: a file that cannot be
// completed or moved leaves every file of the group as it was.
TEST_F(OutputFileTest, AGroupIsMovedIntoPlaceTogetherOrNotAtAll) {
  enum class Fault { none, last_move_fails, a_flush_fails };
  const struct {
    const char* name;
    Fault fault;
    const char* message;
  } cases[] = {
      {"every file complete", Fault::none, ""},
      {"the last move fails", Fault::last_move_fails,
       "/index: cannot move the complete file into place: Is a directory; the files written with it are as they "
       "were"},
      {"a flush fails", Fault::a_flush_fails, "/dev/full: cannot write: No space left on device"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(path("a"), "earlier a\n");
    write_file(path("index"), "earlier index\n");
    fs::remove(path("b"));
    const Contents before = folder_contents(dir());
    const std::string line = testing::fatal_line([&] {
      OutputFile a(path("a"));
      OutputFile b(path("b"));
      OutputFile full("/dev/full");
      OutputFile index(path("index"));
      for (OutputFile* f : {&a, &b, &full, &index}) f->line("new");
      // The index's name taken by a folder once it is open: its move fails.
      if (c.fault == Fault::last_move_fails) {
        fs::remove(path("index"));
        fs::create_directory(path("index"));
      }
      std::vector<OutputFile*> group = {&a, &b, &index};
      if (c.fault == Fault::a_flush_fails) group.insert(group.begin() + 2, &full);
      commit_together(group);
    });
    EXPECT_EQ(line, c.fault == Fault::none ? "" : (c.fault == Fault::last_move_fails ? dir() : "") + c.message);
    Contents expected = before;
    if (c.fault == Fault::none) expected = {{"a", "new\n"}, {"b", "new\n"}, {"index", "new\n"}};
    if (c.fault == Fault::last_move_fails) expected["index"] = "<folder>";
    EXPECT_EQ(folder_contents(dir()), expected);
    fs::remove_all(path("index"));
  }
}

// Files completed one by one hold no descriptor while they wait: more of
// them than the process may keep open at once are moved as one group, each
// final name keeping its earlier bytes until then; completed files that are
// never moved (the run ends early) leave nothing behind.
TEST_F(OutputFileTest, CompletedFilesWaitWithoutADescriptorAndMoveWithTheirGroup) {
  const auto open_descriptors = [] {
    return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{});
  };
  constexpr int kFiles = 64;
  const auto name = [](int i) {
    std::string n = "f";
    n += std::to_string(i);
    return n;
  };
  for (const bool moved : {false, true}) {
    SCOPED_TRACE(moved ? "moved" : "abandoned");
    write_file(path("f0"), "earlier\n");
    const Contents before = folder_contents(dir());
    {
      std::vector<std::unique_ptr<OutputFile>> files;
      const auto descriptors = open_descriptors();
      // A few descriptors beyond those open now: far fewer than the files.
      struct rlimit saved {};
      ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
      struct rlimit low = saved;
      low.rlim_cur = static_cast<rlim_t>(descriptors + 16);
      ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
      for (int i = 0; i < kFiles; ++i) {
        files.push_back(std::make_unique<OutputFile>(path(name(i)), OutputFile::Mode::binary, OutputFile::Start::keep));
        files.back()->replace();
        files.back()->line("new " + name(i));
        files.back()->complete();
        EXPECT_EQ(open_descriptors(), descriptors) << i;
      }
      ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
      OutputFile index(path("index"));
      index.line("the last");
      EXPECT_EQ(read_file(path("f0")), "earlier\n");
      EXPECT_EQ(partial_files(dir()).size(), static_cast<std::size_t>(kFiles + 1));
      if (moved) {
        std::vector<OutputFile*> group;
        for (const auto& f : files) group.push_back(f.get());
        group.push_back(&index);
        commit_together(group);
      }
    }
    if (!moved) {
      EXPECT_EQ(folder_contents(dir()), before);
      continue;
    }
    EXPECT_TRUE(partial_files(dir()).empty());
    for (int i = 0; i < kFiles; ++i) EXPECT_EQ(read_file(path(name(i))), "new " + name(i) + "\n");
    EXPECT_EQ(read_file(path("index")), "the last\n");
  }
}

// SIGKILL cannot be caught: the killed run's partial file stays, recognisable
// by its name, and the next run neither takes it for a result nor needs it
// out of the way.
TEST_F(OutputFileTest, AStalePartialFileOfAKilledRunShadowsNothing) {
  write_file(path("out.txt"), "earlier\n");
  std::fflush(nullptr);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    OutputFile f(path("out.txt"));
    f.line("from the killed run");
    ::raise(SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  const std::vector<std::string> stale = partial_files(dir());
  ASSERT_EQ(stale.size(), 1u);
  EXPECT_EQ(stale[0].rfind(".out.txt.partial-" + std::to_string(child) + "-", 0), 0u) << stale[0];
  EXPECT_EQ(read_file(path("out.txt")), "earlier\n");

  OutputFile f(path("out.txt"));
  f.line("new");
  f.close();
  EXPECT_EQ(read_file(path("out.txt")), "new\n");
  EXPECT_EQ(partial_files(dir()), stale);
}

}  // namespace
}  // namespace wexla
