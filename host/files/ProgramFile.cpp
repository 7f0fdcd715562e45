#include "host/files/ProgramFile.h"

#include "host/files/FileServices.h"

#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>

#include <link.h>

namespace host {

namespace {

// An address inside the main program's first loadable segment. The main program is the first
// object that dl_iterate_phdr reports, also when the loader was started with it as argument.
std::uintptr_t mainProgramAddress() {
    std::uintptr_t address = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* found) {
            for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
                if (info->dlpi_phdr[i].p_type == PT_LOAD) {
                    *static_cast<std::uintptr_t*>(found) =
                        info->dlpi_addr + info->dlpi_phdr[i].p_vaddr;
                    break;
                }
            }
            return 1; // the first object only
        },
        &address);
    return address;
}

// The name of the entry of /proc/self/map_files for the mapping that holds `address`, from
// /proc/self/maps; empty when no mapping holds it. That entry links to the mapped file by its
// real path, where the name in /proc/self/maps would be ambiguous for unusual file names.
std::string mappingHolding(std::uintptr_t address) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        std::uintptr_t start = 0;
        std::uintptr_t end = 0;
        if (std::sscanf(line.c_str(), "%" SCNxPTR "-%" SCNxPTR, &start, &end) == 2 &&
            start <= address && address < end) {
            char name[64];
            std::snprintf(name, sizeof name, "%" PRIxPTR "-%" PRIxPTR, start, end);
            return name;
        }
    }
    return {};
}

} // namespace

std::string programFilePath() {
    const std::string mapping = mappingHolding(mainProgramAddress());
    if (mapping.empty()) {
        throw FileError("the main program's mapping is not in /proc/self/maps");
    }
    const std::string link = "/proc/self/map_files/" + mapping;
    const std::unique_ptr<char, decltype(&::free)> resolved(::realpath(link.c_str(), nullptr),
                                                            &::free);
    if (!resolved) {
        throw FileError("cannot resolve " + link + ": " + std::strerror(errno));
    }
    return resolved.get();
}

} // namespace host
