// Messages of play: a text window of the message command, a small icon that
// rises over an object for a moment (an item's chip, an extra life), or an
// invisible timer that a game wait keeps in the list. The frame draws every
// entry of the stage's message list in order, after the effects, and erases
// those that have ended.
#pragma once
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "platform/gfx/surface_data.h"

struct cStageRun;

constexpr int32_t kMessageTimer = 0;
constexpr int32_t kMessageText = 1;
constexpr int32_t kMessageChipIcon = 2;
constexpr int32_t kMessageExtraLife = 3;

constexpr int32_t kMessageEndOnKey = 0;
constexpr int32_t kMessageEndWithStage = 1;
constexpr int32_t kMessageEndTimed = 2;

// Frames a rising icon is shown.
constexpr int32_t kMessageIconFrames = 30;

// What a message is set up with, in the order its callers hand it over.
struct cMessageValues {
  int32_t m_nKind = kMessageTimer;
  std::string m_strText;
  int32_t m_nChipKind = 0;
  int32_t m_nChipNumber = 0;
  int32_t m_nChipPalette = 0;
  int32_t m_nPositionMode = 0;
  int32_t m_nBlockX = 0;
  int32_t m_nBlockY = 0;
  int32_t m_nOffsetX = 0;
  int32_t m_nOffsetY = 0;
  int32_t m_bKeepOnScreen = 0;
  int32_t m_bFixedOnScreen = 0;
  int32_t m_nEndMode = 0;
  int32_t m_nDisplayTime = 0;
  int32_t m_bCountsWhileWaiting = 0;
  int32_t m_nAnchor = 0;  // key of the object modes 1..6 follow
  int32_t m_bNoOpening = 0;
  int32_t m_bExpand = 0;
  int32_t m_bRefresh = 0;
  int32_t m_nRefreshInterval = 0;
  int32_t m_bWindow = 0;
  int32_t m_bNumbered = 0;
  int32_t m_nNumber = 0;
};

class cMessage {
 public:
  cMessage() = default;
  // Set up without reuse. Check Surface() for a text message: null when its
  // picture could not be made.
  cMessage(cStageRun& run, const cMessageValues& values);

  // A reused text message keeps its picture and renders into it again.
  // False when a new picture was needed and could not be made.
  bool Setup(cStageRun& run, const cMessageValues& values, bool reuse);
  // One frame: the count-down, the refresh, the position and the drawing
  // onto `dst` (null: advance only). 1 when the message has ended; its
  // picture is released then.
  int32_t DrawMessage(cStageRun& run, DDSURFACEDATA* dst, bool bNoAdvance);
  // The picture back to the message-picture lists (nothing without one).
  void ReleaseSurface();
  DDSURFACEDATA* Surface() const { return m_pSurface; }
  // Where the last frame placed its top-left corner.
  int32_t LastX() const { return m_nLastX; }
  int32_t LastY() const { return m_nLastY; }

  int32_t m_nKind = kMessageTimer;
  std::string m_strText;
  std::string m_strTemplate;
  int32_t m_nChipKind = 0;
  int32_t m_nChipNumber = 0;
  int32_t m_nChipPalette = 0;
  int32_t m_bExpand = 0;
  int32_t m_bRefresh = 0;
  int32_t m_nRefreshInterval = 0;
  int32_t m_bWindow = 0;
  int32_t m_nPositionMode = 0;
  int32_t m_nBlockX = 0;
  int32_t m_nBlockY = 0;
  int32_t m_nOffsetX = 0;
  int32_t m_nOffsetY = 0;
  int32_t m_nWidth = 0;
  int32_t m_nHeight = 0;
  int32_t m_bKeepOnScreen = 0;
  int32_t m_nEndMode = 0;
  int32_t m_bFixedOnScreen = 0;
  int32_t m_bPositionStored = 0;
  int32_t m_nStoredX = 0;
  int32_t m_nStoredY = 0;
  int32_t m_bNumbered = 0;
  int32_t m_nNumber = 0;
  int32_t m_nAnchor = 0;
  int32_t m_nDisplayTime = 0;
  int32_t m_bCountsWhileWaiting = 0;
  int32_t m_bOpening = 0;
  double m_dOpeningCounter = 0.0;

  // The state a run's hash covers (the picture is drawing, not play).
  template <class H>
  void HashState(H& h) const {
    h(m_nKind, m_strText, m_strTemplate, m_nChipKind, m_nChipNumber, m_nChipPalette, m_bExpand, m_bRefresh,
      m_nRefreshInterval, m_bWindow, m_nPositionMode, m_nBlockX, m_nBlockY, m_nOffsetX, m_nOffsetY, m_nWidth,
      m_nHeight, m_bKeepOnScreen, m_nEndMode, m_bFixedOnScreen, m_bPositionStored, m_nStoredX, m_nStoredY,
      m_bNumbered, m_nNumber, m_nAnchor, m_nDisplayTime, m_bCountsWhileWaiting, m_bOpening,
      m_dOpeningCounter);
  }

 private:
  bool CreateSurface();
  void Render();
  // The top-left corner of this frame; false when the anchor is gone.
  bool Place(const cStageRun& run, int32_t& x, int32_t& y);

  DDSURFACEDATA* m_pSurface = nullptr;  // a node of Off_Msg
  cPictureEntry* m_pPictureEntry = nullptr;
  int32_t m_nLastX = 0;
  int32_t m_nLastY = 0;
};

// The tags "#" + number + "C" (common variable) or "S" (stage variable),
// with options after "_" (a width digit, "P" plus sign, "Z" zeros) and an
// optional closing ".", replaced by the variable's value. Tags whose number
// is not a variable of the list are left as written.
void ExpandMessageVariables(std::string& text, const std::vector<int32_t>& common,
                            const std::vector<int32_t>& stage);
// With the save data's common variables and the run's stage variables.
void ExpandMessageVariables(std::string& text, const cStageRun& run);
// The text's size with the 16-dot font, plus 2 each way.
void MeasureText(int32_t& width, int32_t& height, const std::string& text);

// Every message of the list drawn in order; ended ones are erased.
void DrawMessages(cStageRun& run, DDSURFACEDATA* dst, bool bNoAdvance);
// Every message gone with its picture (a new set-up, the scene's end).
void ClearMessages(cStageRun& run);
// A rising icon over the object `anchor`: an item's chip, or an extra life.
void ShowChipIconMessage(cStageRun& run, int32_t anchor, int32_t chipKind, int32_t chipNumber,
                         int32_t chipPalette);
void ShowExtraLifeMessage(cStageRun& run, int32_t anchor);
