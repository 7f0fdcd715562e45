#pragma once

#include <string>

namespace colourtest {

// Names each case of a parameterised test after its `name` field.
struct CaseName {
    template <typename Info>
    std::string operator()(const Info& row) const {
        return row.param.name;
    }
};

} // namespace colourtest
