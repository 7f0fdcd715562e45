#pragma once

#include <cstdlib>
#include <memory>

namespace host {

// A reply of XCB's: the caller owns it and frees it with free().
template <typename Reply>
using XcbReply = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
XcbReply<Reply> owned(Reply* reply) {
    return XcbReply<Reply>(reply, &std::free);
}

} // namespace host
