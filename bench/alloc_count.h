// Every heap allocation of the process, counted: malloc, calloc, realloc and the aligned ones, of
// every library and thread (operator new ends in malloc). Linked only into benchmarks that report
// it, and never with a sanitizer, which has an allocator of its own.
#pragma once

namespace caldovan::bench {

long Allocations();

}  // namespace caldovan::bench
