// The level check: play every level with the bot, sum it up, say what is wrong.
#include "tools/checklevels/CheckLevels.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/path/TrackPath.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/scene/SceneManager.h"
#include "game/bot/AutoPlayer.h"
#include "game/flow/GameEventsManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/StaticSceneLoader.h"
#include "game/gameplay/Bubble.h"
#include "game/gameplay/BubbleQueue.h"
#include "game/gameplay/Cannon.h"
#include "game/gameplay/CustomLevel.h"
#include "game/gameplay/TrackPathHolder.h"
#include "game/scenes/ContentLoader.h"
#include "tools/trackpreview/TrackPreview.h"

namespace tools {

namespace fs = std::filesystem;

namespace {

// The fixed step of the bot's games. Play time is counted in these steps and not by the clock, so
// results don't depend on the machine's speed.
constexpr float kFrameSeconds = 1.0f / 60.0f;
// A level whose play has not begun after this many frames never will (its scene is broken).
constexpr uint64_t kStartFrameLimit = 600;
// The centred cannon needs this much room around the middle of the screen.
constexpr float kCentreRoom = 1.8f;

// Formats with a set number of decimals, so Fixed(2, 1) gives "2.0". Text beyond 31 characters is
// cut off.
std::string Fixed(double v, int decimals) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// Takes a copy, so sorting leaves the caller's order alone. An even count averages the middle two:
// 3, 9, 5, 4 sorts to 3, 4, 5, 9 and gives 4.5. An empty list has no median.
std::optional<double> Median(std::vector<double> v) {
    if (v.empty()) return std::nullopt;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) * 0.5;
}

// The pointer leads into the content's own list, so it must not outlive the content. Null means
// that no track has this name.
const std::vector<eng::Vec3>* FindTrackPoints(const scenes::GameContent& content, const std::string& name) {
    for (const auto& t : content.tracks)
        if (t.name == name) return &t.points;
    return nullptr;
}

}  // namespace

// Sets up one world that every later Play reuses, which saves building it anew for each seed.
BotArena::BotArena(std::shared_ptr<const scenes::GameContent> content, int screenWidth, int screenHeight)
    : _content(std::move(content)), _world(std::make_unique<eng::World>()) {
    eng::LogCapture quiet;
    eng::Camera::SetScreenSize(*_world, screenWidth, screenHeight);
    // Nobody looks at these games: drawing them would be most of their cost.
    _world->System<eng::DrawList>().SetBuilding(false);
    auto& scenes = _world->System<eng::SceneManager>();
    // The positions matter: Play loads scene 1, and its builder ignores every other index.
    scenes.SetBuildList({"Loading", "Level"});
    scenes::CreateSurvivors(*_world, *_content);
    // The level scenes come up without a loading scene before them.
    StaticSceneLoader::initialised = true;
    // This frame is stepped before Play reads its first frame number, so it is not counted in a
    // run.
    _world->Step(kFrameSeconds);
}

// The world is destroyed by hand, so that it goes while its log lines are still captured and
// before the static state it may use is cleared. Left to the member's own destructor, it would go
// last. The resets undo what the constructor set for the whole process.
BotArena::~BotArena() {
    eng::LogCapture quiet;
    _world.reset();
    StaticSceneLoader::ResetAll();
    GameEventsManager::ClearWritten();
}

