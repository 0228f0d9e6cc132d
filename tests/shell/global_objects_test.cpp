/*
 * Checks the shell's global tables and objects as they stand once start-up has built them. The
 * picture rows are the reference: the filled picture table and the links between derived surfaces
 * are compared with them, and the special rows are compared as whole index sets, so an extra row
 * fails as surely as a missing one. The link and font tests write to globals, so they clear or
 * restore them at their end, because tests in one process share these objects.
 */
#include "shell/global_objects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "project/label_tables.h"
#include "project/system_data.h"
#include "shell/system_ini.h"

namespace {

// Returns a std::string so that EXPECT_EQ compares the characters and not two pointers.
std::string Name(int i) { return g_PictureRows[i].szFileName; }

std::set<int> Where(bool (*pred)(const cPictureRow&)) {
  std::set<int> out;
  for (int i = 0; i < kPictureCount; ++i)
    if (pred(g_PictureRows[i])) out.insert(i);
  return out;
}

// Both ends are included: Range(63, 70) holds eight indexes.
std::set<int> Range(int first, int last) {
  std::set<int> out;
  for (int i = first; i <= last; ++i) out.insert(i);
  return out;
}

}  // namespace

// The global table is read without being filled here, so an unfilled table fails at row 0. The
// local copy shows that FillPictureTable gives the same names when it is called again.
TEST(PictureTable, FilledBeforeMainFromTheRows) {
  cPictureEntry fresh[kPictureCount];
  FillPictureTable(fresh);
  for (int i = 0; i < kPictureCount; ++i) {
    SCOPED_TRACE(i);
    const cPictureEntry& e = g_PictureTable[i];
    EXPECT_STREQ(e.szFileName, fresh[i].szFileName);
    EXPECT_STREQ(e.szFileName, g_PictureRows[i].szFileName);
    EXPECT_EQ(e.bTransmit, g_PictureRows[i].bTransmit);
    EXPECT_EQ(e.nDDMemory, g_PictureRows[i].nDDMemory);
    EXPECT_EQ(e.nD3DMemoryType, g_PictureRows[i].nD3DMemoryType);
    EXPECT_EQ(e.bAlias, g_PictureRows[i].bAlias);
    EXPECT_EQ(e.bOptional, g_PictureRows[i].bOptional);
    EXPECT_EQ(e.nMirrorWidth, g_PictureRows[i].nMirrorWidth);
    EXPECT_EQ(e.nBlankWidth, g_PictureRows[i].nBlankWidth);
    EXPECT_EQ(e.nBlankHeight, g_PictureRows[i].nBlankHeight);
    // These two fields are not taken from the row; the fill has to leave them zero.
    EXPECT_EQ(e.bPalMap, 0);
    EXPECT_EQ(e.nMirrorHeight, 0);
  }
}

