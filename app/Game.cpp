// The program's headless run: data folder, content, start-up, frame loop and the summary line.
#include "app/Game.h"

#include <filesystem>
#include <memory>

#include "app/Recording.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/TouchInput.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneManager.h"
#include "engine/settings/SettingsStore.h"
#include "game/bot/AutoPlayer.h"
#include "game/flow/GameEventsManager.h"
#include "game/flow/LevelManager.h"
#include "game/flow/StaticSceneLoader.h"
#include "game/flow/UserInterfaceManager.h"
#include "game/framework/JsonLinesAnalyticsProvider.h"
#include "game/framework/KorvoMain.h"
#include "game/framework/LogAnalyticsProvider.h"
#include "game/gameplay/BubbleQueue.h"
#include "game/gameplay/Cannon.h"
#include "game/gameplay/CustomLevel.h"
#include "game/scenes/ContentLoader.h"
#include "game/scenes/LevelScene.h"

namespace bt {

namespace fs = std::filesystem;

// The result goes in without escaping, which suits the plain words that LevelWatch uses: running,
// won and lost. A won level 3 starts {"level":3,"result":"won", and the numbers follow.
std::string RunSummary::ToJson() const {
    return "{\"level\":" + std::to_string(level) + ",\"result\":\"" + result +
           "\",\"score\":" + std::to_string(score) + ",\"frames\":" + std::to_string(frames) +
           ",\"shots\":" + std::to_string(shots) + ",\"merges\":" + std::to_string(merges) +
           ",\"chain\":" + std::to_string(chain) + "}";
}

namespace {

// Platform events into the world's systems. While a replay plays, the recording is the only
// source of touches. Losing focus sends the application-pause hook and stops the game's time;
// regaining it gives the time scale back, unless the game has set one of its own meanwhile.
struct EventRouter final : eng::PlatformEvents {
    eng::World& world;
    bool replaying = false;
    // Starts as true, so a platform that reports focus at start-up causes no pause call.
    bool focused = true;
    float scaleBeforePause = 1;
    explicit EventRouter(eng::World& w) : world(w) {}
    void FingerDown(int finger, eng::Vec2 p) override {
        if (!replaying) world.System<eng::TouchInput>().PushDown(finger, p);
    }
    void FingerMove(int finger, eng::Vec2 p) override {
        if (!replaying) world.System<eng::TouchInput>().PushMove(finger, p);
    }
    void FingerUp(int finger, eng::Vec2 p) override {
        if (!replaying) world.System<eng::TouchInput>().PushUp(finger, p);
    }
    void FocusChanged(bool nowFocused) override {
        // A repeated report must stop here: a second loss of focus would store the scale 0 as the
        // one to go back to.
        if (nowFocused == focused) return;
        focused = nowFocused;
        // Sent before the scale changes: on a loss the game still sees its running scale, and on a
        // return a scale it sets in this call is kept.
        world.SendApplicationPause(!nowFocused);
        if (!nowFocused) {
            scaleBeforePause = eng::Time::Scale();
            eng::Time::SetScale(0);
        } else if (eng::Time::Scale() == 0) {
            // With a scale of 1.5 at the loss, the return finds 0 and sets 1.5 again. If the game
            // set 1 in between, the scale is not 0 and stays 1. A game already stopped at 0 gets
            // its 0 back.
            eng::Time::SetScale(scaleBeforePause);
        }
    }
    void Resized(int width, int height) override { eng::Camera::SetScreenSize(world, width, height); }
};

// The recording's touches, handed to the touch input frame by frame.
struct ReplayFeed {
    // Not owned: it points into options.replayData, which the run's state keeps alive. Null when
    // nothing is replayed.
    const Recording* recording = nullptr;
    // Index of the first touch not yet pushed. It only moves forward, so the touches have to be in
    // frame order.
    size_t next = 0;
    float scaleX = 1, scaleY = 1;
    // Pushes the touches of `frame` (the frame about to be stepped).
    void Feed(eng::World& world, uint64_t frame) {
        if (!recording) return;
        auto& touch = world.System<eng::TouchInput>();
        const auto& all = recording->touches;
        // With touches at frames 3, 3 and 7, frame 3 pushes two, frames 4 to 6 push none and frame
        // 7 pushes the last. Comparing with <= also lets through a touch whose frame has passed,
        // which would otherwise block those behind it.
        for (; next < all.size() && all[next].frame <= frame; ++next) {
            const RecordedTouch& t = all[next];
            touch.Push(t.finger, t.phase, {t.position.x * scaleX, t.position.y * scaleY});
        }
    }
};

// How the current level scene ended, if it has: its first end counts.
struct LevelWatch {
    // A Ref, since the level can go while the watch stays; Summarise checks what it gets from it.
    eng::Ref<CustomLevel> level;
    int buildIndex = 0;
    // Also the mark that no end has been noted yet: the listener in WatchLevels writes a result
    // only over this word.
    std::string result = "running";
};

// Looks at the active scene's root objects only, and gives null for a scene without a level, such
// as the loading scene.
CustomLevel* FindLevel(eng::SceneManager& scenes) {
    for (eng::SceneObject* root : scenes.RootsOfActiveScene())
        if (root->Name() == "Level")
            if (auto* lvl = root->GetComponent<CustomLevel>()) return lvl;
    return nullptr;
}

// Frames, level and result come from the clock and the watch, so they are filled in even when the
// level object is gone. Score, merges, shots and chain need the living level and otherwise keep
// the summary's defaults.
void Summarise(const eng::World& world, const LevelWatch& watch, RunSummary& out) {
    out.frames = world.Clock().frameCount;
    out.level = watch.buildIndex;
    out.result = watch.result;
    CustomLevel* lvl = watch.level.Get();
    if (!lvl) return;
    out.score = lvl->Score();
    out.merges = lvl->MatchesMade();
    if (Cannon* cannon = lvl->GetCannon()) out.shots = cannon->ShotsFired();
    // Counted from the queue at this moment, leaving out its empty places; a level without a queue
    // gives 0.
    out.chain = 0;
    if (BubbleQueue* queue = lvl->GetQueue())
        for (const auto& b : queue->GetAllBubbles())
            if (b) ++out.chain;
}

}  // namespace

// Overwrites the seed, screen size and level in the options with the recording's, so the run
// starts as the recorded one did. RunWithDisplay calls it before the window opens, because the
// size is needed there; PrepareOptions then finds replayData set and does not read the file again.
// On failure the options stay unchanged.
bool LoadReplay(Options& options) {
    std::string error;
    auto recording = ReadRecording(options.replay, error);
    if (!recording) {
        eng::Log::Error(error + "; nothing is replayed");
        return false;
    }
    options.seed = recording->seed;
    options.screenWidth = recording->screenWidth;
    options.screenHeight = recording->screenHeight;
    options.levelFile = recording->levelFile;
    // A level file and a level number exclude each other: a recorded file clears any number the
    // caller gave.
    if (recording->levelFile.empty())
        options.level = recording->level;
    else
        options.level.reset();
    // The recording is moved from here, so this comes after all the fields are copied out. Copies
    // of the options share the one recording.
    options.replayData = std::make_shared<const Recording>(std::move(*recording));
    return true;
}

// The run's state between its steps, and the steps of Begin in the order they happen.
struct GameRun::State {
    Options options;
    eng::Platform& platform;
    RunHooks hooks;
    bool replaying = false;
    bool singleLevel = false;
    bool stopAtLevelEnd = false;
    bool holdWhileUnfocused = false;
    bool began = false;
    bool ended = false;
    bool endScreenShown = false;
    // 0 means no limit.
    uint64_t frameLimit = 0;
    fs::path dataDir;
    int failure = 0;  // the exit code when Begin failed

