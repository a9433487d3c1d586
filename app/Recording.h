// Recordings of a run's touches (--record, --replay): JSON lines, a header with what the run
// started from, then one line per touch event in the order the touch input applied them.
//
//   {"seed":5,"screen":[1080,1920],"level":0,"currentLevel":3,"completedLevels":2,"frames":5120}
//   {"frame":120,"finger":0,"phase":"down","x":540.0,"y":300.5}
//
// "level" is the scene index the run started at (0: through the loading scene) or, instead,
// "levelFile" names the level file it played. "currentLevel" and "completedLevels" are the
// saved progress the run started with, so that a replay shows the same levels and captions
// whatever the player's progress is now; both may be left out (then none was saved).
// "frames" is how long the run went, filled in when it ends (0 when it never ended cleanly):
// a replay stops there, so that it ends where the recorded run did.
// Positions are screen pixels, origin bottom left; frames are the world's frame numbers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/Finger.h"
#include "engine/math/Vec2.h"

namespace bt {

struct RecordedTouch {
    uint64_t frame = 0;
    int finger = 0;
    eng::TouchPhase phase = eng::TouchPhase::Down;
    eng::Vec2 position;
};

struct Recording {
    uint64_t seed = 1;
    int screenWidth = 1080;
    int screenHeight = 1920;
    int level = 0;          // start scene index; unused when levelFile is set
    std::string levelFile;  // the level file played on its own, or empty
    std::optional<int> currentLevel;
    std::optional<int> completedLevels;
    uint64_t frames = 0;                 // 0: not known
    std::vector<RecordedTouch> touches;  // frames never decrease
};

std::string HeaderLine(const Recording& recording);
std::string TouchLine(const RecordedTouch& touch);

// Reads a whole recording. Anything malformed (not JSON, a missing or wrong field, an
// unknown phase, a position that is not a number, frames that go back) makes it unusable:
// nothing, and `error` names the file and the line.
std::optional<Recording> ReadRecording(const std::filesystem::path& file, std::string& error);

// Writes a recording as the run goes, one flushed line per event, so that a run that ends
// badly still leaves every touch it made.
class RecordingWriter {
public:
    // False, with `error` set, when the file cannot be written.
    bool Open(const std::filesystem::path& file, const Recording& header, std::string& error);
    void Add(const RecordedTouch& touch);
    // Writes the run's length into the header and closes the file.
    void Finish(uint64_t frames);
    bool IsOpen() const { return _out.is_open(); }
    uint64_t Count() const { return _count; }

private:
    std::ofstream _out;
    std::filesystem::path _file;
    std::streampos _framesAt = -1;  // where the header's frame count goes
    uint64_t _count = 0;
    bool _failed = false;
};

}  // namespace bt
