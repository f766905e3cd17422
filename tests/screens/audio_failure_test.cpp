// The audio recorder when the audio cannot be had: no input device, a
// recording file that cannot be created, a recording that cannot be read, no
// output device. Each tap tells the user in a message box and leaves the
// screen idle; once the audio is there again the same button works. SDL's
// "disk" driver stands in for the device: a missing input file is a missing
// input device, an output file in a missing folder a missing output device.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <stdlib.h>

#include <cmath>
#include <fstream>

#include "KivSDK/audio/AudioMainVC.h"
#include "KivSDK/core/Global.h"
#include "platform/foundation/files.h"
#include "support/screen_fixture.h"

namespace fs = std::filesystem;
using phone::AudioSession;

namespace {

std::vector<int16_t> tone(double seconds, int rate) {
  std::vector<int16_t> s(size_t(seconds * rate));
  for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t(std::lround(12000 * std::sin(0.06 * double(i))));
  return s;
}

void writeRaw(const fs::path& p, const std::vector<int16_t>& s) {
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(s.data()), std::streamsize(s.size() * sizeof(int16_t)));
}

bool writeCaf(const fs::path& p, const std::vector<int16_t>& s, int rate) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = SF_FORMAT_CAF | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE;
  SNDFILE* sf = sf_open(p.c_str(), SFM_WRITE, &info);
  if (!sf) return false;
  bool ok = sf_write_short(sf, s.data(), sf_count_t(s.size())) == sf_count_t(s.size());
  return sf_close(sf) == 0 && ok;
}

class AudioFailureScreen : public testsupport::ScreenTest {
 protected:
  void SetUp() override {
    testsupport::ScreenTest::SetUp();
    AudioSession::shared().reset();
    in = phone::dataFolder() / "in.raw";
    out = phone::dataFolder() / "out.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILEIN", in.c_str(), 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "5", 1);
    rate = int(AudioSession::shared().hardwareSampleRate());
  }
  void TearDown() override {
    // A box a failed check left up would be the next test's.
    while (ui->alert() && ui->pressAlertButton(0)) {
    }
    screen.reset();
    ui->show(std::make_shared<phone::ViewController>());
    AudioSession::shared().reset();
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    testsupport::ScreenTest::TearDown();
  }
  fs::path recording() { return phone::documentsFolder() / "Audio" / "Recording.caf"; }
  void open() {
    screen = std::make_shared<kiv::AudioMainVC>();
    ui->show(std::make_shared<kiv::CommonNC>(screen));
    ASSERT_TRUE(screen->recordButton());
    ASSERT_TRUE(screen->playButton());
  }
  bool pumpUntil(const std::function<bool()>& done, double seconds = 10) {
    bool ok = phone::RunLoop::main().runUntil(done, seconds);
    ui->settle();
    return ok;
  }
  void expectIdle() {
    EXPECT_FALSE(screen->recorder());
    EXPECT_FALSE(screen->player());
    EXPECT_FALSE(screen->bargraphTimer());
    EXPECT_EQ(screen->recordButton()->title(), kiv::Global::lang("record"));
    EXPECT_TRUE(screen->recordButton()->isEnabled());
    EXPECT_EQ(screen->playButton()->title(), kiv::Global::lang("play"));
    EXPECT_EQ(screen->statusSign()->text(), "");
  }
  // The tap's message box is up, says `key`, and goes with its one button;
  // the session was left inactive.
  void expectTold(const std::string& key, const std::string& png) {
    EXPECT_FALSE(AudioSession::shared().isActive());
    ASSERT_TRUE(ui->alert()) << "the user is not told";
    EXPECT_EQ(ui->alert()->title(), kiv::Global::lang("systemTip"));
    EXPECT_EQ(ui->alert()->message(), kiv::Global::lang(key));
    EXPECT_NE(ui->alert()->message(), key) << "the text is missing";
    EXPECT_EQ(ui->alert()->buttonTitles(), std::vector<std::string>{"确定"});
    snapshot(png);
    ASSERT_TRUE(ui->pressAlertButton("确定"));
    EXPECT_FALSE(ui->alert());
  }

  fs::path in, out;
  int rate = 44100;
  std::shared_ptr<kiv::AudioMainVC> screen;
};

}  // namespace

TEST_F(AudioFailureScreen, ARecordingThatCannotBeMadeOrStartedIsExplained) {
  // No input device.
  open();
  ASSERT_TRUE(ui->tapBarItem(*screen->recordButton()));
  ui->wait(0.2);
  expectIdle();
  EXPECT_FALSE(screen->playButton()->isEnabled());
  EXPECT_FALSE(fs::exists(recording()));
  expectTold("audioRecordFailed", "audio_no_input");

  // The input is there but the file cannot be created: the recorder is made
  // and does not start.
  writeRaw(in, tone(1.0, rate));
  fs::create_directories(recording());
  ASSERT_TRUE(ui->tapBarItem(*screen->recordButton()));
  ui->wait(0.2);
  expectIdle();
  expectTold("audioRecordFailed", "audio_file_not_created");

  // Both fixed: the same button records, and no message comes.
  fs::remove(recording());
  ASSERT_TRUE(ui->tapBarItem(*screen->recordButton()));
  ASSERT_TRUE(pumpUntil([&] { return screen->recorder() && screen->recorder()->framesRecorded() > rate / 4; }));
  EXPECT_FALSE(ui->alert());
  ASSERT_TRUE(ui->tapBarItem(*screen->recordButton()));
  ASSERT_TRUE(pumpUntil([&] { return !screen->recorder(); }));
  EXPECT_FALSE(ui->alert());
  expectIdle();
  EXPECT_TRUE(screen->playButton()->isEnabled());
}

TEST_F(AudioFailureScreen, APlaybackThatCannotBeginIsExplained) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
  } cases[] = {
      {"unreadable recording",
       [&] {
         fs::create_directories(recording().parent_path());
         std::ofstream(recording(), std::ios::binary) << "not a sound file at all";
       }},
      {"no output device",
       [&] {
         ASSERT_TRUE(writeCaf(recording(), tone(0.5, rate), rate));
         setenv("SDL_DISKAUDIOFILE", (phone::dataFolder() / "missing" / "out.raw").c_str(), 1);
       }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    open();
    ASSERT_TRUE(screen->playButton()->isEnabled());
    ASSERT_TRUE(ui->tapBarItem(*screen->playButton()));
    ui->wait(0.2);
    expectIdle();
    EXPECT_TRUE(screen->playButton()->isEnabled()) << "a later try stays possible";
    expectTold("audioPlayFailed", std::string("audio_play_failed_") + (c.name[0] == 'u' ? "file" : "output"));
  }

  // The output back: the recording plays to its end without a message.
  setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
  ASSERT_TRUE(ui->tapBarItem(*screen->playButton()));
  ASSERT_TRUE(pumpUntil([&] { return screen->player() != nullptr; }));
  ASSERT_TRUE(pumpUntil([&] { return !screen->player(); }));
  EXPECT_FALSE(ui->alert());
  expectIdle();
  EXPECT_GT(fs::file_size(out), 0u);
}
