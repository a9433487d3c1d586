// SoundManager: the music with its fade, and the delayed sounds; both run once a frame.
#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/audio/SoundManager.h"

namespace korvo {

namespace {
// Float steps of a fixed frame time can stop a hair short of the delay they add up to.
constexpr float kQueueSlack = 1e-5f;
// The same for the fade's fixed steps: fifty of 0.02 must reach silence, not 1e-8 above it.
constexpr float kFadeSlack = 1e-4f;
}  // namespace

void SoundManager::playLoop(SoundClipId eventId) {
    const eng::ClipPtr* clip = FindClip(eventId);
    if (!clip) {
        eng::Log::Error("Unable to play loop " + SoundClipIdName(eventId));
        return;
    }
    music_clip = *clip;
    if (!music_clip) {
        eng::Log::Error("ERROR: [SoundManager] Music clip is NULL for id " + SoundClipIdName(eventId));
        return;
    }
    if (stopLoop()) {
        music_play_clip_after_fadeout = true;
        return;
    }
    if (!loop) return;
    loop->SetClip(music_clip);
    loop->SetVolume(music_volume);
    loop->Play();
}

bool SoundManager::stopLoop() {
    if (!loop || !loop->IsPlaying()) {
        music_fading_out = false;
        return false;
    }
    music_fading_out = true;
    // A fade already under way goes on from where it is.
    if (music_fading_vol <= 0) music_fading_vol = 1;
    music_play_clip_after_fadeout = false;
    return true;
}

void SoundManager::OnUpdate() {
    RunQueue();
    RunMusicFade();
}

void SoundManager::RunQueue() {
    float dt = eng::Time::Delta();
    // Entries fire in request order; one that fires leaves its place to the next.
    for (size_t i = 0; i < queue.size();) {
        queue[i].time -= dt;
        if (queue[i].time > kQueueSlack) {
            ++i;
            continue;
        }
        ScheduledSound s = queue[i];
        queue.erase(queue.begin() + std::ptrdiff_t(i));
        param1 = s.p1;
        param2 = s.p2;
        play(s.e, 1.0f, false);
    }
}

void SoundManager::RunMusicFade() {
    if (!music_fading_out) return;
    music_fading_vol = std::max(0.0f, music_fading_vol - MUSIC_FADE_STEP);
    if (music_fading_vol < kFadeSlack) music_fading_vol = 0;
    if (loop) loop->SetVolume(music_fading_vol * music_volume);
    if (music_fading_vol > 0) return;
    music_fading_out = false;
    if (!loop) return;
    loop->Stop();
    if (music_play_clip_after_fadeout) {
        loop->SetClip(music_clip);
        loop->SetVolume(music_volume);
        loop->Play();
    }
}

}  // namespace korvo
