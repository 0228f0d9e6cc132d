// The picture lists of play, filled by a stage's set-up and the commands
// that show pictures and messages, restored with the other surfaces when
// the device comes back.
#pragma once
#include "platform/gfx/surface_data.h"

// Character-specific pictures, sword pictures and effect pictures, with the
// rows they were made from.
extern DDSurfaceVector g_CharaExcSurfaces;
extern cPictureVector g_CharaExcPictures;
extern DDSurfaceVector g_SwordSurfaces;
extern cPictureVector g_SwordPictures;
extern DDSurfaceVector g_EffectSurfaces;
extern cPictureVector g_EffectPictures;
extern DDSurfaceList g_PictureSurfaces;  // pictures shown in play
extern cPictureList g_PictureEntries;
extern DDSurfaceList Off_Msg;  // message-window pictures
extern cPictureList g_MsgPictureEntries;