TEST(PictureTable, RowsThatMatter) {
  EXPECT_EQ(Name(0), "bmp\\plt\\Palette.bmp");  // palette and transparent colour source
  EXPECT_EQ(g_PictureRows[0].bTransmit, 0);
  EXPECT_EQ(Name(1), "bmp\\Debug.bmp");  // the one picture of start-up
  EXPECT_EQ(Name(47), "bmp\\Title.bmp");

  // Eight character sheets, each four times: plain, mirrored, and both again.
  for (int k = 1; k <= 8; ++k) {
    const std::string file = "bmp\\Character" + std::to_string(k) + ".bmp";
    // Sheet 1 has rows 4, 5 and 22, 23; sheet 8 has rows 18, 19 and 36, 37. The odd one of each
    // pair is the mirrored one.
    const int plain = 4 + 2 * (k - 1), copy = 22 + 2 * (k - 1);
    for (int i : {plain, plain + 1, copy, copy + 1}) EXPECT_EQ(Name(i), file) << i;
    EXPECT_EQ(g_PictureRows[plain + 1].nMirrorWidth, 32);
    EXPECT_EQ(g_PictureRows[copy + 1].nMirrorWidth, 32);
    for (int i : {plain, plain + 1, copy, copy + 1})
      EXPECT_EQ(g_PictureRows[i].bOptional, k == 1 ? 0 : 1) << i;
  }
  EXPECT_EQ(g_PictureRows[21].nMirrorWidth, 16);  // shots
  EXPECT_EQ(g_PictureRows[39].nMirrorWidth, 16);

  // Backgrounds carry names without a folder, in Shift-JIS.
  for (int k = 1; k <= 8; ++k) {
    // The digit is joined at run time because a hex escape takes in the hex digits that follow it.
    // Sheet 1 is row 55 and sheet 8 is row 62.
    std::string sjis = "\x94\x77\x8C\x69\x82\xBB\x82\xCC" + std::to_string(k) + ".bmp";
    EXPECT_EQ(Name(54 + k), sjis) << k;
  }

  // Blank work surfaces.
  struct Blank {
    int index, width, height, memoryType;
  } blanks[] = {{63, 256, 960, 0}, {64, 256, 960, 0}, {65, 640, 480, 0},   {66, 640, 480, 0},
                {67, 640, 480, 0}, {68, 640, 480, 0}, {69, 1024, 1024, 2}, {70, 1024, 1024, 1}};
  for (const Blank& b : blanks) {
    EXPECT_EQ(Name(b.index), "E");
    EXPECT_EQ(g_PictureRows[b.index].nBlankWidth, b.width);
    EXPECT_EQ(g_PictureRows[b.index].nBlankHeight, b.height);
    EXPECT_EQ(g_PictureRows[b.index].nD3DMemoryType, b.memoryType);
  }
  // The loop proved the eight listed rows; these two sets prove that no other row is blank or
  // carries a blank size.
  EXPECT_EQ(Where([](const cPictureRow& r) { return std::strcmp(r.szFileName, "E") == 0; }), Range(63, 70));
  EXPECT_EQ(Where([](const cPictureRow& r) { return r.nBlankWidth != 0; }), Range(63, 70));

  // Rows 6 to 19 and 24 to 37 are character sheets 2 to 8 in both copies. Sheet 1, in rows 4, 5,
  // 22 and 23, must stay required.
  std::set<int> optional = Range(6, 19);
  optional.merge(Range(24, 37));
  optional.merge(Range(54, 62));
  optional.insert(48);
  EXPECT_EQ(Where([](const cPictureRow& r) { return r.bOptional != 0; }), optional);

  std::set<int> opaque = {0, 45, 47, 54, 66};
  EXPECT_EQ(Where([](const cPictureRow& r) { return r.bTransmit == 0; }), opaque);
}

TEST(PictureTable, DerivedLinksMatchTheAliasRows) {
  std::set<int> aliases, linked;
  for (int i = 0; i < kPictureCount; ++i)
    if (g_PictureRows[i].bAlias) aliases.insert(i);
  for (const cDerivedLink& l : g_DerivedLinks) {
    SCOPED_TRACE(l.nAlias);
    // insert reports false for an index already present, so an alias with two sources is caught
    // here; the set comparison below would hide it.
    EXPECT_TRUE(linked.insert(l.nAlias).second) << "linked twice";
    // Sources are not aliases themselves, so one step along lpAlias reaches the real surface.
    EXPECT_EQ(g_PictureRows[l.nSource].bAlias, 0) << "a source is itself derived";
    EXPECT_EQ(Name(l.nAlias), Name(l.nSource));
    EXPECT_EQ(g_PictureRows[l.nSource].nMirrorWidth, 0);
  }
  EXPECT_EQ(linked, aliases);
  EXPECT_EQ(aliases.size(), size_t(kDerivedLinkCount));

  // Start from null so that a pointer found afterwards was set by LinkDerivedSurfaces.
  for (DDSURFACEDATA& sd : g_Surfaces) sd.lpAlias = nullptr;
  LinkDerivedSurfaces();
  for (int i = 0; i < kPictureCount; ++i) {
    if (!aliases.count(i)) {
      EXPECT_EQ(g_Surfaces[i].lpAlias, nullptr) << i;
      continue;
    }
    ASSERT_NE(g_Surfaces[i].lpAlias, nullptr) << i;
    EXPECT_EQ(g_Surfaces[i].lpAlias->lpAlias, nullptr) << i;
  }
  // Fixed pairs, so that a wrong source with the same file name is caught too: row 22 must link to
  // 4, though row 5 has that name as well.
  EXPECT_EQ(g_Surfaces[3].lpAlias, &g_Surfaces[2]);
  EXPECT_EQ(g_Surfaces[22].lpAlias, &g_Surfaces[4]);
  EXPECT_EQ(g_Surfaces[39].lpAlias, &g_Surfaces[20]);
  EXPECT_EQ(g_Surfaces[68].lpAlias, &g_Surfaces[67]);
  for (DDSURFACEDATA& sd : g_Surfaces) sd.lpAlias = nullptr;
}

