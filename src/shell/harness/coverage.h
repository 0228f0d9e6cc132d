// The kinds a run of play reached: flow and item command kinds, the movement
// commands, the shots' movements and formations, and the character and
// screen effect kinds. Counting only reads what play does; play and its
// state hash are the same with it on.
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <vector>

struct cStageRun;

class cCoverage {
 public:
  // What is counted, each with the kinds it can hold (lowest..highest).
  enum eCategory : int32_t {
    kFlow,          // flow command kinds
    kItem,          // item command kinds
    kMove,          // the flow's movement commands
    kShotMove,      // the movement of a fired shot
    kFormation,     // the formation a shot command fires in
    kCharaEffect,   // the kind of a running character effect
    kScreenEffect,  // the kind of a running screen effect
    kCategoryCount
  };
  struct cCategoryDef {
    const char* name;
    int32_t first;
    int32_t last;
  };
  static const cCategoryDef kCategories[kCategoryCount];

  // Wraps the dispatch tables and the loop hook; the destructor puts the
  // tables back as they were. One made while another counts takes the
  // counts until it ends.
  cCoverage();
  ~cCoverage();
  cCoverage(const cCoverage&) = delete;
  cCoverage& operator=(const cCoverage&) = delete;

  // After a frame: the effects running on the characters and the screen,
  // which also counts effects started by no command (a character's
  // appearance or death).
  void ObserveFrame(const cStageRun* run);

  void Count(eCategory category, int32_t kind);
  const std::set<int32_t>& Reached(eCategory category) const { return m_Reached[category]; }
  // The kinds of the category never reached, lowest first.
  std::vector<int32_t> Missing(eCategory category) const;

  // "<category> <kind> ..." per category, then "missing <category> <kind>
  // ..." for each category with kinds never reached.
  std::string Report() const;

 private:
  std::set<int32_t> m_Reached[kCategoryCount];
  cCoverage* m_pOuter;  // the count this one interrupts, or null
};
