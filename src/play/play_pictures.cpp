/*
 * Defines the surface and picture-row containers that play shares as globals, each starting empty
 * at program start.
 */
#include "play/play_pictures.h"

DDSurfaceVector g_CharaExcSurfaces;
cPictureVector g_CharaExcPictures;
DDSurfaceVector g_SwordSurfaces;
cPictureVector g_SwordPictures;
DDSurfaceVector g_EffectSurfaces;
cPictureVector g_EffectPictures;
DDSurfaceList g_PictureSurfaces;
cPictureList g_PictureEntries;
DDSurfaceList Off_Msg;
cPictureList g_MsgPictureEntries;
