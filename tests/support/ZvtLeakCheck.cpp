// Linked into every test program, and into the station program of a leak-checking tree. Under LeakSanitizer,
// what system libraries keep for the process's life where tests/support/lsan.supp cannot name it, as the fast
// unwinder stops in the libraries' own frames: GLib's first quark block is kept out of the leak report, and Mesa's
// software driver stays loaded so that its frames name it. Without the sanitizer runtime this does nothing.
#include <dlfcn.h>
#include <link.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char kMesaSoftwareDriver[] = "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so";

using IgnoreObject = void (*)(const void *);
using Ownership = int (*)(const volatile void *);
using AllocatedSize = std::size_t (*)(const volatile void *);
using QuarkFromStaticString = std::uint32_t (*)(const char *);

// GLib's first block of quark strings: 2048 pointers, made in its constructor and dropped (never freed) when the
// 2049th quark needs a bigger block.
constexpr std::size_t kQuarkBlockBytes = 2048 * sizeof(void *);

struct QuarkSearch
{
    Ownership owned = nullptr;
    AllocatedSize size = nullptr;
    const char *string = nullptr;
    std::uint32_t quark = 0;
    const void *block = nullptr;
};

// The block is the heap pointer in GLib's writable data whose entry for a quark of ours holds our string.
int findQuarkBlock(dl_phdr_info *info, std::size_t, void *data)
{
    auto *search = static_cast<QuarkSearch *>(data);
    if (!info->dlpi_name || !std::strstr(info->dlpi_name, "libglib-2.0.so")) {
        return 0;
    }
    for (int i = 0; i < info->dlpi_phnum && !search->block; ++i) {
        const ElfW(Phdr) &header = info->dlpi_phdr[i];
        if (header.p_type != PT_LOAD || !(header.p_flags & PF_W)) {
            continue;
        }
        std::uintptr_t at = (info->dlpi_addr + header.p_vaddr + sizeof(void *) - 1) & ~(sizeof(void *) - 1);
        const std::uintptr_t end = info->dlpi_addr + header.p_vaddr + header.p_memsz;
        for (; at + sizeof(void *) <= end; at += sizeof(void *)) {
            const void *candidate = *reinterpret_cast<const void *const *>(at);
            if (candidate && search->owned(candidate) && search->size(candidate) == kQuarkBlockBytes
                && static_cast<const char *const *>(candidate)[search->quark] == search->string) {
                search->block = candidate;
                break;
            }
        }
    }
    return 1;
}

bool keepLibraryAllocationsOutOfLeakReport()
{
    const auto ignore = reinterpret_cast<IgnoreObject>(dlsym(RTLD_DEFAULT, "__lsan_ignore_object"));
    if (!ignore) {
        return false;
    }
    // Mesa unloads its software driver when the display closes, before the leak check, so the frames of what the
    // driver keeps would name no library; kept loaded, they name swrast_dri.so, which the suppressions list.
    // (The drivers are one file under many names: any name Mesa loads is this object.)
    if (const char *platform = std::getenv("QT_QPA_PLATFORM"); platform && std::strncmp(platform, "xcb", 3) == 0) {
        (void)dlopen(kMesaSoftwareDriver, RTLD_LAZY | RTLD_NODELETE);
    }

    QuarkSearch search;
    search.owned = reinterpret_cast<Ownership>(dlsym(RTLD_DEFAULT, "__sanitizer_get_ownership"));
    search.size = reinterpret_cast<AllocatedSize>(dlsym(RTLD_DEFAULT, "__sanitizer_get_allocated_size"));
    const auto fromStaticString =
        reinterpret_cast<QuarkFromStaticString>(dlsym(RTLD_DEFAULT, "g_quark_from_static_string"));
    if (!search.owned || !search.size || !fromStaticString) {
        return false;
    }
    static const char kQuark[] = "zvt-leak-check";
    search.string = kQuark;
    search.quark = fromStaticString(kQuark);
    if (search.quark == 0 || search.quark >= kQuarkBlockBytes / sizeof(void *)) {
        return false;
    }
    dl_iterate_phdr(findQuarkBlock, &search);
    if (search.block) {
        ignore(search.block);
    }
    return search.block != nullptr;
}

const bool s_leakCheckReady = keepLibraryAllocationsOutOfLeakReport();

} // namespace
