// A code text run for a character: the input is the text.
#include <string>

#include "flows/code/execute_code.h"
#include "fuzz_support.h"
#include "os/message_box.h"
#include "play/objects/chara_base.h"
#include "play/objects/player.h"
#include "project/save_data.h"

namespace {

// Error boxes are answered at once.
class QuietBoxes : public os::MessageBoxProvider {
 public:
  int Show(const std::string& text, const std::string&, UINT) override {
    length += text.size();
    return IDOK;
  }
  size_t length = 0;
};

class FuzzChara : public cCharaBase {};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kvfuzz::Init();
  static QuietBoxes boxes;
  os::SetMessageBoxProvider(&boxes);
  g_SaveData.m_Variables.assign(256, 0);
  g_SaveData.m_nLives = 3;
  g_Players.assign(1, cPlayer{});
  static FuzzChara self;
  static FuzzChara target;
  self = FuzzChara{};
  target = FuzzChara{};
  self.m_CharaData.m_nHitPoints = 100;
  self.m_nHp = 50;
  // Half the inputs have a target.
  self.m_pTarget = size % 2 ? &target : nullptr;
  ExecuteCode(std::string(reinterpret_cast<const char*>(data), size), &self);
  kvfuzz::DrainMessages();
  return 0;
}
