/*
 * Checks that a bad index into a vector or list is logged, posts a WM_CLOSE to the window in
 * g_hWnd if there is one, and still yields an element to use; the last cases cover the helpers
 * that edit whole containers. The fixture gives each case a new window and log. Closes empties the
 * message queue as it counts, so it reports what was posted since its previous call.
 */
#include "core/checked.h"

#include <gtest/gtest.h>

#include "core/log.h"
#include "os/messages.h"
#include "os/window_queue.h"
#include "support/temp_dir.h"

namespace {

class CheckedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_hWnd = os::CreateMessageWindow();
    CreateLogFile(dir.File("log.txt"));
  }
  void TearDown() override { os::DestroyMessageWindow(g_hWnd.exchange(nullptr)); }
  std::string Log() {
    auto b = kvtest::ReadBytes(dir.File("log.txt"));
    return std::string(b.begin(), b.end());
  }
  int Closes() {
    MSG m;
    int n = 0;
    while (PeekWindowMessage(g_hWnd, &m)) n += m.message == WM_CLOSE;
    return n;
  }
  kvtest::TempDir dir;
};

TEST_F(CheckedTest, BadIndexesAreLoggedAndServeTheFirstElement) {
  std::vector<int32_t> v = {10, 20, 30};
  // The log line ends with the element count and the element size in bytes, 3 and 4 here. A null
  // line marks an index in range, which must neither log nor post.
  struct Case {
    int index;
    int expect;
    const char* line;
  } cases[] = {{-1, 10, "err V[-1] ( 3 , 4 )\r\n"}, {3, 10, "err V[3] ( 3 , 4 )\r\n"}, {2, 30, nullptr}};
  for (auto& c : cases) {
    CreateLogFile(dir.File("log.txt"));
    EXPECT_EQ(CheckedAt(v, c.index), c.expect);
    EXPECT_EQ(Log(), c.line ? c.line : "");
    EXPECT_EQ(Closes(), c.line ? 1 : 0);
  }
}

TEST_F(CheckedTest, EmptyVectorServesAValueInitialisedElement) {
  std::vector<double> v;
  EXPECT_EQ(CheckedAt(v, 0), 0.0);
  EXPECT_EQ(Log(), "err V[0] ( 0 , 8 )\r\n");
}

TEST_F(CheckedTest, FailedListAccessesShareOneFallback) {
  std::list<int64_t> l = {5};
  EXPECT_EQ(CheckedListAt(l, 0), 5);
  // Index 1 is one past the only element, so the 99 lands in the fallback and index 7 reads it
  // back.
  CheckedListAt(l, 1) = 99;
  EXPECT_EQ(CheckedListAt(l, 7), 99);
  EXPECT_EQ(Log(), "err L[1] ( 1 , 8 )\r\nerr L[7] ( 1 , 8 )\r\n");
  EXPECT_EQ(Closes(), 2);
}

TEST_F(CheckedTest, BeforeTheWindowExistsTheAccessIsOnlyLogged) {
  os::DestroyMessageWindow(g_hWnd.exchange(nullptr));
  std::vector<int> v = {1};
  EXPECT_EQ(CheckedAt(v, 4), 1);
  EXPECT_EQ(Log(), "err V[4] ( 1 , 4 )\r\n");
}

TEST(ContainerOps, RemovePointerKeepsOrder) {
  int a, b, c;
  std::vector<int*> v = {&a, &b, &b, &c};
  // Both copies of &b go in this one call, which is why the second call finds nothing.
  EXPECT_TRUE(RemovePointer(v, &b));
  EXPECT_EQ(v, (std::vector<int*>{&a, &c}));
  EXPECT_FALSE(RemovePointer(v, &b));
}

TEST(ContainerOps, AssignAndFill) {
  std::vector<std::vector<int>> t = {{1, 2, 3}, {4}, {5}};
  std::vector<std::vector<int>> s = {{7}, {8, 9}};
  AssignVector(t, s);
  EXPECT_EQ(t, s);
  std::list<int> lt = {1, 2, 3}, ls = {4};
  AssignList(lt, ls);
  EXPECT_EQ(lt, ls);
  std::vector<uint8_t> bytes(4);
  FillAll(bytes, uint8_t{7});
  EXPECT_EQ(bytes, (std::vector<uint8_t>{7, 7, 7, 7}));
  ReleaseVector(t);
  EXPECT_TRUE(t.empty());
  EXPECT_EQ(t.capacity(), 0u);
}

}  // namespace
