/*
 * Puts a recording provider in place of real boxes, so that each box shown becomes an entry to
 * inspect and its answer can be queued beforehand. The fixture builds on the main window fixture
 * because a box asked for on another thread is shown on the window's thread, which has to serve
 * sends meanwhile. The provider and the full-screen hook are set through free functions and would
 * outlast a test, so both are withdrawn after it. The tests without the fixture need no window:
 * they check the answer for a box nobody answers and the provider used when none is installed.
 */
#include "core/message_box.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

#include "core/log.h"
#include "os/message_box.h"
#include "os_test_support.h"
#include "support/temp_dir.h"

namespace {

std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

class Boxes : public ostest::MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    os::SetMessageBoxProvider(&boxes_);
  }
  void TearDown() override {
    // The provider is a member of the fixture, so the pointer to it has to be withdrawn before the
    // fixture is destroyed.
    os::SetMessageBoxProvider(nullptr);
    SetFullScreenBoxHook(nullptr);
    MainWindowTest::TearDown();
  }
  os::RecordingMessageBoxProvider boxes_;
};

TEST_F(Boxes, ErrorBoxPrintfShowsTheTextUnderTheErrorCaption) {
  EXPECT_EQ(ErrorBoxPrintf("%s のロードに失敗！", "bmp\\Title.bmp"), IDOK);
  auto shown = boxes_.Boxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, "\x83\x47\x83\x89\x81\x5B");  // "エラー" in Shift-JIS
  EXPECT_EQ(shown[0].type, MB_OK);
  EXPECT_EQ(shown[0].utf8Text, U8(u8"bmp\\Title.bmp のロードに失敗！"));
  EXPECT_EQ(shown[0].shownOn, std::this_thread::get_id());
}

TEST_F(Boxes, LongTextsAreCutToTheBufferWithoutSplittingACharacter) {
  std::string longText(1022, 'a');
  // The lead byte lands on position 1023, the last that fits, and the trail byte on 1024. Keeping
  // the lead byte alone would leave half a character, so the text ends at 1022, while the run of
  // 2000 single bytes fills all 1023.
  longText += "\x83\x5C";  // a double-byte character across the 1023rd byte
  ErrorBoxPrintf("%s", longText.c_str());
  ErrorBoxPrintf("%s", std::string(2000, 'b').c_str());
  auto shown = boxes_.Boxes();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, std::string(1022, 'a'));
  EXPECT_EQ(shown[1].text, std::string(1023, 'b'));
}

TEST_F(Boxes, DebugBoxesShowOnlyWhileTheTraceLogIsOn) {
  kvtest::TempDir dir;
  SetDebugLog(0, dir.File("t.txt"));
  DebugErrorBoxPrintf("hidden %d", 1);
  SetDebugLog(1, dir.File("t.txt"));
  DebugErrorBoxPrintf("shown %d", 2);
  // The log setting outlasts the test, so it is turned off before the temporary directory goes.
  SetDebugLog(0, "");
  auto shown = boxes_.Boxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "shown 2");
}

TEST_F(Boxes, OutOfMemoryShowsItsTextAndPostsClose) {
  OutOfMemoryExit();
  auto shown = boxes_.Boxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].utf8Text, U8(u8"メモリが不足しています！"));
  MSG m;
  ASSERT_TRUE(PeekWindowMessage(g_hWnd, &m));
  EXPECT_EQ(m.message, WM_CLOSE);
}

TEST_F(Boxes, LogPrintfBoxShowsTheLineAsItStands) {
  kvtest::TempDir dir;
  ASSERT_TRUE(CreateLogFile(dir.File("r.txt")));
  InstallLogErrorBox();
  // The argument holds "% d", which printf would read as a conversion if the finished line were
  // used as a format a second time on its way to the box.
  EXPECT_TRUE(LogPrintfBox("%s", "100% done"));
  auto shown = boxes_.Boxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "100% done");
}

TEST_F(Boxes, BoxesFromWorkersAreShownOnTheMainWindowThread) {
  // Queued before the worker starts. IDYES is not the safe answer for MB_YESNO, so getting it back
  // shows that the provider's answer travelled to the worker.
  boxes_.QueueAnswer(IDYES);
  std::atomic<int> answer{0};
  std::atomic<bool> done{false};
  std::thread worker([&] {
    answer = ShowMessageBox("q", "c", MB_YESNO);
    done = true;
  });
  // The worker stays blocked until this thread shows the box, so joining it before serving would
  // deadlock.
  ASSERT_TRUE(ostest::ServeUntil([&] { return done.load(); }));
  worker.join();
  EXPECT_EQ(answer.load(), IDYES);
  auto shown = boxes_.Boxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].shownOn, std::this_thread::get_id());
}

