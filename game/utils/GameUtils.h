// GameUtils: the game's small static routines: number and time formatting, colour conversion,
// text files, MD5 digests, a URL query parser, a key-value text serialisation (lines "name=value")
// and scene-object search. Nothing here keeps state; failures come back as results (none, false)
// with a log line where it helps, never as exceptions.
//
// Formatting is culture-invariant: "." before decimals, "," between thousands.
#pragma once

#include <charconv>
#include <chrono>
#include <concepts>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/math/Quat.h"
#include "engine/math/Rgba.h"
#include "engine/math/Vec3.h"
#include "game/utils/FrameRateMeter.h"
#include "game/utils/NameValueCollection.h"
#include "game/utils/ProfileTimer.h"

namespace Korvo::Utils {

// A point in time, UTC, to the microsecond.
using DateTime = std::chrono::sys_time<std::chrono::microseconds>;

namespace detail {
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class E, class A>
struct IsVector<std::vector<E, A>> : std::true_type {};
}  // namespace detail

class GameUtils {
public:
    GameUtils() = delete;

    // The frame-rate meter, reached as GameUtils::FPS.
    using FPS = FrameRateMeter;
    static void startProfileTimer() { ProfileTimer::startProfileTimer(); }
    static void catchProfileTime(std::string_view description) {
        ProfileTimer::catchProfileTime(description);
    }

    static constexpr eng::Rgba DisabledGreyColor{144 / 255.0f, 144 / 255.0f, 144 / 255.0f, 1.0f};

    // ---- Time

    // 1970-01-01 00:00:00 UTC plus the given seconds; non-finite input gives the epoch, and the
    // result is kept within the years 1 to 9999.
    static DateTime UnixTimeStampToDateTime(double unixTimeStamp);
    // Whole seconds (rounded down) from 1970-01-01 00:00:00 UTC to `date`.
    static double DateTimeToUnixTimeStamp(DateTime date);
    // "1D 2H 3M 4S" / "2H 3M 4S" with letters, "26°3'4\"" without.
    static std::string secondsToTime(double seconds, bool useLetters);
    // Rounded to five decimals, halves to even (the name is historical).
    static float roundToCentiseconds(float v);
    // Tenths of a second as text: 12.34 → "12.3", -0.5 → "-.5".
    static std::string toSecs(float time);

    // ---- Scene

    // The first T on a root object of the active scene (roots in order, children not searched).
    template <class T>
    static T* getComponentFromRoot() {
        if (!eng::World::HasCurrent()) return nullptr;
        eng::World& world = eng::World::Current();
        for (eng::SceneObject* root : world.Roots(world.ActiveScene()))
            if (T* t = root->GetComponent<T>()) return t;
        return nullptr;
    }
    // The descendant named `name`: the direct children in order first, then (when `recursively`)
    // the same search inside each child in order. Null when there is none.
    // Every animator on the object shows the first pose of its state (current, else default)
    // and stands still.
    static void stopAndResetAnimation(eng::SceneObject& obj);
    static void stopAndResetAnimation(eng::Transform& obj);
    static eng::SceneObject* find(eng::SceneObject& obj, std::string_view name, bool recursively);
    static eng::SceneObject* find(eng::Transform& obj, std::string_view name, bool recursively);

    // The content folder (BT_CONTENT_DIR, else "content") followed by "/".
    static std::string platformPath();
    static std::string getOSPlatform();

    // ---- Formatting

    // "07" for 7, "10" for 10; negative numbers are not padded.
    static std::string IntTo2Digits(int i);
    // Two decimals, halves away from zero: 2.5f → "2.50".
    static std::string twoDecimals(float value);
    // Group separators, with two decimals when `showDecimals`: "1,234,567.89" / "1,234,568".
    static std::string formatThousands(double value, bool showDecimals);
    template <std::integral I>
    static std::string formatThousands(I value, bool showDecimals) {
        return formatThousands(static_cast<double>(value), showDecimals);
    }
    // "1.50KB", "1000B"; binary units up to TB.
    static std::string memoryFormat(double amount);
    // "<color=green>BOT[1]</color>:"
    static std::string getDebugBotColour(uint8_t index);
    // True when `id` is an unsigned 64-bit decimal number other than 0.
    static bool isNumericAccountId(std::string_view id);
    // A decimal 32-bit integer (surrounding blanks and a sign allowed), else `defaultValue`.
    static int ParseInt(std::string_view str, int defaultValue);
    // Replaces every "\uXXXX" by its character (UTF-8; surrogate pairs combine). A sequence of four
    // letters or digits that are not all hexadecimal fails the call: none, with an error logged.
    static std::optional<std::string> decodeEncodedNonAsciiCharacters(std::string_view value);

