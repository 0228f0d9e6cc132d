/*
 * Defines the global lists of characters and items, both starting empty.
 */
#include "play/objects/chara.h"
#include "play/objects/item.h"

cObjectList<cChara> g_CharaList;
cObjectList<cItem> g_ItemList;