// Plays one level to its end, or to a limit, and reports what happened. It installs a builder for
// the level, listens for the load, starts the bot, then steps frames and samples the chain after
// each. The world stays alive afterwards, so whatever the next run must not inherit is reset at
// the start.
BotRun BotArena::Play(const fs::path& levelFile, const BotRunOptions& options) {
    BotRun run;
    eng::LogCapture capture;
    // Counts every captured error but keeps only the first message. It is called once, at the very
    // end, when the capture holds the whole run.
    auto firstError = [&] {
        for (const auto& l : capture.Lines())
            if (l.level == eng::LogLevel::Error) {
                if (run.firstError.empty()) run.firstError = l.message;
                ++run.errorLines;
            }
    };
    std::string error;
    auto level = content::LoadLevel(levelFile, error);
    // A file that can't be loaded ends the run before the world is touched: zero frames, neither
    // won nor lost, and one error.
    if (!level) {
        run.errorLines = 1;
        run.firstError = error;
        return run;
    }
    eng::World& world = *_world;
    auto& scenes = world.System<eng::SceneManager>();
    auto& bot = world.System<bot::AutoPlayer>();
    // The bot may still be set up for the previous run, so it is halted before the scene is
    // replaced.
    bot.Stop();
    // Seeded as the scene is built, so that a run does not depend on the runs before it.
    scenes.SetBuilder([this, file = levelFile, lvl = *level, seed = options.seed](eng::World& w, int index) {
        if (index != 1) return;
        // Has to come before the scene is built, so that random choices made during the build
        // follow the seed too.
        eng::Random::Seed(seed);
        scenes::BuildLevelScene(w, *_content, lvl, file.parent_path());
    });
    // The last run may have ended mid-merge or behind a frozen panel: each starts as a fresh
    // game does, at normal speed.
    eng::Time::SetScale(1.0f);
    eng::Ref<CustomLevel> current;
    bool ended = false, won = false;
    // Heard from the load itself: the level is set up, and may end, in the frame it loads in.
    const auto listener = scenes.SubscribeLoaded([&](int, const std::string&) {
        if (current) return;
        if (CustomLevel* l = world.FindComponent<CustomLevel>()) {
            current = l;
            l->onLevelEnd.AddListener([&ended, &won](bool w) {
                // The first result stands: a second end event can't turn a win into a loss.
                if (!ended) won = w;
                ended = true;
            });
        }
    });
    // The builder and the listener are both in place by now. Loading earlier could miss a level
    // that ends in its first frame.
    scenes.LoadScene(1);
    bot::AutoPlayerSettings bs;
    bs.seed = options.seed;
    bs.pressEndButtons = false;
    bot.Start(bs);

    uint64_t firstFrame = world.Clock().frameCount, startFrame = 0;
    bool started = false;
    // Turns the limit into whole frames, rounding down. The float step is slightly above a
    // sixtieth, so 600 seconds gives 35999, and the loop stops at the next frame, the 36000th
    // after the start.
    const uint64_t cap = uint64_t(options.maxSeconds / double(kFrameSeconds));
    while (true) {
        world.Step(kFrameSeconds);
        const uint64_t frame = world.Clock().frameCount;
        // Fetched and tested for null on every frame, since there may be no level yet.
        CustomLevel* l = current.Get();
        // The play clock starts when the game says it has started, so loading and set-up don't use
        // up the time limit.
        if (!started && l)
            if (GameManager* gm = GameManager::Instance(); gm && gm->HasStarted()) {
                started = true;
                startFrame = frame;
            }
        if (l) {
            BubbleQueue* queue = l->GetQueue();
            TrackPathHolder* path = l->TrackPath();
            if (queue && path) {
                for (const auto& b : queue->GetAllBubbles()) {
                    if (!b) continue;
                    // Sampled after each step, so a bubble that appears and vanishes within a
                    // single step is not seen. The highest value is kept even once its bubble has
                    // gone.
                    if (ToNumber(b->Type()) > ToNumber(run.highest)) run.highest = b->Type();
                    // Stays true once set, even if the chain is pushed back later. On a track of
                    // 50 units the mark lies at 45.
                    if (b->DistanceCovered() >= 0.9f * path->Length()) run.reachedLastTenth = true;
                }
            }
        }
        // Tested after the sampling above, so the frame that ends the level still counts towards
        // the highest value and the last tenth.
        if (ended) break;
        if (!started && frame - firstFrame > kStartFrameLimit) break;
        if (started && frame - startFrame > cap) break;
    }
    bot.Stop();
    scenes.UnsubscribeLoaded(listener);
    // When a limit stopped the loop, both flags stay false, which tells a timeout from a loss.
    run.won = ended && won;
    run.lost = ended && !won;
    // Frames run from the load, seconds from the start of play; a level that never started has
    // frames but zero seconds.
    run.frames = world.Clock().frameCount - firstFrame;
    run.seconds = started ? double(world.Clock().frameCount - startFrame) * double(kFrameSeconds) : 0.0;
    // Read while the finished level is still in the world. Without a level or a cannon the count
    // keeps its default.
    if (CustomLevel* l = current.Get())
        if (Cannon* cannon = l->GetCannon()) run.shots = cannon->ShotsFired();
    GameEventsManager::ClearWritten();
    firstError();
    return run;
}

