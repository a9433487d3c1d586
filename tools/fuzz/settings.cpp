// The settings file: opened, changed and saved, then opened again. What was kept must come
// back as it was saved, and a damaged file must never be written over without a copy aside.
#include <filesystem>
#include <map>

#include "engine/core/World.h"
#include "engine/settings/SettingsStore.h"
#include "tools/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    namespace fs = std::filesystem;
    const fs::path dir = fuzz::Folder() / "settings";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / "settings.json";
    fuzz::AsFile(data, size, "settings/settings.json");
    std::map<std::string, int> kept;
    {
        eng::World world;
        auto& s = world.System<eng::SettingsStore>();
        const bool clean = s.Open(file);
        if (!clean) fuzz::Check(fs::exists(dir / "settings.json.bad") || s.IsReadOnly());
        s.SetInt("CompletedLevels", 7);
        s.Save();
        for (const char* key : {"CompletedLevels", "CurrentLevel", "a"})
            if (s.HasKey(key)) kept[key] = s.GetInt(key);
    }
    eng::World again;
    auto& s2 = again.System<eng::SettingsStore>();
    fuzz::Check(s2.Open(file));
    for (const auto& [key, value] : kept) fuzz::Check(s2.HasKey(key) && s2.GetInt(key) == value);
    return 0;
}
