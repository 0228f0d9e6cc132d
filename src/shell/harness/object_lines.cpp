/*
 * Turns the state of play after a frame into trace text: one line per live object, the first
 * hero's fields, and the variables that changed. The object and hero functions read the global
 * lists, format what they find and keep nothing between calls. The variable watch does keep state:
 * it holds a snapshot of names and values, compares it with a fresh one at each call and then
 * replaces it, so one call per frame is what makes its lines mean "changed in this frame". The
 * scene must outlive the watch's last call.
 */
#include "shell/harness/object_lines.h"

#include <charconv>
#include <cstdio>
#include <map>

#include "play/display/effect_instance.h"
#include "play/game_scene.h"
#include "play/objects/chara.h"
#include "play/objects/item.h"
#include "play/objects/player.h"
#include "play/objects/shot.h"
#include "project/save_data.h"

std::string ExactNumber(double d) {
  // The longest shortest form of a double takes 24 characters, as in -2.2250738585072014e-308, so
  // 32 leave room. to_chars writes no terminator, hence the string is built up to r.ptr.
  char text[32];
  const auto r = std::to_chars(text, text + sizeof text, d);
  return std::string(text, r.ptr);
}

std::string HeroObjectFields() {
  if (g_Players.empty()) return "";
  const cPlayer& p = g_Players.front();
  std::string s = " x=" + ExactNumber(p.m_dX) + " y=" + ExactNumber(p.m_dY) + " v=" + ExactNumber(p.m_dVX) +
                  "," + ExactNumber(p.m_dVY) + " hp=" + std::to_string(p.m_nHp) +
                  " sp=" + std::to_string(p.m_nSp) + " face=" + std::to_string(p.m_bFacingRight) +
                  " inv=" + std::to_string(p.m_nInvincible) + " imm=";
  // A lone "-" keeps the field present when there are no entries. Two entries, attacker 12 with 30
  // left and attacker 15 with 4, give "imm=12:30,15:4".
  if (p.m_Immunities.empty()) return s + "-";
  bool first = true;
  for (const auto& e : p.m_Immunities) {
    if (!first) s += ',';
    first = false;
    s += std::to_string(e.m_nAttacker) + ":" + std::to_string(e.m_nRemaining);
  }
  return s;
}

namespace {

std::string Place(const cGameObjectFields& o) {
  return " key=" + std::to_string(o.m_nKey) + " x=" + ExactNumber(o.m_dX) + " y=" + ExactNumber(o.m_dY) +
         " v=" + ExactNumber(o.m_dVX) + "," + ExactNumber(o.m_dVY) +
         " face=" + std::to_string(o.m_bFacingRight);
}

std::string Head(uint64_t frame, const char* list, size_t index) {
  return "O " + std::to_string(frame) + " " + list + " " + std::to_string(index);
}

}  // namespace

std::string ObjectLines(uint64_t frame, const cStageRun* run) {
  std::string out;
  // The index restarts for each list, so an object is identified by list name and index together.
  // An index is only a position: it shifts when an earlier entry leaves, while the key does not
  // depend on the position.
  size_t i = 0;
  for (const cChara& c : g_CharaList) {
    out += Head(frame, "chara", i++) + Place(c) + " hp=" + std::to_string(c.m_nHp) +
           " sp=" + std::to_string(c.m_nSp) + " dead=" + std::to_string(c.m_bDead ? 1 : 0) +
           " act=" + std::to_string(c.m_bActivated) + " hit=" + std::to_string(c.m_bHitLeft ? 1 : 0) +
           std::to_string(c.m_bHitRight ? 1 : 0) + std::to_string(c.m_bHitTop ? 1 : 0) +
           std::to_string(c.m_bHitBottom ? 1 : 0) + "\n";
  }
  i = 0;
  for (const cItem& it : g_ItemList)
    out += Head(frame, "item", i++) + Place(it) + " hp=- sp=- dead=- act=" + std::to_string(it.m_bAppeared) +
           " hit=-\n";
  i = 0;
  for (const cShot& s : g_ShotList) {
    // Taken out by a pass that is still walking the list: no longer in play.
    if (s.m_bGone) continue;
    // The index advances only here, after the skip, so a removed shot leaves no gap: of three
    // shots with the middle one gone, the others are 0 and 1.
    out += Head(frame, "shot", i++) + Place(s) + " hp=- sp=- dead=- act=" + std::to_string(s.m_bAppeared) +
           " hit=- owner=" + std::to_string(s.m_nOwnerKey) + (s.IsSword() ? " kind=sword\n" : " kind=shot\n");
  }
  if (!run) return out;
  i = 0;
  for (const cEffectInstance& e : run->m_Effects)
    out += Head(frame, "effect", i++) + " key=- x=" + ExactNumber(e.m_dX) + " y=" + ExactNumber(e.m_dY) +
           " v=- face=- hp=- sp=- dead=- act=- hit=- number=" + std::to_string(e.m_nNumber) +
           " size=" + std::to_string(e.m_nWidth) + "x" + std::to_string(e.m_nHeight) + "\n";
  return out;
}