// Builds and tears down a whole world for a single run. For several runs, one BotArena is cheaper.
BotRun PlayLevelWithBot(std::shared_ptr<const scenes::GameContent> content, const fs::path& levelFile,
                        const BotRunOptions& options) {
    BotArena arena(std::move(content));
    return arena.Play(levelFile, options);
}

// Six wins in eight runs give 0.75. Timeouts count as runs not won, and no runs at all give 0,
// which avoids a division by zero.
double LevelReport::WinRate() const {
    if (runs.empty()) return 0;
    return double(std::count_if(runs.begin(), runs.end(), [](const BotRun& r) { return r.won; })) /
           double(runs.size());
}

// Lost and timed-out runs are left out, so the figure tells what a win costs. With no win there is
// no value, and the table prints "-".
std::optional<double> LevelReport::MedianShots() const {
    std::vector<double> v;
    for (const auto& r : runs)
        if (r.won) v.push_back(r.shots);
    return Median(v);
}

std::optional<double> LevelReport::MedianSeconds() const {
    std::vector<double> v;
    for (const auto& r : runs)
        if (r.won) v.push_back(r.seconds);
    return Median(v);
}

// Compares by number and starts from B_1, which is also the answer when there are no runs.
EBubbleType LevelReport::Highest() const {
    EBubbleType h = EBubbleType::B_1;
    for (const auto& r : runs)
        if (ToNumber(r.highest) > ToNumber(h)) h = r.highest;
    return h;
}

int LevelReport::LastTenthRuns() const {
    return int(std::count_if(runs.begin(), runs.end(), [](const BotRun& r) { return r.reachedLastTenth; }));
}

// Examines a level without playing it. Findings go two ways: an error means that the level is not
// played and the check fails, while a problem is printed beside the results and does not fail the
// level by itself. The order matters, as the track can be measured only once it has been found.
LevelReport InspectLevel(const scenes::GameContent& content, const fs::path& file, const std::string& name) {
    LevelReport r;
    r.name = name;
    r.file = file;
    std::string error;
    eng::LogCapture quiet;
    auto level = content::LoadLevel(file, error);
    if (!level) {
        r.error = error.empty() ? file.string() + ": cannot be played" : error;
        return r;
    }
    r.goal = level->goalValue;
    r.chainLength = int(level->startingQueue.size());
    r.centred = level->centeredCannon;
    r.track = level->track;
    // What the game would silently put up with is an error for a maker.
    for (size_t i = 0; i < level->startingQueue.size(); ++i)
        if (ToNumber(level->startingQueue[i]) >= ToNumber(level->goalValue)) {
            r.error = file.string() + ": field \"startingQueue\" entry " + std::to_string(i) + " (" +
                      BubbleTypeToString(level->startingQueue[i]) +
                      ") is not below the goal; such a bubble never leaves the chain";
            return r;
        }
    // There is no track to measure, so the inspection stops here, but with no error set the level
    // is still played.
    if (level->track.empty()) {
        r.problems.push_back("names no track; the track manager picks one at random, so its check varies");
        return r;
    }
    const std::vector<eng::Vec3>* points = nullptr;
    // Declared outside the block below because the points pointer may refer to it until the end of
    // the method.
    std::optional<std::vector<eng::Vec3>> beside;
    // A track file in the level's own folder comes before a content track of the same name. If it
    // doesn't load, the pointer stays null and the content's tracks are searched instead.
    if (fs::path b = file.parent_path() / (level->track + ".json"); fs::exists(b)) {
        std::string trackError;
        beside = content::LoadTrack(b, trackError);
        if (beside) points = &*beside;
    }
    if (!points) points = FindTrackPoints(content, level->track);
    if (!points) {
        r.error = file.string() + ": field \"track\" names \"" + level->track +
                  "\", which is not a track of " + (content.contentDir / "tracks").string();
        return r;
    }
    if (auto path = eng::TrackPath::FromPoints(*points)) {
        TrackReport t = MeasureTrack(level->track, *path);
        // Which clearance counts depends on where the cannon stands: the distance to the centre
        // here, the distance to the bottom in the next check.
        if (r.centred && t.centreClearance < kCentreRoom)
            r.problems.push_back("its track passes " + Fixed(t.centreClearance, 1) +
                                 " units from the centred cannon; it needs " + Fixed(kCentreRoom, 1));
        if (!r.centred && t.bottomClearance < 1.5f)
            r.problems.push_back("its track passes " + Fixed(t.bottomClearance, 1) +
                                 " units from the cannon");
        // The head starts one diameter per bubble ahead of the last one's starting distance.
        const float head = float(r.chainLength) * kBubbleWidth + content.config.startingDistance;
        // The limit is four fifths of the track: on one of 50 units, a head that starts at 40 or
        // beyond is reported.
        if (head >= 0.8f * t.length)
            r.problems.push_back("its chain's head starts " + Fixed(head, 1) + " units along a track of " +
                                 Fixed(t.length, 1) + "; a player has no time to react");
    } else {
        r.error =
            file.string() + ": field \"track\" names \"" + level->track + "\", which does not make a path";
    }
    return r;
}