TEST_F(Boxes, AfterShutdownBeganAWorkersBoxGetsTheSafeAnswerAtOnce) {
  os::BeginShutdown();
  int answer = 0;
  std::thread worker([&] { answer = ShowMessageBox("late", "c", MB_YESNO); });
  // Nothing is served here: the join returns only because the box is refused without waiting for
  // the window's thread. The join also orders the write to the plain int before the read below.
  worker.join();
  EXPECT_EQ(answer, IDNO);
  EXPECT_TRUE(boxes_.Boxes().empty());
}

TEST_F(Boxes, TheFullScreenHookTakesTheBoxWhenItCan) {
  // A hook claims a box by storing the answer and returning true; false passes the box on to the
  // provider.
  SetFullScreenBoxHook([](const std::string& text, const std::string&, UINT, int* result) {
    if (text != "mine") return false;
    *result = IDCANCEL;
    return true;
  });
  EXPECT_EQ(ShowMessageBox("mine", "c", MB_OKCANCEL), IDCANCEL);
  EXPECT_TRUE(boxes_.Boxes().empty());
  // The hook declines this text and leaves the result alone. No answer is queued either, so this
  // IDCANCEL is the safe answer for MB_OKCANCEL, and the box is recorded.
  EXPECT_EQ(ShowMessageBox("other", "c", MB_OKCANCEL), IDCANCEL);
  EXPECT_EQ(boxes_.Boxes().size(), 1u);
}

TEST(BoxAnswers, UnansweredBoxesTakeTheSafeButton) {
  struct Case {
    UINT type;
    int answer;
  } cases[] = {{MB_OK, IDOK},    {MB_OK | MB_ICONERROR, IDOK},       {MB_OKCANCEL, IDCANCEL},
               {MB_YESNO, IDNO}, {MB_YESNO | MB_ICONQUESTION, IDNO}, {MB_YESNOCANCEL, IDCANCEL}};
  // The icon bits must not change the choice: MB_YESNO gives IDNO with MB_ICONQUESTION as well as
  // without.
  for (const Case& c : cases) EXPECT_EQ(os::SafeAnswer(c.type), c.answer) << c.type;
}

// Sets environment variables for its life and puts back what was there.
class ScopedEnv {
 public:
  void Set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    // The old value is copied before the change, because setenv and unsetenv may invalidate the
    // memory getenv points to. A null new value removes the variable.
    saved_.push_back({name, old ? std::string(old) : std::string(), old != nullptr});
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    // Undone from the last change to the first, so that a name set twice ends with its oldest
    // value: going from 1 to 2 to 3 saves 1 and 2, and restoring 2 and then 1 leaves 1.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->had)
        setenv(it->name.c_str(), it->value.c_str(), 1);
      else
        unsetenv(it->name.c_str());
    }
  }

 private:
  struct Saved {
    std::string name, value;
    // Tells an unset variable from one set to an empty string; both are saved with an empty value.
    bool had;
  };
  std::vector<Saved> saved_;
};

// The provider comes from the host, never from the environment: even with a
// display named, no box is shown until one is installed.
TEST(BoxAnswers, TheDefaultProviderRecordsWhateverTheEnvironment) {
  struct Case {
    const char* driver;
    const char* display;
    const char* wayland;
  } cases[] = {{"dummy", ":0", nullptr},
               {nullptr, nullptr, nullptr},
               {nullptr, ":0", nullptr},
               {"x11", nullptr, "wayland-0"}};
  os::SetMessageBoxProvider(nullptr);
  for (const Case& c : cases) {
    // Made anew in each round, so every case starts from the environment the test was run in.
    ScopedEnv env;
    env.Set("SDL_VIDEODRIVER", c.driver);
    env.Set("DISPLAY", c.display);
    env.Set("WAYLAND_DISPLAY", c.wayland);
    EXPECT_NE(dynamic_cast<os::RecordingMessageBoxProvider*>(&os::CurrentMessageBoxProvider()), nullptr)
        << (c.driver ? c.driver : "-") << " " << (c.display ? c.display : "-");
  }
  os::SetMessageBoxProvider(nullptr);
}

}  // namespace
