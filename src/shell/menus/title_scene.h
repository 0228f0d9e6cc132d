// The title scene (scene 0): the title picture with the project's title menu
// of seven items, each starting a kind of play, and the list of story save
// slots for continuing a story.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/gfx/surface_data.h"
#include "scene/scene_base.h"

// Title menu items (numbers of the project's title menu table).
enum eTitleItem {
  kTitleNewStory = 0,
  kTitleContinue = 1,
  kTitleStageSelect = 2,
  kTitleStageFile = 3,
  kTitleReplay = 4,
  kTitleOptions = 5,
  kTitleQuit = 6,
};

constexpr int kTitleMenuX = 192;
constexpr int kTitleMenuY = 240;
constexpr int kTitleRowHeight = 32;
constexpr int kSlotListX = 152;
constexpr int kSlotListY = 160;
constexpr int kSlotListRowHeight = 16;
constexpr int kSlotListRows = 10;

class cTitleScene : public cSceneBase {
 public:
  cTitleScene();
  ~cTitleScene() override;
  cTitleScene(const cTitleScene&) = delete;
  cTitleScene& operator=(const cTitleScene&) = delete;

  void Frame() override;
  void Enter() override;
  void FadeIn() override;
  void FadeOut() override;

  int32_t m_nItemCount = 0;
  std::vector<int32_t> m_Items;
  int32_t m_nSlotTop = 0;
  int32_t m_nSlotVisible = 0;
  int32_t m_nMenuX = kTitleMenuX;
  // The menu is drawn from "bmp\GameMode.bmp" (the project asks for it and
  // the picture is there).
  bool m_bPictureMenu = false;

 private:
  void StepFadeIn();
  void StepMainMenu();
  void StepSlotList();
  void StepFadeOut();

  // The menu picture, made in the menu surface list; null when it could not
  // be made.
  void MakeMenuPicture();
  void DrawMenuPicture();
  void DrawScreen();
  // Starts the play of a title item; true when the scene leaves for it.
  bool ChooseItem(int32_t item);

  DDSURFACEDATA* m_pMenuPicture = nullptr;
};

// The menu picture's size: the text menu from its labels' characters, the
// picture menu from the width of "bmp\GameMode.bmp".
struct cTitleMenuSize {
  int width = 0;
  int height = 0;
};
cTitleMenuSize TitleTextMenuSize(const std::vector<int32_t>& items);
cTitleMenuSize TitlePictureMenuSize(int pictureWidth, int itemCount);
// x of the menu: 192, or centred on 288 for the picture menu.
int TitleMenuX(bool pictureMenu, int pictureWidth);
