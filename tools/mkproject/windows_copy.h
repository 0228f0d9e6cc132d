// A project as it arrives when copied from a Windows machine: text files with
// CR LF line ends, every name in upper case, and Shift-JIS names whose trail
// byte is 0x5C (the backslash), referenced under those names by the records.
#pragma once
#include <string>

class cDatabaseSet;
class cWorldMapData;

namespace mkproject {

struct WindowsCopy {
  bool crlf = false;            // text files end their lines in CR LF
  bool upperCaseNames = false;  // every file and folder name in upper case (ASCII letters)
  bool sjis5cNames = false;     // the two demo stages and the effect picture renamed
};

// The renamed stages and picture, in stored form. The test stage's name ends
// in 表 (95 5C) right before the dot; the second stage's begins with ソ (83 5C);
// the picture is 予 (97 5C).
constexpr const char kSjisTestStage[] = "data\\stg4\\\x91\x90\x8C\xB4\x95\x5C.stg4";
constexpr const char kSjisSecondStage[] = "data\\stg4\\\x83\x5C\x8B\x75.stg4";
constexpr const char kSjisEffectPicture[] = "bmp\\effect\\\x97\x5C.bmp";

extern const char kWindowsCopyUsage[];

// True when `arg` is one of the switches (and sets it).
bool ParseWindowsCopySwitch(const std::string& arg, WindowsCopy* copy);

// The stored path a file is written under (a stage's revision suffix kept);
// unchanged unless it is renamed.
std::string WindowsCopyName(const std::string& stored, const WindowsCopy& copy);
// The records' references to the renamed files, before they are saved.
void RenameWindowsCopyReferences(const WindowsCopy& copy, cDatabaseSet& databases, cWorldMapData& map);
// Line ends of a text file's contents.
std::string WindowsCopyText(const std::string& text, const WindowsCopy& copy);
// Run in the project folder once everything is written: the names put in
// upper case. False with `error` set when a name cannot be changed.
bool FinishWindowsCopy(const WindowsCopy& copy, std::string* error);

}  // namespace mkproject