// The same check, writing to standard output. The exit code passes through unchanged.
int RunCheckLevels(const std::vector<std::string>& args) {
    return RunCheckLevels(args, std::cout);
}

namespace {

// An empty contentDir is filled in at the end of parsing, and an empty file list means the levels
// of the build list.
struct CheckOptions {
    int seeds = 8;
    uint32_t firstSeed = 1;
    double maxSeconds = 600;
    std::string plot;
    fs::path contentDir;
    std::vector<fs::path> files;
};

// The options; on a bad one, the reason and the usage are written and nothing comes back.
std::optional<CheckOptions> ParseCheckOptions(const std::vector<std::string>& args, std::ostream& out) {
    CheckOptions o;
    auto usage = [&](const std::string& why) {
        out << "check-levels: " << why << "\n"
            << "usage: bubbletrack check-levels [--seeds N] [--first-seed S] [--plot FILE] [--content DIR]\n"
            << "                                [--max-seconds T] [LEVEL.json ...]\n";
        return std::nullopt;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the option's value and moves the index on, so that the loop
        // doesn't read it again as an option. It fails when the option is the last argument.
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size()) return false;
            into = args[++i];
            return true;
        };
        std::string v;
        if (a == "--seeds") {
            if (!value(v)) return usage("--seeds needs a number");
            try {
                o.seeds = std::stoi(v);
            } catch (...) {
                return usage("--seeds needs a number, not \"" + v + "\"");
            }
            if (o.seeds < 1 || o.seeds > 1000) return usage("--seeds must be 1 to 1000");
        } else if (a == "--first-seed") {
            if (!value(v)) return usage("--first-seed needs a number");
            try {
                o.firstSeed = uint32_t(std::stoul(v));
            } catch (...) {
                return usage("--first-seed needs a number, not \"" + v + "\"");
            }
        } else if (a == "--max-seconds") {
            if (!value(v)) return usage("--max-seconds needs a number");
            try {
                o.maxSeconds = std::stod(v);
            } catch (...) {
                return usage("--max-seconds needs a number, not \"" + v + "\"");
            }
            // Written as a negation so that "nan", which the conversion accepts, is refused too:
            // it is not above 0.
            if (!(o.maxSeconds > 0)) return usage("--max-seconds must be above 0");
        } else if (a == "--plot") {
            if (!value(o.plot)) return usage("--plot needs a file");
        } else if (a == "--content") {
            if (!value(v)) return usage("--content needs a folder");
            o.contentDir = v;
        } else if (!a.empty() && a[0] == '-') {
            return usage("unknown option " + a);
        } else {
            o.files.emplace_back(a);
        }
    }
    // The default folder is looked up only when none was given, and after the loop, so that the
    // order of the options doesn't matter.
    if (o.contentDir.empty()) o.contentDir = content::ContentDir();
    return o;
}

