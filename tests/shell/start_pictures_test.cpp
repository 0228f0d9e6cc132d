// The shell's picture table as the graphics library loads it: optional
// sheets may be missing, derived pictures show their source's texture.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <vector>

#include "gfx_fixture.h"
#include "shell/global_objects.h"

namespace {

using gfxtest::Backend;

// Rows 2 to 44: blocks, the character sheets, shots, items and marks.
std::vector<int> SheetSet() {
  std::vector<int> set;
  for (int i = 2; i <= 44; ++i) set.push_back(i);
  return set;
}

class StartPicturesTest : public gfxtest::GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    FillPictureTable(g_PictureTable);
    std::filesystem::create_directory(dir.File("bmp"));
  }
  // Every file of the rows in `set` except `skip`, as 64x32 24-bit pictures.
  void WriteFilesOf(const std::vector<int>& set, const std::string& skip) {
    std::set<std::string> done;
    for (int i : set) {
      std::string name = g_PictureRows[i].szFileName;
      if (name == "E" || name == skip || !done.insert(name).second) continue;
      std::replace(name.begin(), name.end(), '\\', '/');
      Write24(name, 64, 32, std::vector<uint32_t>(64 * 32, 0x204060));
    }
  }
  static bool Listed(int i) {
    return std::count(g_SurfaceList.begin(), g_SurfaceList.end(), &g_Surfaces[i]) != 0;
  }
};

}  // namespace

TEST_F(StartPicturesTest, MissingOptionalSheetAndDerivedTexturesUnderDirect3D) {
  const std::vector<int> set = SheetSet();
  WriteFilesOf(set, "bmp\\Character5.bmp");
  LinkDerivedSurfaces();
  ASSERT_TRUE(Init(Backend::D3D, 32));
  ASSERT_TRUE(LoadSurfaceSet(g_Surfaces, set.data(), static_cast<int>(set.size())));
  EXPECT_TRUE(Boxes().empty());
  for (int i : {12, 13, 30, 31}) EXPECT_FALSE(g_Surfaces[i].HasSurface()) << i;
  for (const cDerivedLink& l : g_DerivedLinks) {
    if (l.nAlias > 44 || l.nSource == 12) continue;
    SCOPED_TRACE(l.nAlias);
    // No texture and no restore of its own: it draws from its source.
    ASSERT_NE(g_Surfaces[l.nAlias].lpDT, nullptr);
    EXPECT_EQ(g_Surfaces[l.nAlias].lpDT->lpTexture, nullptr);
    EXPECT_FALSE(Listed(l.nAlias));
    EXPECT_NE(g_Surfaces[l.nSource].lpDT->lpTexture, nullptr);
    EXPECT_TRUE(Listed(l.nSource));
  }
  EXPECT_EQ(g_Surfaces[5].nMirrorWidth, 32);
  EXPECT_EQ(g_Surfaces[21].nMirrorWidth, 16);
}

TEST_F(StartPicturesTest, MissingFirstSheetStopsTheSet) {
  const std::vector<int> set = SheetSet();
  WriteFilesOf(set, "bmp\\Character1.bmp");
  ASSERT_TRUE(Init(Backend::DD, 32, 0));
  EXPECT_FALSE(LoadSurfaceSet(g_Surfaces, set.data(), static_cast<int>(set.size())));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, "bmp\\Character1.bmp の読み込みに失敗！");
}

TEST_F(StartPicturesTest, StartUpPictureAndBlankSurfaces) {
  WriteFilesOf({1}, "");
  ASSERT_TRUE(Init(Backend::D3D, 32));
  const int start[] = {1};
  ASSERT_TRUE(LoadSurfaceSet(g_Surfaces, start, 1));
  EXPECT_EQ(g_Surfaces[1].nWidth, 64);
  const int blanks[] = {63, 64, 65, 66, 67, 69, 70};
  ASSERT_TRUE(LoadSurfaceSet(g_Surfaces, blanks, 7));
  for (int i : blanks) {
    EXPECT_EQ(g_Surfaces[i].nWidth, g_PictureRows[i].nBlankWidth) << i;
    EXPECT_EQ(g_Surfaces[i].nHeight, g_PictureRows[i].nBlankHeight) << i;
  }
}