    // ---- Colour

    static eng::Rgba LerpColor(const eng::Rgba& colorSrc, const eng::Rgba& colorDst, float time);
    // 0xRRGGBBAA.
    static eng::Rgba HexToColor(uint32_t hex);

    // ---- Bytes and lists

    static void addToMemoryStream(std::vector<uint8_t>& ms, std::span<const uint8_t> data);
    template <class T>
    static void bulkList(const std::vector<T>& source, std::vector<T>& dest) {
        if (&source == &dest) return;
        dest.clear();
        dest.insert(dest.end(), source.begin(), source.end());
    }

    // ---- Text files (UTF-8)

    // Deletes the file: true if it existed and is gone.
    static bool RemoveTextFile(const std::filesystem::path& fileName);
    // The lines of a UTF-8 text without their line ends (a byte-order mark is skipped, malformed
    // bytes read as U+FFFD). With `fromResourcesFolder`, `fileName` names a text in the content
    // folder (its extension may be left out). None when the file is missing or unreadable.
    static std::optional<std::vector<std::string>> LoadTextFile(const std::string& fileName,
                                                                bool fromResourcesFolder);
    // Writes each line followed by "\n", appending or replacing. False on any failure.
    static bool SaveTextFile(const std::filesystem::path& fileName, const std::vector<std::string>& lines,
                             bool append);

    // ---- MD5 (RFC 1321), as 32 lower-case hexadecimal digits; "" if the digest is unavailable

    // Of the ASCII bytes of `str`: each character outside ASCII counts as "?".
    static std::string GetMD5Hash(std::string_view str);
    static std::string GetMD5Hash(std::span<const uint8_t> bytes);
    // Of the UTF-8 bytes of k1, str and k2 joined in that order.
    static std::string GetMD5Hash(std::string_view str, std::string_view k1, std::string_view k2);

    // ---- URL query

    // "page?a=1&b=&c&d=2=3" → a: "1", b: "", c: "", d: "". No percent-decoding.
    static NameValueCollection parseKeyValueURL(std::string_view url_vars);

    // ---- Key-value text serialisation
    //
    // Values: enumerations as their integers, Vec3 as "x|y|z", Quat as "x|y|z|w", bool as
    // "True"/"False", numbers in their shortest exact form, texts as they are; lists as their
    // items joined by ",". Absent values (empty optional, null text) are "".

    template <class T>
    static std::string getStringFromValue(const T& value) {
        using U = std::remove_cvref_t<T>;
        if constexpr (std::is_same_v<U, std::nullptr_t>) {
            return {};
        } else if constexpr (detail::IsOptional<U>::value) {
            return value ? getStringFromValue(*value) : std::string();
        } else if constexpr (std::is_pointer_v<U> &&
                             std::is_same_v<std::remove_cv_t<std::remove_pointer_t<U>>, char>) {
            return value ? std::string(value) : std::string();
        } else if constexpr (std::is_enum_v<U>) {
            return std::to_string(static_cast<std::underlying_type_t<U>>(value));
        } else if constexpr (std::is_same_v<U, eng::Vec3>) {
            return NumberText(value.x) + "|" + NumberText(value.y) + "|" + NumberText(value.z);
        } else if constexpr (std::is_same_v<U, eng::Quat>) {
            return NumberText(value.x) + "|" + NumberText(value.y) + "|" + NumberText(value.z) + "|" +
                   NumberText(value.w);
        } else if constexpr (std::is_same_v<U, bool>) {
            return value ? "True" : "False";
        } else if constexpr (std::is_arithmetic_v<U>) {
            return NumberText(value);
        } else if constexpr (std::is_convertible_v<const U&, std::string_view>) {
            return std::string(std::string_view(value));
        } else {
            static_assert(sizeof(U) == 0, "getStringFromValue: no text form for this type");
        }
    }

