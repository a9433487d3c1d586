/*
 * Drives the form sender against a loopback HTTP server and reads back what arrived, and does the
 * same for the loader of its configuration file. A test creates the form in a world, calls Send,
 * then steps frames until the expected log line or state appears, since a post finishes during
 * later frames and not inside Send. Success and failure are seen through the captured log, while
 * the server's recorded requests show the exact fields. Cases that must send nothing check that
 * the world has no HTTP client at all.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "game/utils/FormConfig.h"
#include "game/utils/SendToGoogle.h"
#include "tests/engine/net/LoopbackHttpServer.h"

namespace {

using bt_test::DecodeForm;
using bt_test::LoopbackHttpServer;
using Korvo::Utils::Entry;
using Korvo::Utils::SendToGoogle;
using Pairs = std::vector<std::pair<std::string, std::string>>;

constexpr float kFrame = 1.0f / 60;
constexpr const char* kComplete = "Form upload complete!";

std::vector<Entry> FiveEntries() {
    return {{"mail", "entry.101"},
            {"newsletter", "entry.102"},
            {"day", "entry.103"},
            {"month", "entry.104"},
            {"year", "entry.105"}};
}

class SendToGoogleTest : public ::testing::Test {
protected:
    // The world owns the object and its component, so the returned reference is good only until
    // the form's object is destroyed.
    SendToGoogle& MakeForm(std::vector<Entry> entries, std::string formId, std::string base) {
        auto& obj = world.CreateObject("form");
        return obj.AddComponent<SendToGoogle>(std::move(entries), std::move(formId), std::move(base));
    }
    // Steps fixed frames until `done` holds; curl's own wait paces the loop.
    bool StepUntil(const std::function<bool()>& done, int frameCap = 3000) {
        for (int i = 0; i < frameCap; ++i) {
            if (done()) return true;
            world.Step(kFrame);
            // Looked up anew on each pass, because the client may not exist until something has
            // been sent.
            if (auto* http = world.FindSystem<eng::HttpClient>()) http->WaitForActivity(5);
        }
        return done();
    }
    // Counts lines of every level. A test whose Send logs a warning at once can't wait with this,
    // as it would return before the post is done.
    bool StepUntilLogged(size_t lines) {
        return StepUntil([&] { return cap.Lines().size() >= lines; });
    }

    // Declared before the world, so it is destroyed after it and still captures what the world
    // logs while being torn down.
    eng::LogCapture cap;
    eng::World world;
};

TEST_F(SendToGoogleTest, AddressAndFieldsAreBuiltAtCreation) {
    auto& form = MakeForm(FiveEntries(), "FORM123", "https://forms.invalid/base/");
    EXPECT_EQ(form.FinalURL(), "https://forms.invalid/base/FORM123/formResponse");
    EXPECT_EQ(form.Fields(),
              (std::vector<std::string>{"entry.101", "entry.102", "entry.103", "entry.104", "entry.105"}));
}

TEST_F(SendToGoogleTest, SignUpReachesTheServerFieldForField) {
    LoopbackHttpServer server;
    auto& form = MakeForm(FiveEntries(), "abc", server.BaseUrl() + "/forms/");
    // The values hold the characters that form encoding must escape. Left raw, the third would end
    // at "&" and add a second entry.105 field with the value 1900. The fourth holds multi-byte
    // UTF-8, which has to come back byte for byte.
    form.Send("ann&bob=x@example.org", "yes please", "1=1&entry.105=1900", "\xC3\xA9t\xC3\xA9 \xE2\x9C\x93",
              "1985");
    ASSERT_TRUE(StepUntilLogged(1));
    EXPECT_EQ(cap.Count(eng::LogLevel::Info, kComplete), 1);
    EXPECT_EQ(cap.Count(eng::LogLevel::Error), 0);

    auto got = server.Requests();
    // An assertion that stops the test, because the lines below index the first request.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].method, "POST");
    EXPECT_EQ(got[0].target, "/forms/abc/formResponse");
    EXPECT_EQ(got[0].contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(DecodeForm(got[0].body), (Pairs{{"entry.101", "ann&bob=x@example.org"},
                                              {"entry.102", "yes please"},
                                              {"entry.103", "1=1&entry.105=1900"},
                                              {"entry.104", "\xC3\xA9t\xC3\xA9 \xE2\x9C\x93"},
                                              {"entry.105", "1985"}}));
}

TEST_F(SendToGoogleTest, ErrorStatusLogsTheErrorAndNotCompletion) {
    LoopbackHttpServer server(404, "Not Found");
    auto& form = MakeForm(FiveEntries(), "abc", server.BaseUrl() + "/forms/");
    form.Send("a@b.c", "", "", "", "");
    ASSERT_TRUE(StepUntilLogged(1));
    EXPECT_EQ(cap.Count(eng::LogLevel::Error, "HTTP/1.1 404 Not Found"), 1);
    EXPECT_EQ(cap.Count(eng::LogLevel::Info, kComplete), 0);
    // The count of one also shows that a refused post has not been repeated by this point.
    EXPECT_EQ(server.RequestCount(), 1u);
}

TEST_F(SendToGoogleTest, FiveEmptyValuesSendNothing) {
    LoopbackHttpServer server;
    auto& form = MakeForm(FiveEntries(), "abc", server.BaseUrl() + "/forms/");
    EXPECT_FALSE(form.Send("", "", "", "", ""));
    // FindSystem gives null while no client exists, so this proves that nothing was even queued.
    // The ten frames that follow rule out a post that starts late.
    EXPECT_EQ(world.FindSystem<eng::HttpClient>(), nullptr);
    for (int i = 0; i < 10; ++i) world.Step(kFrame);
    EXPECT_EQ(world.FindSystem<eng::HttpClient>(), nullptr);
    EXPECT_TRUE(cap.Lines().empty());
}

TEST_F(SendToGoogleTest, OnlyAYearSendsFourEmptyFieldsAndTheYear) {
    LoopbackHttpServer server;
    auto& form = MakeForm(FiveEntries(), "abc", server.BaseUrl() + "/forms/");
    // One filled value is enough to send. The four blanks still travel as empty fields, so the
    // server sees five pairs and not one.
    EXPECT_TRUE(form.Send("", "", "", "", "1985"));
    ASSERT_TRUE(StepUntilLogged(1));
    ASSERT_EQ(server.RequestCount(), 1u);
    EXPECT_EQ(DecodeForm(server.Requests()[0].body), (Pairs{{"entry.101", ""},
                                                            {"entry.102", ""},
                                                            {"entry.103", ""},
                                                            {"entry.104", ""},
                                                            {"entry.105", "1985"}}));
}

TEST_F(SendToGoogleTest, EmptyFormIdPostsToTheBaseFollowedByFormResponse) {
    LoopbackHttpServer server;
    auto& form = MakeForm(FiveEntries(), "", server.BaseUrl() + "/forms/");
    // The base ends in a slash and another follows the form id, so an empty id leaves two slashes
    // in a row, and the request must keep both.
    EXPECT_EQ(form.FinalURL(), server.BaseUrl() + "/forms//formResponse");
    form.Send("", "", "", "", "2000");
    ASSERT_TRUE(StepUntilLogged(1));
    ASSERT_EQ(server.RequestCount(), 1u);
    EXPECT_EQ(server.Requests()[0].target, "/forms//formResponse");
    EXPECT_EQ(cap.Count(eng::LogLevel::Info, kComplete), 1);
}

TEST_F(SendToGoogleTest, ReportFillsTheFirstThreeEntriesOnly) {
    LoopbackHttpServer server;
    auto& form = MakeForm(FiveEntries(), "r", server.BaseUrl() + "/");
    // The call with three values posts three pairs: entry.104 and entry.105 are absent, not blank
    // as they would be after a call with five values. The quotes and JSON braces must survive the
    // encoding.
    form.Send("Crash", "It broke, then it \"worked\"", R"({"level":3,"tags":["a","b"],"ok":true})");
    ASSERT_TRUE(StepUntilLogged(1));
    ASSERT_EQ(server.RequestCount(), 1u);
    EXPECT_EQ(DecodeForm(server.Requests()[0].body),
              (Pairs{{"entry.101", "Crash"},
                     {"entry.102", "It broke, then it \"worked\""},
                     {"entry.103", R"({"level":3,"tags":["a","b"],"ok":true})"}}));
}

TEST_F(SendToGoogleTest, ValuesWithoutAnEntryAreReportedAndDropped) {
    LoopbackHttpServer server;
    auto& form = MakeForm({{"a", "f.1"}, {"b", "f.2"}}, "x", server.BaseUrl() + "/");
    form.Send("one", "two", "three", "four", "five");
    // Five values against two entries leave three over. The warning is there before any frame has
    // run, so the wait below looks for the completion line instead of the first line.
    EXPECT_EQ(cap.Count(eng::LogLevel::Warning, "3 value(s) have no form entry"), 1);
    ASSERT_TRUE(StepUntil([&] { return cap.Count(eng::LogLevel::Info, kComplete) == 1; }));
    EXPECT_EQ(DecodeForm(server.Requests().at(0).body), (Pairs{{"f.1", "one"}, {"f.2", "two"}}));
}

TEST_F(SendToGoogleTest, SeveralSendsRunAtOnce) {
    LoopbackHttpServer server;
    auto& form = MakeForm(FiveEntries(), "abc", server.BaseUrl() + "/forms/");
    form.Send("first@example.org", "", "", "", "");
    form.Send("second@example.org", "", "", "", "");
    form.Send("t", "d", "{}");
    // Checked before the first step: all three posts are pending together, so a later Send neither
    // replaces nor waits for an earlier one.
    EXPECT_EQ(world.System<eng::HttpClient>().PendingCount(), 3u);
    ASSERT_TRUE(StepUntil([&] { return cap.Count(eng::LogLevel::Info, kComplete) == 3; }));
    EXPECT_EQ(server.RequestCount(), 3u);
}

TEST_F(SendToGoogleTest, UnreachableServerLogsTheTransportError) {
    bt_test::RefusingPort refusing;
    auto& form = MakeForm(FiveEntries(), "abc", refusing.BaseUrl() + "/");
    form.Send("a", "b", "c");
    // With no server to answer, the failure arrives as a single error line, so waiting for one
    // line is enough.
    ASSERT_TRUE(StepUntilLogged(1));
    EXPECT_EQ(cap.Count(eng::LogLevel::Error), 1);
    EXPECT_EQ(cap.Count(eng::LogLevel::Info, kComplete), 0);
}

TEST_F(SendToGoogleTest, WithoutAConfiguredAddressNothingIsSent) {
    // An empty base address makes Send return false and log an error at once, without creating a
    // client.
    auto& form = MakeForm(FiveEntries(), "abc", "");
    EXPECT_FALSE(form.Send("a@b.c", "YEAH", "1", "2", "3"));
    EXPECT_EQ(cap.Count(eng::LogLevel::Error, "no form address is configured"), 1);
    EXPECT_EQ(world.FindSystem<eng::HttpClient>(), nullptr);
}

TEST_F(SendToGoogleTest, TestRoutineSendsTheFixedRecordAfterOneSecond) {
    LoopbackHttpServer server;
    auto& form = MakeForm(FiveEntries(), "abc", server.BaseUrl() + "/forms/");
    form.StartTask(form.TestSend());
    // 55 frames are about 0.92 seconds, a little short of the one-second wait, so no client may
    // exist yet. The margin keeps rounding in the summed frame times from mattering.
    for (int i = 0; i < 55; ++i) world.Step(kFrame);
    EXPECT_EQ(world.FindSystem<eng::HttpClient>(), nullptr);
    ASSERT_TRUE(StepUntilLogged(1));
    EXPECT_EQ(cap.Count(eng::LogLevel::Info, kComplete), 1);
    auto fields = DecodeForm(server.Requests().at(0).body);
    ASSERT_EQ(fields.size(), 5u);
    // The first field is only required to hold something; the other four have fixed values.
    EXPECT_FALSE(fields[0].second.empty());
    EXPECT_EQ(fields[1].second, "YEAH");
    EXPECT_EQ(fields[2].second, "13");
    EXPECT_EQ(fields[3].second, "06");
    EXPECT_EQ(fields[4].second, "1985");
}

TEST_F(SendToGoogleTest, DestroyedFormDropsItsPendingPostQuietly) {
    LoopbackHttpServer server;
    auto& form = MakeForm(FiveEntries(), "abc", server.BaseUrl() + "/forms/");
    form.Send("a", "b", "c");
    // The owner goes before any frame has run, so the post is still pending. Its count must
    // nevertheless drop to zero, and the five extra frames give a late completion line the chance
    // to show up.
    world.Destroy(form.Owner());
    auto& http = world.System<eng::HttpClient>();
    ASSERT_TRUE(StepUntil([&] { return http.PendingCount() == 0; }));
    for (int i = 0; i < 5; ++i) world.Step(kFrame);
    EXPECT_EQ(cap.Count(eng::LogLevel::Info, kComplete), 0);
}

// Gives a test its own configuration file. The process id and the test name are both in the file
// name, so tests running at the same time don't overwrite each other's file.
class FormConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        _file = std::filesystem::temp_directory_path() /
                ("bt_form_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json");
    }
    void TearDown() override { std::filesystem::remove(_file); }
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the loader opens it. Earlier content is replaced.
    void Write(const std::string& text) { std::ofstream(_file, std::ios::binary) << text; }
    std::filesystem::path _file;
    eng::LogCapture cap;
};

TEST_F(FormConfigTest, ReadsTheTwoFields) {
    // The extra queueSpeed key must be passed over without a warning, as the file may hold other
    // settings.
    Write(R"({"queueSpeed": 1.5, "formBaseUrl": "http://127.0.0.1:9/f/", "formId": "XYZ"})");
    Korvo::Utils::FormConfig config = Korvo::Utils::LoadFormConfig(_file);
    EXPECT_EQ(config.baseURL, "http://127.0.0.1:9/f/");
    EXPECT_EQ(config.formId, "XYZ");
    EXPECT_TRUE(cap.Lines().empty());

    eng::World world;
    auto& form = world.CreateObject("form").AddComponent<SendToGoogle>(FiveEntries(), config);
    EXPECT_EQ(form.FinalURL(), "http://127.0.0.1:9/f/XYZ/formResponse");
}

TEST_F(FormConfigTest, MissingOrDamagedConfigLeavesPostsOff) {
    // Nothing has been written yet, so this call meets a missing file. The log is shared by all
    // three steps, which is why each one looks for a different text.
    Korvo::Utils::FormConfig missing = Korvo::Utils::LoadFormConfig(_file);
    EXPECT_TRUE(missing.baseURL.empty());
    EXPECT_EQ(cap.Count(eng::LogLevel::Warning, "cannot read"), 1);

    Write("{\"formBaseUrl\": ");
    EXPECT_TRUE(Korvo::Utils::LoadFormConfig(_file).baseURL.empty());
    EXPECT_EQ(cap.Count(eng::LogLevel::Warning, "not a JSON object"), 1);

    // Valid JSON with a number where text is needed: the value is dropped with a warning that
    // names the field, and the absent formId gets its own.
    Write(R"({"formBaseUrl": 42})");
    Korvo::Utils::FormConfig wrong = Korvo::Utils::LoadFormConfig(_file);
    EXPECT_TRUE(wrong.baseURL.empty());
    EXPECT_EQ(cap.Count(eng::LogLevel::Warning, "\"formBaseUrl\""), 1);
    EXPECT_EQ(cap.Count(eng::LogLevel::Warning, "has no \"formId\""), 1);
}

}  // namespace
