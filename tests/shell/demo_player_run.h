// The player in-process on the first stage of a fresh demo project, for the
// test programs that watch it in a real window.
#pragma once
#include <unistd.h>

#include <string>

#include "mkproject/make_project.h"
#include "platform/host/host.h"
#include "shell/run_player.h"

// Writes the demo into `game`, enters it and runs the player there on the
// first stage with `host`; its exit code. False, with `error` set, when the
// project cannot be made or entered.
inline bool RunPlayerOnDemoStage(const std::string& game, platform::Host& host, int* exitCode,
                                 std::string* error) {
  mkproject::ProjectReport report;
  if (!mkproject::MakeProject(game, {}, &report)) {
    *error = "project: " + report.error;
    return false;
  }
  if (chdir(game.c_str()) != 0) {
    *error = "cannot enter " + game;
    return false;
  }
  std::string stage = mkproject::StageRevisionPath(mkproject::kTestStage, 1);
  char name[] = "player";
  char* args[] = {name, stage.data(), nullptr};
  *exitCode = RunPlayer(2, args, host);
  return true;
}