// The content, with every warning and error of loading it written out for the maker.
std::shared_ptr<scenes::GameContent> LoadContentForMaker(const fs::path& contentDir, std::ostream& out) {
    // Holds the log lines back until loading is done, so they can be filtered and sent to the
    // caller's stream.
    eng::LogCapture loading;
    std::shared_ptr<scenes::GameContent> content = scenes::LoadGameContent(contentDir);
    for (const auto& l : loading.Lines())
        if (l.level != eng::LogLevel::Info) out << eng::LogLevelName(l.level) << ": " << l.message << "\n";
    return content;
}

// A report per level to play: the files given, else every level scene of the build list.
// Nothing comes back (and the reason is written) when the build list has no level scene.
std::optional<std::vector<LevelReport>> InspectLevels(const scenes::GameContent& content,
                                                      const CheckOptions& o, std::ostream& out) {
    std::vector<LevelReport> reports;
    // Named files replace the build list entirely, and each takes its name from its file name
    // without the extension.
    if (!o.files.empty()) {
        for (const auto& f : o.files) reports.push_back(InspectLevel(content, f, f.stem().string()));
        return reports;
    }
    // Scene 0 is passed over as not a level, so a list needs at least two scenes to have anything
    // to play.
    if (content.sceneNames.size() < 2) {
        out << (o.contentDir / "build.json").string() << ": lists no level scene\n";
        return std::nullopt;
    }
    for (size_t i = 1; i < content.sceneNames.size(); ++i) {
        // The two lists run in parallel: the same index gives a scene's name and its level file.
        const fs::path& f = content.levelFiles[i];
        if (f.empty()) {
            // A scene without a file still gets a report, with an error, so it is named in the
            // output and fails the check.
            LevelReport r;
            r.name = content.sceneNames[i];
            r.error = (o.contentDir / "build.json").string() + ": scene \"" + r.name + "\" has no level file";
            reports.push_back(r);
            continue;
        }
        reports.push_back(InspectLevel(content, f, content.sceneNames[i]));
    }
    return reports;
}

struct PlayTotals {
    int runs = 0;
    double playedSeconds = 0;
};

// Every seed of one level, in order.
void PlaySeeds(BotArena& arena, LevelReport& r, const CheckOptions& o, PlayTotals& totals) {
    for (int s = 0; s < o.seeds; ++s) {
        BotRunOptions run;
        // With the defaults the seeds are 1 to 8. The same first seed gives every level the same
        // series, which makes a table repeatable.
        run.seed = o.firstSeed + uint32_t(s);
        run.maxSeconds = o.maxSeconds;
        r.runs.push_back(arena.Play(r.file, run));
        // Uses all the frames stepped, the wait before play included, because the total is set
        // against the wall-clock time of the same work.
        totals.playedSeconds += double(r.runs.back().frames) * double(kFrameSeconds);
        ++totals.runs;
    }
}

// The widths must match those in WriteTableRow. Its percentage takes four places plus the sign for
// the five here, and "6d/2d" makes up the last nine.
void WriteTableHeader(std::ostream& out) {
    char line[256];
    std::snprintf(line, sizeof line, "%-9s %-8s %5s %5s %-6s %5s %6s %8s %7s %9s\n", "level", "track", "goal",
                  "chain", "cannon", "win", "shots", "seconds", "highest", "last 10th");
    out << line;
}

