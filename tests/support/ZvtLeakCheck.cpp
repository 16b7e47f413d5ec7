// Linked into every test program, and into the station program of a leak-checking tree. Under LeakSanitizer,
// what system libraries keep for the process's life where tests/support/lsan.supp cannot name it, as the fast
// unwinder stops in the libraries' own frames: the quark arrays GLib drops are kept out of the leak report, and
// Mesa's software driver stays loaded so that its frames name it. Without leak checking this does nothing.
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
using MallocHook = void (*)(const volatile void *, std::size_t);
using FreeHook = void (*)(const volatile void *);
using InstallHooks = int (*)(MallocHook, FreeHook);
using QuarkFromStaticString = std::uint32_t (*)(const char *);

// GLib keeps its quark strings in an array that grows by 2048 entries at a time: it makes the bigger one, copies,
// and drops the smaller one, never freed. The first is made in GLib's constructor.
constexpr std::size_t kQuarkBlockBytes = 2048 * sizeof(void *);

IgnoreObject s_ignore = nullptr;
AllocatedSize s_size = nullptr;
// GLib's own pointer to its current quark array.
const void *const *s_quarks = nullptr;

struct QuarkSearch
{
    Ownership owned = nullptr;
    const char *string = nullptr;
    std::uint32_t quark = 0;
    const void *const *found = nullptr;
};

// GLib's pointer is the one in its writable data to a heap block whose entry for a quark of ours holds our string.
int findQuarks(dl_phdr_info *info, std::size_t, void *data)
{
    auto *search = static_cast<QuarkSearch *>(data);
    if (!info->dlpi_name || !std::strstr(info->dlpi_name, "libglib-2.0.so")) {
        return 0;
    }
    for (int i = 0; i < info->dlpi_phnum && !search->found; ++i) {
        const ElfW(Phdr) &header = info->dlpi_phdr[i];
        if (header.p_type != PT_LOAD || !(header.p_flags & PF_W)) {
            continue;
        }
        std::uintptr_t at = (info->dlpi_addr + header.p_vaddr + sizeof(void *) - 1) & ~(sizeof(void *) - 1);
        const std::uintptr_t end = info->dlpi_addr + header.p_vaddr + header.p_memsz;
        for (; at + sizeof(void *) <= end; at += sizeof(void *)) {
            const auto *pointer = reinterpret_cast<const void *const *>(at);
            const void *candidate = *pointer;
            if (candidate && search->owned(candidate) && s_size(candidate) >= kQuarkBlockBytes
                && static_cast<const char *const *>(candidate)[search->quark] == search->string) {
                search->found = pointer;
                break;
            }
        }
    }
    return 1;
}

// A block one step bigger than the current array is, but for chance, GLib's next one: the current one is about to be
// dropped. (Ignoring it by chance early hides nothing: GLib never frees it.)
void onAllocation(const volatile void *, std::size_t size)
{
    if (size < 2 * kQuarkBlockBytes || size % kQuarkBlockBytes != 0) {
        return;
    }
    const void *current = __atomic_load_n(s_quarks, __ATOMIC_ACQUIRE);
    if (current && s_size(current) + kQuarkBlockBytes == size) {
        s_ignore(current);
    }
}

void onFree(const volatile void *) {}

bool keepLibraryAllocationsOutOfLeakReport()
{
    // Only where leaks are checked: a sanitizer run without leak checking stays as it is.
    const char *options = std::getenv("ASAN_OPTIONS");
    if (!options || !std::strstr(options, "detect_leaks=1")) {
        return false;
    }
    s_ignore = reinterpret_cast<IgnoreObject>(dlsym(RTLD_DEFAULT, "__lsan_ignore_object"));
    if (!s_ignore) {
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
    s_size = reinterpret_cast<AllocatedSize>(dlsym(RTLD_DEFAULT, "__sanitizer_get_allocated_size"));
    const auto install =
        reinterpret_cast<InstallHooks>(dlsym(RTLD_DEFAULT, "__sanitizer_install_malloc_and_free_hooks"));
    const auto fromStaticString =
        reinterpret_cast<QuarkFromStaticString>(dlsym(RTLD_DEFAULT, "g_quark_from_static_string"));
    if (!search.owned || !s_size || !install || !fromStaticString) {
        return false;
    }
    static const char kQuark[] = "zvt-leak-check";
    search.string = kQuark;
    search.quark = fromStaticString(kQuark);
    if (search.quark == 0 || search.quark >= kQuarkBlockBytes / sizeof(void *)) {
        return false;
    }
    dl_iterate_phdr(findQuarks, &search);
    if (!search.found) {
        return false;
    }
    s_quarks = search.found;
    // The first array came before this hook could see it.
    s_ignore(*s_quarks);
    return install(onAllocation, onFree) != 0;
}

const bool s_leakCheckReady = keepLibraryAllocationsOutOfLeakReport();

} // namespace
