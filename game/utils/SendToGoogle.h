// SendToGoogle: posts answers to a hosted web form, one value per form field, as a URL-encoded
// form, without holding up the frame (engine/net). Each send runs in its own task and logs
// "Form upload complete!" or the request's error text; nothing reaches the caller.
//
// The form's address is configuration (FormConfig), never built in. The address and the fields
// are fixed when the component is created.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Task.h"
#include "engine/net/HttpClient.h"
#include "game/utils/FormConfig.h"

namespace Korvo::Utils {

struct Entry {
    std::string name;     // a label for the designer
    std::string fieldId;  // the form field's identifier as the form service names it
};

class SendToGoogle : public eng::Component {
public:
    SendToGoogle() = default;
    SendToGoogle(std::vector<Entry> entries_, std::string formId, std::string baseUrl)
        : entries(std::move(entries_)), FORM_ID(std::move(formId)), baseURL(std::move(baseUrl)) {}
    SendToGoogle(std::vector<Entry> entries_, const FormConfig& config)
        : SendToGoogle(std::move(entries_), config.formId, config.baseURL) {}

    std::vector<Entry> entries;
    std::string FORM_ID;
    std::string baseURL;

    // Builds _finalURL (baseURL + FORM_ID + "/formResponse") and _fields.
    void OnCreated() override;

    // A sign-up record as values 0 … 4; nothing is sent when all five are empty.
    eng::TaskHandle Send(std::string mail, std::string wantsNewsletter, std::string day, std::string month,
                         std::string year);
    // A report as values 0 … 2.
    eng::TaskHandle Send(std::string title, std::string description, std::string json);

    // Waits 1 s of scaled time, then sends a fixed sign-up record. Nothing starts it by itself.
    eng::Task TestSend();

    const std::string& FinalURL() const { return _finalURL; }
    const std::vector<std::string>& Fields() const { return _fields; }

private:
    // Value k goes to the field of entries[k]. Entries without a value are left out of the form;
    // values without an entry are reported and dropped.
    eng::TaskHandle Send(std::vector<std::string> values);
    eng::Task Post(std::vector<eng::FormField> fields);

    std::string _finalURL;
    std::vector<std::string> _fields;
};

}  // namespace Korvo::Utils
