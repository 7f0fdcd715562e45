// Runs the hostile-file tests in one application on Qt's offscreen platform, with the address
// space capped: a decoder that tries to allocate gigabytes fails here instead of swapping.
#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>

#include <sys/resource.h>

namespace {

// Far above what the viewer needs (its pictures are capped at 256 MiB), far below what a runaway
// allocation would take.
constexpr rlim_t AddressSpaceLimit = rlim_t{2} << 30;

bool underAddressSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

void capAddressSpace() {
    // AddressSanitizer reserves terabytes of shadow memory up front; its own checks stand in.
    if (underAddressSanitizer()) {
        return;
    }
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0) {
        std::perror("getrlimit");
        return;
    }
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < AddressSpaceLimit) {
        return;
    }
    limit.rlim_cur = AddressSpaceLimit;
    if (setrlimit(RLIMIT_AS, &limit) != 0) {
        std::perror("setrlimit");
    }
}

} // namespace

int main(int argc, char** argv) {
    capAddressSpace();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
