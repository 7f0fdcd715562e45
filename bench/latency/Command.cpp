/*
 * Splits one input line at white space into a verb, plain words and name=value options, whose
 * values stay text until asked for. Call problem before option: option hands on the -1 that
 * positiveNumber gives for a bad value.
 */
#include "bench/latency/Command.h"

#include <algorithm>
#include <charconv>
#include <sstream>

namespace paintmeter {

Command::Command(const std::string& line) {
    std::istringstream in(line);
    in >> verb_;
    std::string word;
    while (in >> word) {
        const std::size_t equals = word.find('=');
        if (equals == std::string::npos) {
            words_.push_back(word);
        } else {
            // Only the first equals sign splits, so a=b=c gives a the value b=c. A repeated name
            // keeps its last value.
            options_[word.substr(0, equals)] = word.substr(equals + 1);
        }
    }
}

int Command::option(const std::string& name, int fallback) const {
    const auto found = options_.find(name);
    return found == options_.end() ? fallback : positiveNumber(found->second);
}

std::string Command::problem(const std::vector<std::string>& known) const {
    for (const auto& [name, value] : options_) {
        if (std::find(known.begin(), known.end(), name) == known.end()) {
            return "unknown option " + name;
        }
        if (positiveNumber(value) < 0) {
            return "option " + name + " needs a whole number above zero";
        }
    }
    return {};
}

int positiveNumber(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // Comparing stop with end rejects trailing text such as 8x; a number too large for int sets
    // error.
    return error == std::errc() && stop == end && value > 0 ? value : -1;
}

} // namespace paintmeter
