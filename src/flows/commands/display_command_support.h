// What the effect and picture commands share: the placement of a display
// object, the command's parameters read safely and the scene that runs the
// game waits.
#pragma once
#include <cstdint>

class cCharaBase;
class cCommandData;
class cEffectData;
class cGameScene;
class cPlayContext;
struct cStageRun;

// Position modes of effects and pictures.
constexpr int32_t kPlaceScreenCentre = 0;
constexpr int32_t kPlaceCharaCentre = 1;
constexpr int32_t kPlaceHeroCentre = 2;
constexpr int32_t kPlaceScreenBlocks = 3;
constexpr int32_t kPlaceStageBlocks = 4;

// Game-wait kinds the display commands arm.
constexpr int32_t kGameWaitEffect = 2;
constexpr int32_t kGameWaitPicture = 3;

// The box (and log line) of a picture file that cannot be loaded: the file's name.
extern const char kPictureLoadFailed[];

// Parameter n of the command; 0 past its list (a short list from a damaged file).
int32_t CommandParam(const cCommandData& command, int32_t n);

// The top-left corner in stage dots of a w x h object placed by `mode` (the
// view's centre, the centre of `chara` or of the first hero, blocks of the
// screen or of the stage) moved by (dx, dy). An unknown mode, or a centre
// without its character, writes nothing and gives false.
bool PlaceDisplayObject(const cStageRun& run, double& x, double& y, int32_t w, int32_t h,
                        const cCharaBase* chara, int32_t mode, int32_t bx, int32_t by, int32_t dx,
                        int32_t dy);

// The frames an effect holds the game: six per tenth of each of its frames.
int32_t EffectHoldFrames(const cEffectData& entry);

// The game-play scene of the context (null outside one: no game wait).
cGameScene* SceneOf(cPlayContext& context);
