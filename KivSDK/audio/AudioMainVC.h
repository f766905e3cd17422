// The audio recorder: one voice note, Documents/Audio/Recording.caf, recorded
// and played back with a live level meter. The screen is idle, recording or
// playing (a playback may be paused by an interruption or a route change).
// The recorder or player of the moment lives until its stop report has been
// handled; the meter's timer is stopped before it goes.
#pragma once

#include <array>
#include <filesystem>
#include <memory>

#include "KivSDK/core/BaseVC.h"
#include "platform/foundation/run_loop.h"
#include "platform/media/audio.h"
#include "platform/ui/alert.h"
#include "platform/ui/bars.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

namespace kiv {

class AudioMainVC : public BaseVC,
                    public phone::AudioQueueDelegate,
                    public phone::AudioSessionObserver,
                    public phone::AlertViewDelegate {
 public:
  // The meter's geometry on the screen's view.
  static constexpr double kMeterX = 41, kMeterY = 47, kMeterWidth = 238, kMeterHeight = 45;

  AudioMainVC();
  ~AudioMainVC() override;
  const char* className() const override { return "AudioMainVC"; }

  void viewDidLoad() override;
  void didReceiveMemoryWarning() override;
  void pushViewControllerFromSuperVC(phone::ViewController& superVC, bool animated) override;

  // The two buttons.
  void recordOrStop(phone::BarButtonItem* sender);
  void playOrStop(phone::BarButtonItem* sender);
  void pausePlayback();
  void resumePlayback();
  // The meter, from the running object's levels; and back to nothing.
  void updateBargraph(phone::AudioQueueObject& object);
  void resetBargraph();

  // Reports of the recorder and the player.
  void audioQueueDidStart(phone::AudioQueueObject& object) override;
  void audioQueueDidStop(phone::AudioQueueObject& object) override;
  // Notices of the audio session.
  void audioSessionInterruptionBegan() override;
  void audioSessionInterruptionEnded() override;
  void audioSessionRouteChanged(phone::AudioRouteChangeReason reason, const std::string& previousRoute) override;
  void alertViewClickedButtonAtIndex(phone::AlertView& alert, int index) override;

  const std::filesystem::path& soundFileURL() const { return soundFileURL_; }
  const std::shared_ptr<phone::AudioRecorder>& recorder() const { return recorder_; }
  const std::shared_ptr<phone::AudioPlayer>& player() const { return player_; }
  const std::shared_ptr<phone::BarButtonItem>& recordButton() const { return recordButton_; }
  const std::shared_ptr<phone::BarButtonItem>& playButton() const { return playButton_; }
  const std::shared_ptr<phone::Label>& statusSign() const { return statusSign_; }
  const std::shared_ptr<phone::ImageView>& levelMeter() const { return levelMeter_; }
  const std::shared_ptr<phone::View>& peakLevelMeter() const { return peakLevelMeter_; }
  const std::shared_ptr<phone::Timer>& bargraphTimer() const { return bargraphTimer_; }
  bool interruptedOnPlayback() const { return interruptedOnPlayback_; }
  // The marker colour of a peak level.
  static phone::Color peakColor(double peak);

 private:
  void addBargraphToView(phone::View* view);
  void stopRecording();
  void stopPlayback();
  void stopBargraphTimer();
  void showAlert(const std::string& title, const std::string& message);
  std::filesystem::path soundFileURL_;
  std::shared_ptr<phone::AudioRecorder> recorder_;
  std::shared_ptr<phone::AudioPlayer> player_;
  std::shared_ptr<phone::BarButtonItem> recordButton_, playButton_;
  std::shared_ptr<phone::Label> statusSign_;
  std::shared_ptr<phone::ImageView> levelMeter_;
  std::shared_ptr<phone::View> peakLevelMeter_;
  // One value per channel, room for two.
  std::array<float, 2> audioLevels_{}, peakLevels_{};
  std::shared_ptr<phone::Timer> bargraphTimer_;
  bool interruptedOnPlayback_ = false;
  phone::WeakRef<phone::AlertView> routeAlert_;
};

}  // namespace kiv