TEST(NumberPictures, BlankTransparentRows) {
  for (const cPictureEntry& e : g_NumberPictures) {
    EXPECT_STREQ(e.szFileName, "");
    EXPECT_EQ(e.bTransmit, 1);
    EXPECT_EQ(e.nDDMemory + e.nD3DMemoryType + e.bAlias + e.bPalMap + e.bOptional, 0);
    EXPECT_EQ(e.nMirrorWidth + e.nMirrorHeight + e.nBlankWidth + e.nBlankHeight, 0);
  }
}

TEST(FontTable, StartTakesTheProjectFaceAndTheBackEndsCacheSetting) {
  // The three entries are listed by hand; if kFontCount grows, the new ones must be added or the
  // restore below would overwrite them with default values.
  const cFontEntry saved[kFontCount] = {g_FontTable[0], g_FontTable[1], g_FontTable[2]};
  const cSystemIni savedIni = g_SystemIni;
  const int32_t savedFace = g_SystemData.m_nFontFace;
  ASSERT_EQ(g_FontTable[0].nCacheMode, 2);
  ASSERT_EQ(g_FontTable[2].nCacheMode, 0);

  // 7 and 5 differ from each other and from the starting modes 2 and 0, so the result shows which
  // setting was used.
  g_SystemData.m_nFontFace = 3;
  g_SystemIni.m_nD3DFontCache = 7;
  g_SystemIni.m_nDDFontCache = 5;
  for (int useD3D : {1, 0}) {
    SCOPED_TRACE(useD3D);
    // Undo the previous pass, so that each back end starts from the original recipe.
    for (int i = 0; i < kFontCount; ++i) g_FontTable[i] = saved[i];
    PrepareStartFontTable(useD3D);
    const int cache = useD3D ? 7 : 5;
    EXPECT_EQ(g_FontTable[0].nCacheMode, cache);
    EXPECT_EQ(g_FontTable[1].nCacheMode, cache);
    EXPECT_EQ(g_FontTable[2].nCacheMode, 0);  // the large font never caches
    for (const cFontEntry& e : g_FontTable) EXPECT_STREQ(e.szFaceName, FontFaceName(3));
    EXPECT_EQ(g_FontTable[1].nHeight, 16);  // the rest of the recipe stays
  }

  // The ASSERTs stand before the first change, so a failing one returns with nothing to restore.
  for (int i = 0; i < kFontCount; ++i) g_FontTable[i] = saved[i];
  g_SystemIni = savedIni;
  g_SystemData.m_nFontFace = savedFace;
}

// Reads the globals as found, so a test that changes one of them has to put it back.
TEST(GlobalObjects, StartEmpty) {
  EXPECT_EQ(thGame.m_hThread, nullptr);
  EXPECT_EQ(thPause.m_hThread, nullptr);
  EXPECT_EQ(thRanking.m_hThread, nullptr);
  EXPECT_TRUE(g_SoundSlots.empty());
  EXPECT_TRUE(g_SoundDefs.empty());
  EXPECT_TRUE(g_MenuSurfaces.empty());
  EXPECT_TRUE(Off_Msg.empty());
  EXPECT_EQ(g_BootSettings.m_nDrawMode, 1);
  EXPECT_EQ(g_BootSettings.m_bDontAsk, 0);
  EXPECT_EQ(g_WindowRecord.m_nX + g_WindowRecord.m_nY + g_WindowRecord.m_nWidth + g_WindowRecord.m_nHeight,
            0);
}
