#pragma once

#include <map>
#include <string>
#include <vector>

namespace paintmeter {

// One line of the meter's input: a verb, its words and its name=value options (whole numbers),
// such as "keys Down 8 settle=600".
class Command {
  public:
    explicit Command(const std::string& line);

    const std::string& verb() const { return verb_; }
    const std::vector<std::string>& words() const { return words_; }

    // The option `name`, or `fallback` when the line does not give it.
    int option(const std::string& name, int fallback) const;

    // Empty when every option is one of `known` and every value a positive whole number;
    // otherwise what is wrong.
    std::string problem(const std::vector<std::string>& known) const;

  private:
    std::string verb_;
    std::vector<std::string> words_;
    std::map<std::string, std::string> options_;
};

// `text` as a whole number above zero, or -1 when it is not one.
int positiveNumber(const std::string& text);

} // namespace paintmeter
