// The display fixtures of the project writer (see display_flows.cpp).
#pragma once
#include <string>
#include <vector>

#include "mkproject/make_project.h"
#include "mkproject/project_art.h"

class cCharaData;
class cDatabaseSet;

namespace mkproject {

// The fixtures' pictures: a 100 x 40 sign (Picture entry 1); entry 2 names a
// file the project does not carry.
constexpr const char kSignPicture[] = "bmp\\Sign.bmp";
constexpr const char kMissingPicture[] = "bmp\\NoSuchSign.bmp";

// True when `arg` is the fixture's switch "--display-flow=KIND" (and sets it
// in options); a kind it does not know leaves none set and a message in
// `error`.
bool ParseDisplayFlowOption(const std::string& arg, ProjectOptions* options, std::string* error);
// The Picture entries and the effect's frames the fixture plays.
void SetDisplayDatabases(cDatabaseSet& set, const ProjectOptions& options);
// The sign picture, when a fixture shows it.
void AddDisplayPictures(std::vector<NamedPicture>& pictures, const ProjectOptions& options);
// The fixture's flow on the placed hero, run once.
void AddDisplayFlow(cCharaData& hero, const ProjectOptions& options);

}  // namespace mkproject
