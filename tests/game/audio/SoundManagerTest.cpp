/*
 * Checks SoundManager from start-up to removal, along with the SoundEventList and clip name
 * helpers. An effect goes from play to the next source of a pool of 32, while music has a source
 * of its own; what sounded, where and how loud is read from the audio recorder. Settings are read
 * when a manager is created, so tests that need stored values write them first. The manager in
 * charge and the random generator are static and outlive a single test's world, hence the checks
 * on instance and the fixed seeds.
 */
#include <cmath>

#include "SoundManagerFixture.h"
#include "engine/audio/HapticsSystem.h"
#include "engine/core/Log.h"
#include "game/audio/SoundManager.h"

namespace {

using audiotest::SoundManagerTest;
using korvo::SoundClipId;
using korvo::SoundManager;
using korvo::VolumeState;

// Every case has its own world, so that one case's stored values cannot pass for another's. The
// marker -100 lies apart from -1, which is itself tested as a stored value.
TEST_F(SoundManagerTest, StartUpReadsTheStoredSettings) {
    struct Case {
        const char* what;
        int audio;      // -100: not stored
        int vibration;  // -100: not stored
        VolumeState state;
        bool vibrationOn;
    };
    const Case cases[] = {
        {"fresh install", -100, -100, VolumeState::MUSIC_AND_FX, true},
        {"no sound, vibration off", 0, 0, VolumeState::NO_SOUND, false},
        {"only effects", 1, 1, VolumeState::ONLY_FX, true},
        {"music and effects, any non-zero vibration", 2, 5, VolumeState::MUSIC_AND_FX, true},
        {"unknown 7 keeps the default", 7, 1, VolumeState::MUSIC_AND_FX, true},
        {"unknown -1 keeps the default", -1, 1, VolumeState::MUSIC_AND_FX, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eng::World w;
        auto& settings = w.System<eng::SettingsStore>();
        // Stored before the component is added, since the state is checked right after creation,
        // without a Step.
        if (c.audio != -100) settings.SetInt(SoundManager::SETTINGS_AUDIO, c.audio);
        if (c.vibration != -100) settings.SetInt(SoundManager::SETTINGS_VIBRATION, c.vibration);
        auto& m = w.CreateObject("sound").AddComponent<SoundManager>(audiotest::TestSoundList());
        EXPECT_EQ(m.getVolumeState(), c.state);
        EXPECT_EQ(m.getVibration(), c.vibrationOn);
        // Reading never writes: a strange stored value stays as it was.
        EXPECT_EQ(settings.HasKey(SoundManager::SETTINGS_AUDIO), c.audio != -100);
        if (c.audio != -100) {
            EXPECT_EQ(settings.GetInt(SoundManager::SETTINGS_AUDIO), c.audio);
        }
        EXPECT_EQ(settings.HasKey(SoundManager::SETTINGS_VIBRATION), c.vibration != -100);
    }
}

TEST_F(SoundManagerTest, StartUpBuildsSourcesNamesAndKeepsTheObject) {
    auto& m = Make();
    EXPECT_EQ(SoundManager::instance(), &m);
    EXPECT_EQ(m.Owner().Name(), "--AUDIO-MANAGER--");
    EXPECT_EQ(m.Owner().SceneId(), eng::kSurvivorScene);
    // 32 pool sources for effects and one for the loop.
    EXPECT_EQ(m.Owner().GetComponents<eng::AudioSource>().size(), 33u);
    ASSERT_TRUE(m.loop);
    EXPECT_TRUE(m.loop->Loop());
    for (const auto& s : m.pool) {
        ASSERT_TRUE(s);
        EXPECT_NE(s.Get(), m.loop.Get());
    }
    // The index names the source used last, and play moves it on before using it. Starting at 0
    // therefore sends the first effect to source 1.
    EXPECT_EQ(m.pool_index, 0);
}

TEST_F(SoundManagerTest, TheNewestManagerWins) {
    auto& first = Make();
    // The Ref turns null when the old manager is destroyed, whereas the plain reference would
    // dangle after the Step.
    eng::Ref<SoundManager> old = &first;
    auto& second = Make();
    EXPECT_EQ(SoundManager::instance(), &second);
    // The old manager is still there when the second is made; it is gone after the next frame, and
    // its going must not clear the instance that now names the second.
    Steps(1);
    EXPECT_EQ(old, nullptr);
    EXPECT_EQ(SoundManager::instance(), &second);
    world.Destroy(second.Owner());
    Steps(1);
    EXPECT_EQ(SoundManager::instance(), nullptr);
}

TEST_F(SoundManagerTest, EffectsRotateThroughThePoolStartingAtSourceOne) {
    auto& m = Make();
    struct Case {
        int nth;
        int source;
    };
    // The source is the count modulo 32: effect 31 uses source 31, effect 32 wraps to 0, and
    // effect 65 is back at 1.
    const Case cases[] = {{1, 1}, {2, 2}, {31, 31}, {32, 0}, {33, 1}, {64, 0}, {65, 1}};
    int played = 0;
    for (const Case& c : cases) {
        // The count carries over from case to case, so the cases must stay in rising order.
        while (played < c.nth) {
            m.play(SoundClipId::BALL_FIRED, 1.0f, false);
            ++played;
        }
        SCOPED_TRACE(testing::Message() << "effect " << c.nth);
        EXPECT_EQ(m.pool_index, c.source);
        EXPECT_EQ(LastPlay().voice, m.pool[size_t(c.source)]->Voice());
    }
    // All 32 overlap; the 33rd cut off the first one's source and reused it.
    EXPECT_EQ(Recorder().PlayingCount(), 32);
}

TEST_F(SoundManagerTest, AnEffectPlaysItsClipAtTheRequestedPitchAndFullEffectsVolume) {
    auto& m = Make();
    // The fourth merge of a shot: three merges made already.
    SoundManager::Play(SoundClipId::MATCH, 1.0f + 0.5f * 3, false);
    EXPECT_EQ(LastPlay().clip, "MATCH");
    EXPECT_FLOAT_EQ(LastPlay().pitch, 2.5f);
    EXPECT_FLOAT_EQ(LastPlay().volume, 1.0f);
    // A source reused for a different sound starts with pitch and volume reset.
    for (int i = 0; i < 31; ++i) m.play(SoundClipId::WALL_BOUNCE, 1.0f, true);
    // This is the 33rd effect: one MATCH and 31 bounces came before it. It wraps round to source
    // 1, which last played at pitch 2.5, so a pitch of 1 shows that the old value was replaced.
    m.play(SoundClipId::WALL_BOUNCE, 1.0f, false);
    EXPECT_EQ(LastPlay().voice, Recorder().Plays()[0].voice);
    EXPECT_FLOAT_EQ(LastPlay().pitch, 1.0f);
}

// A list still being made is taken once: at the manager's first frame, or at a sound asked
// for before then.
TEST_F(SoundManagerTest, APendingListIsTakenOnceAtStartOrAtTheFirstSound) {
    for (bool playFirst : {false, true}) {
        SCOPED_TRACE(playFirst ? "played before start" : "taken at start");
        int calls = 0;
        auto& m = world.CreateObject("sound").AddComponent<SoundManager>(SoundManager::PendingSoundList([&] {
            ++calls;
            return audiotest::TestSoundList();
        }));
        // Creating the manager must not call the function yet, or the caller would have to wait
        // for the list.
        EXPECT_EQ(calls, 0);
        if (playFirst) {
            m.play(SoundClipId::MATCH, 1.0f, false);
            EXPECT_EQ(calls, 1);
            EXPECT_EQ(LastPlay().clip, "MATCH");
        }
        // The first frame takes the list if no sound has done so already; the second would reveal
        // it being taken again.
        Steps(2);
        m.playLoop(SoundClipId::MUSIC);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(LastPlay().clip, "MUSIC");
    }
}

TEST_F(SoundManagerTest, VolumeStatesSetEffectAndMusicVolumes) {
    struct Case {
        VolumeState state;
        float fx, music;
    };
    const Case cases[] = {
        {VolumeState::NO_SOUND, 0, 0},
        {VolumeState::ONLY_FX, 1, 0},
        {VolumeState::MUSIC_AND_FX, 1, 1},
    };
    for (bool save : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "state " << int(c.state) << " save " << save);
            // A new world for each case, since the check on the settings key needs a store in
            // which nothing has been written.
            eng::World w;
            auto& settings = w.System<eng::SettingsStore>();
            auto& m = w.CreateObject("sound").AddComponent<SoundManager>(audiotest::TestSoundList());
            auto& rec = *w.System<eng::AudioSystem>().Recorder();
            m.setVolumeState(c.state, save);
            EXPECT_EQ(m.getVolumeState(), c.state);
            EXPECT_FLOAT_EQ(m.fx_volume, c.fx);
            EXPECT_FLOAT_EQ(m.music_volume, c.music);
            EXPECT_FLOAT_EQ(m.loop->Volume(), c.music);
            // The new volume reaches every source at once, with no Step and no sound played in
            // between.
            for (const auto& s : m.pool) EXPECT_FLOAT_EQ(s->Volume(), c.fx);
            EXPECT_EQ(settings.HasKey(SoundManager::SETTINGS_AUDIO), save);
            if (save) {
                EXPECT_EQ(settings.GetInt(SoundManager::SETTINGS_AUDIO), int(c.state));
            }

            // Effects are never refused: muted, they still play and take their turn.
            m.play(SoundClipId::MATCH, 1.0f, false);
            m.play(SoundClipId::MATCH, 1.0f, false);
            EXPECT_EQ(m.pool_index, 2);
            ASSERT_EQ(rec.Plays().size(), 2u);
            EXPECT_FLOAT_EQ(rec.Plays()[1].volume, c.fx);
            m.playLoop(SoundClipId::MUSIC);
            EXPECT_FLOAT_EQ(rec.Plays().back().volume, c.music);
        }
}

// A cast makes a state outside the enum. It must leave the current state alone and, although
// saving is asked for, write nothing that a later start would read back.
TEST_F(SoundManagerTest, AnUnknownVolumeStateIsLoggedAndIgnored) {
    eng::LogCapture cap;
    auto& m = Make();
    m.setVolumeState(VolumeState::ONLY_FX, false);
    m.setVolumeState(VolumeState(9), true);
    EXPECT_EQ(cap.Count(eng::LogLevel::Error, "ERROR: [SoundManager] unknown volume state 9"), 1);
    EXPECT_EQ(m.getVolumeState(), VolumeState::ONLY_FX);
    EXPECT_FALSE(Settings().HasKey(SoundManager::SETTINGS_AUDIO));
}

// Two kinds of gap behave differently. An id with no entry, like BALL_LOST, is refused before a
// source is chosen, so the index stays. An id whose entry holds a null clip, like WIN_LEVEL, gets
// as far as its source, so the index moves and the warning comes from playing without a clip.
TEST_F(SoundManagerTest, MissingClipsAreLoggedAndNothingPlays) {
    auto list = audiotest::TestSoundList();
    list.push_back({SoundClipId::WIN_LEVEL, nullptr});  // a later entry replaces the earlier one
    for (auto& e : list)
        if (e.clipId == SoundClipId::MUSIC) e.clip = nullptr;
    auto& m = Make(list);
    // Capturing begins after the manager is made, so the counts cover only the calls below.
    eng::LogCapture cap;

    m.play(SoundClipId::BALL_LOST, 1.0f, false);
    // One failed effect logs two errors, one for the missing clip and one for the sound that could
    // not be played.
    EXPECT_EQ(cap.Count(eng::LogLevel::Error), 2);
    EXPECT_EQ(cap.Count(eng::LogLevel::Error, "Unable to play sound BALL_LOST"), 1);
    EXPECT_EQ(cap.Count(eng::LogLevel::Error, "ERROR: [SoundManager] clip is NULL for id BALL_LOST"), 1);
    EXPECT_EQ(m.pool_index, 0);

    cap.Clear();
    m.playLoop(SoundClipId::BALL_LOST);
    EXPECT_EQ(cap.Count(eng::LogLevel::Error, "Unable to play loop BALL_LOST"), 1);
    m.playLoop(SoundClipId::MUSIC);
    EXPECT_EQ(cap.Count(eng::LogLevel::Error, "ERROR: [SoundManager] Music clip is NULL for id MUSIC"), 1);
    EXPECT_FALSE(m.loop->IsPlaying());

    // An id whose entry has no clip takes its turn but plays nothing.
    m.play(SoundClipId::WIN_LEVEL, 1.0f, false);
    EXPECT_EQ(m.pool_index, 1);
    EXPECT_EQ(cap.Count(eng::LogLevel::Warning, "play without a clip"), 1);
    EXPECT_TRUE(Recorder().Plays().empty());
}

TEST_F(SoundManagerTest, APreSourcePlaysTheNextEffectOnceInsteadOfThePool) {
    auto& m = Make();
    // Effects are muted so that the source's own volume of 0.7 can be seen to be replaced: the
    // result is 0 and not 0.7.
    m.setVolumeState(VolumeState::NO_SOUND, false);
    auto& own = world.CreateObject("bubble").AddComponent<eng::AudioSource>();
    own.SetVolume(0.7f);
    m.setPreSource(&own);
    m.play(SoundClipId::WALL_BOUNCE, 1.5f, false);
    EXPECT_EQ(LastPlay().voice, own.Voice());
    EXPECT_EQ(LastPlay().clip, "WALL_BOUNCE");
    EXPECT_FLOAT_EQ(LastPlay().volume, 0.0f);  // volume 1 × effects volume
    EXPECT_FLOAT_EQ(LastPlay().pitch, 1.5f);
    // The pool did not take a turn, so the next effect goes to source 1 as if it were the first.
    EXPECT_EQ(m.pool_index, 0);
    m.play(SoundClipId::WALL_BOUNCE, 1.0f, false);
    EXPECT_EQ(LastPlay().voice, m.pool[1]->Voice());

    // A pre-source destroyed before use is skipped.
    auto& gone = world.CreateObject("gone").AddComponent<eng::AudioSource>();
    m.setPreSource(&gone);
    // The source is gone after the Step, while the manager still has it set as its pre-source. The
    // next effect must fall back to the pool, which moves on to source 2.
    world.Destroy(gone.Owner());
    Steps(1);
    m.play(SoundClipId::WALL_BOUNCE, 1.0f, false);
    EXPECT_EQ(m.pool_index, 2);
}

// Each overload turns its argument into the float param1, whatever its type: 200 as a byte stays
// 200, -3 keeps its sign and 0.25 keeps its fraction.
TEST_F(SoundManagerTest, ParameterOverloadsSetTheParametersAndPlayAtPitchOne) {
    auto& m = Make();
    m.play(SoundClipId::MATCH, uint8_t(200));
    EXPECT_FLOAT_EQ(m.param1, 200);
    // Set by hand so that the next call can be seen to clear it: an overload with one parameter
    // puts param2 back to 0.
    m.param2 = 9;
    m.play(SoundClipId::MATCH, -3);
    EXPECT_FLOAT_EQ(m.param1, -3);
    EXPECT_FLOAT_EQ(m.param2, 0);
    m.play(SoundClipId::MATCH, 7u);
    EXPECT_FLOAT_EQ(m.param1, 7);
    m.play(SoundClipId::MATCH, 0.25f);
    EXPECT_FLOAT_EQ(m.param1, 0.25f);
    m.play(SoundClipId::MATCH, 2.5f, 4.5f);
    EXPECT_FLOAT_EQ(m.param1, 2.5f);
    EXPECT_FLOAT_EQ(m.param2, 4.5f);
    ASSERT_EQ(Recorder().Plays().size(), 5u);
    for (const auto& r : Recorder().Plays()) EXPECT_FLOAT_EQ(r.pitch, 1.0f);

    m.playUISound(SoundClipId::BUTTON_DOWN, 1);
    EXPECT_FLOAT_EQ(m.param1, 1);
    EXPECT_EQ(LastPlay().clip, "BUTTON_DOWN");
}

TEST_F(SoundManagerTest, GetFromParam1PicksByTheRoundedClampedParameter) {
    auto& m = Make();
    const std::vector<SoundClipId> arr = {SoundClipId::BUTTON_DOWN, SoundClipId::SOUND_BUTTON_OVER,
                                          SoundClipId::SOUND_BUTTON_OUT, SoundClipId::BUTTON_CLICK};
    struct Case {
        float param1;
        int shift;
        int index;
    };
    // Halves round to the even neighbour, so 0.5 gives 0 while 1.5 and 2.5 both give 2. The shift
    // is added and the result held within 0 to 3: 3.4 with -1 gives 2, and 0 with 99 gives 3. NaN
    // counts as 0, so with a shift of 1 it picks index 1.
    const Case cases[] = {
        {0, 0, 0},  {1, 1, 2},  {0.5f, 0, 0},  {1.5f, 0, 2}, {2.5f, 0, 2}, {2.6f, 0, 3},
        {-3, 0, 0}, {10, 0, 3}, {3.4f, -1, 2}, {0, -1, 0},   {0, 99, 3},   {std::nanf(""), 1, 1},
    };
    for (const Case& c : cases) {
        m.param1 = c.param1;
        EXPECT_EQ(m.getFromParam1(arr, c.shift), arr[size_t(c.index)]) << c.param1 << " + " << c.shift;
    }
    eng::LogCapture cap;
    // With no ids there is nothing to index, so the call logs an error and falls back to MUSIC.
    EXPECT_EQ(m.getFromParam1({}, 0), SoundClipId::MUSIC);
    EXPECT_EQ(cap.Count(eng::LogLevel::Error, "ERROR: [SoundManager] getFromParam1 was given no ids"), 1);
}

// Sounds due in the same frame play in the order they were asked for. Each sets the parameters as
// it plays, so the later one's 5 and 6 are what remain.
TEST_F(SoundManagerTest, DelayedSoundsFireOnScaledTimeInRequestOrder) {
    auto& m = Make();
    m.playInQueue(SoundClipId::GOAL_BALL, 0.5f, 3, 4);
    m.playInQueue(SoundClipId::WIN_LEVEL, 0.5f, 5, 6);
    m.playInQueue(SoundClipId::MATCH, 1.0f, 0, 0);
    Steps(29);
    EXPECT_TRUE(Recorder().Plays().empty());
    Steps(1);  // the summed frame times reach 0.5 in frame 30
    ASSERT_EQ(Recorder().Plays().size(), 2u);
    EXPECT_EQ(Recorder().Plays()[0].clip, "GOAL_BALL");
    EXPECT_EQ(Recorder().Plays()[1].clip, "WIN_LEVEL");
    EXPECT_EQ(Recorder().Plays()[0].frame, 30u);
    EXPECT_FLOAT_EQ(m.param1, 5);
    EXPECT_FLOAT_EQ(m.param2, 6);
    // Only MATCH is left, with half of its 1.0 s still to run.
    ASSERT_EQ(m.queue.size(), 1u);

    // Frozen time freezes the queue.
    world.Clock().timeScale = 0;
    Steps(600);
    EXPECT_EQ(Recorder().Plays().size(), 2u);
    // At double speed a frame counts for 1/30 s, so the remaining 0.5 s takes 15 frames: nothing
    // after 14, the sound on the next.
    world.Clock().timeScale = 2;
    Steps(14);
    EXPECT_EQ(Recorder().Plays().size(), 2u);
    Steps(1);
    EXPECT_EQ(Recorder().Plays().size(), 3u);
    EXPECT_TRUE(m.queue.empty());
}

TEST_F(SoundManagerTest, WithoutAManagerTheStaticCallsDoNothing) {
    eng::LogCapture cap;
    SoundManager::Play(SoundClipId::MATCH, 1.0f, false);
    auto& m = Make();
    world.Destroy(m.Owner());
    // Destroy takes effect during a Step, so the instance is checked after one.
    Steps(1);
    ASSERT_EQ(SoundManager::instance(), nullptr);
    // A game without a manager is allowed, so the call neither plays nor logs.
    SoundManager::Play(SoundClipId::MATCH, 1.0f, false);
    EXPECT_TRUE(Recorder().Plays().empty());
    EXPECT_TRUE(cap.Lines().empty());
}

TEST_F(SoundManagerTest, PlayRandomPicksEveryIdAboutEquallyAndRefusesAnEmptyList) {
    // The generator is shared by all managers, so a fixed seed makes the counts below the same on
    // every run.
    SoundManager::rng().Seed(42);
    auto& m = Make();
    const std::vector<SoundClipId> ids = {SoundClipId::BUTTON_DOWN, SoundClipId::WALL_BOUNCE,
                                          SoundClipId::MATCH};
    for (int i = 0; i < 300; ++i) m.playRandom(ids);
    for (SoundClipId id : ids) {
        int n = Recorder().CountPlays(korvo::SoundClipIdName(id));
        // 300 picks among three ids average 100 each; the bounds leave 30 either way.
        EXPECT_GT(n, 70);
        EXPECT_LT(n, 130);
    }
    eng::LogCapture cap;
    m.playRandom({});
    EXPECT_EQ(cap.Count(eng::LogLevel::Error, "ERROR: [SoundManager] playRandom was given no ids"), 1);
}

TEST_F(SoundManagerTest, VibrationFollowsItsSetting) {
    auto& m = Make();
    auto& haptics = *world.System<eng::HapticsSystem>().Recorder();
    m.vibrate();
    ASSERT_EQ(haptics.CountVibrations(), 1);
    EXPECT_EQ(haptics.Requests()[0].milliseconds, 50);

    m.setVibration(false);
    // Unlike the volume state, this setter takes no save flag and stores the value at once.
    // Reading with a default of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(Settings().GetInt(SoundManager::SETTINGS_VIBRATION, -1), 0);
    m.vibrate();
    // Still the one request from before, so the second call was dropped.
    EXPECT_EQ(haptics.CountVibrations(), 1);

    m.setVibration(true);
    EXPECT_EQ(Settings().GetInt(SoundManager::SETTINGS_VIBRATION, -1), 1);
    EXPECT_TRUE(m.getVibration());
}

TEST(SoundEventList, NeverRepeatsAPickAndATwoSoundListAlternates) {
    korvo::SoundRandom::Shared().Seed(7);
    korvo::SoundEventList two({SoundClipId::MATCH, SoundClipId::GOAL_BALL});
    SoundClipId prev = two.getAtRandom();
    for (int i = 0; i < 50; ++i) {
        SoundClipId next = two.getAtRandom();
        // With two sounds, never repeating the last pick leaves only the other one, so the list
        // must alternate.
        EXPECT_NE(next, prev);
        prev = next;
    }
    korvo::SoundEventList three({SoundClipId::MATCH, SoundClipId::GOAL_BALL, SoundClipId::WALL_BOUNCE});
    int seen[3] = {};
    // Read before any pick has been made, so the first check in the loop compares with the
    // starting value, which must not match a real pick.
    int last = three._last_random_picked;
    for (int i = 0; i < 200; ++i) {
        three.getAtRandom();
        EXPECT_NE(three._last_random_picked, last);
        last = three._last_random_picked;
        ++seen[last];
    }
    // An even share would be about 67 of the 200 picks. The low bound of 30 only catches a sound
    // that is nearly always passed over.
    for (int n : seen) EXPECT_GT(n, 30);

    korvo::SoundEventList one({SoundClipId::WIN_LEVEL});
    // A list of one has to repeat itself, so the rule against repeats must not block it or leave
    // it searching for another.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(one.getAtRandom(), SoundClipId::WIN_LEVEL);

    eng::LogCapture cap;
    korvo::SoundEventList none({});
    // An empty list also falls back to MUSIC and logs the error once.
    EXPECT_EQ(none.getAtRandom(), SoundClipId::MUSIC);
    EXPECT_EQ(cap.Count(eng::LogLevel::Error, "SoundEventList is empty"), 1);
}

TEST(SoundClipId, NamesRoundTrip) {
    for (int i = 0; i < korvo::kSoundClipIdCount; ++i)
        EXPECT_EQ(korvo::SoundClipIdFromName(korvo::SoundClipIdName(SoundClipId(i))), SoundClipId(i));
    EXPECT_EQ(korvo::SoundClipIdName(SoundClipId::SOUND_BUTTON_OUT), "SOUND_BUTTON_OUT");
    // A value without a name gives its number as text, so a log line can still show which id it
    // was.
    EXPECT_EQ(korvo::SoundClipIdName(SoundClipId(40)), "40");
    // The lookup is case sensitive: MATCH is a name and match is not.
    EXPECT_FALSE(korvo::SoundClipIdFromName("match"));
}

}  // namespace
