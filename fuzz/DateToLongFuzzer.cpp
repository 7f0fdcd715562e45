// Feeds arbitrary text to the time key and to the text-to-number conversion it is built on.
// Either may only return; the key is finite and, for a well-formed time text, exactly the key of
// its fields.
#include "catalogue/DateToLong.h"
#include "host/convert/Conversions.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void broken(const char* promise, std::string_view text) {
    std::fprintf(stderr, "broken promise: %s, for \"%.*s\"\n", promise,
                 static_cast<int>(text.size()), text.data());
    std::abort();
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

int field(std::string_view text, std::size_t first, std::size_t count) {
    int value = 0;
    for (std::size_t i = first; i < first + count; ++i) {
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// "dd.mm.yyyy hh:mm:ss" with a digit at every digit position.
bool isTimeText(std::string_view text) {
    constexpr std::string_view Shape = "00.00.0000 00:00:00";
    if (text.size() != Shape.size()) {
        return false;
    }
    for (std::size_t i = 0; i < Shape.size(); ++i) {
        if (Shape[i] == '0' ? !isDigit(text[i]) : text[i] != Shape[i]) {
            return false;
        }
    }
    return true;
}

void checkTimeKey(std::string_view text) {
    const double key = catalogue::DateToLong(std::string(text));
    if (!std::isfinite(key)) {
        broken("the time key is finite", text);
    }
    if (catalogue::DateToLong(std::string(text)) != key) {
        broken("the same text gives the same key", text);
    }
    if (isTimeText(text)) {
        const long long expected = field(text, 14, 2) * 60LL + field(text, 17, 2) +
                                   field(text, 11, 2) * 3600LL + field(text, 0, 2) * 86400LL +
                                   field(text, 3, 2) * 31LL * 86400 +
                                   (field(text, 6, 4) - 2000LL) * 366 * 31 * 86400;
        if (key != static_cast<double>(expected)) {
            broken("a time text gives the key of its fields", text);
        }
    }
}

void checkTextToNumber(std::string_view text) {
    // An exact copy on the heap, so that reading one byte past it is caught.
    const std::unique_ptr<char[]> copy(new char[text.size()]);
    std::memcpy(copy.get(), text.data(), text.size());
    const std::string_view exact(copy.get(), text.size());
    const double value = host::textToNumber(exact);
    if (std::isnan(value)) {
        broken("text to number never gives NaN", text);
    }
    // Blanks, then at most 15 digits, then nothing that continues a number: the integer exactly.
    const std::size_t start = exact.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        if (value != 0) {
            broken("a text of blanks is 0", text);
        }
        return;
    }
    std::size_t end = start;
    while (end < exact.size() && isDigit(exact[end])) {
        ++end;
    }
    const bool plain =
        end > start && end - start <= 15 &&
        (end == exact.size() || (exact[end] != '.' && exact[end] != 'e' && exact[end] != 'E'));
    if (plain &&
        value != static_cast<double>(std::stoll(std::string(exact.substr(start, end - start))))) {
        broken("leading digits give their integer", text);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    checkTimeKey(text);
    checkTextToNumber(text);
    return 0;
}