    // Members are destroyed in reverse order, so the router, which holds a reference to the world,
    // goes before it.
    std::unique_ptr<eng::World> world;
    std::shared_ptr<scenes::GameContent> content;
    RecordingWriter recorder;
    LevelWatch watch;
    std::unique_ptr<EventRouter> router;
    ReplayFeed feed;

    // Options and hooks are copied, so the caller's may go; the platform is only referenced and
    // must outlive the run.
    State(const Options& o, eng::Platform& p, const RunHooks& h) : options(o), platform(p), hooks(h) {}

    bool PrepareOptions();
    void OpenSettings();
    bool OpenRecording();
    bool InstallScenes();
    void WatchLevels();
    bool LoadFirstScene();
    void ChooseFrameLimit();
    void ConnectInput();
    bool EndScreenShowing() const;
};

// The log file opens first, so that a replay that cannot be read is reported there. The replay
// loads before the random numbers are seeded, because it brings the seed.
bool GameRun::State::PrepareOptions() {
    if (!options.logFile.empty()) eng::Log::OpenFile(options.logFile);
    replaying = !options.replay.empty();
    if (replaying && !options.replayData && !LoadReplay(options)) return false;
    // The same default of 1 goes into a recording's header, so a run without a given seed can
    // still be repeated.
    eng::Random::Seed(options.seed.value_or(1));
    singleLevel = !options.levelFile.empty();
    // Absolute, so that the track beside a relative level file is found and a recording
    // names the file wherever it is replayed from.
    if (singleLevel) {
        // If the path cannot be made absolute, it is used as given.
        std::error_code ec;
        fs::path file = fs::absolute(options.levelFile, ec);
        if (!ec) options.levelFile = file.lexically_normal().string();
    }
    dataDir =
        options.dataDir.empty() ? eng::SettingsStore::DefaultPath().parent_path() : fs::path(options.dataDir);
    return true;
}

// A replay takes its progress from the recording and gets neither an event file nor analytics. A
// level file skips the settings file but still writes events and analytics; a normal run uses all
// three. The first scene reads this progress, so it has to be in place before that scene loads.
void GameRun::State::OpenSettings() {
    auto& settings = world->System<eng::SettingsStore>();
    if (replaying) {
        // A replay starts from the progress the recorded run had and saves nothing, nor does
        // it add to the player's game events.
        if (options.replayData->currentLevel)
            settings.SetInt(LevelManager::CURRENT_LEVEL_KEY, *options.replayData->currentLevel);
        if (options.replayData->completedLevels)
            settings.SetInt(LevelManager::COMPLETED_LEVELS_KEY, *options.replayData->completedLevels);
        eng::Log::Info("Replaying " + options.replay + ": saved progress is left as it is");
        GameEventsManager::SetOutputFile({});
        Korvo::KorvoMain::SetAnalyticsProviders({});
        return;
    }
    if (singleLevel) {
        // A level tried out on its own is no step of the player's progress.
        eng::Log::Info("Playing " + options.levelFile + " on its own: saved progress is left as it is");
    } else {
        settings.Open(dataDir / "settings.json");
    }
    GameEventsManager::SetOutputFile(dataDir / "events.jsonl");
    // Taken up by the framework's start-up in the first scene.
    if (hooks.analyticsToLog)
        Korvo::KorvoMain::SetAnalyticsProviders(
            {[] { return std::make_unique<Korvo::Analytics::LogAnalyticsProvider>(); }});
    else
        Korvo::KorvoMain::SetAnalyticsProviders({[file = dataDir / "analytics.jsonl"] {
            return std::make_unique<Korvo::Analytics::JsonLinesAnalyticsProvider>(file);
        }});
}

// What the run starts from, for a recording; its touches are kept as the input applies them.
bool GameRun::State::OpenRecording() {
    // Comes after OpenSettings, since the header copies the saved progress out of the settings
    // store.
    if (options.record.empty()) return true;
    auto& settings = world->System<eng::SettingsStore>();
    Recording header;
    header.seed = options.seed.value_or(1);
    header.screenWidth = platform.ScreenWidth();
    header.screenHeight = platform.ScreenHeight();
    header.levelFile = options.levelFile;
    // 0 stands for no level asked for: on replay it comes back as level 0, which LoadFirstScene
    // sends through the normal start.
    header.level = options.level.value_or(0);
    // Keys that were never saved stay out of the header, so a replay leaves them unset as well,
    // instead of storing a made-up 0.
    if (settings.HasKey(LevelManager::CURRENT_LEVEL_KEY))
        header.currentLevel = settings.GetInt(LevelManager::CURRENT_LEVEL_KEY);
    if (settings.HasKey(LevelManager::COMPLETED_LEVELS_KEY))
        header.completedLevels = settings.GetInt(LevelManager::COMPLETED_LEVELS_KEY);
    std::string error;
    if (!recorder.Open(options.record, header, error)) {
        eng::Log::Error(error + "; the run does not start");
        return false;
    }
    // The observer captures this state, so End takes it off again.
    world->System<eng::TouchInput>().SetRawObserver(
        [this](uint64_t frame, int finger, eng::TouchPhase phase, eng::Vec2 position) {
            recorder.Add({frame, finger, phase, position});
        });
    eng::Log::Info("Recording the run's touches to " + options.record);
    return true;
}

bool GameRun::State::InstallScenes() {
    content = scenes::LoadGameContent(content::ContentDir());
    const bool installed = singleLevel ? scenes::InstallSingleLevelBuilder(*world, content, options.levelFile)
                                       : scenes::InstallSceneBuilder(*world, content);
    if (!installed) {
        eng::Log::Error("There is no level to play");
        return false;
    }
    return true;
}

// Each level scene's first end is what the summary reports.
void GameRun::State::WatchLevels() {
    auto& scenes = world->System<eng::SceneManager>();
    scenes.SubscribeLoaded([this, &scenes](int buildIndex, const std::string&) {
        // A new scene starts with a clean watch. A result is thus forgotten once the next scene
        // loads, and the summary speaks of the latest one.
        watch = LevelWatch{};
        watch.buildIndex = buildIndex;
        // Lets the next level's end screen call the levelEnded hook again.
        endScreenShown = false;
        CustomLevel* lvl = FindLevel(scenes);
        if (!lvl) return;
        watch.level = lvl;
        eng::Ref<CustomLevel> ref(lvl);
        // The captured ref ties the listener to its own level: an end reported late by an earlier
        // level does not match the watch and is dropped. So is a second end of the same level, as
        // the result is no longer running.
        lvl->onLevelEnd.AddListener([this, ref](bool won) {
            if (watch.level == ref && watch.result == "running") watch.result = won ? "won" : "lost";
        });
    });
}

bool GameRun::State::LoadFirstScene() {
    auto& scenes = world->System<eng::SceneManager>();
    if (singleLevel || (options.level && *options.level > 0)) {
        // A run asked to start at a level goes straight to it.
        scenes::CreateSurvivors(*world, *content);
        // The loading scene is skipped on this way in, so the survivors are made by hand above and
        // the loader is told that this is done.
        StaticSceneLoader::initialised = true;
        // The level from a file is loaded as build index 1.
        return scenes.LoadScene(singleLevel ? 1 : *options.level);
    }
    // The normal start: "Loading" loads the saved level in the background, then shows it.
    StaticSceneLoader::ResetAll();
    return scenes.LoadScene(StaticSceneLoader::LOADING_SCENE);
}

// The first limit that is not 0 wins: the options' frames, then the recording's length, then a
// default for runs without a window. A replay of 1200 frames with no frames option stops at 1200;
// a plain window run keeps 0 and goes on until it is closed.
void GameRun::State::ChooseFrameLimit() {
    const bool window = !options.headless && !options.offscreen;
    stopAtLevelEnd = singleLevel || options.oneLevel;
    frameLimit = options.frames;
    if (frameLimit == 0 && replaying) frameLimit = options.replayData->frames;
    if (frameLimit == 0 && !window) frameLimit = stopAtLevelEnd ? kLevelFileFrameCap : kDefaultFrames;
}

void GameRun::State::ConnectInput() {
    router = std::make_unique<EventRouter>(*world);
    if (replaying) {
        router->replaying = true;
        feed.recording = options.replayData.get();
        const Recording& r = *feed.recording;
        if (r.screenWidth != platform.ScreenWidth() || r.screenHeight != platform.ScreenHeight()) {
            eng::Log::Warning("Replay of " + options.replay + ": the screen is " +
                              std::to_string(platform.ScreenWidth()) + "x" +
                              std::to_string(platform.ScreenHeight()) + ", the recording's " +
                              std::to_string(r.screenWidth) + "x" + std::to_string(r.screenHeight) +
                              "; touches are scaled and the run may differ");
            // A touch recorded at x 400 on a screen 1080 wide lands at 200 on one 540 wide.
            feed.scaleX = float(platform.ScreenWidth()) / float(r.screenWidth);
            feed.scaleY = float(platform.ScreenHeight()) / float(r.screenHeight);
        }
        if (options.autoplay) eng::Log::Warning("--autoplay is ignored while a recording plays");
    } else if (options.autoplay) {
        // The bot is seeded like the random numbers, so the same seed gives it the same start.
        world->System<bot::AutoPlayer>().Start({.seed = uint32_t(options.seed.value_or(1))});
    }
    // Recorded and replayed runs step whole frames only while the window has focus: what the
    // recording keeps is touches, and a frame stepped unfocused would be one it cannot repeat.
    holdWhileUnfocused = replaying || recorder.IsOpen();
}

// False as well while there is no user interface manager.
bool GameRun::State::EndScreenShowing() const {
    UserInterfaceManager* ui = UserInterfaceManager::Instance();
    return ui && (ui->CurrentScreen() == UserInterfaceManager::Screen::Win ||
                  ui->CurrentScreen() == UserInterfaceManager::Screen::Lose);
}

GameRun::GameRun(const Options& options, eng::Platform& platform, const RunHooks& hooks)
    : _s(std::make_unique<State>(options, platform, hooks)) {}

// Defaulted here and not in the header, because the unique_ptr needs the complete State to delete
// it.
GameRun::~GameRun() = default;

bool GameRun::Begin() {
    State& s = *_s;
    s.began = true;
    // Assumed failed until the last step is done, so each early return below leaves exit code 1
    // behind.
    s.failure = 1;
    if (!s.PrepareOptions()) return false;
    s.world = std::make_unique<eng::World>();
    eng::Camera::SetScreenSize(*s.world, s.platform.ScreenWidth(), s.platform.ScreenHeight());
    if (s.hooks.started) s.hooks.started(*s.world);
    s.OpenSettings();
    if (!s.OpenRecording() || !s.InstallScenes()) return false;
    // Subscribed before the first scene loads, so that a level loaded directly is watched too.
    s.WatchLevels();
    if (!s.LoadFirstScene()) return false;
    s.ChooseFrameLimit();
    s.ConnectInput();
    s.failure = 0;
    return true;
}

// Returns false when the run is over: after a failed start, at the frame limit, when the platform
// stops, or with the end screen of a run that stops there.
bool GameRun::Frame() {
    State& s = *_s;
    if (s.failure || !s.world || s.ended) return false;
    eng::World& world = *s.world;
    // frameCount counts the steps done, so a limit of 100 gives exactly 100 steps.
    if (s.frameLimit != 0 && world.Clock().frameCount >= s.frameLimit) return false;
    if (!s.platform.PollEvents(*s.router)) return false;
    if (s.holdWhileUnfocused && !s.router->focused) {
        // The frame time is taken and dropped, and the same picture is shown again without a step.
        // The frame count stands still, which keeps the frame numbers of recorded touches in line.
        // Events are still polled above, so the return of focus is noticed.
        s.platform.FrameSeconds();
        s.platform.Present(world);
        return true;
    }
    // The step below raises the count by one, so its touches are those of the next number: the
    // first call, at count 0, feeds frame 1.
    s.feed.Feed(world, world.Clock().frameCount + 1);
    world.Step(s.platform.FrameSeconds());
    // Between step and present, so that a screenshot asked for here shows this very frame.
    if (s.hooks.presenting) s.hooks.presenting(world, world.Clock().frameCount);
    s.platform.Present(world);
    if (s.hooks.presented) s.hooks.presented(world, world.Clock().frameCount);
    const bool endScreen = s.EndScreenShowing();
    // Fires only on the frame where the end screen appears, not on each frame it stays up.
    if (endScreen && !s.endScreenShown && s.hooks.levelEnded) s.hooks.levelEnded(world, Summary());
    s.endScreenShown = endScreen;
    return !(s.stopAtLevelEnd && endScreen);
}

// The exit code is 0 only for a run whose Begin succeeded. A second call changes nothing: it gives
// the summary and the code again.
int GameRun::End(RunSummary& summary) {
    State& s = *_s;
    // Begin was not called, or failed before it made the world.
    if (!s.world) {
        summary = RunSummary{};
        return 1;
    }
    if (s.ended) {
        summary = Summary();
        return s.failure;
    }
    if (s.failure) {
        summary = Summary();
        s.ended = true;
        return s.failure;
    }
    eng::World& world = *s.world;
    if (s.stopAtLevelEnd && s.options.frames == 0 && world.Clock().frameCount >= kLevelFileFrameCap)
        eng::Log::Warning("The level did not end within " + std::to_string(kLevelFileFrameCap) + " frames");
    // Runs while the world is still whole: the display's hook may present one more frame for its
    // screenshot.
    if (s.hooks.finished) s.hooks.finished(world);
    // Taken off before the recorder finishes, so no touch can follow the end of the recording.
    world.System<eng::TouchInput>().SetRawObserver({});
    s.recorder.Finish(world.Clock().frameCount);
    // A replay's store holds the recorded run's progress, which must not replace the player's.
    if (!s.replaying) world.System<eng::SettingsStore>().Save();
    summary = Summary();
    // The loader's state and the analytics providers are static and would otherwise carry over
    // into the next run in this process.
    StaticSceneLoader::ResetAll();
    Korvo::KorvoMain::SetAnalyticsProviders({});
    s.ended = true;
    return 0;
}

// Usable at any time: before Begin it gives the defaults, and after End it still reads the world,
// which lives as long as this object.
RunSummary GameRun::Summary() const {
    RunSummary out;
    if (_s->world) Summarise(*_s->world, _s->watch, out);
    return out;
}

// Null before the world is made, and again after End although the world still exists then.
eng::World* GameRun::WorldOrNull() {
    return _s->ended ? nullptr : _s->world.get();
}

// End is called even when Begin fails, so the summary and the exit code come from one place.
int RunGame(const Options& options, eng::Platform& platform, RunSummary& summary, const RunHooks& hooks) {
    GameRun run(options, platform, hooks);
    if (run.Begin())
        while (run.Frame()) {
        }
    return run.End(summary);
}

}  // namespace bt
