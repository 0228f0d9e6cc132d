// Characters against the blocks of the block map: how hard a cell is for a
// character, the samples along the edges of its box, the pushes out to the
// nearest cell boundary, the contact flags, and the deaths blocks cause.
// The scene's collision passes call these; each pass returns 0, or 2 when the
// character must die.
#pragma once
#include <cstdint>
#include <vector>

class cCharaBase;
class cChara;
class cPlayer;
struct cMapCell;
struct cRectD;

// What an edge probe's samples depend on besides their place: the step
// between them, their count, the character's side and the map's row shift.
struct cProbeForm {
  int32_t m_nStep = 0;
  int32_t m_nSamples = 0;
  int32_t m_nSide = 0;
  int32_t m_nShift = 0;
};

// A character's last answer of one edge probe and all it depended on: the
// same probe asked again (the second look at both sides in a sub-step, or
// after a move that leaves every sample in its cell) takes it instead of
// sampling the map. Only answers drawn wholly from plain cells are kept (no
// latch, no bad index to report). A cache, not play state.
struct cEdgeProbeMemo {
  uint64_t m_nGeneration = 0;  // the map's; 0 none kept
  // x2 - x1: 0 for an edge sampled down a column; along a row its width,
  // which alone tells which sample lies nearest the centre.
  int32_t m_nSpan = 0;
  int32_t m_nLine = 0;  // the column (down a column) or row (along a row) of the samples
  // The first sample's dots along the edge (y1 down a column, x1 along a
  // row) for which every sample stays in the cell it was in; for an answer
  // of 0 down a column, over plain cells that stop nothing.
  int32_t m_nLow = 0;
  int32_t m_nHigh = -1;
  cProbeForm m_Form;
  int32_t m_nCell = 0;
  int32_t m_nValue = 0;
};
// The edges a character's memos are kept for.
enum eEdgeMemo : int32_t { kMemoLeft, kMemoRight, kMemoTop, kMemoBottom, kEdgeMemoCount };

// A character's last answers of both edges of one axis (left and right, or
// top and bottom) with what both edges' memos held them for: the pass over
// that axis asked again with the same lines of samples, form and map, the
// first sample within both memos' dots, takes both at once, before any
// edge's key or memo is worked out. A cache, not play state.
struct cAxisProbeStamp {
  uint64_t m_nGeneration = 0;  // the map's; 0 none kept
  int32_t m_nLowLine = 0;      // the left column or the top row of samples
  int32_t m_nHighLine = 0;     // the right column or the bottom row
  int32_t m_nFrom = 0;         // the first sample's dots along the edges, from..from + width
  uint32_t m_nWidth = 0;
  int32_t m_nSpan = 0;  // along a row, the edges' width (x2 - x1)
  cProbeForm m_Form;
  int32_t m_nLowCell = 0;
  int32_t m_nLowValue = 0;
  int32_t m_nHighCell = 0;
  int32_t m_nHighValue = 0;
};
enum eAxisStamp : int32_t { kStampX, kStampY, kAxisStampCount };

constexpr int32_t kCollideNone = 0;  // kPassNothing
constexpr int32_t kCollideDies = 2;  // kPassDies

// Hit value of one cell for a side: 0 none, 1 solid, 2 deadly.
int32_t BlockHitValue(const cMapCell& cell, int32_t side);

// Cell indexes of the block map; a segment that is neither vertical nor
// horizontal gives cell 0.
int32_t ProbeEdge(const cCharaBase& chara, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
int32_t ProbeFeet(const cCharaBase& chara);
int32_t ProbeCorners(int32_t col1, int32_t row1, int32_t col2, int32_t row2, int32_t side);

int32_t ProbeLeft(cCharaBase& chara);
int32_t ProbeRight(cCharaBase& chara);
int32_t ProbeTop(cCharaBase& chara);
int32_t ProbeBottom(cCharaBase& chara);

int32_t CollideMapX(cCharaBase& chara);
int32_t CollideMapXBoth(cCharaBase& chara);
int32_t CollideMapY(cCharaBase& chara);
int32_t CollideMapYBoth(cCharaBase& chara);

// A computer character's moves against the blocks in a sub-step: MoveX,
// CollideMapX, ApplyGravity, MoveY, CollideMapY, ContactBlockCharas,
// CollideMapXBoth and CollideMapYBoth in turn, the second passes answered
// by the first ones' stamps where nothing between could have changed them.
struct cCharaMoves {
  int32_t m_nMoveX = 0;  // MoveX's and MoveY's codes
  int32_t m_nMoveY = 0;
  bool m_bDies = false;  // a first pass or the contacts killed it
};
cCharaMoves MoveCharaAgainstBlocks(cChara& chara);

// A new or warped character may not stand where this is true.
bool IsCharaBlocked(cCharaBase& chara);

// Contacts with block characters, the characters that act as moving blocks
// (block_contacts.cpp). Only block characters that have appeared, are not
// dying and are not the character itself take part.
int32_t ContactBlockCharas(cCharaBase& chara);
// The same; `untouched` when the contacts did nothing at all (no block
// character met, no contact flag or ride to look after).
int32_t ContactBlockCharas(cCharaBase& chara, bool& untouched);
// The push of a floating character on its other axis.
void PushOutOfBlockCharas(cCharaBase& chara, bool vertical);
// Carries a rider along with the block character it rides.
int32_t RideBlockChara(cCharaBase& chara);
bool IsOverlappingBlockChara(const cCharaBase& chara);
// Whether the character list holds a block character (found again only when
// the list has changed).
bool AnyBlockCharas();
// The character list's count of changes for which it was last found to hold
// no block character; 0 when it held some (a list counts from 1).
extern uint64_t g_nNoBlockCharasSeen;
bool IsOverlappingBlockCharaExcept(const cCharaBase& chara, int32_t key);
// The ridden one, or the first one, within 5 dots below the feet.
bool IsOnRiddenBlockChara(const cCharaBase& chara);
cChara* FindBlockCharaUnderFeet(const cCharaBase& chara);
// Every corner of the box, now or before the pass, lies in a block character.
bool IsWedged(const cCharaBase& chara, const cRectD& before);
// The view's edges hold the hero on an axis that scrolls by itself, or when
// it floats; its bottom edge kills a hero on foot (2).
void ClampHeroToViewX(cPlayer& hero);
int32_t ClampHeroToViewY(cPlayer& hero);

// The sub-steps of a frame in which shots hit characters: with a hit-test
// level n above 0, n of the b sub-steps spread evenly; with 0, all of them.
std::vector<int32_t> MarkHitSubSteps(int32_t subSteps, int32_t level);