// Current() reads m_Scene, so m_Scene must be set first. Members are initialised in the order they
// are declared, which makes the order in the class matter.
cVariableWatch::cVariableWatch(const cGameScene& scene) : m_Scene(scene), m_Last(Current()) {}

std::vector<cVariableWatch::cValue> cVariableWatch::Current() const {
  std::vector<cValue> v;
  const auto& stage = m_Scene.m_Run.m_StageVars;
  for (size_t i = 0; i < stage.size(); ++i) v.push_back({"stage[" + std::to_string(i) + "]", stage[i]});
  const auto& common = g_SaveData.m_Variables;
  for (size_t i = 0; i < common.size(); ++i) v.push_back({"common[" + std::to_string(i) + "]", common[i]});
  v.push_back({"score", g_SaveData.m_nStageScore});
  v.push_back({"total_score", g_SaveData.m_nTotalScore});
  v.push_back({"total_time_left", g_SaveData.m_nTotalTimeLeft});
  v.push_back({"total_clear_time", g_SaveData.m_nTotalClearTime});
  v.push_back({"total_hp", g_SaveData.m_nTotalHP});
  v.push_back({"total_sp", g_SaveData.m_nTotalSP});
  return v;
}

std::string cVariableWatch::Lines(uint64_t frame) {
  std::vector<cValue> now = Current();
  // Lists may grow or shrink (a stage's variables are made at set-up): a
  // name not seen before counts as changed from 0.
  std::map<std::string, int64_t> last;
  // Matching goes by name, not by position, because a list that grows moves the entries behind it
  // in the snapshot.
  for (const cValue& v : m_Last) last[v.name] = v.value;
  std::string out;
  for (const cValue& v : now) {
    auto it = last.find(v.name);
    // A variable that appears with 5 gives a line, one that appears with 0 gives none. A name that
    // has gone gives no line either.
    const int64_t before = it == last.end() ? 0 : it->second;
    if (v.value != before)
      out += "V " + std::to_string(frame) + " " + v.name + "=" + std::to_string(v.value) + "\n";
  }
  m_Last = std::move(now);
  return out;
}

std::string HeroFields(const cGameScene& scene) {
  if (g_Players.empty()) return "";
  const cPlayer& p = g_Players.front();
  char text[200];
  // Fixed decimals make this the readable form; HeroObjectFields gives the exact values. snprintf
  // cuts the text at the buffer's end instead of running past it.
  std::snprintf(text, sizeof text, " hero=%.2f,%.2f v=%.3f,%.3f fall=%d dead=%d time=%d view=%.2f,%.2f",
                p.m_dX, p.m_dY, p.m_dVX, p.m_dVY, p.m_bFalling, p.m_bDead, scene.m_Run.m_nTimeLeft,
                scene.m_Run.m_ScrollX.m_dPosition, scene.m_Run.m_ScrollY.m_dPosition);
  return text;
}
