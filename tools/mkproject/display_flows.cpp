// The display fixtures (--display-flow=KIND): the hero runs one flow that
// after half a second
//  - picture: shows the sign at 150 % in the middle of the screen, and a
//    second later clears every picture;
//  - colour: turns the screen half red over half a second;
//  - background: hides background layer 2, and half a second later toggles
//    it back (with --two-backgrounds);
//  - effect: plays the burst at twice its size on the hero, holding the game
//    while it plays;
//  - missing-picture: shows the picture whose file is not there.
#include "mkproject/display_flows.h"

#include "project/chara_data.h"
#include "project/command_data.h"
#include "project/command_kinds.h"
#include "project/database_set.h"
#include "project/effect_data.h"
#include "project/flow_data.h"
#include "project/picture_data.h"

namespace mkproject {

namespace {

const char* const kKinds[] = {"picture", "colour", "background", "effect", "missing-picture"};

cCommandData Command(int32_t kind, std::vector<int32_t> params, int16_t tenths = 0) {
  cCommandData command;
  command.m_nCategory = 0;
  command.m_nKind = static_cast<uint8_t>(kind);
  command.m_Params = std::move(params);
  command.m_nTime = tenths;
  return command;
}

cCommandData Pause(int16_t tenths) { return Command(kCmdWait, {}, tenths); }

// Entry, screen centre, layer 1, scale, until the stage ends, no hold.
cCommandData ShowPicture(int32_t entry, int32_t scale) {
  return Command(kCmdShowPicture, {entry, 0, 0, 0, 0, 0, 1, scale, 1, 0, 0, 0, 0, 0, 0});
}

}  // namespace

bool ParseDisplayFlowOption(const std::string& arg, ProjectOptions* options, std::string* error) {
  const std::string prefix = "--display-flow=";
  if (arg.compare(0, prefix.size(), prefix) != 0) return false;
  const std::string kind = arg.substr(prefix.size());
  for (const char* known : kKinds)
    if (kind == known) {
      options->displayFlow = kind;
      return true;
    }
  options->displayFlow.clear();
  *error = "--display-flow takes picture, colour, background, effect or missing-picture";
  return true;
}

void SetDisplayDatabases(cDatabaseSet& set, const ProjectOptions& options) {
  if (options.displayFlow.empty()) return;
  auto& pictures = set.Pictures();
  pictures.resize(3);
  pictures[1].m_sName = "かんばん";
  pictures[1].m_sFile = kSignPicture;
  pictures[2].m_sName = "なくしもの";
  pictures[2].m_sFile = kMissingPicture;
  // The burst's eight cells, two tenths each.
  cEffectData& burst = set.Effects()[1];
  burst.m_Frames.clear();
  for (int32_t cell = 0; cell < 8; ++cell) {
    cEffectFrameData frame = MakeDefaultEffectFrame();
    frame.m_nPattern = cell;
    frame.m_nDuration = 2;
    burst.m_Frames.push_back(frame);
  }
}

void AddDisplayPictures(std::vector<NamedPicture>& pictures, const ProjectOptions& options) {
  if (options.displayFlow != "picture") return;
  IndexedPicture sign(100, 40, Shade(kRampBrown, 4));
  sign.Frame(0, 0, 100, 40, kColourBlack);
  sign.Text(8, 16, "GOAL", kColourWhite, 1);
  pictures.push_back({kSignPicture, sign});
}

void AddDisplayFlow(cCharaData& hero, const ProjectOptions& options) {
  const std::string& kind = options.displayFlow;
  if (kind.empty()) return;
  cFlowData flow;
  flow.m_nTrigger = 0;  // always
  flow.m_bOnce = 1;
  flow.m_Commands.push_back(Pause(5));
  if (kind == "picture") {
    flow.m_Commands.push_back(ShowPicture(1, 150));
    flow.m_Commands.push_back(Pause(10));
    flow.m_Commands.push_back(ShowPicture(0, 100));
  } else if (kind == "colour") {
    flow.m_Commands.push_back(Command(kCmdScreenColor, {255, 0, 0, 50, 0, 5, 0, 0}));
  } else if (kind == "background") {
    flow.m_Commands.push_back(Command(kCmdChangeBackground, {2, 1}));
    flow.m_Commands.push_back(Pause(5));
    flow.m_Commands.push_back(Command(kCmdChangeBackground, {2, 2}));
  } else if (kind == "effect") {
    // On the hero's centre, twice the cell size, holding the game.
    flow.m_Commands.push_back(Command(kCmdEffect, {1, 1, 0, 0, 0, 0, 200, 1}));
  } else if (kind == "missing-picture") {
    flow.m_Commands.push_back(ShowPicture(2, 100));
  }
  // Thirty seconds before the flow may run again: once in any run a test makes.
  flow.m_Commands.push_back(Pause(300));
  hero.m_Flows.push_back(flow);
}

}  // namespace mkproject
