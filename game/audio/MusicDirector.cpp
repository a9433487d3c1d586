// Music on and off with the sound setting.
#include "game/audio/MusicDirector.h"

#include "engine/audio/AudioSource.h"
#include "game/audio/SoundManager.h"

namespace bt {

void MusicDirector::OnUpdate() {
    korvo::SoundManager* sound = korvo::SoundManager::instance();
    if (!sound || !sound->hasClip(korvo::SoundClipId::MUSIC)) return;
    const eng::AudioSource* loop = sound->loop.Get();
    if (!loop) return;
    const bool wanted = sound->getVolumeState() == korvo::VolumeState::MUSIC_AND_FX;
    const bool playing = loop->IsPlaying() && !sound->music_fading_out;
    if (wanted && !playing && !sound->music_play_clip_after_fadeout) {
        // While a fade-out runs, the loop starts again when it ends.
        sound->playLoop(korvo::SoundClipId::MUSIC);
    } else if (!wanted && playing) {
        sound->stopLoop();
    }
}

}  // namespace bt
