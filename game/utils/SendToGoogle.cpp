// SendToGoogle: web form posts (see SendToGoogle.h).
#include "game/utils/SendToGoogle.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace Korvo::Utils {

// OnCreated turns the configuration into the address and the list of field identifiers; sends read
// only those copies, so it has to run before them. The public Send overloads pack their arguments
// in field order for the vector overload, which checks the address, pairs values with fields by
// index and starts Post as a task. Post waits for the HTTP result and logs it.
void SendToGoogle::OnCreated() {
    _finalURL = baseURL.empty() ? std::string() : baseURL + FORM_ID + "/formResponse";
    _fields.clear();
    for (const Entry& e : entries) _fields.push_back(e.fieldId);
}

eng::TaskHandle SendToGoogle::Send(std::string mail, std::string wantsNewsletter, std::string day,
                                   std::string month, std::string year) {
    if (mail.empty() && wantsNewsletter.empty() && day.empty() && month.empty() && year.empty()) return {};
    return Send(std::vector<std::string>{std::move(mail), std::move(wantsNewsletter), std::move(day),
                                         std::move(month), std::move(year)});
}

eng::TaskHandle SendToGoogle::Send(std::string title, std::string description, std::string json) {
    // Unlike a sign-up, a report goes out even when all its texts are empty.
    return Send(std::vector<std::string>{std::move(title), std::move(description), std::move(json)});
}

eng::TaskHandle SendToGoogle::Send(std::vector<std::string> values) {
    if (_finalURL.empty()) {
        eng::Log::Error("SendToGoogle on \"" + Owner().Name() +
                        "\": no form address is configured (\"formBaseUrl\"); nothing was sent");
        return {};
    }
    if (values.size() > _fields.size()) {
        eng::Log::Warning("SendToGoogle on \"" + Owner().Name() +
                          "\": " + std::to_string(values.size() - _fields.size()) +
                          " value(s) have no form entry and were not sent");
    }
    std::vector<eng::FormField> fields;
    // Pairing stops at the shorter list: three values for five fields post three pairs.
    for (size_t i = 0; i < _fields.size() && i < values.size(); ++i)
        fields.push_back({_fields[i], std::move(values[i])});
    return StartTask(Post(std::move(fields)));
}

// `fields` is taken by value so that the coroutine owns it after Send has returned.
eng::Task SendToGoogle::Post(std::vector<eng::FormField> fields) {
    eng::HttpClient& http = GetWorld().System<eng::HttpClient>();
    eng::HttpRequestId id = http.PostForm(_finalURL, fields);
    co_await http.Wait(id);
    eng::HttpResult result = http.TakeResult(id);
    if (result.ok)
        eng::Log::Info("Form upload complete!");
    else
        eng::Log::Error(result.error);
}

eng::Task SendToGoogle::TestSend() {
    co_await eng::WaitSeconds(1.0);
    // Five arguments select the sign-up overload; this task ends without waiting for the post's
    // result.
    Send("player@example.com", "YEAH", "13", "06", "1985");
}

}  // namespace Korvo::Utils