    // Items joined with ","; a comma goes before an item only when the text so far is not empty.
    template <class E>
    static std::string getStringFromList(const std::vector<E>& list) {
        std::string out;
        for (const E& item : list) {
            if (!out.empty()) out += ',';
            out += getStringFromValue(item);
        }
        return out;
    }

    // Appends "name=value" to `list` and returns it.
    template <class T>
    static std::string addToTextLines(std::vector<std::string>& list, std::string_view name, const T& value) {
        std::string line(name);
        line += '=';
        if constexpr (detail::IsVector<std::remove_cvref_t<T>>::value)
            line += getStringFromList(value);
        else
            line += getStringFromValue(value);
        list.push_back(line);
        return line;
    }

    // Parses `value` into `prop`. True on success; on failure, or when `value` is none, `prop`
    // becomes `defaultValue` and the result is false.
    template <class T>
    static bool loadValueFromString(T& prop, std::optional<std::string_view> value, const T& defaultValue) {
        if (value) {
            T parsed{};
            bool ok;
            if constexpr (detail::IsVector<T>::value) {
                ok = loadListFromString(parsed, *value);
            } else {
                parsed = prop;
                ok = loadGenericFromString(parsed, *value);
            }
            if (ok) {
                prop = std::move(parsed);
                return true;
            }
        }
        prop = defaultValue;
        return false;
    }

    // Parses one value of T's type into `prop`; `prop` changes only on success.
    template <class T>
    static bool loadGenericFromString(T& prop, std::string_view value) {
        if constexpr (std::is_enum_v<T>) {
            std::underlying_type_t<T> n{};
            if (!ParseNumber(value, n)) return false;
            prop = static_cast<T>(n);
            return true;
        } else if constexpr (std::is_same_v<T, eng::Vec3>) {
            float c[3];
            if (!ParseFloats(value, c, 3)) return false;
            prop = {c[0], c[1], c[2]};
            return true;
        } else if constexpr (std::is_same_v<T, eng::Quat>) {
            float c[4];
            if (!ParseFloats(value, c, 4)) return false;
            prop = {c[0], c[1], c[2], c[3]};
            return true;
        } else if constexpr (std::is_same_v<T, bool>) {
            return ParseBool(value, prop);
        } else if constexpr (std::is_arithmetic_v<T>) {
            return ParseNumber(value, prop);
        } else if constexpr (std::is_same_v<T, std::string>) {
            prop = std::string(value);
            return true;
        } else {
            static_assert(sizeof(T) == 0, "loadGenericFromString: no text form for this type");
        }
    }

    // Clears `list` and fills it from the ","-separated pieces of `value`; false at the first piece
    // that does not parse. An empty text is an empty list.
    template <class E>
    static bool loadListFromString(std::vector<E>& list, std::string_view value) {
        list.clear();
        if (value.empty()) return true;
        size_t start = 0;
        while (true) {
            size_t comma = value.find(',', start);
            std::string_view piece =
                value.substr(start, comma == std::string_view::npos ? value.npos : comma - start);
            E item{};
            if (!loadGenericFromString(item, piece)) return false;
            list.push_back(std::move(item));
            if (comma == std::string_view::npos) return true;
            start = comma + 1;
        }
    }

private:
    // The content folder: BT_CONTENT_DIR when set, else "content".
    static std::filesystem::path ContentDirectory();
    // Shortest text that reads back as the same number.
    static std::string NumberText(float v);
    static std::string NumberText(double v);
    template <std::integral I>
    static std::string NumberText(I v) {
        return std::to_string(v);
    }
    // Blanks around, one leading "+" allowed; the whole text must be the number.
    static bool ParseNumber(std::string_view text, float& out);
    static bool ParseNumber(std::string_view text, double& out);
    template <std::integral I>
    static bool ParseNumber(std::string_view text, I& out) {
        text = TrimNumber(text);
        I v{};
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return false;
        out = v;
        return true;
    }
    static bool ParseBool(std::string_view text, bool& out);
    static bool ParseFloats(std::string_view text, float* out, int count);
    static std::string_view TrimNumber(std::string_view text);
};

}  // namespace Korvo::Utils
