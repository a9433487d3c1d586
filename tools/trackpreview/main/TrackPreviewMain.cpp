// trackpreview: draws each track file as a PNG and reports how it sits on the screen.
//   trackpreview [--out DIR] [--sheet FILE] [TRACK.json ...]   (default: every file of content/tracks)
// The PNGs go to DIR, by default the folder "trackpreview" of the build that made the program.
// --sheet also puts every preview, smaller, side by side in one picture (a relative FILE is in DIR).
// Exits non-zero when a file cannot be read or a track has a problem a maker should fix.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "game/scenes/ContentLoader.h"
#include "tools/trackpreview/TrackPreview.h"

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    fs::path out = BT_TRACKPREVIEW_OUT;
    std::string sheet;
    std::vector<tools::Canvas> small;
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--out" && i + 1 < argc)
            out = argv[++i];
        else if (a == "--sheet" && i + 1 < argc)
            sheet = argv[++i];
        else
            files.emplace_back(a);
    }
    if (files.empty()) {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(content::ContentDir() / "tracks", ec))
            if (e.path().extension() == ".json") files.push_back(e.path());
        std::sort(files.begin(), files.end());
    }
    std::error_code made;
    fs::create_directories(out, made);
    if (made) {
        std::printf("%s: cannot make the folder: %s\n", out.string().c_str(), made.message().c_str());
        return 1;
    }
    int failures = 0;
    std::printf("%-12s %7s %7s %7s %7s %7s\n", "track", "length", "screen", "gap", "cannon", "centre");
    for (const auto& file : files) {
        std::string error;
        auto points = content::LoadTrack(file, error);
        auto path = points ? eng::TrackPath::FromPoints(*points) : std::nullopt;
        if (!path) {
            std::printf("%s: %s\n", file.string().c_str(),
                        error.empty() ? "not a usable track" : error.c_str());
            ++failures;
            continue;
        }
        std::string name = file.stem().string();
        auto r = tools::MeasureTrack(name, *path);
        std::printf("%-12s %7.1f %6.0f%% %7.2f %7.2f %7.2f\n", name.c_str(), r.length, r.onScreenShare * 100,
                    r.passGap, r.bottomClearance, r.centreClearance);
        for (const auto& p : tools::TrackProblems(r)) {
            std::printf("  %s %s\n", name.c_str(), p.c_str());
            ++failures;
        }
        tools::DrawTrack(name, *path).WritePng((out / (name + ".png")).string());
        if (!sheet.empty()) small.push_back(tools::DrawTrack(name, *path, 22.0f));
    }
    if (!small.empty()) {
        int columns = std::min<int>(5, int(small.size())), rows = (int(small.size()) + columns - 1) / columns;
        int w = small[0].Width(), h = small[0].Height();
        tools::Canvas all(columns * w, rows * h, eng::Rgba(0.1f, 0.1f, 0.1f));
        for (size_t i = 0; i < small.size(); ++i)
            all.Blit(small[i], int(i % size_t(columns)) * w, int(i / size_t(columns)) * h);
        const fs::path sheetFile = fs::path(sheet).is_relative() ? out / sheet : fs::path(sheet);
        if (!all.WritePng(sheetFile.string())) ++failures;
    }
    std::printf("previews in %s\n", out.string().c_str());
    return failures ? 1 : 0;
}
