// A scripted source installed for the test, and the globals the polls read
// put back afterwards.
#pragma once
#include <gtest/gtest.h>

#include "platform/input/input_source.h"
#include "platform/input/input_state.h"
#include "platform/input/key_config.h"

// Runs each test against a scripted source and default mapping, with one record set to a repeat
// delay of 18 and interval of 6.
class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedConfig_ = g_KeyConfig;
    savedRecords_ = g_InputRecords;
    DefaultKeyConfig(&g_KeyConfig);
    input::SetInputSource(&source);
    record.SetKeyRepeat(18, 6);
    record.DefaultJoyButtons();
  }
  void TearDown() override {
    // The source is a member of the fixture, so the global pointer must let go of it here.
    input::SetInputSource(nullptr);
    g_KeyConfig = savedConfig_;
    g_InputRecords = savedRecords_;
  }

  void Keys(std::initializer_list<int> vks) {
    // Replaces the held set; Keys({}) releases all.
    source.ReleaseAllKeys();
    for (int vk : vks) source.SetKey(vk, true);
  }

  input::ScriptedInputSource source;
  cInputState record;

 private:
  KeyConfig savedConfig_;
  std::vector<cInputState> savedRecords_;
};
