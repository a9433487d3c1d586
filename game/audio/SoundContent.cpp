// Building the sound list from the content folder.
#include "game/audio/SoundContent.h"

#include <future>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "engine/core/Log.h"

namespace korvo {

std::vector<SoundClipEntry> SoundListFromBank(const eng::SoundBank& bank) {
    std::vector<SoundClipEntry> list;
    for (int i = 0; i < kSoundClipIdCount; ++i) {
        SoundClipId id = SoundClipId(i);
        list.push_back({id, bank.Clip(SoundClipIdName(id))});
    }
    for (const std::string& name : bank.Names())
        if (!SoundClipIdFromName(name))
            eng::Log::Warning("sounds: \"" + name + "\" is not a sound id of the game (ignored)");
    return list;
}

std::vector<SoundClipEntry> LoadSoundList(const std::filesystem::path& contentDir) {
    eng::SoundBank bank;
    bank.LoadContent(contentDir);
    return SoundListFromBank(bank);
}

namespace {

// A sound list with the log lines written while it was made, held for the thread that takes it.
struct MadeSoundList {
    std::vector<SoundClipEntry> list;
    std::vector<eng::LogLine> log;

    static MadeSoundList Make(const std::filesystem::path& contentDir) {
        eng::LogHold hold;
        MadeSoundList m;
        m.list = LoadSoundList(contentDir);
        m.log = hold.Take();
        return m;
    }
    std::vector<SoundClipEntry> Take() {
        for (const eng::LogLine& line : log) eng::Log::Write(line.level, line.message);
        return std::move(list);
    }
};

// The list MakeSoundListAhead began, for the folder it was made from.
struct AheadList {
    std::filesystem::path contentDir;
    SoundManager::PendingSoundList pending;
};
std::optional<AheadList>& Ahead() {
    static std::optional<AheadList> ahead;
    return ahead;
}

SoundManager::PendingSoundList StartSoundList(const std::filesystem::path& contentDir) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // A WebAssembly build without threads makes the list at once: waiting for the work would
    // never end.
    return [made = MadeSoundList::Make(contentDir)]() mutable { return made.Take(); };
#else
    std::shared_ptr<std::future<MadeSoundList> > made;
    try {
        made = std::make_shared<std::future<MadeSoundList> >(
            std::async(std::launch::async, [contentDir] { return MadeSoundList::Make(contentDir); }));
    } catch (const std::system_error& e) {
        eng::Log::Warning(std::string("sounds: no worker thread (") + e.what() + "); making them now");
        return [list = LoadSoundList(contentDir)]() mutable { return std::move(list); };
    }
    return [made] { return made->get().Take(); };
#endif
}

}  // namespace

SoundManager::PendingSoundList SoundListInBackground(const std::filesystem::path& contentDir) {
    std::optional<AheadList>& ahead = Ahead();
    if (ahead && ahead->contentDir == contentDir) {
        SoundManager::PendingSoundList pending = std::move(ahead->pending);
        ahead.reset();
        return pending;
    }
    return StartSoundList(contentDir);
}

void MakeSoundListAhead(const std::filesystem::path& contentDir) {
    Ahead() = AheadList{contentDir, StartSoundList(contentDir)};
}

}  // namespace korvo
