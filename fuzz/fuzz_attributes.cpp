// A display line's attribute walk and its storing: the runs cover the visible text in order,
// the visible text holds no attribute byte, and the line store keeps the line.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "core/irc/AttributeWalk.h"
#include "core/channel/LineStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quib;
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    std::string visible;
    std::vector<StyleRun> runs;
    walkAttributes(line, visible, runs);

    FUZZ_CHECK(visible.size() <= line.size());
    for (char c : visible)
        FUZZ_CHECK(c != '\x02' && c != '\x03' && c != '\x0F' && c != '\x16' && c != '\x1F');
    int32_t covered = 0;
    for (const StyleRun& run : runs) {
        FUZZ_CHECK(run.start == covered);
        FUZZ_CHECK(run.length > 0);
        covered += run.length;
    }
    FUZZ_CHECK(size_t(covered) == visible.size());

    LineStore store;
    store.appendDisplayLine(line);
    store.appendRaw(line);
    FUZZ_CHECK(store.lineCount() >= 1);
    for (int64_t i = 0; i < store.lineCount(); ++i) (void)store.text(i);
    return 0;
}
