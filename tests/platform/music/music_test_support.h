// A working folder with the main log for the music tests.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "core/log.h"
#include "midi_builder.h"
#include "support/temp_dir.h"

namespace miditest {

class LogFolderTest : public ::testing::Test {
 protected:
  LogFolderTest() : cd_(dir_.path()) {}
  void SetUp() override { ASSERT_TRUE(CreateLogFile("log.txt")); }
  void TearDown() override { g_szLogPath.clear(); }

  std::string Log() const {
    auto b = kvtest::ReadBytes("log.txt");
    return std::string(b.begin(), b.end());
  }
  // How many lines of the log are exactly `line`.
  int CountLines(const std::string& line) const {
    const std::string log = Log();
    int n = 0;
    for (size_t at = log.find(line + "\r\n"); at != std::string::npos; at = log.find(line + "\r\n", at + 1))
      if (at == 0 || log[at - 1] == '\n') ++n;
    return n;
  }
  void Write(const std::string& name, const Bytes& bytes) { kvtest::WriteBytes(name, bytes); }

  kvtest::TempDir dir_;
  kvtest::ScopedChdir cd_;
};

}  // namespace miditest
