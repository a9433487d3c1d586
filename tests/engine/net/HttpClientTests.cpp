/*
 * Runs form posts through the HTTP client against local sockets and checks both what the server
 * received and what the caller gets back. A typical test builds a World, takes its HttpClient
 * system, posts, steps frames through StepUntil until the request is done and then takes the
 * result. Tests of waiting tasks use PostProbe instead, whose coroutine posts, waits and takes the
 * result itself. The peers are a server that answers, a bound port that refuses and a listening
 * port that stays silent.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/net/HttpClient.h"
#include "tests/engine/net/LoopbackHttpServer.h"

namespace {

using bt_test::DecodeForm;
using bt_test::LoopbackHttpServer;
using bt_test::RefusingPort;
using bt_test::SilentPort;
using Pairs = std::vector<std::pair<std::string, std::string>>;

constexpr float kFrame = 1.0f / 60;

// Steps fixed frames until `done` holds, letting curl's own wait pace the loop; false at the cap.
bool StepUntil(eng::World& world, const std::function<bool()>& done, int frameCap = 3000) {
    auto& http = world.System<eng::HttpClient>();
    // The condition is tested before each step, so one that already holds costs no frame; the test
    // after the loop counts what the last step achieved.
    for (int i = 0; i < frameCap; ++i) {
        if (done()) return true;
        world.Step(kFrame);
        http.WaitForActivity(5);
    }
    return done();
}

// Posts once from a task and keeps what came back.
class PostProbe : public eng::Component {
public:
    // Set url and fields before Begin, since the task reads them as soon as it starts.
    std::string url;
    std::vector<eng::FormField> fields;
    // Tests read the id right after Begin, so the task must run up to its first wait inside
    // StartTask.
    eng::HttpRequestId id = 0;
    bool resumed = false;
    eng::HttpResult result;

    void Begin() { StartTask(Run()); }

private:
    eng::Task Run() {
        auto& http = GetWorld().System<eng::HttpClient>();
        id = http.PostForm(url, fields);
        co_await http.Wait(id);
        // Set before the result is taken, but with no suspension between the two, so a test that
        // sees resumed also sees result.
        resumed = true;
        result = http.TakeResult(id);
    }
};

// Encoding works on bytes: the two UTF-8 bytes of an accented letter become two escapes. A space
// turns into a plus, so a real plus must be escaped, and the tilde is escaped too although many
// URL encoders leave it alone.
TEST(HttpClient, EncodesEveryNameAndValueAsAFormComponent) {
    struct Case {
        std::string text, encoded;
    } cases[] = {
        {"plain", "plain"},
        {"a b", "a+b"},
        {"a&b=c", "a%26b%3Dc"},
        {"x+y%z", "x%2By%25z"},
        {"*-._", "*-._"},
        {"~/?#", "%7E%2F%3F%23"},
        {"\xC3\xA9t\xC3\xA9", "%C3%A9t%C3%A9"},
        {"line\r\nnext", "line%0D%0Anext"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(eng::HttpClient::EncodeFormComponent(c.text), c.encoded) << c.text;
    // Separators inside a name or value are escaped while those between pairs stay bare, and an
    // empty value keeps its equals sign.
    EXPECT_EQ(eng::HttpClient::EncodeForm({{"a", "1"}, {"b&c", "d=e"}, {"f", ""}}), "a=1&b%26c=d%3De&f=");
    EXPECT_EQ(eng::HttpClient::EncodeForm({}), "");
}

TEST(HttpClient, ServerReceivesExactlyTheFieldsSent) {
    LoopbackHttpServer server;
    eng::World world;
    auto& http = world.System<eng::HttpClient>();
    // Values chosen to break a careless encoder: unescaped, entry.2 would arrive with an extra
    // entry.1 pair, and the outer and doubled spaces of entry.3 would show any trimming or
    // merging.
    std::vector<eng::FormField> fields = {{"entry.1", "tom & jerry"},
                                          {"entry.2", "a=b&entry.1=forged"},
                                          {"entry.3", "  spaced  out  "},
                                          {"entry.4",
                                           "Gr\xC3\xBC\xC3\x9F"
                                           "e \xE2\x9C\x93"},
                                          {"entry.5", ""}};
    eng::HttpRequestId id = http.PostForm(server.BaseUrl() + "/form/formResponse", fields);
    ASSERT_TRUE(StepUntil(world, [&] { return http.IsDone(id); }));
    eng::HttpResult r = http.TakeResult(id);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "reply 200");

    auto got = server.Requests();
    // Exactly one request, so nothing was posted twice; the assert also guards the got[0] reads
    // below.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].method, "POST");
    EXPECT_EQ(got[0].target, "/form/formResponse");
    EXPECT_EQ(got[0].contentType, "application/x-www-form-urlencoded");
    Pairs expected;
    for (const auto& f : fields) expected.emplace_back(f.name, f.value);
    // Comparing ordered pairs after decoding checks names, values and order, and keeps the empty
    // entry.5.
    EXPECT_EQ(DecodeForm(got[0].body), expected);
}

TEST(HttpClient, ErrorStatusIsAnErrorWithTheStatusLine) {
    LoopbackHttpServer server(404, "Not Found");
    eng::World world;
    auto& http = world.System<eng::HttpClient>();
    eng::HttpRequestId id = http.PostForm(server.BaseUrl() + "/missing", {{"a", "1"}});
    ASSERT_TRUE(StepUntil(world, [&] { return http.IsDone(id); }));
    // The exchange itself succeeds here, yet ok is false: the status alone makes it an error, and
    // the text is the first line the server sent.
    eng::HttpResult r = http.TakeResult(id);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, 404);
    EXPECT_EQ(r.error, "HTTP/1.1 404 Not Found");
}

// The certificate bundle is read off the game thread; a post made before it is ready waits
// for it and then runs the handshake like any other (here against a server that speaks no
// TLS, so the handshake fails with libcurl's text, on the first try and on later ones).
TEST(HttpClient, HttpsPostsWaitForTheCertificatesThenRunTheirHandshake) {
    LoopbackHttpServer server;
    // The base address has a colon after its scheme as well, so rfind picks the last one, which
    // stands before the port.
    const std::string url =
        "https://127.0.0.1:" + server.BaseUrl().substr(server.BaseUrl().rfind(':') + 1) + "/";
    for (int round = 0; round < 2; ++round) {
        eng::World world;
        auto& http = world.System<eng::HttpClient>();
        eng::HttpRequestId id = http.PostForm(url, {{"a", "1"}});
        ASSERT_TRUE(StepUntil(world, [&] { return http.IsDone(id); }));
        eng::HttpResult r = http.TakeResult(id);
        EXPECT_FALSE(r.ok);
        // A status of 0 means no HTTP reply arrived, unlike the 404 case above.
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.error.find("SSL"), std::string::npos) << r.error;
    }
}

TEST(HttpClient, RefusedConnectionIsAnErrorWithText) {
    // Keeping the port bound without listening stops another process from taking it and answering
    // during the test.
    RefusingPort refusing;
    eng::World world;
    auto& http = world.System<eng::HttpClient>();
    eng::HttpRequestId id =
        http.PostForm("http://127.0.0.1:" + std::to_string(refusing.port) + "/", {{"a", "1"}});
    ASSERT_TRUE(StepUntil(world, [&] { return http.IsDone(id); }));
    eng::HttpResult r = http.TakeResult(id);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.error.empty());
}

TEST(HttpClient, OnlyHttpAddressesArePosted) {
    eng::World world;
    auto& http = world.System<eng::HttpClient>();
    // This path exists on Unix systems, so a client that followed the file scheme would come back
    // with a body.
    eng::HttpRequestId id = http.PostForm("file:///etc/passwd", {{"a", "1"}});
    ASSERT_TRUE(StepUntil(world, [&] { return http.IsDone(id); }));
    eng::HttpResult r = http.TakeResult(id);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.body.empty());
}

TEST(HttpClient, SeveralPostsRunAtOnce) {
    LoopbackHttpServer server;
    eng::World world;
    auto& http = world.System<eng::HttpClient>();
    std::vector<eng::HttpRequestId> ids;
    for (int i = 0; i < 4; ++i)
        ids.push_back(http.PostForm(server.BaseUrl() + "/p", {{"n", std::to_string(i)}}));
    // Counted before any step: a request is pending from the moment PostForm returns.
    EXPECT_EQ(http.PendingCount(), 4u);
    // Finished requests leave the pending count but keep their results until TakeResult.
    ASSERT_TRUE(StepUntil(world, [&] { return http.PendingCount() == 0; }));
    std::vector<std::string> seen;
    for (auto id : ids) EXPECT_TRUE(http.TakeResult(id).ok);
    for (const auto& req : server.Requests()) seen.push_back(DecodeForm(req.body).at(0).second);
    // The server records requests in the order it accepts them, which need not be the order of
    // posting, so the values are sorted before comparing.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"0", "1", "2", "3"}));
}

TEST(HttpClient, TaskWaitsForTheReplyWhileFramesGoOn) {
    LoopbackHttpServer server;
    eng::World world;
    auto& probe = world.CreateObject("poster").AddComponent<PostProbe>();
    probe.url = server.BaseUrl() + "/t";
    probe.fields = {{"k", "v"}};
    probe.Begin();
    EXPECT_FALSE(probe.resumed);
    ASSERT_TRUE(StepUntil(world, [&] { return probe.resumed; }));
    EXPECT_TRUE(probe.result.ok) << probe.result.error;
    EXPECT_EQ(world.System<eng::HttpClient>().PendingCount(), 0u);
    // The task has already taken the result, and a result can be taken once; a second attempt
    // reports an unknown id.
    EXPECT_EQ(world.System<eng::HttpClient>().TakeResult(probe.id).error, "Unknown request");
}

TEST(HttpClient, UnansweredPostNeverHoldsUpFramesAndCanBeCancelled) {
    SilentPort silent;
    eng::World world;
    auto& probe = world.CreateObject("poster").AddComponent<PostProbe>();
    probe.url = "http://127.0.0.1:" + std::to_string(silent.port) + "/";
    probe.Begin();
    // Steps without WaitForActivity, so only Step itself could block on the open request.
    for (int i = 0; i < 30; ++i) world.Step(kFrame);
    EXPECT_EQ(world.Clock().frameCount, 30u);
    EXPECT_FALSE(probe.resumed);
    auto& http = world.System<eng::HttpClient>();
    EXPECT_EQ(http.PendingCount(), 1u);
    http.Cancel(probe.id);
    // No step lies between Cancel and this check: cancelling resumes the waiting task inside the
    // call, so the code after co_await runs before Cancel returns.
    EXPECT_TRUE(probe.resumed);
    EXPECT_FALSE(probe.result.ok);
    EXPECT_EQ(probe.result.error, "Request cancelled");
    EXPECT_EQ(http.PendingCount(), 0u);
}

TEST(HttpClient, ResultOfATaskDroppedWithItsOwnerIsDiscarded) {
    LoopbackHttpServer server;
    eng::World world;
    auto& obj = world.CreateObject("poster");
    auto& probe = obj.AddComponent<PostProbe>();
    probe.url = server.BaseUrl() + "/gone";
    probe.Begin();
    // Copied now because the probe goes away with its object, and the id is still needed
    // afterwards.
    eng::HttpRequestId id = probe.id;
    world.Destroy(obj);
    // Destroy is carried out by the step, which drops the suspended task while its request may
    // still be running.
    world.Step(kFrame);
    auto& http = world.System<eng::HttpClient>();
    // Nobody is left to take the result, so the client must discard it itself and still answer
    // IsDone with true for that id.
    ASSERT_TRUE(StepUntil(world, [&] { return http.IsDone(id); }));
    EXPECT_EQ(http.TakeResult(id).error, "Unknown request");
}

TEST(HttpClient, RequestThatCannotStartIsDoneAtOnce) {
    eng::World world;
    auto& probe = world.CreateObject("poster").AddComponent<PostProbe>();
    probe.url = "";
    probe.Begin();
    // No step has run: waiting on a request that is already done continues within Begin, so
    // callers must expect the code after the wait to run at once.
    EXPECT_TRUE(probe.resumed);
    EXPECT_FALSE(probe.result.ok);
    EXPECT_EQ(probe.result.error, "No address to post to");
}

}  // namespace
