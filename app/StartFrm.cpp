/*
 * Picks the splash's picture and start sound from the Voice folders, shows the splash and holds
 * the start-up until its time is over. One global pointer owns the form: ShowStartForm makes it,
 * WaitStartForm or FreeStartForm deletes it, and the destructor clears the pointer if it still
 * names that form. DoShow starts the timer, NoteOnDesktop may restart it once, and its tick closes
 * the form. WaitStartForm follows the timer's enabled state, not the window, so a stopped timer
 * ends the wait.
 */
#include "app/StartFrm.h"

#include <random>

#include "app/Features.h"
#include "core/Log.h"
#include "core/VersionFile.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/Files.h"
#include "platform/Sinks.h"
#include "platform/gfx/Application.h"
#include "platform/gfx/Display.h"
#include "platform/gfx/Event.h"
#include "platform/gfx/StdControls.h"

namespace qa::app {
namespace {

constexpr std::string_view kFestivalPrefix = "Festival_";

bool HasFestivalPrefix(const std::string& name) { return name.rfind(kFestivalPrefix, 0) == 0; }

// The eight characters after the prefix as a number; 0 when they are none.
int32_t FestivalDateOfSplash(const std::string& name) {
  // The prefix has 9 characters, so "Festival_20250101.JPG" carries its digits at 9 to 16 and
  // yields 20250101. "Festival_2025.JPG" is just long enough but stops at the dot and yields 0.
  if (name.size() < kFestivalPrefix.size() + 8) return 0;
  int32_t date = 0;
  for (size_t i = kFestivalPrefix.size(); i < kFestivalPrefix.size() + 8; ++i) {
    const char c = name[i];
    if (c < '0' || c > '9') return 0;
    date = date * 10 + (c - '0');
  }
  return date;
}

int DrawOfSplash(const TStartFormEnv& env, int n) {
  if (n <= 1) return 0;
  if (env.random) {
    const int i = env.random(n);
    // Callers index a vector with the result unchecked, so a number out of range from the supplied
    // function becomes 0.
    return i >= 0 && i < n ? i : 0;
  }
  static std::mt19937 generator(static_cast<uint32_t>(GetClock().SteadyMs()));
  return static_cast<int>(std::uniform_int_distribution<int>(0, n - 1)(generator));
}

std::string DirOfSplash(const TStartFormEnv& env) {
  return env.program_dir.empty() ? ProgramDir() : env.program_dir;
}

int32_t TodayOfSplash(const TStartFormEnv& env) { return env.today != 0 ? env.today : conv::DateToYmd(Now()); }

TStartFrm* g_start_form = nullptr;

}  // namespace

std::vector<std::string> SplashPictureCandidates(const std::string& pic_dir, int32_t today) {
  const std::vector<std::string> names = ListFiles(pic_dir, "*.JPG");
  std::vector<std::string> out;
  for (const std::string& name : names) {
    // A festival picture counts through its own day: with today 20250101, a name dated 20250101
    // stays and one dated 20241231 drops out. The second pass skips the prefix altogether, so an
    // outdated one does not come back as an ordinary picture.
    if (HasFestivalPrefix(name) && FestivalDateOfSplash(name) >= today) out.push_back(JoinPath(pic_dir, name));
  }
  if (!out.empty()) return out;
  for (const std::string& name : names) {
    if (!HasFestivalPrefix(name)) out.push_back(JoinPath(pic_dir, name));
  }
  return out;
}

std::string ChooseSplashPicture(const TStartFormEnv& env) {
  const std::string dir = JoinPath(DirOfSplash(env), "Voice/LogPic");
  if (!DirectoryExists(dir) && !ForceDirectories(dir)) WriteLog("不能建立文件夹 Voice/LogPic");
  const std::vector<std::string> candidates = SplashPictureCandidates(dir, TodayOfSplash(env));
  if (candidates.empty()) return {};
  return candidates[static_cast<size_t>(DrawOfSplash(env, static_cast<int>(candidates.size())))];
}

std::string ChooseStartSound(const TStartFormEnv& env) {
  const std::string base = DirOfSplash(env);
  const std::string sound_dir = JoinPath(base, "Voice/Sound");
  if (!DirectoryExists(sound_dir) && !ForceDirectories(sound_dir)) WriteLog("不能建立文件夹 Voice/Sound");
  std::vector<std::string> sounds;
  for (std::string& name : ListFiles(sound_dir, "*.WAV")) {
    if (!HasFestivalPrefix(name)) sounds.push_back(std::move(name));
  }
  std::string path;
  // The configured name is asked for only when the folder holds an ordinary WAV; with none,
  // "Voice/start.wav" is tried instead. An empty configured name means start.wav of the sound
  // folder, then a random draw.
  if (!sounds.empty()) {
    std::string name;
    if (env.sound_file_name) {
      name = env.sound_file_name();
    } else {
      TVersionFileList list(base);
      list.Load();
      name = list.GetSoundFileName();
    }
    if (name.empty()) {
      const std::string start = FindCaseInsensitive(sound_dir, "start.wav");
      if (!start.empty() && FileExists(start)) return start;
      name = sounds[static_cast<size_t>(DrawOfSplash(env, static_cast<int>(sounds.size())))];
    }
    const std::string found = FindCaseInsensitive(sound_dir, name);
    path = found.empty() ? JoinPath(sound_dir, name) : found;
  } else {
    const std::string found = FindCaseInsensitive(JoinPath(base, "Voice"), "start.wav");
    path = found.empty() ? JoinPath(base, "Voice/start.wav") : found;
  }
  // A configured file that does not exist gives silence, not a substitute.
  return FileExists(path) ? path : std::string();
}

TStartFrm::TStartFrm(TStartFormEnv env, TScreen* screen, MessageLoop* loop)
    : TCustomForm(screen), env_(std::move(env)), timer_(loop) {
  SetCaption("TStartFrm");
  SetBorderStyle(TFormBorderStyle::kNone);
  SetPosition(TPosition::kScreenCenter);
  SetAlphaBlend(true);
  SetAlphaBlendValue(kStartFormAlpha);
  Font font;
  font.name = "宋体";
  SetFont(font);
  SetClientSize(kStartFormWidth, kStartFormHeight);
  image_ = &Add<TImage>();
  image_->SetAlign(TAlign::kClient);
  image_->SetStretch(true);
  image_->SetCenter(true);
  image_->SetCursor(kCrHourGlass);
  timer_.SetEnabled(false);
  timer_.SetInterval(kStartFormMs);
  timer_.SetOnTimer([this] {
    // While the desktop has not reported the window, the first tick is swallowed and the timer
    // runs on, so the form closes at the second, about 8000 ms after the start.
    if (awaiting_desktop_ && !held_tick_) {
      held_tick_ = true;  // not seen yet: one more round
      return;
    }
    timer_.SetEnabled(false);
    Close();
  });
  // Drawn first, so a missing or unreadable file leaves this picture in place; the file is loaded
  // into a separate bitmap and moved in only on success.
  DrawBuiltInPicture();
  picture_file_ = ChooseSplashPicture(env_);
  if (!picture_file_.empty()) {
    TBitmap picture;
    if (picture.LoadFromFile(picture_file_)) {
      image_->Bitmap() = std::move(picture);
      image_->Invalidate();
    } else {
      WriteLog("启动图片不能读取：" + picture_file_);
      picture_file_.clear();
    }
  }
}

TStartFrm::~TStartFrm() {
  if (g_start_form == this) g_start_form = nullptr;
}

void TStartFrm::DrawBuiltInPicture() {
  TBitmap& b = image_->Bitmap();
  b.SetSize(kStartFormWidth, kStartFormHeight);
  Canvas& c = b.GetCanvas();
  // Bands of four rows shade from 40 at the top to 119 in the last one (y = 496: 40 + 496 * 80 /
  // 500).
  for (int y = 0; y < kStartFormHeight; y += 4) {
    const auto shade = static_cast<uint8_t>(40 + y * 80 / kStartFormHeight);
    c.SetBrushColor(Rgb(shade / 4, shade / 3, shade));
    c.FillRect({0, y, kStartFormWidth, y + 4});
  }
  c.SetBrushStyle(BrushStyle::kClear);
  c.SetFontName("宋体");
  c.SetFontHeight(32);
  c.SetFontBold(true);
  c.SetFontColor(Rgb(255, 220, 120));
  c.TextOut(120, 210, kProgramTitle);
  image_->Invalidate();
}

void TStartFrm::AwaitDesktop() {
  if (!on_desktop_) awaiting_desktop_ = true;
}

void TStartFrm::NoteOnDesktop() {
  if (on_desktop_) return;
  on_desktop_ = true;
  awaiting_desktop_ = false;
  // A stopped timer means the splash's time is over, and it must not start again. A running one is
  // switched off and on, which begins a full interval.
  if (!timer_.Enabled()) return;
  timer_.SetEnabled(false);
  timer_.SetEnabled(true);
}

void TStartFrm::DoShow() {
  TCustomForm::DoShow();
  // WaitStartForm leaves its loop at once if the timer is not running, so it must be started by
  // the time Show returns.
  timer_.SetEnabled(true);
  const std::string sound = ChooseStartSound(env_);
  if (!sound.empty()) (env_.sound != nullptr ? *env_.sound : SoundPlayer()).Play(sound);
}

void ShowStartForm(TStartFormEnv env) {
  delete g_start_form;
  g_start_form = new TStartFrm(std::move(env));
  g_start_form->Show();
  if (MessageLoop* loop = MessageLoop::Current()) loop->ProcessMessages();
  // The start-up keeps the GUI thread busy next: the splash reaches the
  // desktop, painted, before it. Its time counts from there.
  g_start_form->UpdateSurface();
  if (FormDisplay* display = GetFormDisplay()) {
    g_start_form->AwaitDesktop();
    if (display->PresentNow(*g_start_form)) g_start_form->NoteOnDesktop();
  }
}

void WaitStartForm() {
  if (g_start_form == nullptr) return;
  MessageLoop* loop = MessageLoop::Current();
  // On a desktop the pause serves the splash's window: one mapped late (the
  // start-up kept the GUI thread busy) is painted now and its time starts.
  auto pause = [] {
    if (FormDisplay* display = GetFormDisplay()) {
      if (display->PresentNow(*g_start_form)) g_start_form->NoteOnDesktop();
    } else {
      GetClock().SleepMs(50);
    }
  };
  // Done before the loop handles messages, so a window that is ready can restart the timer before
  // an overdue tick is run.
  if (!g_start_form->OnDesktop() && GetFormDisplay() != nullptr) pause();
  while (g_start_form->Timer1().Enabled()) {
    if (loop == nullptr) break;
    loop->ProcessMessages();
    if (!g_start_form->Timer1().Enabled()) break;
    pause();
  }
  delete g_start_form;
  g_start_form = nullptr;
}

TStartFrm* StartForm() { return g_start_form; }

void FreeStartForm() {
  delete g_start_form;
  g_start_form = nullptr;
}

}  // namespace qa::app
