/*
 * Turns English output into its translation by search and replace. msgexec lists the catalogue as
 * pairs, which are sorted by the length of the English and then applied one after another to a
 * single string. Each pass works on what the earlier ones left, so the order of the pairs affects
 * the result.
 */
#include "translations.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "command_output.h"

namespace {

using Message = std::pair<std::string, std::string>;  // the English and its translation

// Every message of the catalogue, as msgexec reads it: the English in
// MSGEXEC_MSGID, the translation on standard input.
std::vector<Message> Messages(const std::string& po) {
    const std::string listed =
        CommandOutput("msgexec -i '" + po + "' sh -c 'printf \"%s\\037\" \"$MSGEXEC_MSGID\"; cat; printf \"\\036\"'");
    std::vector<Message> messages;
    // An entry counts only once its closing \036 (0x1E) is found; the first \037 (0x1F) in it ends
    // the English.
    for (std::size_t at = 0, end; (end = listed.find('\x1E', at)) != std::string::npos; at = end + 1) {
        const std::string entry = listed.substr(at, end - at);
        const std::size_t split = entry.find('\x1F');
        // An entry with empty English, such as the catalogue's header, is dropped: an empty search
        // string would match everywhere.
        if (split != std::string::npos && split > 0)
            messages.emplace_back(entry.substr(0, split), entry.substr(split + 1));
    }
    // The longest first, so that no message is translated inside another.
    std::sort(messages.begin(), messages.end(), [](const Message& a, const Message& b) {
        return a.first.size() > b.first.size();
    });
    return messages;
}

// Translates each place of `message` in `text`.
void Translate(std::string& text, const Message& message) {
    const std::size_t blank = message.first.find("%s");
    if (blank == std::string::npos) {
        // The search resumes after the inserted translation, so a translation containing its own
        // English is not translated again.
        for (std::size_t at = 0; (at = text.find(message.first, at)) != std::string::npos; at += message.second.size())
            text.replace(at, message.first.size(), message.second);
        return;
    }
    const std::string before = message.first.substr(0, blank), after = message.first.substr(blank + 2);
    for (std::size_t at = 0; (at = text.find(before, at)) != std::string::npos;) {
        // With "No %s here" and the text "No cat here", the value starts at 3, " here" is found at
        // 6, and "cat" is carried over.
        const std::size_t value_at = at + before.size();
        const std::size_t end = text.find(after, value_at);
        // If the closing part is missing from here on, no later place can have it either.
        if (end == std::string::npos) return;
        const std::string value = text.substr(value_at, end - value_at);
        std::string translation = message.second;
        const std::size_t own_blank = translation.find("%s");
        if (own_blank != std::string::npos) translation.replace(own_blank, 2, value);
        text.replace(at, end + after.size() - at, translation);
        at += translation.size();
    }
}

}  // namespace

std::string Translated(const std::string& english, const std::string& po) {
    std::string text = english;
    for (const Message& message : Messages(po)) Translate(text, message);
    return text;
}
