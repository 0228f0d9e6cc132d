// The per-object lines of the play harness's trace: every live play object
// after a frame, and the variables that frame changed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class cGameScene;
struct cStageRun;

// " hero=<x>,<y> v=<vx>,<vy> fall=<f> dead=<d> time=<t> view=<x>,<y>": the first
// hero's place, speed and state, and the view; empty without a hero.
std::string HeroFields(const cGameScene& scene);

// A double as the shortest text that reads back to the same value.
std::string ExactNumber(double d);

// " x=<x> y=<y> v=<vx>,<vy> hp=<hp> sp=<sp> face=<0|1> inv=<sub-steps> imm=<key>:<left>,..." of the
// first hero ("imm=-" without entries); empty without a hero.
std::string HeroObjectFields();

// "O <frame> <list> <index> key=... x=... y=... v=<vx>,<vy> face=... hp=...
// sp=... dead=... act=... hit=<l><r><t><b>" per live object, list by list
// (chara, item, shot, then the effects of `run` when given), in list order;
// "-" for a field the object does not have. Shot lines end in
// " owner=<key> kind=shot|sword", effect lines in " number=<n> size=<w>x<h>".
std::string ObjectLines(uint64_t frame, const cStageRun* run = nullptr);

// The stage variables, common variables, the score and the totals: Lines()
// gives "V <frame> <name>=<value>" for each that differs from the last call
// (the first call compares with the values when the watch was made).
class cVariableWatch {
 public:
  explicit cVariableWatch(const cGameScene& scene);
  std::string Lines(uint64_t frame);

 private:
  struct cValue {
    std::string name;
    int64_t value;
  };
  std::vector<cValue> Current() const;

  const cGameScene& m_Scene;
  std::vector<cValue> m_Last;
};
