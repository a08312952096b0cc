/*
 * Finds the build id by walking the note segments of the main program as they are mapped in
 * memory, so the executable file is not opened. Current starts the walk, FindNote searches for the
 * GNU note and Hex formats its bytes.
 */
#include "platform/core/BuildId.h"

#include <elf.h>
#include <link.h>

#include <cstdint>
#include <cstring>

namespace Quorlin::Platform {

namespace {

std::string Hex(const unsigned char* bytes, std::size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < size; ++i) {
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 0xF]);
    }
    return out;
}

// The first object dl_iterate_phdr reports is the main program.
int FindNote(dl_phdr_info* info, size_t, void* data) {
    auto* out = static_cast<std::string*>(data);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_NOTE) continue;
        // Program headers hold link-time addresses; adding the load base gives the address in this
        // process.
        const auto* p = reinterpret_cast<const unsigned char*>(info->dlpi_addr + ph.p_vaddr);
        std::size_t left = ph.p_memsz;
        // Notes are 4-byte aligned records: header, name, descriptor.
        while (left >= sizeof(ElfW(Nhdr))) {
            ElfW(Nhdr) note;
            std::memcpy(&note, p, sizeof note);
            // Sizes are rounded up to a multiple of 4: 5 becomes 8, and 20 stays 20.
            const std::size_t nameSize = (note.n_namesz + 3u) & ~3u;
            const std::size_t descSize = (note.n_descsz + 3u) & ~3u;
            const std::size_t total = sizeof note + nameSize + descSize;
            // A record that claims more than the segment has left ends the search there.
            if (total > left) break;
            // The name size of 4 includes the terminating NUL of "GNU".
            if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 && std::memcmp(p + sizeof note, "GNU", 4) == 0) {
                *out = Hex(p + sizeof note + nameSize, note.n_descsz);
                // A non-zero result stops dl_iterate_phdr.
                return 1;
            }
            p += total;
            left -= total;
        }
    }
    return 1; // only the main program counts
}

} // namespace

const std::string& BuildId::Current() {
    static const std::string id = [] {
        std::string found;
        dl_iterate_phdr(FindNote, &found);
        return found.empty() ? std::string("unknown") : found;
    }();
    return id;
}

} // namespace Quorlin::Platform
