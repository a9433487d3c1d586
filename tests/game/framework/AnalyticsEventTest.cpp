/*
 * Checks the typed parameter map that an analytics event carries and the JSON line written from
 * it. Events are built directly or through a small subclass that exposes the protected set and get
 * operations, and are then inspected through the map that GetParameters returns. A kind such as
 * OldScore fixes both the key and the one C++ type accepted for it, so the table of cases pairs
 * kinds with right and wrong types. The last test parses the provider's output again instead of
 * comparing text, so the order of the JSON keys does not matter.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "game/framework/HighScoreEvent.h"
#include "game/framework/JsonLinesAnalyticsProvider.h"

namespace {

using namespace Korvo::Analytics;
using P = EventParameters;

// Opens the protected parameter operations to the tests.
class ProbeEvent final : public InstantEvent {
public:
    ProbeEvent() : InstantEvent("probe") {}
    using BaseEvent::GetParameter;
    using BaseEvent::SetParameter;
};

TEST(HighScoreEvent, CarriesTheScoresAndTheFourSampleParameters) {
    HighScoreEvent e(5, 9);
    EXPECT_EQ(e.EventName(), "high_score");
    const ParameterMap& p = e.GetParameters();
    // Checking the size as well as the keys catches an extra parameter. It is an ASSERT because
    // at() below throws on a missing key.
    ASSERT_EQ(p.size(), 6u);
    EXPECT_EQ(p.at("old_score"), ParameterValue(int32_t{5}));
    EXPECT_EQ(p.at("new_score"), ParameterValue(int32_t{9}));
    EXPECT_EQ(p.at("test_long"), ParameterValue(int64_t{111}));
    EXPECT_EQ(p.at("test_float"), ParameterValue(0.1f));
    EXPECT_EQ(p.at("test_double"), ParameterValue(0.2));
    EXPECT_EQ(p.at("test_string"), ParameterValue(std::string("hello")));
}

TEST(BaseEvent, GetParametersIsTheLiveMap) {
    HighScoreEvent e(1, 2);
    // Erasing through the returned reference must be visible in the next call. If GetParameters
    // returned a copy, the size would still be 6.
    e.GetParameters().erase("test_string");
    EXPECT_EQ(e.GetParameters().size(), 5u);
}

struct SetCase {
    const char* what;
    // The kind is a template argument and cannot be stored as table data, so each row wraps its
    // own call in a function.
    std::function<void(ProbeEvent&)> set;
    const char* key;  // the key expected afterwards, or null when the value is refused
};

TEST(BaseEvent, SetParameterStoresOnlyTheKindsExactType) {
    const SetCase cases[] = {
        {"int32 score", [](ProbeEvent& e) { e.SetParameter<P::OldScore>(int32_t{3}); }, "old_score"},
        {"int64 score", [](ProbeEvent& e) { e.SetParameter<P::OldScore>(int64_t{3}); }, nullptr},
        {"int64 long", [](ProbeEvent& e) { e.SetParameter<P::TestLong>(int64_t{3}); }, "test_long"},
        {"long long long", [](ProbeEvent& e) { e.SetParameter<P::TestLong>(3LL); }, "test_long"},
        {"int32 long", [](ProbeEvent& e) { e.SetParameter<P::TestLong>(int32_t{3}); }, nullptr},
        {"float float", [](ProbeEvent& e) { e.SetParameter<P::TestFloat>(0.5f); }, "test_float"},
        {"double float", [](ProbeEvent& e) { e.SetParameter<P::TestFloat>(0.5); }, nullptr},
        {"float double", [](ProbeEvent& e) { e.SetParameter<P::TestDouble>(0.5f); }, nullptr},
        {"text string", [](ProbeEvent& e) { e.SetParameter<P::TestString>("x"); }, "test_string"},
        {"int string", [](ProbeEvent& e) { e.SetParameter<P::TestString>(int32_t{1}); }, nullptr},
        {"bool score", [](ProbeEvent& e) { e.SetParameter<P::NewScore>(true); }, nullptr},
        {"short score", [](ProbeEvent& e) { e.SetParameter<P::NewScore>(short{1}); }, nullptr},
        {"unsigned score", [](ProbeEvent& e) { e.SetParameter<P::NewScore>(1u); }, nullptr},
        {"no value",
         [](ProbeEvent& e) {
             // A default-constructed ParameterValue holds nothing. It is refused like a wrong
             // type, so no empty entry appears under new_score.
             static const ParameterValue none;
             e.SetParameter<P::NewScore>(none);
         },
         nullptr},
        {"variant of the wrong type", [](ProbeEvent& e) { e.SetParameter<P::NewScore>(ParameterValue(2.0)); },
         nullptr},
    };
    for (const SetCase& c : cases) {
        // Names the row in a failure message, since the rows share the same expectations.
        SCOPED_TRACE(c.what);
        // A fresh event per row, so a size of 1 or an empty map is the result of that row's call
        // alone.
        ProbeEvent e;
        c.set(e);
        if (c.key) {
            EXPECT_EQ(e.GetParameters().size(), 1u);
            EXPECT_TRUE(e.GetParameters().contains(c.key));
        } else {
            EXPECT_TRUE(e.GetParameters().empty());
        }
    }
}

TEST(BaseEvent, SettingAKindAgainReplacesItsValueAndARefusalKeepsIt) {
    ProbeEvent e;
    e.SetParameter<P::OldScore>(int32_t{4});
    e.SetParameter<P::OldScore>(int32_t{7});
    // The int64_t is refused, so the 7 stored just before survives. The second set reused the key,
    // which is why the size is 1 and not 2.
    e.SetParameter<P::OldScore>(int64_t{99});
    ASSERT_EQ(e.GetParameters().size(), 1u);
    // The extra parentheses are needed: the comma between the template arguments would otherwise
    // split the macro's arguments.
    EXPECT_EQ((e.GetParameter<P::OldScore, int32_t>()), 7);
}

TEST(BaseEvent, GetParameterGivesTheDefaultForAWrongTypeOrAMissingValue) {
    ProbeEvent e;
    EXPECT_EQ((e.GetParameter<P::OldScore, int32_t>()), 0);  // not set yet
    EXPECT_EQ((e.GetParameter<P::TestString, std::string>()), "");
    e.SetParameter<P::OldScore>(int32_t{7});
    e.SetParameter<P::TestDouble>(0.25);
    e.SetParameter<P::TestString>(std::string("hi"));
    // The stored int32_t 7 would fit an int64_t, but reading does not convert: another type than
    // the stored one gives that type's zero.
    EXPECT_EQ((e.GetParameter<P::OldScore, int64_t>()), 0);
    // 0.25 is exact in a float as well, so the 0.0f comes from the type mismatch and not from lost
    // precision.
    EXPECT_EQ((e.GetParameter<P::TestDouble, float>()), 0.0f);
    EXPECT_EQ((e.GetParameter<P::TestDouble, double>()), 0.25);
    EXPECT_EQ((e.GetParameter<P::TestString, std::string>()), "hi");
    // An entry holding no value reads as the default too.
    e.GetParameters()["old_score"] = ParameterValue{};
    EXPECT_EQ((e.GetParameter<P::OldScore, int32_t>()), 0);
}

TEST(ParameterTypePool, HandsOutOneSharedInstancePerKind) {
    P::OldScore& a = ParameterTypePool::CreateParameter<P::OldScore>();
    P::OldScore& b = ParameterTypePool::CreateParameter<P::OldScore>();
    EXPECT_EQ(&a, &b);
    // The two kinds are different types whose pointers cannot be compared directly, hence the
    // casts to void*.
    EXPECT_NE(static_cast<void*>(&ParameterTypePool::CreateParameter<P::NewScore>()), static_cast<void*>(&a));
}

TEST(EventParameters, KindsHaveTheirKeysAndValueTypes) {
    // The three arrays are matched by index, so a new kind needs an entry at the same position in
    // each, and the loop bound raised.
    const P::BaseParameter* kinds[] = {
        &ParameterTypePool::CreateParameter<P::OldScore>(),
        &ParameterTypePool::CreateParameter<P::NewScore>(),
        &ParameterTypePool::CreateParameter<P::TestLong>(),
        &ParameterTypePool::CreateParameter<P::TestFloat>(),
        &ParameterTypePool::CreateParameter<P::TestDouble>(),
        &ParameterTypePool::CreateParameter<P::TestString>(),
    };
    const char* keys[] = {"old_score", "new_score", "test_long", "test_float", "test_double", "test_string"};
    // A type_info cannot be copied, so the table keeps pointers and the loop compares the objects
    // they point to.
    const std::type_info* types[] = {&typeid(int32_t), &typeid(int32_t), &typeid(int64_t),
                                     &typeid(float),   &typeid(double),  &typeid(std::string)};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(kinds[i]->GetParameterName(), keys[i]);
        EXPECT_EQ(kinds[i]->GetParameterType(), *types[i]);
    }
}

TEST(JsonLinesAnalyticsProvider, WritesNameAndTypedParameters) {
    // parse throws on malformed text, so this step also proves that the line is one complete JSON
    // value.
    nlohmann::json j = nlohmann::json::parse(JsonLinesAnalyticsProvider::ToJsonLine(HighScoreEvent(5, 9)));
    EXPECT_EQ(j["event"], "high_score");
    const auto& p = j["params"];
    EXPECT_EQ(p.size(), 6u);
    EXPECT_EQ(p["old_score"], 5);
    EXPECT_EQ(p["new_score"], 9);
    EXPECT_EQ(p["test_long"], 111);
    EXPECT_EQ(p["test_float"].get<double>(), 0.1);  // shortest form of the float, not 0.10000000149
    EXPECT_EQ(p["test_double"].get<double>(), 0.2);
    EXPECT_EQ(p["test_string"], "hello");
}

}  // namespace