void WriteTableRow(const LevelReport& r, std::ostream& out) {
    auto shots = r.MedianShots();
    auto secs = r.MedianSeconds();
    char line[256];
    // The temporary strings behind these pointers live until the call ends, so they may be passed
    // straight in. The win rate is a fraction and is scaled to per cent here.
    std::snprintf(line, sizeof line, "%-9s %-8s %5s %5d %-6s %4.0f%% %6s %8s %7s %6d/%-2d\n", r.name.c_str(),
                  r.track.empty() ? "(any)" : r.track.c_str(), BubbleTypeToString(r.goal).c_str(),
                  r.chainLength, r.centred ? "centre" : "bottom", r.WinRate() * 100.0,
                  shots ? Fixed(*shots, 0).c_str() : "-", secs ? Fixed(*secs, 1).c_str() : "-",
                  BubbleTypeToString(r.Highest()).c_str(), r.LastTenthRuns(), int(r.runs.size()));
    out << line;
}

// Adds what the runs showed to the level's problems; true when one of them fails the check
// (never won, or won without a shot). Errors logged in play are problems that do not fail it.
bool JudgeRuns(LevelReport& r) {
    bool failed = false;
    // Comparing with exactly 0 is sound, as zero wins divided by any count is exactly 0. The runs
    // are not empty, since at least one seed is required.
    if (r.WinRate() == 0) {
        r.problems.push_back("cannot be won: the bot lost every one of " + std::to_string(r.runs.size()) +
                             " tries");
        failed = true;
    }
    // A single win without a shot is enough to fail the level, and the loop stops there so that it
    // is reported once.
    for (const auto& run : r.runs)
        if (run.won && run.shots == 0) {
            r.problems.push_back("is won without a shot");
            failed = true;
            break;
        }
    // The set merges equal messages, so an error that turns up with all eight seeds is printed
    // once. Only the first error of a run is considered.
    std::set<std::string> errors;
    for (const auto& run : r.runs)
        if (run.errorLines > 0) errors.insert(run.firstError);
    for (const auto& e : errors) r.problems.push_back("logged an error in play: " + e);
    return failed;
}

}  // namespace

// Runs the command in stages: parse, load, inspect, then play, print and judge level by level. It
// returns 2 for bad arguments, 1 when there is nothing to play or something failed, and 0 when all
// is well.
int RunCheckLevels(const std::vector<std::string>& args, std::ostream& out) {
    const std::optional<CheckOptions> options = ParseCheckOptions(args, out);
    if (!options) return 2;
    const std::shared_ptr<scenes::GameContent> content = LoadContentForMaker(options->contentDir, out);
    std::optional<std::vector<LevelReport>> reports = InspectLevels(*content, *options, out);
    if (!reports) return 1;

    BotArena arena(content);
    // Started after the arena is built, so the speed figure leaves out the cost of setting up the
    // world.
    const auto clockStart = std::chrono::steady_clock::now();
    PlayTotals totals;
    bool failed = false;
    WriteTableHeader(out);
    for (LevelReport& r : *reports) {
        // A level with an error gets its message instead of a table row, and the remaining levels
        // are still checked.
        if (!r.error.empty()) {
            out << r.name << ": " << r.error << "\n";
            failed = true;
            continue;
        }
        PlaySeeds(arena, r, *options, totals);
        WriteTableRow(r, out);
        // Must come before the problems are printed, because it adds those found in play to the
        // same list.
        if (JudgeRuns(r)) failed = true;
        for (const auto& p : r.problems) out << "  " << r.name << " " << p << "\n";
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - clockStart).count();
    // Left out when every level had an error and nothing was played. As an example, 1200 seconds
    // of play in 4 seconds prints 300 times real time.
    if (totals.runs > 0)
        out << "played " << totals.runs << " runs: " << Fixed(totals.playedSeconds, 0) << " s of play in "
            << Fixed(wall, 1) << " s, " << Fixed(wall > 0 ? totals.playedSeconds / wall : 0.0, 0)
            << " times real time\n";
    // The chart is attempted even after a failure and gets all the reports, those with errors
    // included. If it can't be written, the check fails as well.
    if (!options->plot.empty() && !WriteRampChart(*reports, options->plot)) failed = true;
    out << (failed ? "check-levels: FAILED\n" : "check-levels: all levels pass\n");
    return failed ? 1 : 0;
}

}  // namespace tools
