// GameUtils: time, formatting, colour and scene routines.
#include "game/utils/GameUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/core/NumberText.h"
#include "engine/ui/Animator.h"

namespace Korvo::Utils {

namespace {

// Halves go to the even neighbour, whatever the floating-point environment says.
double RoundHalfEven(double x) {
    // std::round sends halves away from zero, so only exact ties need the correction below: 2.5
    // first gives 3, then 2 * round(1.25) = 2, while 3.5 gives 2 * round(1.75) = 4.
    double r = std::round(x);
    if (std::fabs(x - std::trunc(x)) == 0.5) r = 2.0 * std::round(x / 2.0);
    return r;
}

// `v` with `decimals` decimals, halves away from zero, optionally with "," between thousands.
// A value that rounds to zero has no minus sign.
std::string FormatFixed(double v, int decimals, bool groups) {
    // Both cases must leave early, since their text would have no point or digits for the steps
    // below.
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v < 0 ? "-Infinity" : "Infinity";
    // Enough extra digits that the digit after the kept ones decides the rounding.
    std::string s = eng::FixedText(std::fabs(v), decimals + 20);
    size_t dot = s.find('.');
    size_t intLen = dot;
    // The kept digits are joined without the point so that a carry can run straight through them;
    // intLen remembers where the point belongs. For 9.996 with two decimals this is "999" and the
    // next digit is 6, so the carry makes "1000", intLen becomes 2 and the result is "10.00".
    std::string digits = s.substr(0, dot) + s.substr(dot + 1, size_t(decimals));
    if (s[dot + 1 + size_t(decimals)] >= '5') {
        size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
        // Every digit was a 9, so the number grows by one place in front.
        if (i == 0) {
            digits.insert(digits.begin(), '1');
            ++intLen;
        } else {
            ++digits[i - 1];
        }
    }
    // Tested after rounding, so that -0.004 with two decimals gives "0.00" and not "-0.00".
    bool zero = digits.find_first_not_of('0') == std::string::npos;
    std::string intPart = digits.substr(0, intLen);
    // Working from the right keeps the positions still to come valid: "1234567" becomes
    // "1234,567", then "1,234,567".
    if (groups)
        for (size_t pos = intPart.size(); pos > 3; pos -= 3) intPart.insert(pos - 3, 1, ',');
    std::string out = v < 0 && !zero ? "-" : "";
    out += intPart;
    if (decimals > 0) {
        out += '.';
        out += digits.substr(intLen);
    }
    return out;
}

std::string Whole(double v) {
    return FormatFixed(v, 0, false);
}

}  // namespace

// ---- Time

DateTime GameUtils::UnixTimeStampToDateTime(double unixTimeStamp) {
    // 0001-01-01 00:00:00 and 9999-12-31 23:59:59, the span a date can show.
    constexpr double kFirst = -62135596800.0, kLast = 253402300799.0;
    // Must come before the clamp, which lets NaN through; infinities also end here and give the
    // epoch, not the nearest limit.
    if (!std::isfinite(unixTimeStamp)) {
        eng::Log::Warning(
            "GameUtils.UnixTimeStampToDateTime: the time stamp is not a number; using 1970-01-01");
        return DateTime{};
    }
    // Clamping first keeps the microsecond count well inside 64 bits.
    double s = std::clamp(unixTimeStamp, kFirst, kLast);
    return DateTime{std::chrono::microseconds{std::llround(s * 1e6)}};
}

double GameUtils::DateTimeToUnixTimeStamp(DateTime date) {
    // floor rounds towards the past also before 1970: half a second before the epoch gives -1,
    // where a plain duration_cast would give 0.
    return static_cast<double>(std::chrono::floor<std::chrono::seconds>(date).time_since_epoch().count());
}

std::string GameUtils::secondsToTime(double seconds, bool useLetters) {
    if (!std::isfinite(seconds)) {
        eng::Log::Warning("GameUtils.secondsToTime: the duration is not a number; showing 0");
        seconds = 0;
    }
    // Each unit is taken off before the next is counted. 93784 s is 1 day with 7384 s left, then 2
    // hours with 184 s left, then 3 minutes and 4 seconds.
    double days = std::floor(seconds / 86400);
    seconds -= days * 24 * 3600;
    double hours = std::floor(seconds / 3600);
    seconds -= hours * 3600;
    double minutes = std::floor(seconds / 60);
    double secs = std::floor(seconds - minutes * 60);
    if (useLetters) {
        // Only the day part is dropped when it is zero; 5 s still reads "0H 0M 5S".
        if (days >= 1)
            return Whole(days) + "D " + Whole(hours) + "H " + Whole(minutes) + "M " + Whole(secs) + "S";
        return Whole(hours) + "H " + Whole(minutes) + "M " + Whole(secs) + "S";
    }
    // The two escaped bytes are the degree sign in UTF-8. This form has no day part, so days are
    // folded into the hours.
    return Whole(hours + 24 * days) + "\xC2\xB0" + Whole(minutes) + "'" + Whole(secs) + "\"";
}

float GameUtils::roundToCentiseconds(float v) {
    float scaled = v * 100000.0f;
    if (!std::isfinite(scaled)) return v;  // too large to have five decimals anyway
    return static_cast<float>(RoundHalfEven(scaled) / 100000.0);
}

std::string GameUtils::toSecs(float time) {
    if (!std::isfinite(time)) time = 0;
    // The time becomes a whole count of tenths whose last digit is the decimal: 12.34 gives "123",
    // split into "12" and "3". A single digit leaves no head, hence the "0" put in front below.
    std::string s = Whole(RoundHalfEven(time * 10.0f));
    std::string head = s.substr(0, s.size() - 1);
    return (head.empty() ? "0" : head) + "." + s.back();
}

// ---- Scene

eng::SceneObject* GameUtils::find(eng::Transform& obj, std::string_view name, bool recursively) {
    // All direct children are compared before any is entered, so a direct child wins over a deeper
    // object of the same name under an earlier sibling. `obj` itself is not compared.
    for (eng::Transform* child : obj.Children())
        if (child->Owner().Name() == name) return &child->Owner();
    if (!recursively) return nullptr;
    for (eng::Transform* child : obj.Children())
        if (eng::SceneObject* found = find(*child, name, true)) return found;
    return nullptr;
}

eng::SceneObject* GameUtils::find(eng::SceneObject& obj, std::string_view name, bool recursively) {
    return find(obj.GetTransform(), name, recursively);
}

std::filesystem::path GameUtils::ContentDirectory() {
    const char* dir = std::getenv("BT_CONTENT_DIR");
    return dir && *dir ? std::filesystem::path(dir) : std::filesystem::path("content");
}

std::string GameUtils::platformPath() {
    return ContentDirectory().string() + "/";
}

std::string GameUtils::getOSPlatform() {
    return "android";
}

// ---- Formatting

std::string GameUtils::IntTo2Digits(int i) {
    // Appended rather than "0" + text: GCC 12 warns falsely (-Wrestrict) on the insert that makes.
    std::string out(i >= 0 && i <= 9 ? "0" : "");
    out += std::to_string(i);
    return out;
}

std::string GameUtils::twoDecimals(float value) {
    return FormatFixed(value, 2, false);
}

std::string GameUtils::formatThousands(double value, bool showDecimals) {
    return FormatFixed(value, showDecimals ? 2 : 0, true);
}

std::string GameUtils::memoryFormat(double amount) {
    constexpr double kKB = 1024, kMB = kKB * 1024, kGB = kMB * 1024, kTB = kGB * 1024;
    // Largest unit first, so the first match decides. The unit is chosen before rounding: 1048575
    // is still below 1 MB and reads "1024.00KB".
    if (amount >= kTB) return FormatFixed(amount / kTB, 2, false) + "TB";
    if (amount >= kGB) return FormatFixed(amount / kGB, 2, false) + "GB";
    if (amount >= kMB) return FormatFixed(amount / kMB, 2, false) + "MB";
    if (amount >= kKB) return FormatFixed(amount / kKB, 2, false) + "KB";
    // NaN and negative amounts fail every comparison above and land here. Truncating first keeps
    // 1023.9 at "1023B", as Whole would round it up.
    return Whole(std::isfinite(amount) ? std::trunc(amount) : 0) + "B";
}

std::string GameUtils::getDebugBotColour(uint8_t index) {
    static constexpr const char* kNames[] = {"gray", "green", "blue", "purple", "orange", "red", "pink"};
    // An index past the list keeps its number and only loses its own colour: 7 gives a black
    // "BOT[7]".
    const char* name = index < std::size(kNames) ? kNames[index] : "black";
    return std::string("<color=") + name + ">BOT[" + std::to_string(index) + "]</color>:";
}

bool GameUtils::isNumericAccountId(std::string_view id) {
    uint64_t n = 0;
    // The unsigned type makes a minus sign or a value beyond 64 bits fail the parse; the second
    // test turns away "0" and "000".
    return ParseNumber(id, n) && n != 0;
}

int GameUtils::ParseInt(std::string_view str, int defaultValue) {
    int32_t n = 0;
    // A number outside 32 bits, such as "2147483648", also gives the default.
    return ParseNumber(str, n) ? n : defaultValue;
}

// ---- Colour

eng::Rgba GameUtils::LerpColor(const eng::Rgba& colorSrc, const eng::Rgba& colorDst, float time) {
    return eng::Rgba::Lerp(colorSrc, colorDst, time);
}

eng::Rgba GameUtils::HexToColor(uint32_t hex) {
    // Dividing by 255 maps 0xFF to exactly 1: 0xFF800040 gives red 1, green about 0.502, blue 0
    // and alpha about 0.251.
    return {float((hex >> 24) & 0xFF) / 255.0f, float((hex >> 16) & 0xFF) / 255.0f,
            float((hex >> 8) & 0xFF) / 255.0f, float(hex & 0xFF) / 255.0f};
}

// ---- Bytes

void GameUtils::addToMemoryStream(std::vector<uint8_t>& ms, std::span<const uint8_t> data) {
    // `data` must not view the storage of `ms` itself, because the insert may move that storage
    // while reading.
    ms.insert(ms.end(), data.begin(), data.end());
}

void GameUtils::stopAndResetAnimation(eng::SceneObject& obj) {
    for (eng::Animator* a : obj.GetComponents<eng::Animator>()) {
        std::string state = a->CurrentStateName().empty() ? a->DefaultState() : a->CurrentStateName();
        // Rewind and sample: playing from 0 sets the first pose at once.
        if (!state.empty()) a->Play(state, 0);
        // Stopping comes last so that the first pose is already set; an animator with no state
        // name is just stopped.
        a->Stop();
    }
}

void GameUtils::stopAndResetAnimation(eng::Transform& obj) {
    stopAndResetAnimation(obj.Owner());
}

}  // namespace Korvo::Utils
